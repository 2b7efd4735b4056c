#pragma once
// The items of one folder scan that the store did not let the scan finish: an item that could
// not be read, a repeat whose action the store did not carry out, a first occurrence that was
// not saved in the output store, a second listing of an item already seen, and the items a
// raised failure left unvisited. Told from the store calls that failed on the worker thread
// while the item was handled (store_failures.h).

#include "engine/seen_keys.h"
#include "platform/com/com_types.h"

#include <QString>
#include <QtGlobal>
#include <exception>

class CItemCollection;
class CStoreFolder;

// The items of the folder a scan is given, and their count. False, with the reason noted in
// the thread's failure record, when the folder is missing (its path no longer leads to a
// folder) or the store gives no item list or no count for it: the folder cannot be processed.
bool ListFolderItems(const CStoreFolder& folder, CItemCollection& items, LONG& nCount);

class CScanFailures {
public:
    // Starts the folder: failures of earlier steps are not this folder's.
    CScanFailures();

    // Marks the start of item `nIndex` (1-based).
    void StartItem(quint32 nIndex);
    // Counts the item as not processed when a store call failed since it started, once;
    // true when it failed.
    bool CountItemIfFailed();
    // A repeat that is the very item that holds the key's first occurrence, listed again, is
    // counted as not processed: it is no duplicate, and no action may touch it. True then.
    bool CountItemIfListedBefore(const FirstOccurrence& first, const ItemIdentity& identity);
    // The same for an item without a key, which holds no first occurrence: a second listing
    // of one that this folder's listing gave before is counted as not processed, so that it
    // is not copied twice. True then.
    bool CountKeylessItemIfListedBefore(const QString& strEntryId);
    // Counts the items of the folder's `nCount` that a raised failure left unprocessed: the
    // item in hand, unless it is counted already, and every later one; before the first item,
    // all of them. With the count not read yet (0), the one step in hand.
    void CountRaisedItems(const std::exception_ptr& failure, quint32 nCount);
    int Items() const { return m_nItems; }

    // The line that follows the folder's closing line when items could not be processed.
    QString Line() const;

private:
    // Counts items that could not be processed.
    void CountItems(int nItems);

    int m_nFailuresAtItemStart = 0;
    quint32 m_nItemInHand = 0; // 0 before the first item
    bool m_bItemCounted = false;
    int m_nItems = 0;
    // The items without a key that the folder's listing has given so far.
    CEntryIdSet m_keylessItems;
};

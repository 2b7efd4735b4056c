#pragma once
// The items of one folder scan that the store did not let the scan finish: an item that could
// not be read, a repeat whose action the store did not carry out, a first occurrence that was
// not saved in the output store. Told from the store calls that failed on the worker thread
// while the item was handled (store_failures.h).

#include <QString>
#include <exception>

// A new-store run stops copying a file once this many saves into its output failed one after
// another: the output (a full disk, a file it may not write) takes no more items, and each
// further item would only fail the same way. One failed save among saved ones does not stop
// it, and neither does a folder missing from the output, which no save is tried for.
inline constexpr int kFailedSavesToStopFile = 10;

class CScanFailures {
public:
    // Starts the folder: failures of earlier steps are not this folder's.
    CScanFailures();

    // Marks the start of the next item.
    void StartItem();
    // Counts the item as not processed when a store call failed since it started, once;
    // true when it failed.
    bool CountItemIfFailed();
    // Counts items that could not be processed.
    void CountItems(int nItems);
    // Counts the item in hand, ended by a failure that was raised.
    void CountRaisedItem(const std::exception_ptr& failure);
    int Items() const { return m_nItems; }

    // The line that follows the folder's closing line when items could not be processed.
    QString Line() const;

private:
    int m_nFailuresAtItemStart = 0;
    bool m_bItemCounted = false;
    int m_nItems = 0;
};

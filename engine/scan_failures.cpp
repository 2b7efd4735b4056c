/*
 * Tracks which items of one folder scan could not be processed. It compares the thread's store
 * failure count when an item starts with the count afterwards. StartItem takes that snapshot, and
 * the CountItem methods compare against it. CountRaisedItems counts what an exception left
 * unvisited. Line and ReportScanFailures turn the total into a report line.
 */
#include "engine/scan_failures.h"

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "engine/seen_keys.h"
#include "engine/store/store_failures.h"
#include "engine/store/store_objects.h"

namespace {

const QString kListedBeforeText = QStringLiteral("The store lists this item more than once.");
const QString kFolderNotFoundText =
    QStringLiteral("The folder could not be found in the source pst file.");
const QString kItemsNotListedText = QStringLiteral("The items of the folder could not be listed.");

} // namespace

bool ListFolderItems(const CStoreFolder& folder, CItemCollection& items, LONG& nCount) {
    nCount = 0;
    if (folder.m_lpDispatch == nullptr) {
        RecordStoreFailure(kFolderNotFoundText);
        return false;
    }
    const int nFailuresBefore = StoreFailureCount();
    items = CItemCollection(folder.GetItemCollection());
    if (items.m_lpDispatch == nullptr) {
        RecordStoreFailure(kItemsNotListedText);
        return false;
    }
    nCount = items.GetCount();
    // A failure recorded by the collection or count call without a null result still fails the
    // listing.
    return StoreFailureCount() == nFailuresBefore;
}

CScanFailures::CScanFailures() {
    ResetStoreFailures();
}

void CScanFailures::StartItem(quint32 nIndex) {
    m_nItemInHand = nIndex;
    m_nFailuresAtItemStart = StoreFailureCount();
    m_bItemCounted = false;
}

bool CScanFailures::CountItemIfFailed() {
    if (StoreFailureCount() == m_nFailuresAtItemStart)
        return false;
    // The flag keeps an item that fails at several steps, such as reading and then acting, from
    // being counted more than once.
    if (!m_bItemCounted)
        CountItems(1);
    m_bItemCounted = true;
    return true;
}

void CScanFailures::CountItems(int nItems) {
    m_nItems += nItems;
}

bool CScanFailures::CountItemIfListedBefore(const FirstOccurrence& first,
                                            const ItemIdentity& identity) {
    if (!first.identity.IsSameItem(identity))
        return false;
    RecordStoreFailure(kListedBeforeText);
    CountItemIfFailed();
    return true;
}

bool CScanFailures::CountKeylessItemIfListedBefore(const QString& strEntryId) {
    if (!m_keylessItems.Contains(strEntryId)) {
        // The first listing is remembered, so only later listings of the same entry id count as
        // failures.
        m_keylessItems.Add(strEntryId);
        return false;
    }
    RecordStoreFailure(kListedBeforeText);
    CountItemIfFailed();
    return true;
}

void CScanFailures::CountRaisedItems(const std::exception_ptr& failure, quint32 nCount) {
    RecordStoreFailure(DescribeFailure(failure));
    // Worked example: with nCount 10 and item 4 in hand and already counted, nLeft is 7 and 6
    // items are added. Before the first item, all 10 are counted. With nCount 0, one item is
    // counted.
    const quint32 nFirstLeft = m_nItemInHand == 0 ? 1 : m_nItemInHand;
    const quint32 nLeft = nCount >= nFirstLeft ? nCount - nFirstLeft + 1 : 1;
    CountItems(static_cast<int>(m_bItemCounted ? nLeft - 1 : nLeft));
    m_bItemCounted = true;
}

QString CScanFailures::Line() const {
    return QStringLiteral("Items that could not be processed in this folder: ") +
           QString::number(m_nItems) + QStringLiteral(" (") + FirstStoreFailure() +
           QLatin1Char(')');
}

void CVelmoraDuplicateInformationDlg4::ReportScanFailures(const CScanFailures& failures) {
    // A folder with no failed items adds no line and leaves m_bItemsFailed as it was.
    if (failures.Items() == 0)
        return;
    m_bItemsFailed = true;
    ReportAndLog(failures.Line());
}

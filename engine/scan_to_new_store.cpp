// The per-folder step of a new-store run: the first occurrence of every key in one source
// folder is copied into the folder of the same path in the output store; repeats are counted.

#include "engine/scan_to_new_store.h"

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "engine/duplicate_key.h"
#include "engine/report_batch.h"
#include "engine/scan_failures.h"
#include "engine/store/store_failures.h"
#include "engine/store/store_objects.h"

namespace {

const QString kTotalEmailsLabel = QStringLiteral("Total number of emails in folder: ");
const QString kSavingEmailLabel = QStringLiteral("Saving email: ");
const QString kDuplicatesLabel = QStringLiteral("Number of duplicate items found: ");
const QString kNoOutputFolderText =
    QStringLiteral("The folder could not be found in the destination pst file.");

// The items of the folder at `strPath` in the session's open store; the folder itself is let
// go at once. Empty when there is no such folder.
CItemCollection ItemsOfFolderAt(const CStoreSession& session, const QString& strPath) {
    CStoreFolder folder(session.FindFolderByPath(strPath));
    CItemCollection items(folder.GetItemCollection());
    folder.ReleaseDispatch();
    return items;
}

// The full path of the output store's top folder, read anew for every folder.
QString ReadOutputRootPath(const CStoreSession& outputSession) {
    CStoreCollection stores(outputSession.GetStoreCollection());
    CMessageStore store(stores.GetPrimaryStore());
    CStoreFolder topFolder(store.GetTopFolder());
    const QString strRootPath = topFolder.GetFullPath();
    stores.ReleaseDispatch();
    topFolder.ReleaseDispatch();
    store.ReleaseDispatch();
    return strRootPath;
}

// A new item of the source item's class in the destination folder becomes its copy, with the
// two Boolean states carried over, and is saved. False when the store did not save it.
bool CopyItemInto(const CStoreItem& item, const QString& strMessageClass,
                  const CItemCollection& destinationItems) {
    const int nFailuresBefore = StoreFailureCount();
    CStoreItem newItem(destinationItems.CreateItem(VARIANT::fromBstr(strMessageClass)));
    if (newItem.m_lpDispatch == nullptr)
        return false;
    item.CopyInto(VARIANT::fromDispatch(newItem.m_lpDispatch));
    newItem.SetCopiedFlagA(item.GetCopiedFlagA());
    newItem.SetCopiedFlagB(item.GetCopiedFlagB());
    newItem.Commit();
    newItem.ReleaseDispatch();
    return StoreFailureCount() == nFailuresBefore;
}

// Saves the copy of a first occurrence; false when it is not in the output.
bool SaveCopy(const CStoreItem& item, const QString& strMessageClass,
              const CItemCollection& destinationItems) {
    // Without its folder in the output there is nothing to save the copy in.
    if (destinationItems.m_lpDispatch == nullptr) {
        RecordStoreFailure(kNoOutputFolderText);
        return false;
    }
    return CopyItemInto(item, strMessageClass, destinationItems);
}

QString SavingEmailLine(quint32 nIndex, LONG nCount) {
    return QStringLiteral("%1 [%2/%3]").arg(kSavingEmailLabel).arg(nIndex).arg(nCount);
}

} // namespace

QString TranslateRootPath(const QString& strFolderPath, const QString& strSourceRootPath,
                          const QString& strOutputRootPath) {
    // Qt replaces non-overlapping occurrences of the original text from left to right and
    // never searches what it inserted; an empty pattern would match between every character.
    if (strSourceRootPath.isEmpty())
        return strFolderPath;
    QString strTranslated = strFolderPath;
    return strTranslated.replace(strSourceRootPath, strOutputRootPath, Qt::CaseSensitive);
}

bool CVelmoraDuplicateInformationDlg4::ScanFolderToNewPst(CStoreSession* pSourceSession,
                                                          CStoreSession* pOutputSession,
                                                          QString strFolderPath,
                                                          QString strSourceRootPath) {
    // Lines and progress of the item loop go to the page in batches (see CReportBatch); a
    // batch is always handed over before a line that is reported directly.
    CReportBatch batch(*this);
    CScanFailures failures;
    // Any exception ends this folder's scan; what was copied so far stays, and the folder's
    // failure line counts the items it left.
    LONG nCount = 0;
    try {
        CStoreFolder sourceFolder(pSourceSession->FindFolderByPath(strFolderPath));
        CItemCollection sourceItems;
        const bool bListed = ListFolderItems(sourceFolder, sourceItems, nCount);
        sourceFolder.ReleaseDispatch();
        if (!bListed)
            return false;
        if (nCount <= 0)
            return true;

        const QString strTranslatedPath = TranslateRootPath(strFolderPath, strSourceRootPath,
                                                            ReadOutputRootPath(*pOutputSession));
        CItemCollection destinationItems = ItemsOfFolderAt(*pOutputSession, strTranslatedPath);

        int nDuplicates = 0;
        SetProgressRange(0, nCount);
        SetProgressPos(0);
        ReportAndLog(kTotalEmailsLabel + QString::number(nCount));
        const bool bFilterDates = !theApp.m_arrDateRanges.isEmpty();
        for (quint32 i = 1; i <= static_cast<quint32>(nCount); ++i) {
            if (!theApp.IsBusy())
                break;
            failures.StartItem(i);
            CStoreItem item(sourceItems.GetItemAt(VARIANT::fromUI4(i)));
            if (!bFilterDates || IsDateInRanges(COleDateTime(item.GetFilterDate()))) {
                const QString strMessageClass = item.GetMessageClass();
                const std::optional<DuplicateKey> key = MakeDuplicateKey(item);
                const QString strEntryId = item.GetEntryId();
                const ItemIdentity identity = ItemIdentity::FromEntryId(strEntryId);
                // An item that could not be read is not copied: its copy would not be it. An
                // item without a key has nothing to compare: it is copied and repeats nothing,
                // once however often the store lists it.
                if (!failures.CountItemIfFailed() &&
                    (key || !failures.CountKeylessItemIfListedBefore(strEntryId))) {
                    m_itLastKey = key ? m_mapSeenKeys.find(*key) : m_mapSeenKeys.end();
                    if (m_itLastKey == m_mapSeenKeys.end()) {
                        if (SaveCopy(item, strMessageClass, destinationItems))
                            batch.AddLine(SavingEmailLine(i, nCount));
                        else
                            failures.CountItemIfFailed();
                        if (key)
                            m_mapSeenKeys.emplace(*key, static_cast<int>(i), identity);
                    } else if (!failures.CountItemIfListedBefore(m_itLastKey.value(), identity)) {
                        ++nDuplicates;
                    }
                }
            } else {
                failures.CountItemIfFailed();
            }
            batch.SetProgressPos(static_cast<int>(i));
            item.ReleaseDispatch();
            batch.FlushWhenDue();
        }
        batch.Flush();
        ReportAndLog(kDuplicatesLabel + QString::number(nDuplicates));
        ReportScanFailures(failures);
        sourceItems.ReleaseDispatch();
        destinationItems.ReleaseDispatch();
        SetProgressPos(nCount);
    } catch (...) {
        failures.CountRaisedItems(std::current_exception(), static_cast<quint32>(nCount));
        batch.Flush();
        ReportScanFailures(failures);
    }
    return true;
}

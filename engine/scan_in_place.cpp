// The in-place folder scan: keys every item of one folder, keeps the first item of each key
// and applies the chosen action to every repeat; and the date filter that both scans share.

#include "engine/scan_in_place.h"
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "engine/duplicate_key.h"
#include "engine/scan_failures.h"
#include "engine/store/store_objects.h"

namespace {

// Removal modes and flag state as the store defines them.
constexpr int kRemovePermanently = 2;
constexpr int kRemoveToDeletedItems = 1;
constexpr LONG kFlagFollowUp = 6;

// Releases a store object whose release may fail; the scan goes on either way.
void ReleaseQuietly(CStoreObject& object) {
    try {
        object.ReleaseDispatch();
    } catch (...) {
    }
}

// The sub-folder of `folder` that receives copied or moved repeats, made when missing.
CStoreFolder FindOrCreateTargetFolder(const CStoreFolder& folder) {
    const CFolderCollection subFolders(folder.GetSubFolderCollection());
    CStoreFolder target(subFolders.FindFolder(VARIANT::fromBstr(theApp.m_strSubFolderName)));
    if (target.m_lpDispatch == nullptr)
        target =
            CStoreFolder(subFolders.CreateFolder(theApp.m_strSubFolderName, VARIANT::missing()));
    return target;
}

// Carries out the chosen action on a repeat. The target folder's commit is made once and may
// throw, which ends the folder's scan. Gives the entry id of the item that the action moved or
// copied into a folder, if any.
QString ApplyDuplicateAction(const CStoreFolder& folder, const CStoreItem& item) {
    switch (theApp.m_nAction) {
    case ActionDeletePermanently:
        item.Remove(VARIANT::fromInt(kRemovePermanently));
        break;
    case ActionMarkAsExpire:
        item.SetExpiryDate(COleDateTime::GetCurrentTime().GetDate());
        item.Commit();
        break;
    case ActionMoveToDeletedFolder:
        item.Remove(VARIANT::fromInt(kRemoveToDeletedItems));
        return item.GetEntryId();
    case ActionPutFlag:
        item.SetFlagState(kFlagFollowUp);
        item.Commit();
        break;
    case ActionCopyToSubFolder: {
        const CStoreFolder target = FindOrCreateTargetFolder(folder);
        const CStoreItem copy(item.CopyIntoFolder(VARIANT::fromDispatch(target.m_lpDispatch)));
        target.Commit();
        return copy.GetEntryId();
    }
    case ActionMoveToSubFolder: {
        const CStoreFolder target = FindOrCreateTargetFolder(folder);
        const CStoreItem moved(item.MoveInto(target.m_lpDispatch));
        target.Commit();
        return moved.GetEntryId();
    }
    default: // no such action: nothing is changed, the repeat is still counted
        break;
    }
    return {};
}

} // namespace

bool CVelmoraDuplicateInformationDlg4::IsDateInRanges(COleDateTime dtValue) {
    if (theApp.m_arrDateRanges.isEmpty())
        return true;
    for (const DateRange& range : theApp.m_arrDateRanges) {
        if ((dtValue > range.dtStart && dtValue < range.dtEnd) || dtValue == range.dtStart ||
            dtValue == range.dtEnd)
            return true;
    }
    return false;
}

QString CVelmoraDuplicateInformationDlg4::GetInternetHeader(CStoreItem& item) {
    return ReadInternetHeader(item);
}

bool CVelmoraDuplicateInformationDlg4::WasPlacedByThisRun(const QString& strEntryId) const {
    return !m_placedItems.empty() && m_placedItems.Contains(strEntryId);
}

bool CVelmoraDuplicateInformationDlg4::ScanFolderInPlace(CStoreFolder& folder) {
    CItemCollection items;
    LONG count = 0;
    if (!ListFolderItems(folder, items, count))
        return false;
    if (count <= 0) {
        ReleaseQuietly(items);
        return true;
    }

    // Any failure that is raised from here on (the target folder's commit above all) ends this
    // folder's scan: the objects held are released on the way out, what was done stays done,
    // and the folder's failure line counts the items it left.
    CScanFailures failures;
    try {
        int nDuplicates = 0;
        SetProgressRange(0, count);
        SetProgressPos(0);
        ReportAndLog(QStringLiteral("Total number of emails in folder: ") + QString::number(count));

        const auto last = static_cast<std::uint32_t>(count);
        for (std::uint32_t i = 1; i <= last; ++i) {
            if (theApp.IsBusy() == 0)
                break;
            failures.StartItem(i);
            CStoreItem item(items.GetItemAt(VARIANT::fromUI4(i)));
            const bool bInRange = theApp.m_arrDateRanges.isEmpty() ||
                                  IsDateInRanges(COleDateTime(item.GetFilterDate()));
            // Read once: it tells an item that this run put here, and names a first occurrence.
            const QString strEntryId = bInRange ? item.GetEntryId() : QString();
            // An item outside the date ranges, or one that this run put here, is not looked at.
            // An item that could not be read is neither kept as a first occurrence nor acted
            // on: a key made of zero values could match an item that it does not repeat.
            if (!bInRange || WasPlacedByThisRun(strEntryId)) {
                failures.CountItemIfFailed();
            } else {
                const std::optional<DuplicateKey> key = MakeDuplicateKey(item);
                const ItemIdentity identity = ItemIdentity::FromEntryId(strEntryId);
                const bool bRead = !failures.CountItemIfFailed();
                // An item without a key has nothing to compare and is left as it is.
                if (bRead && !key) {
                    failures.CountKeylessItemIfListedBefore(strEntryId);
                } else if (bRead) {
                    m_itLastKey = m_mapSeenKeys.find(*key);
                    if (m_itLastKey == m_mapSeenKeys.end()) {
                        m_mapSeenKeys.emplace(*key, static_cast<int>(i), identity);
                    } else if (!failures.CountItemIfListedBefore(m_itLastKey.value(), identity)) {
                        const QString strPlacedId = ApplyDuplicateAction(folder, item);
                        ++nDuplicates;
                        // An action the store did not carry out placed nothing.
                        if (!failures.CountItemIfFailed())
                            m_placedItems.Add(strPlacedId);
                    }
                }
            }
            SetProgressPos(static_cast<int>(i));
            ReleaseQuietly(item);
        }

        ReportAndLog(QStringLiteral("Number of duplicate items found: ") +
                     QString::number(nDuplicates));
        ReportScanFailures(failures);
    } catch (...) {
        failures.CountRaisedItems(std::current_exception(), static_cast<std::uint32_t>(count));
        ReportScanFailures(failures);
        return true;
    }
    ReleaseQuietly(items);
    SetProgressPos(count);
    return true;
}

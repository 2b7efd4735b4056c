// Whole store files in a run: the output file of a new-store run (its name and creation), the
// mail profile's name, and the attachment of the resulting files to that profile.

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "engine/run_driver.h"
#include "engine/store/store_objects.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <utility>

namespace {

const QString kAttachLineSingle = QStringLiteral("Attach pst file in ms outlook.");
const QString kAttachLineMulti = QStringLiteral("Attach pst file(s) in ms outlook.");

bool IsMultiFileRun(RunVariant variant) {
    return variant == RunVariant::NewPstMulti || variant == RunVariant::OriginalPstMulti;
}

// The file's name: the text after the last "/", empty when there is none.
QString FileNameOf(const QString& strPath) {
    const qsizetype nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    return nSlash < 0 ? QString() : strPath.mid(nSlash + 1);
}

// Something exists at the path: a file, a folder, or a link, also one that leads nowhere (a
// new store is never written through a dangling link).
bool PathExists(const QString& strPath) {
    const QFileInfo info(strPath);
    return info.exists() || info.isSymLink();
}

void LogOnToProfile(const CStoreSession& session, const QString& strProfileName) {
    session.OpenProfile(VARIANT::fromBstr(strProfileName), VARIANT::missing(), VARIANT::missing(),
                        VARIANT::missing(), VARIANT::missing(), VARIANT::missing());
}

void AttachOneFile(const CStoreSession& session, const QString& strPath,
                   const QString& strDisplayName) {
    CStoreCollection stores(session.GetStoreCollection());
    // The attached store that comes back is not needed.
    CStoreObject attached(
        stores.AttachPstFile(strPath, VARIANT::fromI4(1), VARIANT::fromBstr(strDisplayName)));
    attached.ReleaseDispatch();
    stores.ReleaseDispatch();
}

} // namespace

QString CVelmoraDuplicateInformationDlg4::ReadProfileName(CStoreSession* pSession) {
    CProfileInfo profile(pSession->GetProfileInfo());
    const QString strName = profile.GetProfileName();
    profile.ReleaseDispatch();
    return strName;
}

QString CVelmoraDuplicateInformationDlg4::MakeUniqueOutputPath(QString strOutputFolder,
                                                               QString strSourcePath) {
    const QString strName = FileNameOf(strSourcePath);
    QString strCandidate = strOutputFolder + strName;
    for (qint64 n = 1; PathExists(strCandidate); ++n)
        strCandidate = strOutputFolder + QString::number(n) + strName;
    return strCandidate;
}

CStoreFolder CVelmoraDuplicateInformationDlg4::CreateOutputPst(CStoreSession* pOutputSession,
                                                               QString strOutputPath,
                                                               QString strDisplayName) {
    // Opening a path where nothing exists creates the store there under the display name.
    CMessageStore store(pOutputSession->OpenPstStore(strOutputPath, VARIANT::fromI4(1),
                                                     VARIANT::fromBstr(strDisplayName),
                                                     VARIANT::missing(), VARIANT::fromI4(1)));
    CStoreFolder topFolder(store.GetTopFolder());
    store.ReleaseDispatch();
    return topFolder;
}

void CVelmoraDuplicateInformationDlg4::AttachPstFilesToProfile(QString strProfileName,
                                                               const QStringList& arrPaths,
                                                               const QStringList& arrDisplayNames,
                                                               RunVariant variant) {
    CStoreSession* pAttachSession = nullptr;
    // The session is let go on this thread also when a call of the store service raises.
    const auto releaseOnRaise =
        qScopeGuard([this, &pAttachSession] { SafeReleaseDispatch(pAttachSession); });
    if (!CreateStoreSession(pAttachSession)) {
        SafeReleaseDispatch(std::exchange(pAttachSession, nullptr));
        return;
    }
    // Single-file runs report before they log on, multi-file runs after.
    if (IsMultiFileRun(variant)) {
        LogOnToProfile(*pAttachSession, strProfileName);
        ReportAndLog(kAttachLineMulti);
    } else {
        ReportAndLog(kAttachLineSingle);
        LogOnToProfile(*pAttachSession, strProfileName);
    }
    const qsizetype nPairs = std::min(arrPaths.size(), arrDisplayNames.size());
    for (qsizetype i = 0; i < nPairs; ++i)
        AttachOneFile(*pAttachSession, arrPaths[i], arrDisplayNames[i]);
    pAttachSession->EndSession();
    SafeReleaseDispatch(std::exchange(pAttachSession, nullptr));
    if (variant == RunVariant::OriginalPstMulti)
        PauseRun(2000);
}

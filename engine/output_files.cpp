#include "engine/output_files.h"

#include "engine/store/store_objects.h"

#include <QFileInfo>

namespace {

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

} // namespace

QString ReadProfileName(CStoreSession* pSession) {
    CProfileInfo profile(pSession->GetProfileInfo());
    const QString strName = profile.GetProfileName();
    profile.ReleaseDispatch();
    return strName;
}

QString MakeUniqueOutputPath(const QString& strOutputFolder, const QString& strSourcePath) {
    const QString strName = FileNameOf(strSourcePath);
    QString strCandidate = strOutputFolder + strName;
    for (qint64 n = 1; PathExists(strCandidate); ++n)
        strCandidate = strOutputFolder + QString::number(n) + strName;
    return strCandidate;
}

CStoreFolder CreateOutputPst(CStoreSession* pOutputSession, const QString& strOutputPath,
                             const QString& strDisplayName) {
    CMessageStore store(pOutputSession->OpenPstStore(strOutputPath, VARIANT::fromI4(1),
                                                     VARIANT::fromBstr(strDisplayName),
                                                     VARIANT::missing(), VARIANT::fromI4(1)));
    CStoreFolder topFolder(store.GetTopFolder());
    store.ReleaseDispatch();
    return topFolder;
}

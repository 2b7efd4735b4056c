#pragma once
// Whole store files in a run: the output file of a new-store run (its name and creation), the
// mail profile's name, and the attachment of the resulting files to that profile.

#include "engine/run_driver.h"
#include "engine/store/store_folder.h"

#include <QString>
#include <QStringList>

class CStoreSession;
class CVelmoraDuplicateInformationDlg4;

// The files a run attaches to the mail profile: the store paths and, at the same index, the
// display name each one is attached under (always the source store's display name).
struct PstAttachList {
    QStringList arrPstPaths;
    QStringList arrDisplayNames;

    bool IsEmpty() const { return arrPstPaths.isEmpty(); }
};

// The name of the session's mail profile; empty when it cannot be read.
QString ReadProfileName(CStoreSession* pSession);

// The output folder (ending with "/") followed by the source file's name, or by a counter from
// 1 upwards and the name while something exists at that path. A source path without "/" has
// an empty name. Nothing is reserved between this test and the file's creation.
QString MakeUniqueOutputPath(const QString& strOutputFolder, const QString& strSourcePath);

// Creates the output store at `strOutputPath` under `strDisplayName` and opens it in the
// output session; the result is its top folder, empty when the file was not created.
CStoreFolder CreateOutputPst(CStoreSession* pOutputSession, const QString& strOutputPath,
                             const QString& strDisplayName);

// Attaches every file of the list to the profile through a session of its own; reports the
// variant's attach line. Runs also after a Stop: it has no busy test.
void AttachPstFilesToProfile(CVelmoraDuplicateInformationDlg4* pPage, const QString& strProfileName,
                             const PstAttachList& attachList, RunVariant variant);

#pragma once
// The run driver's helpers: the run variant for the chosen modes, the start line's time text
// and the pauses a run takes after ending a session's logon.

#include "app/pages/velmora_duplicate_information_dlg4.h"

#include <QString>
#include <QStringList>

class COleDateTime;

// The variant for the output mode (1 new store files, 2 the original files) and the source
// mode (1 one store file, 2 the file list); false when a mode is neither 1 nor 2.
bool RunVariantForModes(int nOutputMode, int nSourceMode, RunVariant& variant);

// The start line's time text, e.g. "Mar-05-2013_02-15-33-PM)".
QString FormatRunStartTime(const COleDateTime& time);

// The order in which a whole-file run scans a store file's folders: the folder at
// `strDeletedItemsPath` (the one that "Move to Deleted Items" moves into) and every folder below
// it come after all the others, so that an item outside the trash is the first occurrence that
// is kept. Each group keeps its order; an empty path changes nothing.
QStringList DeletedItemsLast(const QStringList& arrFolders, const QString& strDeletedItemsPath);

// The store service needs a moment after a logon ends before the file is used again; a run
// waits this long (in milliseconds, times the pause scale) on its worker thread.
void PauseRun(int nMilliseconds);
// Tests shorten the pauses: 1.0 is the real duration, 0.0 none at all.
void SetRunPauseScale(double scale);
double RunPauseScale();

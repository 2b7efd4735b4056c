#pragma once
// The run driver: the four kinds of run, their worker thread procedures and the pauses they
// take between ending a session's logon and the next step.

#include <QString>

// Chosen by the output mode (1 new store files, 2 the original files) and the source mode
// (1 one store file, 2 the file list).
enum class RunVariant { NewPstSingle, NewPstMulti, OriginalPstSingle, OriginalPstMulti };

// The variant for the modes; false when a mode is neither 1 nor 2.
bool RunVariantForModes(int nOutputMode, int nSourceMode, RunVariant& variant);

// The worker thread procedures: the parameter is the run page. 0 when the run could not
// start (no session, no mail service), 1 otherwise.
unsigned int NewPstSingleThreadProc(void* pParam);
unsigned int NewPstMultiThreadProc(void* pParam);
unsigned int OriginalPstSingleThreadProc(void* pParam);
unsigned int OriginalPstMultiThreadProc(void* pParam);

// The start line's time text, e.g. "Mar-05-2013_02-15-33-PM)".
class COleDateTime;
QString FormatRunStartTime(const COleDateTime& time);

// The store service needs a moment after a logon ends before the file is used again; a run
// waits this long (in milliseconds, times the pause scale) on its worker thread.
void PauseRun(int nMilliseconds);
// Tests shorten the pauses: 1.0 is the real duration, 0.0 none at all.
void SetRunPauseScale(double scale);
double RunPauseScale();

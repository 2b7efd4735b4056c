#pragma once
// Helpers of the folder walks of a run (the walks themselves are methods of the run page).

#include "platform/com/variant.h"

#include <QString>
#include <unordered_set>

// The folder class given to an output folder made for a source folder whose default item
// class is `itemClass`: "IPF.Task", "IPF.Note", "IPF.Appointment", "IPF.Contact" or
// "IPF.StickyNote" for the matching "IPM." class, "IPM.Journal" for itself, all compared
// exactly and case-sensitively; any other class gives the missing-argument value, which leaves
// the class to the store.
VARIANT OutputFolderClass(const QString& itemClass);

// The folders one walk has entered, by full path. A walk enters a folder once: a store whose
// folder tree leads back into itself (a folder listed below itself) cannot make it recurse
// without end, and a folder met twice is listed once.
using EnteredFolders = std::unordered_set<QString>;

// Notes `path` as entered; false when the walk has entered it before.
bool EnterFolder(EnteredFolders& entered, const QString& path);

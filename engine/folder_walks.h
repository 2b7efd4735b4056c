#pragma once
// Helpers of the folder walks of a run (the walks themselves are methods of the run page).

#include "platform/com/variant.h"

#include <QString>

// The folder class given to an output folder made for a source folder whose default item
// class is `itemClass`: "IPF.Task", "IPF.Note", "IPF.Appointment", "IPF.Contact" or
// "IPF.StickyNote" for the matching "IPM." class, "IPM.Journal" for itself, all compared
// exactly and case-sensitively; any other class gives the missing-argument value, which leaves
// the class to the store.
VARIANT OutputFolderClass(const QString& itemClass);

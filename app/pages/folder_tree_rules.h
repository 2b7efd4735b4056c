#pragma once
// How a folder path of the single store becomes nodes of the folder tree: the path is cleaned
// and split at backslashes, and each piece gets its picture and its node text.

#include <QString>
#include <QStringList>

// Pictures of the folder strip, in strip order.
enum FolderPicture {
    kPictureStore = 0,
    kPictureCalendar = 1,
    kPictureDrafts = 2,
    kPictureInbox = 3,
    kPictureJournal = 4,
    kPictureNotes = 5,
    kPictureOutbox = 6,
    kPictureSentItems = 7,
    kPictureTasks = 8,
    kPictureComputer = 9,
    kPictureFolder = 10,
    kPictureContacts = 11,
    kPictureSharedFolder = 12,
    kPicturePage = 13,
    kPictureJunk = 14,
    kPictureSearch = 15,
    kPictureDeletedItems = 16,
    kPictureRssFeeds = 17,
    kFolderPictureCount = 18
};

// Every pair of backslashes becomes one (pairs taken from the left, not overlapping), and
// white space at the start goes; white space at the end stays.
QString CleanFolderPath(const QString& path);

// The pieces between backslashes, empty pieces left out.
QStringList SplitFolderPath(const QString& cleanedPath);

// The picture of a node named `piece`. Whole names are compared without regard to case; the
// "Search" test is a case-sensitive substring test, made after the whole-name tests of the
// mail folders and before those of the other folder kinds.
int FolderPictureIndex(const QString& piece);

// The node text: the piece alone, or "piece[count]" when the folder holds items.
QString FolderNodeText(const QString& piece, int itemCount);

// A folder's own name: the text of its full path after `parentPrefix` (its parent's path and a
// backslash, or the top folder's leading pair of backslashes) when the path starts with it, so
// that a name holding backslashes stays whole; otherwise the text after the last backslash.
QString FolderNameOfPath(const QString& path, const QString& parentPrefix = {});

/*
 * Turns one folder path into tree nodes. CleanFolderPath collapses doubled backslashes and drops
 * leading blanks, and SplitFolderPath cuts the result into non-empty pieces. Each piece then gets
 * a picture from FolderPictureIndex and a label from FolderNodeText. FolderNameOfPath recovers a
 * folder's own name from its full path. The picture lookup runs over two fixed name tables: the
 * mail table is tested before the "Search" substring rule, the other table after it.
 */
#include "app/pages/folder_tree_rules.h"

#include <array>
#include <utility>

namespace {

struct NamedPicture {
    const char* name;
    int picture;
};

// Tested in this order; the first match wins.
constexpr std::array kMailFolderNames{
    NamedPicture{"Junk E-mail", kPictureJunk},
    NamedPicture{"Inbox", kPictureInbox},
    NamedPicture{"Outbox", kPictureOutbox},
    NamedPicture{"RSS Feeds", kPictureRssFeeds},
    NamedPicture{"Sent Items", kPictureSentItems},
    NamedPicture{"Drafts", kPictureDrafts},
    NamedPicture{"Deleted Items", kPictureDeletedItems},
    NamedPicture{"Large Mail", kPictureSearch},
    NamedPicture{"Unread Mail", kPictureSearch},
    NamedPicture{"Categorized Mail", kPictureSearch},
    NamedPicture{"Search Folders", kPictureSearch},
};

constexpr std::array kOtherFolderNames{
    NamedPicture{"Calendar", kPictureCalendar}, NamedPicture{"Tasks", kPictureTasks},
    NamedPicture{"Journal", kPictureJournal},   NamedPicture{"Notes", kPictureNotes},
    NamedPicture{"Contacts", kPictureContacts},
};

// Linear scan of one table that returns the first matching entry's picture, or -1 when no entry
// matches so the caller falls through to its next rule.
template <std::size_t N>
int FindNamedPicture(const std::array<NamedPicture, N>& table, const QString& piece) {
    for (const NamedPicture& entry : table) {
        if (piece.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            return entry.picture;
        }
    }
    return -1;
}

} // namespace

QString CleanFolderPath(const QString& path) {
    QString cleaned = path;
    // Pairs are replaced left to right without overlap, so three backslashes in a row become two.
    cleaned.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    qsizetype start = 0;
    while (start < cleaned.size() && cleaned.at(start).isSpace()) {
        ++start;
    }
    return cleaned.mid(start);
}

QStringList SplitFolderPath(const QString& cleanedPath) {
    return cleanedPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

int FolderPictureIndex(const QString& piece) {
    if (const int picture = FindNamedPicture(kMailFolderNames, piece); picture >= 0) {
        return picture;
    }
    // Reached only when no mail name matched, so "Search Folders" keeps its own entry; "MySearch"
    // gets the search picture, but "research" does not, because the test is case-sensitive.
    if (piece.contains(QLatin1String("Search"), Qt::CaseSensitive)) {
        return kPictureSearch;
    }
    if (const int picture = FindNamedPicture(kOtherFolderNames, piece); picture >= 0) {
        return picture;
    }
    return kPictureFolder;
}

QString FolderNodeText(const QString& piece, int itemCount) {
    if (itemCount == 0) {
        return piece;
    }
    // One multi-argument call, so that a "%" inside a folder name is never taken as a marker.
    return QStringLiteral("%1[%2]").arg(piece, QString::number(itemCount));
}

QString FolderNameOfPath(const QString& path, const QString& parentPrefix) {
    // Example: path "Top\A\B" with prefix "Top\" gives "A\B"; without a matching prefix it gives
    // "B", and a path with no backslash is returned whole because lastIndexOf gives -1.
    if (!parentPrefix.isEmpty() && path.startsWith(parentPrefix)) {
        return path.mid(parentPrefix.size());
    }
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Folder paths of the single store turned into tree pieces, pictures and node texts, and the
// file-name rules of the store list.

#include "app/pages/folder_tree_rules.h"
#include "app/pages/pst_file_paths.h"
#include "tests/common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// A test name from a piece of text: letters and digits kept, anything else an underscore.
std::string NameFromText(const char* text) {
    // An empty piece becomes "empty" because a parameterised test's name cannot be empty. Other
    // characters are replaced one by one, so "junk e-mail" becomes "junk_e_mail" and "Inbox "
    // becomes "Inbox_", which keeps these names apart.
    std::string name = *text != '\0' ? text : "empty";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

struct PictureCase {
    const char* piece;
    int picture;
};

// A failing case is printed as its quoted piece instead of the struct's raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << '"' << c.piece << '"';
}

class FolderPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(FolderPictureTest, ChosenByName) {
    // The piece goes through UTF-8 into a QString, and it is streamed again on failure so the
    // message names the case.
    EXPECT_EQ(FolderPictureIndex(QString::fromUtf8(GetParam().piece)), GetParam().picture)
        << GetParam().piece;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FolderPictureTest,
    ::testing::Values(
        PictureCase{"Inbox", kPictureInbox}, PictureCase{"INBOX", kPictureInbox},
        PictureCase{"junk e-mail", kPictureJunk}, PictureCase{"Outbox", kPictureOutbox},
        PictureCase{"RSS Feeds", kPictureRssFeeds}, PictureCase{"sent items", kPictureSentItems},
        PictureCase{"Drafts", kPictureDrafts}, PictureCase{"Deleted Items", kPictureDeletedItems},
        PictureCase{"Unread Mail", kPictureSearch}, PictureCase{"categorized mail", kPictureSearch},
        PictureCase{"My Search Results", kPictureSearch},
        // The "Search" test is case-sensitive, the whole names are not.
        PictureCase{"research", kPictureFolder}, PictureCase{"SEARCH", kPictureFolder},
        PictureCase{"search folders", kPictureSearch},
        // "Search" is tested before the other folder kinds.
        PictureCase{"Search Calendar", kPictureSearch}, PictureCase{"CALENDAR", kPictureCalendar},
        PictureCase{"Tasks", kPictureTasks}, PictureCase{"Journal", kPictureJournal},
        PictureCase{"notes", kPictureNotes}, PictureCase{"Contacts", kPictureContacts},
        PictureCase{"Inbox ", kPictureFolder}, PictureCase{"Archive", kPictureFolder},
        PictureCase{"", kPictureFolder}),
    [](const auto& info) { return NameFromText(info.param.piece); });

struct PathCase {
    const char* name;
    const char* path;
    QStringList pieces;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class FolderPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FolderPathTest, CleanedAndSplit) {
    // The path is cleaned first and then split. Leading blanks go, but blanks at the end of a
    // piece or right after a separator stay, and a path that is only the root gives no pieces at
    // all.
    EXPECT_EQ(SplitFolderPath(CleanFolderPath(QString::fromUtf8(GetParam().path))),
              GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FolderPathTest,
    ::testing::Values(
        PathCase{"plain", R"(\\Store\Inbox)", {"Store", "Inbox"}},
        PathCase{"doubledSeparators", R"(\\\\Store\\Inbox\\Sub)", {"Store", "Inbox", "Sub"}},
        PathCase{"leadingBlanks", "   \t\\\\Store\\Inbox", {"Store", "Inbox"}},
        PathCase{"trailingBlankKept", R"(\\Store\Inbox )", {"Store", "Inbox "}},
        PathCase{"tripleSeparator", R"(\\Store\\\Inbox)", {"Store", "Inbox"}},
        PathCase{"blankAfterSeparatorKept", R"(\\Store\ Inbox)", {"Store", " Inbox"}},
        PathCase{"empty", "", {}}, PathCase{"rootOnly", R"(\\)", {}},
        PathCase{"noSeparator", "Plain", {"Plain"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderPathTest, PairsOfBackslashesDoNotOverlap) {
    // Backslashes are merged in pairs from the left: three become one from the pair plus the one
    // left over, which is two; four become two, one from each pair.
    EXPECT_EQ(CleanFolderPath(QStringLiteral("a\\\\\\b")), QStringLiteral("a\\\\b"));
    EXPECT_EQ(CleanFolderPath(QStringLiteral("a\\\\\\\\b")), QStringLiteral("a\\\\b"));
}

TEST(FolderNodeTextTest, CountInBracketsOnlyWhenNotZero) {
    // "[n]" is added for any non-zero count, a negative one included, and left off for 0.
    EXPECT_EQ(FolderNodeText(QStringLiteral("Inbox"), 12), QStringLiteral("Inbox[12]"));
    EXPECT_EQ(FolderNodeText(QStringLiteral("Inbox"), 0), QStringLiteral("Inbox"));
    EXPECT_EQ(FolderNodeText(QStringLiteral("Odd"), -3), QStringLiteral("Odd[-3]"));
    // Markers inside a folder name stay text.
    EXPECT_EQ(FolderNodeText(QStringLiteral("100%2 <b>&"), 7), QStringLiteral("100%2 <b>&[7]"));
}

TEST(FolderNodeTextTest, NameIsTextAfterLastBackslash) {
    // Without a parent, the name is the text after the last backslash; with no backslash it is the
    // whole string, and an empty path gives an empty name.
    EXPECT_EQ(FolderNameOfPath(QStringLiteral("\\\\Store\\Inbox\\Sub")), QStringLiteral("Sub"));
    EXPECT_EQ(FolderNameOfPath(QStringLiteral("\\\\Store")), QStringLiteral("Store"));
    EXPECT_EQ(FolderNameOfPath(QString()), QString());
    EXPECT_EQ(FolderNameOfPath(QStringLiteral("NoSlash")), QStringLiteral("NoSlash"));
}

TEST(FolderNodeTextTest, NameAfterItsParentsPathStaysWhole) {
    const QString parent = QStringLiteral("\\\\Store\\");
    // When the path starts with the parent's path, everything after that prefix is returned, inner
    // backslashes included.
    EXPECT_EQ(FolderNameOfPath(QStringLiteral("\\\\Store\\a\\b"), parent), QStringLiteral("a\\b"));
    EXPECT_EQ(FolderNameOfPath(QStringLiteral("\\\\Store\\a\\\\b"), parent),
              QStringLiteral("a\\\\b"));
    // A path equal to the parent's gives an empty name.
    EXPECT_EQ(FolderNameOfPath(QStringLiteral("\\\\Store\\"), parent), QString());
    EXPECT_EQ(FolderNameOfPath(QStringLiteral("\\\\a\\b"), QStringLiteral("\\\\")),
              QStringLiteral("a\\b"));
    // A path that does not start with the parent's: the text after the last backslash.
    EXPECT_EQ(FolderNameOfPath(QStringLiteral("\\\\Other\\x\\y"), parent), QStringLiteral("y"));
}

TEST(PstFileNameTest, ExtensionAfterLastDotWithoutCase) {
    const struct {
        const char* path;
        bool matches;
    } cases[] = {{"/d/a.PST", true},       {"/d/b.pst", true},  {"/d/c.pst.bak", false},
                 {"/d/pst", false},        {"/d/noext", false}, {"/d/.pst", true},
                 {"/x.pst/readme", false}, {"/d/e.Pst", true},  {"/d/f.pstx", false},
                 {"/d/g.", false}};
    for (const auto& c : cases) {
        // The extension is the text after the last dot, compared without case. "/d/.pst" matches,
        // "/d/g." has an empty extension, and in "/x.pst/readme" the dot is in a folder name, so
        // it does not match.
        EXPECT_EQ(HasFileExtension(QString::fromUtf8(c.path), QStringLiteral("pst")), c.matches)
            << c.path;
    }
}

TEST(PstFileNameTest, SameFileByCanonicalPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.pst"));
    const QString other = dir.filePath(QStringLiteral("A.pst"));
    // Both spellings are created as real files, so the key must tell them apart by their own
    // paths.
    for (const QString& path : {file, other}) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(file, dir.filePath(QStringLiteral("link.pst"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    // One file under several spellings gives one key.
    EXPECT_EQ(SameFileKey(dir.filePath(QStringLiteral("sub/../a.pst"))), SameFileKey(file));
    EXPECT_EQ(SameFileKey(dir.filePath(QStringLiteral("link.pst"))), SameFileKey(file));
    EXPECT_EQ(SameFileKey(dir.path() + QStringLiteral("//./a.pst")), SameFileKey(file));
    // Letter case makes another file.
    EXPECT_NE(SameFileKey(other), SameFileKey(file));
    // A missing file is compared by its cleaned path.
    EXPECT_EQ(SameFileKey(dir.filePath(QStringLiteral("sub/../gone.pst"))),
              SameFileKey(dir.filePath(QStringLiteral("gone.pst"))));
    // A missing file is compared by its cleaned path alone, so a difference in letter case still
    // gives different keys.
    EXPECT_NE(SameFileKey(dir.filePath(QStringLiteral("Gone.pst"))),
              SameFileKey(dir.filePath(QStringLiteral("gone.pst"))));
}

} // namespace

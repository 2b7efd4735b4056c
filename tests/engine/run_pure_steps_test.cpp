// The pure steps of a run: output file names, folder path translation, the start time text.

#include "engine/run_driver.h"
#include "engine/scan_to_new_store.h"
#include "platform/com/ole_date_time.h"
#include "tests/common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Creates an empty file at path, or empties one that exists; a failed ASSERT here leaves only this
// helper, not the calling test.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// One row of the table; name becomes the test name's suffix through the lambda at instantiation,
// so it may hold only letters, digits and underscores.
struct UniquePathCase {
    const char* name;
    // Names made in the output folder first: "dir/" makes a folder, "@name" a dangling link.
    QStringList existing;
    QString source;   // "{src}" stands for a second temporary folder
    QString expected; // relative to the output folder
};

// Lets gtest print a row in failure messages as, for example, "/mail/archive.pst beside
// {archive.pst}" rather than as raw bytes.
void PrintTo(const UniquePathCase& c, std::ostream* os) {
    *os << c.source.toStdString() << " beside {" << c.existing.join(", ").toStdString() << '}';
}

class MakeUniqueOutputPathTest : public ::testing::TestWithParam<UniquePathCase> {};

TEST_P(MakeUniqueOutputPathTest, PicksFirstFreeName) {
    const UniquePathCase& c = GetParam();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The trailing slash matters: expected names are appended straight to it, so "/tmp/x" gives
    // "/tmp/x/1archive.pst".
    const QString folder = out.path() + QLatin1Char('/');
    // Builds the folder's contents from the row's markers: "dir/" loses its slash and becomes a
    // folder, "@name" a link to the absent "nowhere", and any other name an empty file.
    for (const QString& name : c.existing) {
        if (name.endsWith(QLatin1Char('/')))
            ASSERT_TRUE(QDir(folder).mkdir(name.chopped(1)));
        else if (name.startsWith(QLatin1Char('@')))
            ASSERT_TRUE(QFile::link(folder + QStringLiteral("nowhere"), folder + name.mid(1)));
        else
            Touch(folder + name);
    }
    // The result is compared as one whole path, so the function must keep the folder text exactly
    // as given and add only the chosen name.
    EXPECT_EQ(CVelmoraDuplicateInformationDlg4::MakeUniqueOutputPath(folder, c.source),
              folder + c.expected);
}

// The rows show the rule: the name after the last '/' is tried bare, then with 1, 2 and so on in
// front, and the first that names nothing at all wins. In gapIsUsed 1archive.pst is free, so it is
// taken though 2archive.pst exists; a folder or a dangling link also blocks a name. With no '/'
// the name is empty, so the first try is the output folder itself, which exists, and "1" comes
// out; in noSeparatorTaken "1" and "2" are taken and "3" is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeUniqueOutputPathTest,
    ::testing::Values(
        UniquePathCase{"free", {}, "/mail/archive.pst", "archive.pst"},
        UniquePathCase{"taken", {"archive.pst"}, "/mail/archive.pst", "1archive.pst"},
        UniquePathCase{
            "twoTaken", {"archive.pst", "1archive.pst"}, "/mail/archive.pst", "2archive.pst"},
        UniquePathCase{
            "gapIsUsed", {"archive.pst", "2archive.pst"}, "/mail/archive.pst", "1archive.pst"},
        UniquePathCase{"folderCounts", {"archive.pst/"}, "/mail/archive.pst", "1archive.pst"},
        UniquePathCase{"danglingLinkCounts", {"@archive.pst"}, "/mail/archive.pst", "1archive.pst"},
        UniquePathCase{"otherNameFree", {"archive.pst"}, "/a/b/other.pst", "other.pst"},
        // No separator: the name is empty, and the output folder itself exists.
        UniquePathCase{"noSeparator", {}, "archive.pst", "1"},
        UniquePathCase{"noSeparatorTaken", {"1", "2/"}, "archive.pst", "3"},
        UniquePathCase{"backslashIsNoSeparator", {}, "C:\\mail\\a.pst", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// One row: the folder path to translate, the root to find in it, the root to put in its place, and
// the result.
struct TranslateCase {
    const char* name;
    QString folder, sourceRoot, outputRoot, expected;
};

void PrintTo(const TranslateCase& c, std::ostream* os) {
    *os << c.folder.toStdString() << " with " << c.sourceRoot.toStdString() << " -> "
        << c.outputRoot.toStdString();
}

class TranslateRootPathTest : public ::testing::TestWithParam<TranslateCase> {};

// Each row is a plain call on strings; no files are touched.
TEST_P(TranslateRootPathTest, ReplacesEveryOccurrence) {
    const TranslateCase& c = GetParam();
    EXPECT_EQ(TranslateRootPath(c.folder, c.sourceRoot, c.outputRoot), c.expected);
}

// In C++ text each "\\\\" is two backslashes at run time. The rows show an exact, case-sensitive
// match replaced everywhere, left to right and without overlap: "aaa" with "aa" gives "ba", not
// "bb". An empty source root changes nothing; an empty output root just drops the match, so
// \\Src\Inbox becomes \Inbox. Inserted text is not searched again, so "AA" with A to AA gives
// "AAAA".
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateRootPathTest,
    ::testing::Values(
        TranslateCase{"top", "\\\\Src", "\\\\Src", "\\\\Out", "\\\\Out"},
        TranslateCase{"sub", "\\\\Src\\Inbox\\A", "\\\\Src", "\\\\Out", "\\\\Out\\Inbox\\A"},
        TranslateCase{"twice", "\\\\Src\\x\\\\Src", "\\\\Src", "\\\\Out", "\\\\Out\\x\\\\Out"},
        TranslateCase{"caseDiffers", "\\\\src\\Inbox", "\\\\Src", "\\\\Out", "\\\\src\\Inbox"},
        TranslateCase{"emptySourceRoot", "\\\\Src\\Inbox", "", "\\\\Out", "\\\\Src\\Inbox"},
        TranslateCase{"emptyOutputRoot", "\\\\Src\\Inbox", "\\\\Src", "", "\\Inbox"},
        TranslateCase{"absent", "\\\\Other\\Inbox", "\\\\Src", "\\\\Out", "\\\\Other\\Inbox"},
        // The inserted text holds the source root again: it is not searched a second time.
        TranslateCase{"insertedNotSearched", "AA", "A", "AA", "AAAA"},
        TranslateCase{"noOverlap", "aaa", "aa", "b", "ba"}),
    [](const auto& info) { return std::string(info.param.name); });

// The Deleted Items folder and the folders below it go last, each group in its own order; a
// folder whose name only begins like it, or differs in letter case, keeps its place.
TEST(DeletedItemsOrder, MovesTheFolderAndItsSubFoldersLast) {
    // At run time this is \\Mail\Deleted Items; the rows add "\\Old" and the like to make its
    // sub-folders.
    const QString deleted = QStringLiteral("\\\\Mail\\Deleted Items");
    const struct {
        const char* name;
        QStringList folders;
        QString deletedItems;
        QStringList expected;
    } cases[] = {
        {"noDeletedItemsPath",
         {deleted, QStringLiteral("\\\\Mail\\Inbox")},
         QString(),
         {deleted, QStringLiteral("\\\\Mail\\Inbox")}},
        {"treeOrder",
         {QStringLiteral("\\\\Mail"), deleted, deleted + QStringLiteral("\\Old"),
          deleted + QStringLiteral("\\Old\\Older"), QStringLiteral("\\\\Mail\\Inbox"),
          QStringLiteral("\\\\Mail\\Inbox\\Dups"), QStringLiteral("\\\\Mail\\Sent Items")},
         deleted,
         {QStringLiteral("\\\\Mail"), QStringLiteral("\\\\Mail\\Inbox"),
          QStringLiteral("\\\\Mail\\Inbox\\Dups"), QStringLiteral("\\\\Mail\\Sent Items"), deleted,
          deleted + QStringLiteral("\\Old"), deleted + QStringLiteral("\\Old\\Older")}},
        {"onlyASubFolderTicked",
         {deleted + QStringLiteral("\\Old"), QStringLiteral("\\\\Mail\\Inbox")},
         deleted,
         {QStringLiteral("\\\\Mail\\Inbox"), deleted + QStringLiteral("\\Old")}},
        {"lookAlikesStay",
         {deleted + QStringLiteral(" Archive"), QStringLiteral("\\\\Mail\\deleted items"),
          QStringLiteral("\\\\Mail\\Inbox\\Deleted Items"), QStringLiteral("\\\\Mail\\Inbox")},
         deleted,
         {deleted + QStringLiteral(" Archive"), QStringLiteral("\\\\Mail\\deleted items"),
          QStringLiteral("\\\\Mail\\Inbox\\Deleted Items"), QStringLiteral("\\\\Mail\\Inbox")}},
        {"empty", {}, deleted, {}},
    };
    // SCOPED_TRACE puts the row's name into every failure message from this pass, as all rows
    // share one test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows show that an empty Deleted Items path leaves the list as it is, that a
        // sub-folder moves even when its parent is not in the list, and that the match is on whole
        // path steps with exact letter case.
        EXPECT_EQ(DeletedItemsLast(c.folders, c.deletedItems), c.expected);
    }
}

// Month as three letters, two-digit day, four-digit year, then a twelve-hour clock with AM or PM
// and a closing parenthesis: hour 14 gives "02" and PM, hour 0 gives "12" and AM, and minutes and
// seconds keep their leading zero (05, 09).
TEST(RunStartTime, FormatsTwelveHourClockWithClosingParenthesis) {
    EXPECT_EQ(FormatRunStartTime(COleDateTime(2013, 3, 5, 14, 15, 33)),
              QStringLiteral("Mar-05-2013_02-15-33-PM)"));
    EXPECT_EQ(FormatRunStartTime(COleDateTime(2024, 12, 31, 23, 59, 59)),
              QStringLiteral("Dec-31-2024_11-59-59-PM)"));
    EXPECT_EQ(FormatRunStartTime(COleDateTime(2024, 1, 2, 0, 5, 9)),
              QStringLiteral("Jan-02-2024_12-05-09-AM)"));
}

// Output mode 1 gives a new store and 2 the original, source mode 1 a single file and 2 a list;
// the variant comes back through the reference, and the return says whether the pair was known,
// false for output mode 0 or source mode 3.
TEST(RunVariantChoice, FollowsOutputAndSourceModes) {
    RunVariant variant{};
    ASSERT_TRUE(RunVariantForModes(1, 1, variant));
    EXPECT_EQ(variant, RunVariant::NewPstSingle);
    ASSERT_TRUE(RunVariantForModes(1, 2, variant));
    EXPECT_EQ(variant, RunVariant::NewPstMulti);
    ASSERT_TRUE(RunVariantForModes(2, 1, variant));
    EXPECT_EQ(variant, RunVariant::OriginalPstSingle);
    ASSERT_TRUE(RunVariantForModes(2, 2, variant));
    EXPECT_EQ(variant, RunVariant::OriginalPstMulti);
    EXPECT_FALSE(RunVariantForModes(0, 1, variant));
    EXPECT_FALSE(RunVariantForModes(1, 3, variant));
}

} // namespace

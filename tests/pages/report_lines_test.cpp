// The report's line buffer: edits anywhere in the text, across lines and in characters that
// take more than one byte, leave exactly the text an edit must leave.

#include "app/pages/report_lines.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

// Readable places in failure messages.
inline void PrintTo(const ReportPos& pos, std::ostream* out) {
    *out << "(" << pos.nLine << "," << pos.nColumn << ")";
}

namespace {

struct ReplaceCase {
    const char* name;
    ReportPos from;
    ReportPos to;
    QString text;
    QString expected; // the whole text afterwards, '\n' between lines
    ReportPos end;    // where the new text ends
};

// "añb" takes four bytes for three characters; the emoji is a surrogate pair.
const QString kStart = QString::fromUtf8("añb\ncd\n\xF0\x9F\x98\x80x\n");

class ReportLinesReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReportLinesReplace, LeavesTheTextAndEndsAfterTheNewText) {
    const ReplaceCase& c = GetParam();
    CReportLines lines;
    lines.Replace({}, {}, kStart);
    ASSERT_EQ(lines.LineCount(), 4);
    EXPECT_EQ(lines.Replace(c.from, c.to, c.text), c.end);
    EXPECT_EQ(lines.Text({}, lines.End(), u"\n"), c.expected);
    // Every line reads back whole, so the ends of the lines after the edit moved with it.
    const QStringList expectedLines = c.expected.split('\n');
    ASSERT_EQ(lines.LineCount(), expectedLines.size());
    for (qsizetype nLine = 0; nLine < lines.LineCount(); ++nLine) {
        EXPECT_EQ(lines.Line(nLine), expectedLines[nLine]) << "line " << nLine;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportLinesReplace,
    ::testing::Values(ReplaceCase{"AppendAtTheEnd", {3, 0}, {3, 0}, "y\n", kStart + "y\n", {4, 0}},
                      ReplaceCase{"TypeAfterAWideCharacter",
                                  {0, 2},
                                  {0, 2},
                                  "Z",
                                  QString::fromUtf8("añZb\ncd\n\xF0\x9F\x98\x80x\n"),
                                  {0, 3}},
                      ReplaceCase{"BreakALine",
                                  {1, 1},
                                  {1, 1},
                                  "\n",
                                  QString::fromUtf8("añb\nc\nd\n\xF0\x9F\x98\x80x\n"),
                                  {2, 0}},
                      ReplaceCase{"JoinLinesAcrossTheBreak",
                                  {0, 3},
                                  {1, 0},
                                  "",
                                  QString::fromUtf8("añbcd\n\xF0\x9F\x98\x80x\n"),
                                  {0, 3}},
                      ReplaceCase{"ReplaceAcrossLinesByLines",
                                  {0, 1},
                                  {2, 2},
                                  "1\n2\n3",
                                  QString::fromUtf8("a1\n2\n3x\n"),
                                  {2, 1}},
                      // Only empty lines follow: the end of this line is the end of the bytes.
                      ReplaceCase{"TypeAtTheEndOfALineBeforeTheEmptyLast",
                                  {2, 3},
                                  {2, 3},
                                  "Z",
                                  QString::fromUtf8("añb\ncd\n\xF0\x9F\x98\x80xZ\n"),
                                  {2, 4}},
                      ReplaceCase{"DeleteEverything", {0, 0}, {3, 0}, "", "", {0, 0}}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

TEST(ReportLines, StartsAsOneEmptyLineAndClearsBackToIt) {
    CReportLines lines;
    EXPECT_EQ(lines.LineCount(), 1);
    EXPECT_EQ(lines.End(), ReportPos{});
    lines.Replace({}, {}, QStringLiteral("a\nb"));
    EXPECT_EQ(lines.Text({0, 1}, {1, 1}, u"\r\n"), "\r\nb");
    lines.Clear();
    EXPECT_EQ(lines.LineCount(), 1);
    EXPECT_EQ(lines.Line(0), "");
}

} // namespace

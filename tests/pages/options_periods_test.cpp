// The predefined periods of the search-options page, computed from fixed moments, and the
// output-folder rules of the criteria-and-action page.

#include "app/pages/output_folder.h"
#include "app/pages/predefined_periods.h"
#include "tests/common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks the helpers behind two wizard pages. PredefinedPeriodRange turns a period index and a
// moment into a whole-day start and end. PredefinedPeriodTexts holds the period names at the
// positions of their indices. The output-folder checks test a typed path and a browser choice. One
// parameterized test runs every row of the period table and compares both ends as text in Text's
// format, and the folder tests build a real directory and file in a QTemporaryDir that is removed
// when it leaves scope.
QString Text(const COleDateTime& value) {
    return value.Format(QStringLiteral("%Y-%m-%d %H:%M:%S"));
}

// One row of the table: now is the moment counted back from and start and end are the expected
// ends in Text's format. name becomes the end of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct PeriodCase {
    const char* name;
    COleDateTime now;
    int period;
    const char* start;
    const char* end;
};

// Lets gtest print a failing parameter as its period and moment; the row's name already appears in
// the test's name.
void PrintTo(const PeriodCase& c, std::ostream* os) {
    *os << "period " << c.period << " at " << Text(c.now).toStdString();
}

class PredefinedPeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PredefinedPeriodTest, RangeCountedBackFromNow) {
    const PeriodCase& c = GetParam();
    const std::optional<DateRange> range = PredefinedPeriodRange(c.period, c.now);
    // ASSERT rather than EXPECT, since reading range-> from an empty optional would be undefined.
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(Text(range->dtStart), QString::fromLatin1(c.start));
    EXPECT_EQ(Text(range->dtEnd), QString::fromLatin1(c.end));
}

// Every period is made of whole days. 2026-12-07 is a Monday, 2026-12-09 a Wednesday,
// 2026-12-12 a Saturday, 2026-12-13 a Sunday and 2027-01-05 a Tuesday.
const PeriodCase kPeriodCases[] = {
    {"WednesdayOneWeek", COleDateTime(2026, 12, 9, 14, 0, 0), PeriodLastWeek, "2026-11-30 00:00:00",
     "2026-12-06 23:59:59"},
    {"WednesdayTwoWeeks", COleDateTime(2026, 12, 9, 14, 0, 0), PeriodLastTwoWeeks,
     "2026-11-23 00:00:00", "2026-12-06 23:59:59"},
    {"WednesdayThreeWeeks", COleDateTime(2026, 12, 9, 14, 0, 0), PeriodLastThreeWeeks,
     "2026-11-16 00:00:00", "2026-12-06 23:59:59"},
    {"MondayOneWeek", COleDateTime(2026, 12, 7, 0, 0, 0), PeriodLastWeek, "2026-11-30 00:00:00",
     "2026-12-06 23:59:59"},
    {"SundayOneWeekEndsToday", COleDateTime(2026, 12, 13, 10, 30, 15), PeriodLastWeek,
     "2026-12-07 00:00:00", "2026-12-13 23:59:59"},
    {"SundayThreeWeeksEndToday", COleDateTime(2026, 12, 13, 10, 30, 15), PeriodLastThreeWeeks,
     "2026-11-23 00:00:00", "2026-12-13 23:59:59"},
    {"SaturdayOneWeek", COleDateTime(2026, 12, 12, 23, 59, 59), PeriodLastWeek,
     "2026-11-30 00:00:00", "2026-12-06 23:59:59"},
    {"OneWeekAcrossTheNewYear", COleDateTime(2027, 1, 5, 8, 0, 0), PeriodLastWeek,
     "2026-12-28 00:00:00", "2027-01-03 23:59:59"},
    {"MarchOfLeapYear", COleDateTime(2024, 3, 15, 9, 0, 0), PeriodLastMonth, "2024-02-01 00:00:00",
     "2024-02-29 23:59:59"},
    {"MarchOfCommonYear", COleDateTime(2023, 3, 1, 0, 0, 0), PeriodLastMonth, "2023-02-01 00:00:00",
     "2023-02-28 23:59:59"},
    {"JanuaryOneMonth", COleDateTime(2025, 1, 20, 8, 0, 0), PeriodLastMonth, "2024-12-01 00:00:00",
     "2024-12-31 23:59:59"},
    {"FebruaryThreeMonths", COleDateTime(2025, 2, 10, 8, 0, 0), PeriodLastThreeMonths,
     "2024-11-01 00:00:00", "2025-01-31 23:59:59"},
    {"JuneSixMonthsFromDecember", COleDateTime(2025, 6, 30, 8, 0, 0), PeriodLastSixMonths,
     "2024-12-01 00:00:00", "2025-05-31 23:59:59"},
    {"JulySixMonthsSameYear", COleDateTime(2025, 7, 1, 8, 0, 0), PeriodLastSixMonths,
     "2025-01-01 00:00:00", "2025-06-30 23:59:59"},
    {"SeptemberNineMonths", COleDateTime(2025, 9, 5, 8, 0, 0), PeriodLastNineMonths,
     "2024-12-01 00:00:00", "2025-08-31 23:59:59"},
    {"OneYear", COleDateTime(2024, 7, 4, 12, 0, 0), PeriodLastYear, "2023-01-01 00:00:00",
     "2023-12-31 23:59:59"},
    {"TwoYears", COleDateTime(2024, 7, 4, 12, 0, 0), PeriodLastTwoYears, "2022-01-01 00:00:00",
     "2023-12-31 23:59:59"},
    {"ThreeYearsIn2024", COleDateTime(2024, 1, 1, 0, 0, 0), PeriodLastThreeYears,
     "2021-01-01 00:00:00", "2023-12-31 23:59:59"},
};

// The table shows the rules. Weeks run Monday to Sunday and end on the last Sunday already begun,
// so a Wednesday gives 30 November to 6 December while a Sunday counts its own week. Months and
// years are whole calendar ones ending just before the current one, so a month back from 15 March
// 2024 ends on 29 February.
INSTANTIATE_TEST_SUITE_P(Table, PredefinedPeriodTest, ::testing::ValuesIn(kPeriodCases),
                         [](const auto& info) { return std::string(info.param.name); });

// All Time, an index below the list, PeriodCount (one past the last index) and a moment with the
// invalid status all give no range.
TEST(PredefinedPeriod, AllTimeAndUnknownPeriodsStoreNoRange) {
    const COleDateTime now(2026, 12, 9, 14, 0, 0);
    EXPECT_FALSE(PredefinedPeriodRange(PeriodAllTime, now));
    EXPECT_FALSE(PredefinedPeriodRange(-1, now));
    EXPECT_FALSE(PredefinedPeriodRange(PeriodCount, now));
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(PredefinedPeriodRange(PeriodLastWeek, invalid));
}

TEST(PredefinedPeriod, TextsInListOrder) {
    const QStringList& texts = PredefinedPeriodTexts();
    // The size must match PeriodCount because the period values serve as indices into this list.
    ASSERT_EQ(texts.size(), PeriodCount);
    EXPECT_EQ(texts.at(PeriodAllTime), QStringLiteral("All Time"));
    EXPECT_EQ(texts.at(PeriodLastWeek), QStringLiteral("Last 1 week Items"));
    EXPECT_EQ(texts.at(PeriodLastNineMonths), QStringLiteral("Last 9 month Items"));
    EXPECT_EQ(texts.at(PeriodLastThreeYears), QStringLiteral("Last 3 Year Items"));
}

TEST(OutputFolder, TypedFolderMustBeAnExistingDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    // A regular file, to show that an existing path which is not a directory is refused.
    QFile file(folder + QStringLiteral("/plain.pst"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A typed folder gets a '/' appended, but one already ending in '/' gets no second one; empty
    // text, a missing path and the file give no value.
    EXPECT_EQ(OutputFolderFromTyped(folder), folder + QLatin1Char('/'));
    EXPECT_EQ(OutputFolderFromTyped(folder + QLatin1Char('/')), folder + QLatin1Char('/'));
    EXPECT_FALSE(OutputFolderFromTyped(QString()));
    EXPECT_FALSE(OutputFolderFromTyped(folder + QStringLiteral("/missing")));
    EXPECT_FALSE(OutputFolderFromTyped(file.fileName()));
}

TEST(OutputFolder, BrowserChoiceIsTrimmedBeforeTheDirectoryTest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Spaces and a tab around the path are trimmed before the directory test, and unlike a typed
    // folder the result gets no '/' appended.
    EXPECT_EQ(OutputFolderFromBrowser(QStringLiteral("  ") + dir.path() + QStringLiteral("\t")),
              dir.path());
    EXPECT_FALSE(OutputFolderFromBrowser(QStringLiteral("   ")));
    EXPECT_FALSE(OutputFolderFromBrowser(dir.path() + QStringLiteral("/missing")));
}

} // namespace

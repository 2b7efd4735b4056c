// The automation date type: formatting, validity and ordering.

#include "platform/com/ole_date_time.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

TEST(OleDateTimeFormat, WritesEnglishNamesInTheCLocale) {
    // 5 March 2013 was a Tuesday. The day of year is 31 + 28 + 5 = 64, which gives %j as 064, and
    // Sunday-based %w gives 2.
    const COleDateTime dt(2013, 3, 5, 14, 15, 33);
    ASSERT_EQ(dt.GetStatus(), COleDateTime::valid);
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%A, %B %d, %Y", "Tuesday, March 05, 2013"},
        {"%b-%d-%Y_%I-%M-%S-%p)", "Mar-05-2013_02-15-33-PM)"},
        {"%a %H:%M %j %w %y %m %%", "Tue 14:15 064 2 13 03 %"},
        {"%#d/%#m %#I", "5/3 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dt.Format(QString::fromLatin1(c.format)), QString::fromLatin1(c.expected))
            << c.format;

    EXPECT_EQ(COleDateTime(2013, 3, 5, 0, 5, 0).Format(QStringLiteral("%I %p")),
              QStringLiteral("12 AM"));
    EXPECT_EQ(COleDateTime(2013, 3, 5, 12, 0, 0).Format(QStringLiteral("%I %p")),
              QStringLiteral("12 PM"));
}

TEST(OleDateTimeFormat, TheZeroDateIsTheLastSaturdayOf1899) {
    // DATE zero is midnight at the start of 30 December 1899. GetDayOfWeek reports 7 for that
    // Saturday.
    EXPECT_EQ(COleDateTime().Format(QStringLiteral("%A, %B %d, %Y %H:%M:%S")),
              QStringLiteral("Saturday, December 30, 1899 00:00:00"));
    EXPECT_EQ(COleDateTime(DATE(0.0)).GetDayOfWeek(), 7);
}

TEST(OleDateTimeFormat, OnlyTheYears100To9999AreDates) {
    const QString format = QStringLiteral("%Y-%m-%d %H:%M:%S");
    EXPECT_EQ(COleDateTime(100, 1, 1, 0, 0, 0).Format(format),
              QStringLiteral("100-01-01 00:00:00"));
    EXPECT_EQ(COleDateTime(9999, 12, 31, 23, 59, 59).Format(format),
              QStringLiteral("9999-12-31 23:59:59"));

    // Year 99 is below the range, and 29 February 2013 does not exist (2013 is not a leap year).
    // Either makes construction yield an invalid status.
    const COleDateTime tooEarly(99, 12, 31, 0, 0, 0);
    EXPECT_EQ(tooEarly.GetStatus(), COleDateTime::invalid);
    const COleDateTime badDay(2013, 2, 29, 0, 0, 0);
    EXPECT_EQ(badDay.GetStatus(), COleDateTime::invalid);
    // Two far-out DATE values and a NaN are also expected to be treated as invalid, alongside the
    // two bad constructions.
    const COleDateTime values[] = {tooEarly, badDay, COleDateTime(DATE(-700000.0)),
                                   COleDateTime(DATE(2958466.0)),
                                   COleDateTime(std::numeric_limits<double>::quiet_NaN())};
    for (const auto& value : values) {
        // Every invalid value formats to the fixed text "Invalid DateTime" and reports year -1.
        EXPECT_EQ(value.Format(format), QStringLiteral("Invalid DateTime")) << value.m_dt;
        EXPECT_EQ(value.GetYear(), -1);
    }

    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    // A null value formats to an empty string, unlike an invalid one.
    EXPECT_EQ(null.Format(format), QString());
}

TEST(OleDateTimeFormat, DaysBefore1900CountTheirTimeForward) {
    const QString format = QStringLiteral("%Y-%m-%d %H:%M:%S");
    // For a negative DATE, the whole part counts days back and the fraction counts time forward.
    // For -1.25, one day back from 30 December is the 29th, and 0.25 of a day forward is 06:00.
    EXPECT_EQ(COleDateTime(DATE(-1.25)).Format(format), QStringLiteral("1899-12-29 06:00:00"));
    EXPECT_EQ(COleDateTime(1899, 12, 29, 6, 0, 0).m_dt, -1.25);
    // Just before midnight rounds into the next day, not away from it.
    EXPECT_EQ(COleDateTime(DATE(-1.0 - 0.999999999)).Format(format),
              QStringLiteral("1899-12-30 00:00:00"));
    // 0.999999999 of a day is about 86 microseconds before midnight, so it rounds to 31 December
    // 00:00 rather than showing 23:59:59 on the 30th.
    EXPECT_EQ(COleDateTime(DATE(0.999999999)).Format(format),
              QStringLiteral("1899-12-31 00:00:00"));
}

TEST(OleDateTimeCompare, OrderingNeedsTwoValidValuesAndEqualityTwoSameValidOrTwoNull) {
    const COleDateTime early(2013, 3, 5, 8, 0, 0);
    const COleDateTime late(2013, 3, 5, 9, 0, 0);
    COleDateTime invalid = late;
    invalid.SetStatus(COleDateTime::invalid);
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    // otherNull stores a different DATE, yet the two-null case expects equality, so null values
    // compare equal whatever DATE they hold.
    COleDateTime otherNull(DATE(5.0));
    otherNull.SetStatus(COleDateTime::null);

    const struct {
        const char* name;
        COleDateTime a, b;
        bool less, greater, equal;
    } cases[] = {
        {"earlier", early, late, true, false, false},
        {"later", late, early, false, true, false},
        {"same", late, late, false, false, true},
        {"valid and invalid", early, invalid, false, false, false},
        {"invalid and valid", invalid, early, false, false, false},
        {"two invalid, same DATE", invalid, invalid, false, false, false},
        {"valid and null", early, null, false, false, false},
        {"two null", null, otherNull, false, false, true},
    };
    // In each case, != is the exact negation of ==, while <= and >= are false whenever neither
    // ordering nor equality holds. Two invalid values with the same DATE are therefore unordered
    // and unequal.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less) << c.name;
        EXPECT_EQ(c.a > c.b, c.greater) << c.name;
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
        EXPECT_EQ(c.a <= c.b, c.less || c.equal) << c.name;
        EXPECT_EQ(c.a >= c.b, c.greater || c.equal) << c.name;
    }
}

TEST(OleDateTimeCompare, NegativeDatesLieOnTheTimeLine) {
    // The raw doubles run opposite to time here: -1.75 (18:00) is numerically smaller than -1.25
    // (06:00) but later on the same day. Ordering therefore has to follow the decoded time, not
    // the stored double.
    const COleDateTime morning(DATE(-1.25));  // 1899-12-29 06:00
    const COleDateTime evening(DATE(-1.75));  // 1899-12-29 18:00
    const COleDateTime dayBefore(DATE(-2.5)); // 1899-12-28 12:00
    const COleDateTime zero(DATE(0.0));
    EXPECT_TRUE(dayBefore < morning);
    EXPECT_TRUE(morning < evening);
    EXPECT_TRUE(evening < zero);
    EXPECT_TRUE(zero > evening);

    // Half a day after 06:00 on the 29th is 18:00 on the same day. It is stored as -1.75, not the
    // -0.75 that plain addition of the doubles would give.
    EXPECT_EQ((morning + COleDateTimeSpan(0.5)).m_dt, -1.75);
    // 0.25 is 06:00 on 30 December. One day earlier is 06:00 on the 29th, which is stored as
    // -1.25.
    EXPECT_EQ((COleDateTime(DATE(0.25)) - COleDateTimeSpan(1.0)).m_dt, -1.25);
    // From 06:00 on the 29th to midnight on the 30th is 18 hours, which is 0.75 days, although the
    // raw doubles differ by 1.25.
    EXPECT_DOUBLE_EQ((zero - morning).GetTotalDays(), 0.75);
    EXPECT_DOUBLE_EQ(COleDateTimeSpan(1, 12, 0, 0).GetTotalDays(), 1.5);
}

TEST(OleDateTime, RoundTripsThroughQDateTime) {
    const QDateTime when(QDate(2013, 3, 5), QTime(14, 15, 33));
    const COleDateTime dt = COleDateTime::FromQDateTime(when);
    EXPECT_EQ(dt.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(dt.ToQDateTime(), when);
    // Conversion in both directions keeps validity: an invalid QDateTime gives an invalid status,
    // and an out-of-range DATE gives an invalid QDateTime.
    EXPECT_EQ(COleDateTime::FromQDateTime(QDateTime()).GetStatus(), COleDateTime::invalid);
    EXPECT_FALSE(COleDateTime(DATE(-700000.0)).ToQDateTime().isValid());
}

} // namespace

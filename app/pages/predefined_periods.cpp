#include "app/pages/predefined_periods.h"

#include <QDate>

#include <array>

namespace {

// Week periods end at the last Sunday (now, when today is a Sunday) at the time of day of
// `now` and reach back `extraDays` more days. The one-week period reaches back a single day
// further (to Saturday), the longer ones to the Monday that starts their first week; users'
// saved expectations rest on these exact bounds.
DateRange WeeksBack(const COleDateTime& now, int extraDays) {
    const long sinceSunday = now.GetDayOfWeek() - 1;
    DateRange range;
    range.dtStart = now - COleDateTimeSpan(sinceSunday + extraDays, 0, 0, 0);
    range.dtEnd = now - COleDateTimeSpan(sinceSunday, 0, 0, 0);
    return range;
}

// Midnight at the start of the day before `date`: month and year periods end at 00:00:00 of
// their last day, and with inclusive bounds an item later on that day lies outside.
COleDateTime StartOfDayBefore(QDate date) {
    const QDate last = date.addDays(-1);
    return COleDateTime(last.year(), last.month(), last.day(), 0, 0, 0);
}

// The `months` whole calendar months before the month of `now`.
DateRange MonthsBack(const COleDateTime& now, int months) {
    int year = now.GetYear();
    int month = now.GetMonth() - months;
    if (month <= 0) {
        month += 12;
        year -= 1;
    }
    DateRange range;
    range.dtStart = COleDateTime(year, month, 1, 0, 0, 0);
    range.dtEnd = StartOfDayBefore(QDate(now.GetYear(), now.GetMonth(), 1));
    return range;
}

// The `years` whole calendar years before the year of `now`.
DateRange YearsBack(const COleDateTime& now, int years) {
    DateRange range;
    range.dtStart = COleDateTime(now.GetYear() - years, 1, 1, 0, 0, 0);
    range.dtEnd = StartOfDayBefore(QDate(now.GetYear(), 1, 1));
    return range;
}

} // namespace

const QStringList& PredefinedPeriodTexts() {
    static const QStringList texts{
        QStringLiteral("All Time"),           QStringLiteral("Last 1 week Items"),
        QStringLiteral("Last 2 week Items"),  QStringLiteral("Last 3 week Items"),
        QStringLiteral("Last 1 month Items"), QStringLiteral("Last 3 month Items"),
        QStringLiteral("Last 6 month Items"), QStringLiteral("Last 9 month Items"),
        QStringLiteral("Last 1 Year Items"),  QStringLiteral("Last 2 Year Items"),
        QStringLiteral("Last 3 Year Items"),
    };
    return texts;
}

std::optional<DateRange> PredefinedPeriodRange(int period, const COleDateTime& now) {
    // How each period counts back: extra days for weeks, or whole months or years.
    using CountBack = DateRange (*)(const COleDateTime&, int);
    struct Rule {
        CountBack countBack;
        int nCount;
    };
    static constexpr std::array<Rule, PeriodCount> kRules{{
        {nullptr, 0},
        {&WeeksBack, 1},
        {&WeeksBack, 13},
        {&WeeksBack, 20},
        {&MonthsBack, 1},
        {&MonthsBack, 3},
        {&MonthsBack, 6},
        {&MonthsBack, 9},
        {&YearsBack, 1},
        {&YearsBack, 2},
        {&YearsBack, 3},
    }};
    if (period < 0 || period >= PeriodCount || kRules[period].countBack == nullptr)
        return std::nullopt;
    if (now.GetStatus() != COleDateTime::valid || now.GetDayOfWeek() < 1)
        return std::nullopt;
    return kRules[period].countBack(now, kRules[period].nCount);
}

#include "app/pages/predefined_periods.h"

#include <QDate>

#include <array>

namespace {

QDate DateOf(const COleDateTime& value) {
    return QDate(value.GetYear(), value.GetMonth(), value.GetDay());
}

// The `weeks` whole weeks, Monday to Sunday, that end on the last Sunday (today, when today
// is a Sunday).
DateRange WeeksBack(const COleDateTime& now, int weeks) {
    const QDate today = DateOf(now);
    const int sinceSunday = now.GetDayOfWeek() - 1;
    const QDate lastSunday = today.addDays(-sinceSunday);
    return DateRange::WholeDays(lastSunday.addDays(1 - 7 * weeks), lastSunday);
}

// The `months` whole calendar months before the month of `now`.
DateRange MonthsBack(const COleDateTime& now, int months) {
    const QDate firstOfThisMonth(now.GetYear(), now.GetMonth(), 1);
    return DateRange::WholeDays(firstOfThisMonth.addMonths(-months), firstOfThisMonth.addDays(-1));
}

// The `years` whole calendar years before the year of `now`.
DateRange YearsBack(const COleDateTime& now, int years) {
    return DateRange::WholeDays(QDate(now.GetYear() - years, 1, 1),
                                QDate(now.GetYear() - 1, 12, 31));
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
    // How each period counts back: whole weeks, months or years.
    using CountBack = DateRange (*)(const COleDateTime&, int);
    struct Rule {
        CountBack countBack;
        int nCount;
    };
    static constexpr std::array<Rule, PeriodCount> kRules{{
        {nullptr, 0},
        {&WeeksBack, 1},
        {&WeeksBack, 2},
        {&WeeksBack, 3},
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

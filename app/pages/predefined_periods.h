#pragma once
// The predefined periods of the search-options page: their texts in list order and the date
// range each one stands for, counted back from one moment. Every period is made of whole
// days, from 00:00:00 of its first day to 23:59:59 of its last.

#include "engine/date_range.h"
#include "platform/com/ole_date_time.h"

#include <QStringList>

#include <optional>

// Positions of the periods in the period list.
enum PredefinedPeriod {
    PeriodAllTime = 0,
    PeriodLastWeek,
    PeriodLastTwoWeeks,
    PeriodLastThreeWeeks,
    PeriodLastMonth,
    PeriodLastThreeMonths,
    PeriodLastSixMonths,
    PeriodLastNineMonths,
    PeriodLastYear,
    PeriodLastTwoYears,
    PeriodLastThreeYears,
    PeriodCount
};

// The texts of the period list, index = PredefinedPeriod.
const QStringList& PredefinedPeriodTexts();

// The range of one period as seen at `now`. "All Time", an index outside the list and an
// invalid `now` give no range (every item passes).
std::optional<DateRange> PredefinedPeriodRange(int period, const COleDateTime& now);

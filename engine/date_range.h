#pragma once
// One range of the date filter. Both ends are inclusive; a new record holds the zero date
// (30 December 1899, valid) in both. An empty list of ranges means that no filter applies.

#include "platform/com/ole_date_time.h"

#include <QDate>

struct DateRange {
    COleDateTime dtStart{0.0};
    COleDateTime dtEnd{0.0};

    // The whole days from `first` to `last`: 00:00:00 of the one to 23:59:59 of the other,
    // so that an item of any time on either day lies inside.
    static DateRange WholeDays(QDate first, QDate last) {
        return {COleDateTime(first.year(), first.month(), first.day(), 0, 0, 0),
                COleDateTime(last.year(), last.month(), last.day(), 23, 59, 59)};
    }
};

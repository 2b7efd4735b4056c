#pragma once
// One range of the date filter. Both ends are inclusive; a new record holds the zero date
// (30 December 1899, valid) in both. An empty list of ranges means that no filter applies.

#include "platform/com/ole_date_time.h"

struct DateRange {
    COleDateTime dtStart{0.0};
    COleDateTime dtEnd{0.0};
};

#pragma once
// A point in time as automation dates carry it: days since 30 December 1899 as a double,
// the fraction being the time of day (for days before that date the fraction still counts
// forward from midnight), with a valid / invalid / null status.

#include "platform/com/com_types.h"

#include <QDateTime>
#include <QString>

class COleDateTimeSpan {
public:
    COleDateTimeSpan() = default;
    explicit COleDateTimeSpan(double days) : m_span(days) {}
    COleDateTimeSpan(long days, int hours, int minutes, int seconds);
    double GetTotalDays() const { return m_span; }
    double GetTotalSeconds() const { return m_span * 86400.0; }

private:
    double m_span = 0.0;
};

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE value) : m_dt(value) {} // NOLINT: the automation type converts freely
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    static COleDateTime FromQDateTime(const QDateTime& value);
    // The local date and time, to the whole second.
    static COleDateTime GetCurrentTime();

    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    DATE GetDate() const { return m_dt; }
    operator DATE() const { return m_dt; } // NOLINT

    // Calendar parts; -1 when the value is not a valid date between the years 100 and 9999.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday ... 7 = Saturday
    int GetDayOfYear() const;

    // Local date-time; invalid when the value is not a valid, representable date.
    QDateTime ToQDateTime() const;

    // strftime-style formatting in the C locale with English names: %a %A %b %B %d %H %I %j
    // %m %M %p %S %w %y %Y %%, and the "#" flag that drops leading zeros. A null value gives
    // an empty text, an invalid or out-of-range value "Invalid DateTime".
    QString Format(const QString& format) const;

    // Ordering holds only between two valid values, on the time line.
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const;
    bool operator<=(const COleDateTime& other) const;
    bool operator>=(const COleDateTime& other) const;
    // Equal: two valid values with the same DATE, or two null values.
    bool operator==(const COleDateTime& other) const;
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }

    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTimeSpan operator-(const COleDateTime& other) const;

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;

private:
    struct Parts {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    bool toParts(Parts& parts) const;
};

// Days on a straight time line (automation dates before 1899-12-30 count their fraction
// the other way).
double OleDateToLinear(DATE value);
DATE LinearToOleDate(double linear);

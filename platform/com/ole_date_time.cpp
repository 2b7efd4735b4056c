/*
 * Implements the automation date: a double counting days from 1899-12-30, with the time of day as
 * its fraction. Before that epoch the whole part is negative but the fraction still counts forward
 * into the day. OleDateToLinear and LinearToOleDate therefore map values onto a continuous line
 * for arithmetic and comparison. Getters, Format and ToQDateTime all go through toParts, which
 * checks the value, rounds it to the second and splits it into calendar fields.
 */
#include "platform/com/ole_date_time.h"

#include <QDate>
#include <QTime>
#include <array>
#include <cmath>

namespace {

constexpr qint64 kEpochJulianDay = 2415019; // 1899-12-30
// This is half a second in days, 1/(2*86400). It is added before flooring so that times round to
// the nearest second.
constexpr double kHalfSecond = 1.0 / 172800.0;
constexpr DATE kMinDate = -657434.0;        // 0100-01-01
constexpr DATE kMaxDate = 2958465.99999999; // 9999-12-31 23:59:59

constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

QString number(int value, int width, bool dropZeros) {
    if (dropZeros)
        return QString::number(value);
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

double OleDateToLinear(DATE value) {
    if (value >= 0)
        return value;
    // Worked example: -1.25 (1899-12-29 06:00) has whole part -1 and fraction -0.25, which gives
    // -0.75 on the line, a quarter day after -1.
    const double whole = std::trunc(value);
    return whole - (value - whole);
}

DATE LinearToOleDate(double linear) {
    if (linear >= 0)
        return linear;
    // This is the inverse: -0.75 floors to -1 with fraction 0.25, giving -1.25 again. Using floor
    // here, where the forward conversion uses trunc, is what makes the two functions inverses.
    const double whole = std::floor(linear);
    return whole - (linear - whole);
}

COleDateTimeSpan::COleDateTimeSpan(long days, int hours, int minutes, int seconds)
    : m_span(static_cast<double>(days) + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0) {}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    const QDate date(year, month, day);
    // Any field out of range, including a date QDate rejects such as 31 February, makes the value
    // invalid, sets m_dt to zero and returns 1.
    if (year < 100 || year > 9999 || !date.isValid() || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59) {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    const double days = static_cast<double>(date.toJulianDay() - kEpochJulianDay);
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the time is subtracted, matching the date encoding. For example, 1899-12-29
    // 06:00 is -1 - 0.25 = -1.25.
    m_dt = days < 0 ? days - time : days + time;
    m_status = valid;
    return 0;
}

COleDateTime COleDateTime::FromQDateTime(const QDateTime& value) {
    COleDateTime result;
    if (!value.isValid()) {
        result.m_status = invalid;
        return result;
    }
    const QDate date = value.date();
    const QTime time = value.time();
    result.SetDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                       time.second());
    if (result.m_status == valid && time.msec() != 0) {
        const double extra = time.msec() / 86400000.0;
        // Milliseconds move away from zero, like the time part itself. SetDateTime alone keeps
        // only whole seconds.
        result.m_dt += result.m_dt < 0 ? -extra : extra;
    }
    return result;
}

COleDateTime COleDateTime::GetCurrentTime() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return COleDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second());
}

bool COleDateTime::toParts(Parts& parts) const {
    if (m_status != valid || !std::isfinite(m_dt) || m_dt < kMinDate || m_dt > kMaxDate)
        return false;
    // Round to the second on the straight time line, so that a time just before midnight of a
    // day before 1899-12-30 rounds into the next day, not two days back.
    const double rounded = OleDateToLinear(m_dt) + kHalfSecond;
    // Worked example: m_dt = -1.9999999 is linear -0.0000001. Adding half a second and flooring
    // gives day 0 at 00:00:00, not day -2.
    const double whole = std::floor(rounded);
    const double fraction = rounded - whole;
    const QDate date = QDate::fromJulianDay(kEpochJulianDay + static_cast<qint64>(whole));
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return false;
    int seconds = static_cast<int>(std::floor(fraction * 86400.0));
    // This clamps a fraction just below one day that floating-point error would otherwise floor to
    // 86400 seconds.
    seconds = std::min(seconds, 86399);
    parts.year = date.year();
    parts.month = date.month();
    parts.day = date.day();
    parts.hour = seconds / 3600;
    parts.minute = seconds / 60 % 60;
    parts.second = seconds % 60;
    // QDate numbers Monday 1 to Sunday 7, and % 7 + 1 turns that into Sunday 1 to Saturday 7,
    // matching kDayNames shifted by one.
    parts.dayOfWeek = date.dayOfWeek() % 7 + 1;
    parts.dayOfYear = date.dayOfYear();
    return true;
}

int COleDateTime::GetYear() const {
    Parts p{};
    return toParts(p) ? p.year : -1;
}
int COleDateTime::GetMonth() const {
    Parts p{};
    return toParts(p) ? p.month : -1;
}
int COleDateTime::GetDay() const {
    Parts p{};
    return toParts(p) ? p.day : -1;
}
int COleDateTime::GetHour() const {
    Parts p{};
    return toParts(p) ? p.hour : -1;
}
int COleDateTime::GetMinute() const {
    Parts p{};
    return toParts(p) ? p.minute : -1;
}
int COleDateTime::GetSecond() const {
    Parts p{};
    return toParts(p) ? p.second : -1;
}
int COleDateTime::GetDayOfWeek() const {
    Parts p{};
    return toParts(p) ? p.dayOfWeek : -1;
}
int COleDateTime::GetDayOfYear() const {
    Parts p{};
    return toParts(p) ? p.dayOfYear : -1;
}

QDateTime COleDateTime::ToQDateTime() const {
    Parts p{};
    if (!toParts(p))
        return {};
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

QString COleDateTime::Format(const QString& format) const {
    // A null value formats as empty text, while an invalid or out-of-range value gives the fixed
    // text below.
    if (m_status == null)
        return {};
    Parts p{};
    if (!toParts(p))
        return QStringLiteral("Invalid DateTime");

    QString out;
    out.reserve(format.size() * 2);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        QChar spec = format.at(++i);
        bool dropZeros = false;
        // "%#" before a specifier drops leading zeros from the padded numeric fields, so "%#d"
        // gives 5 rather than 05.
        if (spec == QLatin1Char('#') && i + 1 < format.size()) {
            dropZeros = true;
            spec = format.at(++i);
        }
        // Worked examples: hour 0 gives 12, hour 12 gives 12 and hour 13 gives 1.
        const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        switch (spec.unicode()) {
        case 'a':
            out += QLatin1String(kDayNames[static_cast<std::size_t>(p.dayOfWeek - 1)], 3);
            break;
        case 'A':
            out += QLatin1String(kDayNames[static_cast<std::size_t>(p.dayOfWeek - 1)]);
            break;
        case 'b':
            out += QLatin1String(kMonthNames[static_cast<std::size_t>(p.month - 1)], 3);
            break;
        case 'B':
            out += QLatin1String(kMonthNames[static_cast<std::size_t>(p.month - 1)]);
            break;
        case 'd':
            out += number(p.day, 2, dropZeros);
            break;
        case 'H':
            out += number(p.hour, 2, dropZeros);
            break;
        case 'I':
            out += number(hour12, 2, dropZeros);
            break;
        case 'j':
            out += number(p.dayOfYear, 3, dropZeros);
            break;
        case 'm':
            out += number(p.month, 2, dropZeros);
            break;
        case 'M':
            out += number(p.minute, 2, dropZeros);
            break;
        case 'p':
            out += p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case 'S':
            out += number(p.second, 2, dropZeros);
            break;
        case 'w':
            out += QString::number(p.dayOfWeek - 1);
            break;
        case 'y':
            out += number(p.year % 100, 2, dropZeros);
            break;
        case 'Y':
            out += QString::number(p.year);
            break;
        case '%':
            out += QLatin1Char('%');
            break;
        default:
            out += QLatin1Char('%');
            out += spec;
            break;
        }
    }
    return out;
}

bool COleDateTime::operator<(const COleDateTime& other) const {
    // If either side is not valid, both < and > are false. Order is taken on the line because raw
    // values before the epoch do not sort by time: -1.75 (18:00) is later than -1.25 (06:00).
    return m_status == valid && other.m_status == valid &&
           OleDateToLinear(m_dt) < OleDateToLinear(other.m_dt);
}

bool COleDateTime::operator>(const COleDateTime& other) const {
    return m_status == valid && other.m_status == valid &&
           OleDateToLinear(m_dt) > OleDateToLinear(other.m_dt);
}

bool COleDateTime::operator<=(const COleDateTime& other) const {
    return *this < other || *this == other;
}

bool COleDateTime::operator>=(const COleDateTime& other) const {
    return *this > other || *this == other;
}

bool COleDateTime::operator==(const COleDateTime& other) const {
    // Two valid values compare their raw doubles and two nulls are equal. A mixed pair, or any
    // invalid value, is unequal, even compared with itself.
    if (m_status == valid && other.m_status == valid)
        return m_dt == other.m_dt;
    return m_status == null && other.m_status == null;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
    COleDateTime result = *this;
    if (m_status == valid)
        result.m_dt = LinearToOleDate(OleDateToLinear(m_dt) + span.GetTotalDays());
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const {
    return *this + COleDateTimeSpan(-span.GetTotalDays());
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
    // Status is not checked here; the span comes straight from the two linear values.
    return COleDateTimeSpan(OleDateToLinear(m_dt) - OleDateToLinear(other.m_dt));
}

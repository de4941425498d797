/*
 * Converts between civil date-times and day counts by way of an integer millisecond time line.
 * Encoding checks each field and turns the date into days from 1899-12-30 with civil-calendar
 * arithmetic. It then adds or subtracts the time of day as a fraction, depending on the sign of
 * the day. Decoding first range-checks the double, then turns it into linear milliseconds where
 * negative days behave like any others. Those milliseconds are rejected or clamped against the
 * range ends and split back into date and time. The INI parsers read short date and time texts
 * through a small digit reader, and the formatters write zero-padded texts from a decoded moment.
 */
#include "common/codec/DayCount.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace velmar::common {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// 1899-12-30 counted from 1970-01-01, the origin of the civil-date arithmetic below.
constexpr std::int64_t kEpochFromUnixDays = -25'569;
// These are the first and last milliseconds accepted: midnight of 0001-01-01 and 23:59:59.999 of
// 9999-12-31, about -6e13 and 2.6e14, well inside 64 bits.
constexpr std::int64_t kFirstMs = static_cast<std::int64_t>(kMinDayCount) * kMsPerDay;
constexpr std::int64_t kLastMs = static_cast<std::int64_t>(kMaxDayCount) * kMsPerDay + kMsPerDay - 1;

bool IsLeapYear(int year) noexcept {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1..12, which TryEncodeDayCount checks before calling.
int DaysInMonth(int year, int month) noexcept {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date (the era arithmetic of H. Hinnant's civil calendar
// algorithms, which stays exact for every year we accept).
std::int64_t DaysFromCivil(int year, int month, int day) noexcept {
    // January and February count as months 11 and 12 of the year before, so the leap day falls at
    // the end of the shifted year. For example, 1970-01-01 gives 0 and 1899-12-30 gives -25569,
    // the value of kEpochFromUnixDays.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

// Works as the inverse of DaysFromCivil: 0 gives 1970-01-01 and -25569 gives 1899-12-30.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) noexcept {
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const std::int64_t dayOfEra = days - era * 146'097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Milliseconds from the epoch on a straight time line, from a finite day count near the valid range. The
// integer part is the day whatever the sign, and the fraction's magnitude runs forward within that day.
std::int64_t LinearMs(double dayCount) noexcept {
    // Worked example: -1.25 gives whole -1 and fraction 0.25, so the result is -86'400'000 +
    // 21'600'000 = -64'800'000. A fraction just under 1 can round to a full 86'400'000, which
    // lands on 00:00 of the following day.
    const double whole = std::trunc(dayCount);
    const double fraction = std::fabs(dayCount - whole);
    const auto ms = static_cast<std::int64_t>(std::nearbyint(fraction * static_cast<double>(kMsPerDay)));
    return static_cast<std::int64_t>(whole) * kMsPerDay + ms;
}

CivilTime CivilFromLinearMs(std::int64_t linear) noexcept {
    // Integer division truncates toward zero, so a negative remainder is moved into the previous
    // day. For example, -64'800'000 becomes day -1 with 21'600'000 ms, which is 06:00.
    std::int64_t days = linear / kMsPerDay;
    std::int64_t msOfDay = linear % kMsPerDay;
    if (msOfDay < 0) {
        msOfDay += kMsPerDay;
        --days;
    }
    CivilTime t;
    CivilFromDays(days + kEpochFromUnixDays, t.year, t.month, t.day);
    t.hour = static_cast<int>(msOfDay / 3'600'000);
    t.minute = static_cast<int>(msOfDay / 60'000 % 60);
    t.second = static_cast<int>(msOfDay / 1000 % 60);
    t.millisecond = static_cast<int>(msOfDay % 1000);
    return t;
}

// Keeps the int64 conversion in LinearMs to values that fit, since converting a larger double is
// undefined behaviour.
bool InsideRange(double dayCount) noexcept {
    // A day either side of the range still decodes into it for some fractions; LinearMs decides those.
    return dayCount >= kMinDayCount - 1.0 && dayCount <= kMaxDayCount + 1.0;
}

// Only spaces and tabs are removed, so a text ending in CR or LF fails the parsers' end checks.
std::string_view TrimBlanks(std::string_view text) noexcept {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads minDigits..maxDigits decimal digits at pos; answers the count read, 0 when fewer than minDigits.
int ReadNumber(std::string_view text, std::size_t& pos, int minDigits, int maxDigits, int& value) noexcept {
    int count = 0;
    value = 0;
    while (pos < text.size() && count < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    // pos stays past the digits read even when 0 is answered; callers stop parsing on a 0.
    return count >= minDigits ? count : 0;
}

}  // namespace

bool TryEncodeDayCount(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       double& result) noexcept {
    // The day is checked against its month, so 2023-02-29 is refused while 2024-02-29 is accepted.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        return false;
    }
    // Counts days from 1899-12-30: 1997-01-01 gives 35431, the value of kDefaultIniDate.
    const std::int64_t days = DaysFromCivil(year, month, day) - kEpochFromUnixDays;
    const std::int64_t msOfDay = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    const double timeOfDay = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
    // Before the epoch the time of day is subtracted, so day -1 at 06:00 gives -1.25. Day 0
    // itself, 1899-12-30, takes the positive branch.
    result = days >= 0 ? static_cast<double>(days) + timeOfDay : static_cast<double>(days) - timeOfDay;
    return true;
}

bool TryEncodeDayCount(const CivilTime& t, double& result) noexcept {
    return TryEncodeDayCount(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond, result);
}

double EncodeDayCount(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    double result = 0.0;
    if (!TryEncodeDayCount(year, month, day, hour, minute, second, millisecond, result)) {
        throw std::invalid_argument("date or time out of range");
    }
    return result;
}

double EncodeDayCount(const CivilTime& t) {
    return EncodeDayCount(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

std::optional<CivilTime> TryDecodeDayCount(double dayCount) noexcept {
    if (!std::isfinite(dayCount) || !InsideRange(dayCount)) {
        return std::nullopt;
    }
    const std::int64_t linear = LinearMs(dayCount);
    // This is the exact test. For example, kMaxDayCount + 0.9999999999 passes InsideRange, but it
    // rounds into the next day and is refused here.
    if (linear < kFirstMs || linear > kLastMs) {
        return std::nullopt;
    }
    return CivilFromLinearMs(linear);
}

CivilTime DecodeDayCount(double dayCount) noexcept {
    // NaN fails both comparisons below and would otherwise reach LinearMs, so it is answered first
    // with the default CivilTime, the epoch.
    if (std::isnan(dayCount)) {
        return CivilTime{};
    }
    std::int64_t linear = 0;
    if (dayCount < kMinDayCount - 1.0) {
        linear = kFirstMs;
    } else if (dayCount > kMaxDayCount + 1.0) {
        linear = kLastMs;
    } else {
        // The clamp covers the fringe of a day on either side that the two tests above let
        // through.
        linear = std::clamp(LinearMs(dayCount), kFirstMs, kLastMs);
    }
    return CivilFromLinearMs(linear);
}

std::optional<double> ParseIniDate(std::string_view text) noexcept {
    text = TrimBlanks(text);
    std::size_t pos = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    if (!ReadNumber(text, pos, 1, 2, day) || pos >= text.size()) {
        return std::nullopt;
    }
    // The first separator fixes the one that must follow the month, so 1.2-2000 is refused.
    const char separator = text[pos++];
    if (separator != '.' && separator != '/' && separator != '-') {
        return std::nullopt;
    }
    if (!ReadNumber(text, pos, 1, 2, month) || pos >= text.size() || text[pos++] != separator) {
        return std::nullopt;
    }
    // Up to four digits are read, and then exactly 2 or 4 are demanded. This refuses 3-digit
    // years, and a fifth digit stays unread and fails the end check.
    const int yearDigits = ReadNumber(text, pos, 2, 4, year);
    if (pos != text.size() || (yearDigits != 2 && yearDigits != 4)) {
        return std::nullopt;
    }
    if (yearDigits == 2) {
        // Example: 07 becomes 2007 and 97 becomes 1997.
        year += year < 50 ? 2000 : 1900;
    }
    double result = 0.0;
    // Impossible dates such as 31.04.2000 fail here, and so do day 0 and month 0.
    if (!TryEncodeDayCount(year, month, day, 0, 0, 0, 0, result)) {
        return std::nullopt;
    }
    return result;
}

std::optional<double> ParseIniTime(std::string_view text) noexcept {
    text = TrimBlanks(text);
    std::size_t pos = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!ReadNumber(text, pos, 1, 2, hour) || pos >= text.size() || text[pos++] != ':' ||
        !ReadNumber(text, pos, 1, 2, minute)) {
        return std::nullopt;
    }
    // Seconds are optional, but once a colon follows the minutes, one or two digits must end the
    // text.
    if (pos < text.size()) {
        if (text[pos++] != ':' || !ReadNumber(text, pos, 1, 2, second) || pos != text.size()) {
            return std::nullopt;
        }
    }
    if (hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    // Example: 6:30 gives 23'400 / 86'400, about 0.2708. The minutes need not have two digits.
    return static_cast<double>((hour * 60 + minute) * 60 + second) / 86'400.0;
}

namespace {

// Three numbers, zero-padded to the widths given and joined by `separator`, as "%0Nd" would write them:
// the name of every measurement in a listing is made of two of these, so printf's machinery is kept out.
std::string FormatThree(char separator, std::array<int, 3> values, std::array<int, 3> widths) {
    std::string out;
    out.reserve(16);
    char digits[12];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out.push_back(separator);
        }
        const int value = values[i];
        if (value < 0) {
            // Never produced by DecodeDayCount; kept exact all the same.
            std::snprintf(digits, sizeof digits, "%0*d", widths[i], value);
            out.append(digits);
            continue;
        }
        int length = 0;
        // Digits are produced lowest first; the loop also runs once for 0, so it writes "0".
        for (unsigned v = static_cast<unsigned>(value); v != 0 || length == 0; v /= 10) {
            digits[length++] = static_cast<char>('0' + v % 10);
        }
        // Zeros pad the value up to its width, and a value longer than its width is written in
        // full.
        out.append(static_cast<std::size_t>(std::max(widths[i] - length, 0)), '0');
        while (length > 0) {
            out.push_back(digits[--length]);
        }
    }
    return out;
}

}  // namespace

std::string FormatIniDate(const CivilTime& moment) {
    // The order is day, month, year, so the epoch gives 30.12.1899.
    return FormatThree('.', {moment.day, moment.month, moment.year}, {2, 2, 4});
}

std::string FormatIniTime(const CivilTime& moment) {
    return FormatThree(':', {moment.hour, moment.minute, moment.second}, {2, 2, 2});
}

// Goes through DecodeDayCount, so NaN and out-of-range counts still give a date, clamped as there.
std::string FormatIniDate(double dayCount) {
    return FormatIniDate(DecodeDayCount(dayCount));
}

std::string FormatIniTime(double dayCount) {
    return FormatIniTime(DecodeDayCount(dayCount));
}

CivilTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, so both are shifted. Milliseconds are left at
    // 0.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            std::min(local.tm_sec, 59),
            0};
}

}  // namespace velmar::common

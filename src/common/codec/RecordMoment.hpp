#pragma once

// Records of the binary files keep the moment they were made as six 16-bit fields named year, month, day,
// hour, minute and second. These helpers are the one place that packs and unpacks them, for any record that
// has the six members.

#include <cstdint>
#include <optional>

#include "common/codec/DayCount.hpp"

namespace velmar::common {

template <typename Record>
void SetRecordMoment(Record& record, const CivilTime& moment) {
    record.year = static_cast<std::uint16_t>(moment.year);
    record.month = static_cast<std::uint16_t>(moment.month);
    record.day = static_cast<std::uint16_t>(moment.day);
    record.hour = static_cast<std::uint16_t>(moment.hour);
    record.minute = static_cast<std::uint16_t>(moment.minute);
    record.second = static_cast<std::uint16_t>(moment.second);
}

template <typename Record>
CivilTime RecordMomentOf(const Record& record) {
    return {record.year, record.month, record.day, record.hour, record.minute, record.second, 0};
}

// The moment as a day count; empty when a field is out of its range, as in a record never stamped (all
// zero) or a damaged one.
template <typename Record>
std::optional<double> RecordDayCount(const Record& record) {
    double moment = 0;
    if (!TryEncodeDayCount(RecordMomentOf(record), moment)) {
        return std::nullopt;
    }
    return moment;
}

// The six fields in their stored order, for the field lists of records (common/io/RecordFields.hpp).
template <typename Io, typename Record>
constexpr void RecordMomentFields(Io& io, Record& record) {
    io.U16(record.year);
    io.U16(record.month);
    io.U16(record.day);
    io.U16(record.hour);
    io.U16(record.minute);
    io.U16(record.second);
}

}  // namespace velmar::common

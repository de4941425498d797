#include "import/records/ImportRecord.hpp"

#include <algorithm>
#include <tuple>

namespace velmar::import {

bool ImportRecord::AddExtra(std::int16_t key, std::span<const std::uint8_t> data) {
    if (key == 0) {
        return false;  // key 0 marks a free slot; storing it would lose the block
    }
    for (ImportExtra& slot : extras) {
        if (slot.key == 0) {
            slot.key = key;
            slot.data.assign(data.begin(), data.end());
            return true;
        }
    }
    return false;
}

std::optional<std::span<const std::uint8_t>> ImportRecord::FindExtra(std::int16_t key) const {
    for (const ImportExtra& slot : extras) {
        if (key != 0 && slot.key == key) {
            return std::span<const std::uint8_t>(slot.data);
        }
    }
    return std::nullopt;
}

void ImportRecord::FreeValues() {
    values.clear();
    values.shrink_to_fit();
    for (ImportExtra& slot : extras) {
        slot = ImportExtra{};
    }
}

bool HasValues(const ImportRecord& r) {
    // The measurement file keeps spectra with a phase per line as (amplitude, phase) pairs (flag bit 0); one
    // lone value is no pair.
    const bool pairs = (r.kind == 4 || r.kind == 8 || r.kind == 16 || r.kind == 32) && (r.flags & 1) != 0;
    return pairs ? r.values.size() >= 2 : !r.values.empty();
}

namespace {

auto Moment(const ImportRecord* r) {
    if (r == nullptr) {
        return std::make_tuple(0, 0, 0, 0, 0, 0);
    }
    const ImportDateTime& d = r->date;
    return std::make_tuple(int{d.year}, int{d.month}, int{d.day}, int{d.hour}, int{d.minute}, int{d.second});
}

}  // namespace

int CompareImportRecords(const ImportRecord* a, const ImportRecord* b) {
    const auto ma = Moment(a);
    const auto mb = Moment(b);
    return ma < mb ? -1 : (mb < ma ? 1 : 0);
}

ImportDateTime DecodeDeviceTime(std::uint32_t seconds) {
    // Days counted from 1970-01-01 of 1999-12-31, the instruments' day 0.
    constexpr std::int64_t kDay0 = 10956;
    const std::int64_t z0 = kDay0 + seconds / 86400;
    const std::uint32_t secOfDay = seconds % 86400;
    // Civil date of a day count (proleptic Gregorian), valid for every count a uint32 can give.
    const std::int64_t z = z0 + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    ImportDateTime t;
    t.year = static_cast<std::int16_t>(y);
    t.month = static_cast<std::int16_t>(m);
    t.day = static_cast<std::int16_t>(d);
    t.hour = static_cast<std::int16_t>(secOfDay / 3600);
    t.minute = static_cast<std::int16_t>(secOfDay / 60 % 60);
    t.second = static_cast<std::int16_t>(secOfDay % 60);
    return t;
}

}  // namespace velmar::import

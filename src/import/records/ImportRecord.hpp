#pragma once
// One channel of one measurement as an instrument or a collector delivered it, in memory with real values,
// units and timing, before it is distributed into the archive. Every object family and every collector
// download produces these; the distribution step writes them as measurement files.
//
// Values are doubles from the start, converted once when the record is built. The record owns its values
// and its extra blocks, so copying or dropping one needs no manual bookkeeping.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmar::import {

// Flag bits of a record.
inline constexpr std::int32_t kImportFlagSynchronous = 2;  // synchronous measurement with a tachometer marker

// A measurement's moment with a four-digit year, as the instruments store it (no validation: what the
// instrument sent is kept, the distribution step decides what to do with an impossible date).
struct ImportDateTime {
    std::int16_t day = 0;
    std::int16_t month = 0;
    std::int16_t year = 0;
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    std::int16_t second = 0;

    bool operator==(const ImportDateTime&) const = default;
};

struct ImportExtra {
    std::int16_t key = 0;  // 0 = free slot
    std::vector<std::uint8_t> data;
};

struct ImportRecord {
    static constexpr std::size_t kExtraSlots = 10;
    static constexpr double kInitialMaxAbs = 0.001;

    std::string caption;  // spare text; the family handlers leave it empty
    std::int32_t kind = 0;
    std::int32_t quantity = 0;
    std::int32_t flags = 0;
    double refValue = 0.0;  // RMS as the source gives it; 0 = not given
    double phase = 0.0;
    double maxAbs = kInitialMaxAbs;
    double xOrigin = 0.0;
    double xStep = 0.0;
    double xEnd = 0.0;
    ImportDateTime date;
    std::uint8_t marker = 0;  // 1 for a tachometer-marker channel
    std::vector<double> values;
    std::array<ImportExtra, kExtraSlots> extras;

    std::int32_t Count() const { return static_cast<std::int32_t>(values.size()); }
    // Byte size of the value buffer as the stored layout counts it.
    std::int32_t DataSize() const { return Count() * 8; }

    // Copies `data` into the first free slot; false (nothing stored) when all ten are taken or the key is 0.
    bool AddExtra(std::int16_t key, std::span<const std::uint8_t> data);
    // The data of the first slot with `key`, or nothing.
    std::optional<std::span<const std::uint8_t>> FindExtra(std::int16_t key) const;
    // Drops the values and every extra block.
    void FreeValues();
};

// Whether the record holds anything a measurement channel can store: at least one value, and a whole
// (amplitude, phase) pair for a spectrum kept in pairs. A channel cut short by its instrument, or of a kind
// the instrument's code does not name, has none and is left out of a measurement, never written empty.
bool HasValues(const ImportRecord& record);

// -1, 0 or 1 by date and time; a missing record counts as the earliest moment.
int CompareImportRecords(const ImportRecord* a, const ImportRecord* b);

// The instruments' 32-bit clock: seconds where day 1 is 1 January 2000 (day 0 is 31 December 1999).
ImportDateTime DecodeDeviceTime(std::uint32_t seconds);

// Where a handler puts what it built: the distribution dialog's source list in the program, a plain list in
// the tests and the command line. Injected, so that several imports can run side by side.
class ImportSink {
  public:
    virtual ~ImportSink() = default;
    virtual void Add(std::string caption, ImportRecord record) = 0;
};

struct CaptionedRecord {
    std::string caption;
    ImportRecord record;
};

class ImportRecordList : public ImportSink {
  public:
    void Add(std::string caption, ImportRecord record) override {
        items.push_back({std::move(caption), std::move(record)});
    }
    std::vector<CaptionedRecord> items;
};

}  // namespace velmar::import

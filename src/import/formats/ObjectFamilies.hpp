#pragma once
// The instrument object families: each turns one object read from an instrument (its bytes, in the
// instrument's own layout) into import records, one per channel of the measurement, and hands each with
// its caption to the injected sink.
//
// Every size, count and offset in an object is checked against the bytes that are there: a short object
// gives zero or fewer values, never a read past its end; a count larger than the object can hold is cut to
// what it holds, so that a damaged field cannot make the program allocate gigabytes.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "import/records/ImportRecord.hpp"
#include "link/protocol/Link.hpp"

namespace velmar::archive {
class TAgregatDBLevel;
}
namespace velmar::common {
class UiPort;
}

namespace velmar::import {

// Texts the captions are made of; the defaults are the program's own texts.
struct CaptionTexts {
    std::string measurement;  // "Замер"
    std::string channel;      // " Канал"
    std::string markerTitle;  // "Отметчик"
    std::string markerWord;   // "отметчик", the link texts' word for the marker channel

    static CaptionTexts Defaults();
};

// Largest object a handler reads; instrument objects are far smaller.
inline constexpr std::size_t kMaxObjectBytes = link::kMaxObjectBytes;

// Whether a family handler exists for the device type.
bool HasObjectHandler(int deviceType);

// The handler of `deviceType` applied to the bytes of an object: 1 when handled (records, possibly none, went
// to `sink`), 0 when the object was rejected (bad checksum, not a measurement, no handler for the type, an
// object kind this part of the program does not turn into records).
int ParseObject(std::span<const std::uint8_t> bytes, int deviceType, ImportSink& sink,
                const CaptionTexts& texts = CaptionTexts::Defaults());

// The handler contract of the import dialog: reads the temporary file the instrument's object was saved in
// (through the bounded-read gateway), builds its records into `sink`, and deletes the file afterwards, also
// when it rejected it, so that the temporary directory keeps only objects that no handler took. Without a
// sink nothing happens and the answer is 0.
int HandleObjectFile(const std::filesystem::path& path, int deviceType, ImportSink* sink,
                     const CaptionTexts& texts = CaptionTexts::Defaults());

// Where the import of one object goes: its records to `sink`; a run-up object (which gives no records)
// becomes a run-up file under `machine`, whose moment is `now` when the object carries none; `ui`, when
// given, hears of a run-up that could not be written.
struct ObjectTarget {
    ImportSink* sink = nullptr;
    archive::TAgregatDBLevel* machine = nullptr;
    common::UiPort* ui = nullptr;
    double now = 0;
};

// As above, and a run-up object written under the target's machine answers 1; without a machine a run-up
// object is rejected (0) like any object no handler takes.
int HandleObjectFile(const std::filesystem::path& path, int deviceType, const ObjectTarget& target,
                     const CaptionTexts& texts = CaptionTexts::Defaults());

// What became of one object handed to the import.
enum class ObjectOutcome {
    kRecords,          // its records with values went to the sink
    kRunupWritten,     // a run-up file under the target's machine
    kRunupPending,     // a run-up object and no machine to write it under: its bytes are in `runup`
    kNoHandler,        // no family for the device type
    kRejected,         // the family refused it: a wrong checksum, not a measurement, an unknown layout
    kNoValues,         // the family took it, but none of its records has values
    kRunupBadData,     // a damaged run-up object: nothing written
    kRunupNotWritten,  // the run-up file could not be written: nothing left behind
    kUnreadable,       // its file could not be read (gone, too large, not a regular file)
};

struct ObjectReport {
    ObjectOutcome outcome = ObjectOutcome::kRejected;
    std::filesystem::path file;        // kRunupWritten: the run-up file
    std::vector<std::string> leftOut;  // captions of the records left out for having no values
    std::vector<std::uint8_t> runup;   // kRunupPending: the object's bytes

    // Whether the object made it into the import: records delivered or a run-up file written.
    bool Imported() const {
        return outcome == ObjectOutcome::kRecords || outcome == ObjectOutcome::kRunupWritten;
    }
};

// One object into the import: records that have values go to the target's sink, records without values
// are left out and named in the report (a channel cut short never costs the good ones their measurement);
// a run-up object becomes a run-up file under the target's machine, or waits in the report when there is
// none. Nothing is shown: the caller tells the user what the report says.
ObjectReport ImportObject(std::span<const std::uint8_t> bytes, int deviceType, const ObjectTarget& target,
                          const CaptionTexts& texts = CaptionTexts::Defaults());

// The same for an object saved in a file (read through the bounded-read gateway). The file is deleted once
// the object is imported; an object that was not (rejected, no handler, no values, a run-up waiting or not
// written) keeps its file, so that what the instrument sent is not lost with the reason.
ObjectReport ImportObjectFile(const std::filesystem::path& path, int deviceType, const ObjectTarget& target,
                              const CaptionTexts& texts = CaptionTexts::Defaults());

// Why an object with this outcome was not imported, in a few words ("" for the imported ones).
std::string ObjectOutcomeReason(ObjectOutcome outcome);

// The families, for the tests and the fuzz targets.
int Parse287Family(std::span<const std::uint8_t> bytes, int deviceType, ImportSink& sink,
                   const CaptionTexts& t);
int ParseOrdynSFamily(std::span<const std::uint8_t> bytes, ImportSink& sink, const CaptionTexts& t);
int ParseBlockFileFamily(std::span<const std::uint8_t> bytes, ImportSink& sink, const CaptionTexts& t);
int ParseOrdyn2MFamily(std::span<const std::uint8_t> bytes, ImportSink& sink, const CaptionTexts& t);
int ParseOrdyn8Family(std::span<const std::uint8_t> bytes, ImportSink& sink, const CaptionTexts& t);

// Shared by the families.
namespace detail {
// " [" + kind short name + ", " + quantity name + "]"
std::string KindQuantitySuffix(std::int32_t kind, std::int32_t quantity);
// Multiplies `raw` 16-bit values from `at` by `factor` into the record's values and tracks MaxAbs; `count`
// is cut to what the bytes hold.
void FillValues(ImportRecord& r, const class ObjectBytes& b, std::uint64_t at, std::uint64_t count,
                double factor);
// x of the last value, Count × step − step; 0 where a damaged step would make it overflow.
double LastX(std::int32_t count, double step);
// x step of a signal from a duration in ms; 0 (not a division by zero) when the count is 0.
double SignalStep(double durationMs, std::uint64_t count);
}  // namespace detail

}  // namespace velmar::import

#pragma once
// Run-up and coast-down objects of the Ordyn-2M (device types 11, 51, 61) and Ordyn-8 (device type 70)
// instruments: an object whose type byte is 12 holds the first harmonics (and for the Ordyn-8 the second
// and third and the RMS value) of each channel against the shaft speed. They give no import records; each
// becomes a run-up file ("*.VIB") in the directory of the machine the import goes to.
//
// Every count and offset of such an object comes from the instrument and is checked before use: the
// Ordyn-2M's channel and point counts must fit its fixed channel blocks, the Ordyn-8's curves must lie in
// the object and hold at most kMaxOrdyn8CurvePoints points each. A damaged object writes nothing.
//
// The file always agrees with itself: its channel count is the number of channel blocks it holds, and the
// speed arrays are there (zero when the instrument sent no speeds), so that the archive can read it back.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "archive/files/RazgonFile.hpp"

namespace velmar::archive {
class TAgregatDBLevel;
}
namespace velmar::common {
class UiPort;
}

namespace velmar::import {

// The object's type byte for a run-up.
inline constexpr std::uint8_t kRunupObjectType = 12;
// Fixed sizes of the Ordyn-2M run-up: a 7-byte head after the 45-byte start, then one block per channel.
inline constexpr std::size_t kOrdyn2MRunupBlockSize = 4937;
inline constexpr int kOrdyn2MRunupMaxPoints = 305;
// The longest curve an Ordyn-8 stores.
inline constexpr std::int32_t kMaxOrdyn8CurvePoints = 3001;

// Whether `bytes` are a run-up object of a device type that has run-ups.
bool IsRunupObject(std::span<const std::uint8_t> bytes, int deviceType);

// The run-up record of an Ordyn-2M object, its moment `moment` (a day count): speeds, amplitudes and
// phases from the last point to the first, as the instrument stores them in the opposite order. Nothing
// when the object is damaged: not a run-up, a channel count other than 1 or 2, a point count outside
// 1 .. 305, a channel block missing or with a wrong checksum.
std::optional<archive::RazgonRecord> BuildOrdyn2MRunup(std::span<const std::uint8_t> bytes, double moment);

// The run-up record of an Ordyn-8 object, at the moment the object gives. Nothing when the object is
// damaged: not a run-up, a wrong checksum of its start, run-up head or run-up table, a point count of 0
// or below. Point counts above kMaxOrdyn8CurvePoints are cut to it; curves shorter than the run-up (or
// reaching past the object) leave zeros behind their values.
std::optional<archive::RazgonRecord> BuildOrdyn8Runup(std::span<const std::uint8_t> bytes);

enum class RunupOutcome {
    kWritten,
    kNotRunup,     // the object is no run-up of the device type
    kBadData,      // damaged object: nothing written
    kCannotWrite,  // no free name or the file could not be written: nothing left behind
};

struct RunupResult {
    RunupOutcome outcome = RunupOutcome::kNotRunup;
    std::filesystem::path file;  // the published run-up file
};

// Builds the record of a run-up object and writes it as a new run-up file in `directory` (a free name,
// published without replacing anything). `now` is the moment of an Ordyn-2M run-up, whose object carries
// none of its own.
RunupResult WriteRunupObject(std::span<const std::uint8_t> bytes, int deviceType,
                             const std::filesystem::path& directory, double now);

// As above into the machine's directory, then adds the run-up node to the machine; a node that cannot be
// made leaves the file for the next reading of the machine. With `ui`, a damaged object or a failed write
// is reported in a message box with the link texts' run-up messages.
RunupResult WriteRunupObject(std::span<const std::uint8_t> bytes, int deviceType,
                             archive::TAgregatDBLevel& machine, double now, common::UiPort* ui);

// The message of a failed outcome ("" for the others).
std::string RunupMessage(RunupOutcome outcome);

}  // namespace velmar::import

#pragma once
// The distribution of import records onto the channels of one machine, and the writing of one measurement
// file per confirmation, without any window: the distribution dialog shows this model, the collector
// downloads call AutoDistribute, and velmar-cli drives it directly.
//
// Records move between the source list and the channel table without copying. A write that fails leaves the
// machine directory as it was and every record where it was assigned, so that nothing read from an
// instrument is lost to a full disk or a damaged record.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/records/ImportRecord.hpp"

namespace velmar::analysis {
class TransformEngine;
}
namespace velmar::archive {
class TAgregatDBLevel;
}

namespace velmar::import {

// Channel states of a measurement (the colour the archive shows).
inline constexpr int kStateGreen = 0;
inline constexpr int kStateYellow = 3;
inline constexpr int kStateRed = 6;

// The state of a channel with RMS `rms` against the passport limits a, b, c of its point: green when a > 0
// and rms < b, yellow when b > 0 and rms < c, red when c > 0 and rms >= c, green otherwise.
int ChannelStateFromLimits(double a, double b, double c, double rms);

// A year as instruments send it, four digits: two-digit years pivot at 70 (24 -> 2024, 69 -> 2069, 70 ->
// 1970); years from 1900 on stay as they are.
int FourDigitYear(int year);

// Shaft frequency (Hz) and the phase (degrees, 0 .. 360) of the first rising edge of a tachometer-marker
// signal, from the mean period between rising edges (thresholds at 30 % and 70 % of the span, with
// interpolation between samples). Nothing when the span is below 0.01, the step is not positive or fewer
// than two periods were seen.
struct MarkerEstimate {
    double shaftFrequency = 0;
    double phase = 0;
};
std::optional<MarkerEstimate> EstimateMarker(const ImportRecord& record);

// What the technological-parameter dialog gives: parameters 1 .. 50 (0 = not given) and the comment.
struct TechParamInput {
    std::array<double, 50> values{};
    std::string comment;
};

struct DistributionRow {
    int channel = 0;   // channel number in the measurement file
    std::string name;  // the channel's short name
    std::optional<CaptionedRecord> assigned;
};

enum class WriteOutcome {
    kWritten,
    kNothingAssigned,  // no channel row holds a record (marker records alone are not a measurement)
    kNoMachine,
    kFailed,   // nothing published, records kept
    kStopped,  // the progress callback asked to stop; nothing published, records kept
};

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::kFailed;
    std::filesystem::path file;  // the published measurement file
    int channelsWritten = 0;
    int state = kStateGreen;
    std::string error;  // what failed and, where a file was being made, its name (shown to the user)
    // Captions of the assigned records that had no values: left out of the written file and dropped.
    std::vector<std::string> leftOut;
};

struct DistributionOptions {
    // Computes the RMS of records that bring none (velocity RMS of the data); without it such a record's
    // RMS is 0.
    const analysis::TransformEngine* engine = nullptr;
    // Called before each channel is written with (channels done, channels to write); false stops the write.
    // An exception thrown here fails the write like a failing disk would.
    std::function<bool(int, int)> progress;
};

class DistributionModel : public ImportSink {
  public:
    explicit DistributionModel(DistributionOptions options = {});

    // Appends to the source list (the import handlers and downloads deliver here).
    void Add(std::string caption, ImportRecord record) override;

    // Sets the target machine: one row per named channel 1 .. 42 in channel order, and a marker row beside
    // each; the source list is sorted by date and time (equal moments keep their order). Records already in
    // rows go back to the source list first.
    void SetMachine(archive::TAgregatDBLevel* machine);
    archive::TAgregatDBLevel* Machine() const { return machine_; }
    // Channel rows without a machine (a preview of a distribution); nothing can be written then. Records in
    // the old rows go back to the source list.
    void SetRows(std::vector<DistributionRow> rows);

    const std::vector<CaptionedRecord>& Sources() const { return sources_; }
    const std::vector<DistributionRow>& Rows() const { return rows_; }
    const std::vector<DistributionRow>& MarkerRows() const { return markers_; }

    // Moves source `index` into `row` (of the marker table when the record is a marker); what the row held
    // goes back to the end of the source list. True when a row follows `row`. False, and nothing moves, for
    // an index or row out of range.
    bool Include(std::size_t index, std::size_t row);
    // From source `index` and `row` on, includes records into consecutive rows while rows remain; envelope
    // records (kind 512) stay in the source list.
    void IncludeAll(std::size_t index, std::size_t row);
    // The record of channel row `row` goes back to the end of the source list.
    void Exclude(std::size_t row);
    void ExcludeMarker(std::size_t row);
    void ExcludeAll();
    int AssignedCount() const;

    // Automatic match by caption: a source whose trimmed caption begins with the first 10 characters of a
    // row's trimmed channel name goes to the first such row; the first record for a row wins, records that
    // match no row or a taken row are dropped. Channel names that trim to nothing match no caption.
    void Distribute();

    // Shaft frequency from the passport's shaft speed 1, replaced by the estimate of the first marker record
    // when there is one; and the marker phase (0 without a marker).
    void EstimateShaft();
    double ShaftFrequency() const { return shaftFrequency_; }
    double MarkerPhase() const { return markerPhase_; }
    // The names of the machine passport's technological parameters (what the parameter dialog asks for).
    std::vector<std::string> TechParamNames() const;

    // Writes the assigned channel rows as one new measurement file in the machine's directory, built under
    // a hidden name and published without replacing anything, then adds it to the machine and recomputes
    // the machine's state. Records without values are left out (named in the result) and never stop the
    // others. On success the rows are emptied and marker records dropped; on any failure nothing appears
    // in the directory and every record stays where it was.
    WriteResult WriteMeasurement(const TechParamInput& params);

    // The collectors' path: SetMachine, Distribute, and when something was assigned, EstimateShaft, ask
    // `askParams` (nothing = cancelled) and WriteMeasurement. The model is cleared at the end in every case,
    // so a false result means the records are gone from here: a collector must then keep them on its
    // device.
    bool AutoDistribute(
        archive::TAgregatDBLevel* machine,
        const std::function<std::optional<TechParamInput>(const DistributionModel&)>& askParams);

    // Drops every record and every row.
    void Clear();

  private:
    DistributionOptions options_;
    archive::TAgregatDBLevel* machine_ = nullptr;
    std::vector<CaptionedRecord> sources_;
    std::vector<DistributionRow> rows_;
    std::vector<DistributionRow> markers_;
    double shaftFrequency_ = 0;
    double markerPhase_ = 0;
};

}  // namespace velmar::import

// The distribution model: source list, channel rows, automatic match and the measurement writer.

#include "import/distribution/Distribution.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "analysis/ChannelConversion.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/DataHeader.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "archive/node/NodePtr.hpp"
#include "common/TextIds.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/DayCount.hpp"
#include "common/codec/Numbers.hpp"
#include "common/codec/Real48.hpp"
#include "import/ImportTexts.hpp"
#include "import/TextIds.hpp"

namespace velmar::import {
namespace {

// SetMachine asks the machine for the names of channels 1 through this number.
constexpr int kMaxChannels = 42;
constexpr int kChannelNamePart = 14;
// Channel names are cut to this many UTF-8 characters, not bytes.
constexpr std::size_t kNameLimit = 60;
// Distribute matches a caption against only this many leading characters of a row's trimmed name.
constexpr std::size_t kKeyLength = 10;
// IncludeAll skips records of this kind instead of placing them on a row.
constexpr std::int32_t kKindEnvelope = 512;
// A measuring point's limits are read from passport value 200 + point.
constexpr int kPassportLimitsBase = 200;
// A channel's scale is its absolute peak divided by this number of steps.
constexpr double kScaleSteps = 15000.0;

// Only spaces are removed; a text made only of spaces gives an empty string.
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

// The first `n` characters of a UTF-8 text (a character is never cut in half).
std::string FirstCharacters(const std::string& s, std::size_t n) {
    // Each step takes one lead byte and then every following continuation byte (10xxxxxx); a
    // two-byte character therefore counts as one.
    std::size_t i = 0;
    for (std::size_t count = 0; i < s.size() && count < n; ++count) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
            ++i;
        }
    }
    return s.substr(0, i);
}

// A rounded count for the 32-bit fields of the measurement parameters: 0 for what is no finite number in
// range (a zero step of a signal gives an infinite F max, which is no frequency to store).
std::uint32_t RoundedCount(double v) {
    // NaN fails isfinite; the upper bound is the largest uint32 value, so the cast below cannot
    // overflow.
    if (!std::isfinite(v) || v < 0 || v > 4294967295.0) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::lround(v));
}

// These five kinds are spectra; WriteMeasurement treats every other kind as a time signal when
// filling the measurement parameters.
bool IsSpectrumKind(std::int32_t kind) {
    return kind == 4 || kind == 8 || kind == 16 || kind == 32 || kind == 64;
}

int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 has 29 February days, 1900 has 28. `month` must be 1 to 12 or
    // kDays is read out of range.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) {
        return 29;
    }
    return kDays[month - 1];
}

// Any field out of range gives nullopt, and the caller falls back to the current local time.
std::optional<common::CivilTime> ValidMoment(const ImportDateTime& d) {
    const int year = FourDigitYear(d.year);
    // The month test comes before DaysIn in this short-circuit chain, so DaysIn is never called
    // with a month outside 1 to 12.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(year, d.month) || d.hour < 0 ||
        d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59) {
        return std::nullopt;
    }
    common::CivilTime t;
    t.year = year;
    t.month = d.month;
    t.day = d.day;
    t.hour = d.hour;
    t.minute = d.minute;
    t.second = d.second;
    return t;
}

// Each limit is a 6-byte Real48, so the three limits sit at offsets 0, 6 and 12 of an 18-byte
// value.
double ReadLimit(const archive::TPspDBLevel::ValueBuffer& buffer, std::size_t at) {
    return common::Real48ToDouble(buffer.data() + at);
}

}  // namespace

// A limit of 0 switches its test off, and with all three at 0 the result is green. Example: a=1,
// b=2, c=3 and rms 2.5 fail the green test, then pass the yellow one.
int ChannelStateFromLimits(double a, double b, double c, double rms) {
    if (a > 0 && rms < b) {
        return kStateGreen;
    }
    if (b > 0 && rms < c) {
        return kStateYellow;
    }
    if (c > 0 && rms >= c) {
        return kStateRed;
    }
    return kStateGreen;
}

// Two-digit years 70 to 99 become 19xx and 0 to 69 become 20xx, so 98 → 1998 and 5 → 2005. Adding
// 100 before the second modulo keeps a negative year within 0 to 99.
int FourDigitYear(int year) {
    if (year >= 1900) {
        return year;
    }
    const int y = ((year % 100) + 100) % 100;
    return y < 70 ? y + 2000 : y + 1900;
}

// Finds the rising edges of a marker pulse train with hysteresis. A sample below the 30% level
// arms the detector, and the next sample above the 70% level is an edge. A signal with non-finite
// values, a non-positive step or a range under 0.01 is rejected.
std::optional<MarkerEstimate> EstimateMarker(const ImportRecord& record) {
    const std::vector<double>& y = record.values;
    if (y.empty() || !(record.xStep > 0)) {
        return std::nullopt;
    }
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (double v : y) {
        if (!std::isfinite(v)) {
            return std::nullopt;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (hi - lo < 0.01) {
        return std::nullopt;
    }
    const double upper = lo + 0.7 * (hi - lo);
    const double lower = lo + 0.3 * (hi - lo);
    bool armed = false;
    std::optional<std::size_t> firstEdge;
    double firstFraction = 0;
    std::optional<std::size_t> previous;
    double previousFraction = 0;
    double sum = 0;
    int periods = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (!armed) {
            armed = y[i] < lower;
            continue;
        }
        // This keeps y[i - 1] in range.
        if (y[i] <= upper || i == 0) {
            continue;
        }
        armed = false;
        const double rise = y[i] - y[i - 1];
        // The fraction of a sample step by which the linear crossing of `upper` lies before sample
        // i, so the crossing is at position i − f.
        const double f = rise == 0 ? 0 : (y[i] - upper) / rise;
        if (previous) {
            // The interval between two crossings at (prev − prevFraction) and (i − f).
            sum += double(i - *previous) + previousFraction - f;
            ++periods;
        } else {
            firstEdge = i;
            firstFraction = f;
        }
        previous = i;
        previousFraction = f;
    }
    // At least three edges are needed, which makes two intervals to average.
    if (periods < 2) {
        return std::nullopt;
    }
    const double period = sum / periods;
    if (!(period > 0)) {
        return std::nullopt;
    }
    if (firstFraction < 0 || firstFraction > 1) {
        firstFraction = 0;
    }
    MarkerEstimate e;
    // Example: edges at samples 10, 30 and 50 with zero fractions give a period of 20; with xStep
    // 0.001 s that is 1/(20·0.001) = 50 Hz.
    e.shaftFrequency = 1.0 / (period * record.xStep);
    // Sample indices count from 1 in the instruments' convention; the phase is that of the edge's position
    // within a revolution.
    const double turns = (double(*firstEdge + 1) - firstFraction) / period;
    // In the same example, turns = 11/20 = 0.55, so the phase is 198°.
    e.phase = (turns - std::floor(turns)) * 360.0;
    return e;
}

DistributionModel::DistributionModel(DistributionOptions options) : options_(std::move(options)) {}

// Sources are appended unsorted; SetMachine sorts them.
void DistributionModel::Add(std::string caption, ImportRecord record) {
    sources_.push_back({std::move(caption), std::move(record)});
}

void DistributionModel::SetMachine(archive::TAgregatDBLevel* machine) {
    // Assigned records must go back to the sources before the rows are cleared, or they would be
    // lost.
    ExcludeAll();
    rows_.clear();
    markers_.clear();
    machine_ = machine;
    if (machine_ != nullptr) {
        machine_->EnsureChildren();
        for (int c = 1; c <= kMaxChannels; ++c) {
            std::string name = FirstCharacters(machine_->GetChannelName(c, kChannelNamePart), kNameLimit);
            if (name.empty()) {
                continue;
            }
            // Each named channel gets a row in both tables, so rows_ and markers_ always have the
            // same length; Include and IncludeAll check the row index against rows_ on that basis.
            rows_.push_back({c, name, std::nullopt});
            markers_.push_back({c, std::move(name), std::nullopt});
        }
    }
    // The stable sort keeps records that compare equal in the order they were added.
    std::stable_sort(sources_.begin(), sources_.end(),
                     [](const CaptionedRecord& a, const CaptionedRecord& b) {
                         return CompareImportRecords(&a.record, &b.record) < 0;
                     });
}

void DistributionModel::SetRows(std::vector<DistributionRow> rows) {
    ExcludeAll();
    machine_ = nullptr;
    markers_.clear();
    for (DistributionRow& row : rows) {
        // Records already assigned in the given rows are dropped, not moved to the sources. With
        // no machine set, WriteMeasurement refuses to write.
        row.assigned.reset();
        markers_.push_back({row.channel, row.name, std::nullopt});
    }
    rows_ = std::move(rows);
}

bool DistributionModel::Include(std::size_t index, std::size_t row) {
    if (index >= sources_.size() || row >= rows_.size()) {
        return false;
    }
    // A record with marker 1 goes to the marker table; every other record goes to the channel
    // rows.
    std::vector<DistributionRow>& table = sources_[index].record.marker == 1 ? markers_ : rows_;
    CaptionedRecord entry = std::move(sources_[index]);
    // Erasing shifts every later source down by one. The record that held the row before is
    // appended at the end of the sources.
    sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(index));
    if (table[row].assigned) {
        sources_.push_back(std::move(*table[row].assigned));
    }
    table[row].assigned = std::move(entry);
    // False once the last row has been filled, so IncludeAll stops there.
    return row + 1 < table.size();
}

void DistributionModel::IncludeAll(std::size_t index, std::size_t row) {
    while (index < sources_.size() && row < rows_.size()) {
        // Include removes the source at `index`, so the same index already names the next one;
        // only a skipped envelope advances it.
        if (sources_[index].record.kind == kKindEnvelope) {
            ++index;
            continue;
        }
        if (!Include(index, row)) {
            break;
        }
        ++row;
    }
}

void DistributionModel::Exclude(std::size_t row) {
    if (row < rows_.size() && rows_[row].assigned) {
        // The record goes to the end of the sources, not back to its earlier position.
        sources_.push_back(std::move(*rows_[row].assigned));
        rows_[row].assigned.reset();
    }
}

void DistributionModel::ExcludeMarker(std::size_t row) {
    if (row < markers_.size() && markers_[row].assigned) {
        sources_.push_back(std::move(*markers_[row].assigned));
        markers_[row].assigned.reset();
    }
}

void DistributionModel::ExcludeAll() {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Exclude(r);
    }
    for (std::size_t r = 0; r < markers_.size(); ++r) {
        ExcludeMarker(r);
    }
}

int DistributionModel::AssignedCount() const {
    int n = 0;
    for (const auto* table : {&rows_, &markers_}) {
        for (const DistributionRow& row : *table) {
            n += row.assigned ? 1 : 0;
        }
    }
    return n;
}

// Each pass removes the front source, so the loop ends. The source is either placed on the first
// row whose key prefixes its trimmed caption, or discarded when no row matches or that row is
// taken. Example: the row "Bearing 1 vertical" has the key "Bearing 1 ", and the caption "Bearing
// 1 vertical 2" matches it.
void DistributionModel::Distribute() {
    while (!sources_.empty()) {
        const std::string caption = Trim(sources_.front().caption);
        std::optional<std::size_t> match;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            const std::string key = FirstCharacters(Trim(rows_[r].name), kKeyLength);
            if (!key.empty() && caption.compare(0, key.size(), key) == 0) {
                match = r;
                break;
            }
        }
        const bool marker = sources_.front().record.marker == 1;
        // Marker records are matched by the channel rows' names, and the row is then taken in the
        // marker table.
        if (match && !(marker ? markers_ : rows_)[*match].assigned) {
            Include(0, *match);
        } else {
            sources_.erase(sources_.begin());
        }
    }
}

void DistributionModel::EstimateShaft() {
    // The passport's speed is the fallback, so 1500 rpm gives 25 Hz. It is then replaced by the
    // estimate from the first assigned marker row.
    shaftFrequency_ = 0;
    markerPhase_ = 0;
    if (machine_ != nullptr && machine_->Passport() != nullptr) {
        if (const auto rpm = machine_->Passport()->ShaftSpeedRpm(1)) {
            shaftFrequency_ = *rpm / 60.0;
        }
    }
    for (const DistributionRow& row : markers_) {
        if (row.assigned) {
            if (const auto e = EstimateMarker(row.assigned->record)) {
                shaftFrequency_ = e->shaftFrequency;
                markerPhase_ = e->phase;
            }
            // Only the first assigned marker is looked at, even when its estimate fails.
            break;
        }
    }
}

std::vector<std::string> DistributionModel::TechParamNames() const {
    if (machine_ == nullptr || machine_->Passport() == nullptr) {
        return {};
    }
    return machine_->Passport()->TechParamNames();
}

namespace {

// The RMS a record without one gets: the velocity RMS of its values as they would be stored.
double ComputedRms(const ImportRecord& r, const analysis::TransformEngine* engine) {
    if (engine == nullptr || r.values.empty()) {
        return 0;
    }
    // The header is filled as the file would store it. The values are rounded to Real48 precision
    // so that the RMS is the one the stored values give.
    archive::TDataHeader header;
    header.Kind = r.kind;
    header.Quantity = r.quantity;
    header.Peak = r.maxAbs;
    header.XStart = r.xOrigin;
    header.XEnd = r.xEnd;
    header.XStep = r.xStep;
    header.Count = r.Count();
    header.Flags = static_cast<std::uint8_t>(r.flags & archive::TDataHeader::kPairFlag);
    std::vector<double> values(r.values.size());
    std::transform(r.values.begin(), r.values.end(), values.begin(), common::RoundToReal48);
    try {
        // A failure to compute, whether a thrown exception or an empty result, counts as an RMS of
        // 0.
        return analysis::ChannelRms(*engine, header, values, false).value_or(0.0);
    } catch (const std::exception&) {
        return 0;
    }
}

// A new file is built under a hidden name (".M3240305.001.tmp-XXXXXX"); the user knows it by the name it
// is to get.
std::filesystem::path NameToBe(const std::filesystem::path& building) {
    std::string name = building.filename().string();
    // A name without the leading dot comes back unchanged. rfind cuts from the last ".tmp-".
    if (name.starts_with('.')) {
        name.erase(0, 1);
        if (const auto at = name.rfind(".tmp-"); at != std::string::npos) {
            name.erase(at);
        }
    }
    return building.parent_path() / name;
}

struct ChannelWrite {
    double rms = 0;
    archive::TChannelRecord record;
};

// Writes record `r` as channel `c`; throws when the file refuses it.
ChannelWrite WriteChannel(archive::TZamerFile& file, const ImportRecord& r, int c, double markerPhase,
                          const analysis::TransformEngine* engine) {
    // The record starts from the channel as the file holds it, so any field not set here keeps its
    // value.
    archive::TChannelRecord ch = file.GetChannel(c);
    ch.year = static_cast<std::uint16_t>(FourDigitYear(r.date.year));
    ch.month = static_cast<std::uint16_t>(r.date.month);
    ch.day = static_cast<std::uint16_t>(r.date.day);
    ch.hour = static_cast<std::uint16_t>(r.date.hour);
    ch.minute = static_cast<std::uint16_t>(r.date.minute);
    ch.second = static_cast<std::uint16_t>(r.date.second);
    // A refValue or maxAbs of 0 means none was given: the RMS is then computed, and the peak takes
    // the initial value.
    ch.rms = r.refValue != 0 ? r.refValue : ComputedRms(r, engine);
    ch.peak = r.maxAbs != 0 ? r.maxAbs : ImportRecord::kInitialMaxAbs;
    ch.scale = std::fabs(ch.peak) / kScaleSteps;
    ch.phaseShift = r.phase;
    ch.phaseShift2 = common::NormalizeAngle(360.0 - markerPhase);
    ch.firstX = r.xOrigin;
    // Example: 1024 values with a step of 0.5 from 0 end at x = 511.5.
    ch.lastX = double(r.Count() - 1) * r.xStep + r.xOrigin;
    ch.step = r.xStep;
    ch.flags = static_cast<std::uint16_t>(r.flags & 0xFFFF);
    ch.kind = static_cast<std::uint16_t>(r.kind);
    ch.quantity = static_cast<std::uint32_t>(r.quantity);
    ch.dataOffset = 0;
    ch.dataLength = 0;
    ch.count = static_cast<std::uint32_t>(r.Count());
    ch.carriedWord = 0;
    ch.carriedReal = 0;
    if (!file.SetChannel(c, ch)) {
        throw std::runtime_error(ImportFormat(text::kWriteChannelOutside, {c}));
    }
    if (file.WriteChannelData(c, r.values) < 0) {
        throw std::runtime_error(ImportFormat(text::kWriteChannelValues, {c}));
    }
    if (const auto extra = r.FindExtra(archive::kChannelBlockPhaseResponse)) {
        if (!file.WriteChannelBlock(c, archive::kChannelBlockPhaseResponse, *extra)) {
            throw std::runtime_error(ImportFormat(text::kWriteChannelPhase, {c}));
        }
    }
    // The channel is read back after the writes, so the record reflects what the file made of it.
    return {ch.rms, file.GetChannel(c)};
}

int ChannelState(const archive::TAgregatDBLevel& machine, int channel, double rms) {
    int point = 0;
    int direction = 0;
    if (machine.Passport() == nullptr || !machine.ChannelToPointDirection(channel, point, direction)) {
        return kStateGreen;
    }
    archive::TPspDBLevel::ValueBuffer buffer{};
    double a = 0, b = 0, c = 0;
    // Anything other than exactly 18 bytes leaves all three limits at 0, which gives green.
    if (machine.Passport()->PassportValue(kPassportLimitsBase + point, buffer) == 18) {
        a = ReadLimit(buffer, 0);
        b = ReadLimit(buffer, 6);
        c = ReadLimit(buffer, 12);
    }
    return ChannelStateFromLimits(a, b, c, rms);
}

}  // namespace

WriteResult DistributionModel::WriteMeasurement(const TechParamInput& params) {
    WriteResult result;
    if (machine_ == nullptr) {
        result.outcome = WriteOutcome::kNoMachine;
        result.error = ImportText(text::kWriteNoMachine);
        return result;
    }
    std::vector<std::size_t> assigned;
    std::vector<std::size_t> empty;
    // Only the channel rows are written; marker records serve EstimateShaft alone.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].assigned) {
            // A channel without values would make the whole file fail: it is left out, the others written.
            (HasValues(rows_[r].assigned->record) ? assigned : empty).push_back(r);
        }
    }
    if (assigned.empty()) {
        result.outcome = WriteOutcome::kNothingAssigned;
        // An assignment made up entirely of empty records is reported as records without values,
        // not as nothing assigned.
        result.error = ImportText(empty.empty() ? text::kWriteNothingAssigned : text::kObjectNoValues);
        return result;
    }
    // The comment is stored as Windows-1251; one it cannot hold is refused before anything is written.
    if (std::string misfits = common::Cp1251Misfits(params.comment); !misfits.empty()) {
        result.outcome = WriteOutcome::kFailed;
        result.error = common::FormatText(common::text::kCharactersNotInCp1251, {misfits});
        return result;
    }
    const ImportRecord& first = rows_[assigned.front()].assigned->record;
    // The file is dated by the first written record, or by the current time when that date is
    // invalid.
    const common::CivilTime moment = ValidMoment(first.date).value_or(common::LocalNow());
    const int channelCount = machine_->GetChannelCount();
    std::filesystem::path target;
    try {
        archive::TZamerFile file =
            archive::TZamerFile::BuildNewMeasurement(machine_->GetPath(), channelCount, moment);
        // The name is taken before anything later can throw, so the error message below can name
        // the file.
        target = NameToBe(file.Path());
        file.Hold();
        archive::ZamerHeader header = file.GetHeader();
        common::SetRecordMoment(header, moment);
        file.SetHeader(header);
        for (std::size_t k = 0; k < params.values.size(); ++k) {
            // Technical parameters of 0 are not written.
            if (params.values[k] != 0) {
                file.SetTechParam(archive::kTechParamFirstId + static_cast<int>(k), params.values[k]);
            }
        }
        common::MeasurementParams mp;
        mp.passport = 2;
        mp.masses = 1;
        mp.planes = 1;
        mp.synchronous = mp.marker = (first.flags & kImportFlagSynchronous) != 0 ? 4 : 1;
        int written = 0;
        int state = kStateGreen;
        for (std::size_t r : assigned) {
            // The callback gets the number of channels written so far and the total before each
            // channel; false abandons the file unpublished.
            if (options_.progress && !options_.progress(written, static_cast<int>(assigned.size()))) {
                result.outcome = WriteOutcome::kStopped;
                result.error = ImportText(text::kWriteStopped);
                return result;
            }
            const ImportRecord& rec = rows_[r].assigned->record;
            const ChannelWrite w = WriteChannel(file, rec, rows_[r].channel, markerPhase_, options_.engine);
            // Only the first written record sets the kinds, quantities and frequency fields.
            if (written == 0) {
                mp.kinds = static_cast<std::uint32_t>(rec.kind);
                mp.quantities = static_cast<std::uint32_t>(rec.quantity);
                const double step = rec.xStep;
                const double last = w.record.lastX;
                if (IsSpectrumKind(rec.kind)) {
                    mp.fMax = RoundedCount(last);
                    // Example for a spectrum with a 0.25 Hz step: dfMax = 250, and fMax is the
                    // frequency of the last line.
                    mp.dfMax = RoundedCount(step * 1000.0);
                    mp.samples = static_cast<std::uint32_t>(rec.Count());
                } else {
                    // Example for a time signal with a 0.0001 s step: fMax = 1/0.000256 ≈ 3906.
                    // 1024 samples give 1024/2.56 = 400.
                    mp.fMax = RoundedCount(1.0 / (step * 2.56));
                    mp.dfMax = RoundedCount(1000.0 / last);
                    mp.samples = RoundedCount(rec.Count() / 2.56);
                }
            }
            ++written;
            // The file's state is the worst channel state, read through the numeric order of the
            // state constants.
            state = std::max(state, ChannelState(*machine_, rows_[r].channel, w.rms));
        }
        // The share of the machine's channels written, in percent: 3 of 8 gives 38.
        mp.volume = static_cast<std::uint16_t>(
            channelCount != 0 ? std::lround(double(written) / channelCount * 100.0) : 0);
        file.SetParams(mp);
        archive::ZamerDescription description = file.GetDescription();
        description.SetComment(params.comment);
        description.state = static_cast<std::uint16_t>(state);
        description.markerChannelCount = 0;
        file.SetDescription(description);
        file.Release();
        file.Publish();
        result.file = file.Path();
        result.channelsWritten = written;
        result.state = state;
    } catch (const std::exception& e) {
        // The unpublished file goes with its object; every record stays assigned. The archive names the
        // file in its own messages; a channel that failed here is said with the file's name.
        result.outcome = WriteOutcome::kFailed;
        const std::string what = e.what();
        // When building the file failed before it had a name, the machine's path stands in the
        // message.
        const std::filesystem::path where = target.empty() ? machine_->GetPath() : target;
        const std::string named = target.empty() ? where.string() : target.filename().string();
        // A message that already names the file is used as it is; otherwise it is wrapped with the
        // path.
        result.error = what.find(named) != std::string::npos
                           ? what
                           : ImportFormat(text::kWriteFileReason, {where.string(), what});
        return result;
    }
    result.outcome = WriteOutcome::kWritten;
    // Only after success are the records released. Empty records are reported by caption as left
    // out, and markers are discarded.
    for (std::size_t r : assigned) {
        rows_[r].assigned.reset();
    }
    for (std::size_t r : empty) {
        result.leftOut.push_back(std::move(rows_[r].assigned->caption));
        rows_[r].assigned.reset();
    }
    for (DistributionRow& row : markers_) {
        row.assigned.reset();
    }
    // A failure to add the node is ignored.
    try {
        archive::TAgregatDBLevel& machine = *machine_;
        archive::NodePtr node =
            archive::MakeNode<archive::TZamerDBLevel>(machine.Context(), &machine, result.file);
        machine.AddChild(std::move(node));
        machine.RecomputeState();
    } catch (const std::exception&) {
        // The file is in place; the tree shows it at the next reading of the machine.
    }
    return result;
}

// Runs the whole import for one machine: rows from the machine, automatic matching, shaft
// estimate, parameters and write. Nothing is written unless at least one channel row, not a
// marker, got a record. A missing askParams means default parameters; an empty answer cancels.
// Clear runs in every case, so the sources and rows are always empty afterwards.
bool DistributionModel::AutoDistribute(
    archive::TAgregatDBLevel* machine,
    const std::function<std::optional<TechParamInput>(const DistributionModel&)>& askParams) {
    bool ok = false;
    try {
        SetMachine(machine);
        Distribute();
        int channelRecords = 0;
        for (const DistributionRow& row : rows_) {
            channelRecords += row.assigned ? 1 : 0;
        }
        if (machine != nullptr && channelRecords > 0) {
            EstimateShaft();
            std::optional<TechParamInput> params = askParams ? askParams(*this) : TechParamInput{};
            ok = params && WriteMeasurement(*params).outcome == WriteOutcome::kWritten;
        }
    } catch (const std::exception&) {
        ok = false;
    }
    Clear();
    return ok;
}

// The machine and the shaft estimate are kept; only the records and rows go.
void DistributionModel::Clear() {
    sources_.clear();
    rows_.clear();
    markers_.clear();
}

}  // namespace velmar::import

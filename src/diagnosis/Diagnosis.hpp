#pragma once
// The diagnosis of one measurement: the running speed and where it came from, per channel the velocity RMS
// and its severity zone, and the faults whose patterns stand out of what a healthy machine shows, each
// with the frequencies, orders and amplitudes that led to it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/engine/Series.hpp"
#include "analysis/engine/TransformEngine.hpp"
#include "diagnosis/Bearing.hpp"
#include "diagnosis/Zones.hpp"

namespace velmar::diagnosis {

enum class Fault {
    kUnbalance,
    kMisalignment,
    kLooseness,
    kBearingOuterRace,
    kBearingInnerRace,
    kBearingRollingElement,
    kBearingCage,
    kBearing,  // a bearing tone whose place the geometry does not tell (or no geometry is known)
};

// "unbalance", "misalignment", "looseness", "bearing_outer_race", ... "bearing".
std::string_view FaultToken(Fault fault) noexcept;

enum class SpeedSource { kNone, kOption, kPassport, kTacho, kSpectrum };
// "option", "passport", "tacho", "spectrum"; "none" when nothing gave a speed.
std::string_view SpeedSourceToken(SpeedSource source) noexcept;

// Which spectrum a piece of evidence lies on.
enum class EvidenceSpectrum { kVelocity, kEnvelope };

struct Evidence {
    EvidenceSpectrum spectrum = EvidenceSpectrum::kVelocity;
    std::string label;       // "1×", "2×", "0.5×", "BPFO", "2×BPFO", "BPFI−1×", "F", "2×F"
    double frequencyHz = 0;  // where the component was found
    double order = 0;        // frequencyHz over the running speed; 0 without a speed
    double amplitude = 0;    // mm/s (velocity, peak) or the envelope's unit (m/s² for acceleration)
};

struct Finding {
    Fault fault = Fault::kUnbalance;
    double severity = 0;    // 0 .. 1 on the scale of the zones (ZoneScale); bearings by their tone's strength
    double confidence = 0;  // 0 .. 1: how plainly the pattern is there
    int channel = 0;        // the channel it was found on
    std::vector<Evidence> evidence;
    double defectOrder = 0;  // kBearing: the order of the tone; others: the defect frequency's order
};

// Directions as the archive numbers them; kUnknown is treated as radial.
inline constexpr int kDirectionUnknown = 0;
inline constexpr int kDirectionVertical = 1;
inline constexpr int kDirectionTransverse = 2;
inline constexpr int kDirectionAxial = 3;

struct ChannelInput {
    int channel = 0;
    std::string name;
    int point = 0;  // 0: not known
    int direction = kDirectionUnknown;
    bool marker = false;  // recorded as the tachometer mark
    analysis::Series data;
};

// What is known of the machine; options given by the user take the place of the passport's.
struct MachineInfo {
    std::optional<double> runningSpeedHz;   // an option
    std::optional<double> passportSpeedHz;  // the passport's
    std::optional<int> group;
    std::optional<Foundation> foundation;
    std::optional<BearingGeometry> bearing;
};

struct ChannelDiagnosis {
    int channel = 0;
    std::string name;
    int point = 0;
    int direction = kDirectionUnknown;
    std::optional<double> rmsVelocity;  // mm/s, 10-1000 Hz
    std::optional<Zone> zone;
    std::vector<Finding> findings;
    // Why the channel has no RMS (a tachometer, a quantity that is no vibration, a conversion refused):
    // empty when it has one.
    std::string note;
    // The spectra the evidence lies on, for the windows that show them (empty when not made).
    analysis::Series velocitySpectrum;
    analysis::Series envelopeSpectrum;
};

struct Diagnosis {
    std::optional<double> runningSpeedHz;
    SpeedSource speedSource = SpeedSource::kNone;
    int group = kDefaultGroup;
    Foundation foundation = kDefaultFoundation;
    ZoneLimits limits;
    std::vector<ChannelDiagnosis> channels;
    // One per fault, the strongest of the channels'.
    std::vector<Finding> findings;
    // The worst zone of the channels; nothing when none has an RMS.
    std::optional<Zone> worstZone;
};

struct DiagnoseOptions {
    // Keep the spectra in the result (the windows show them); the command line does not need them.
    bool keepSpectra = false;
};

// Diagnoses the channels of one measurement. The engine converts them (its table must turn signals and
// spectra into velocity spectra); nothing throws for data that do not fit: such a channel gets a note.
Diagnosis Diagnose(const analysis::TransformEngine& engine, std::span<const ChannelInput> channels,
                   const MachineInfo& machine, const DiagnoseOptions& options = {});

// The running speed of a tachometer mark channel: pulses counted over the record; nothing when it does not
// hold regular pulses.
std::optional<double> TachoSpeedHz(const analysis::Series& mark);

}  // namespace velmar::diagnosis

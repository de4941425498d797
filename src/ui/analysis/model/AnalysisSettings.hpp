#pragma once
// The remembered defaults of the analysis dialogs in MAIN.INI: section Preobr (the spectrum of a part and
// the envelope filter) and section PowBand (the power in bands). A hand-edited or damaged file must not
// reach the engine as it stands: every value is checked on reading, a bad one is replaced by its default
// and named in `problems`, so that a dialog can tell the user what it did not take.

#include <array>
#include <string>
#include <vector>

namespace velmar::common {
class IniFile;
}

namespace velmar::ui {

inline constexpr const char* kPreobrSection = "Preobr";
inline constexpr const char* kPowBandSection = "PowBand";

// What the part-spectrum dialog accepts (and its spin boxes show).
inline constexpr double kMaxPartFrequency = 20000.0;  // Hz
inline constexpr double kMinFrequencyStep = 0.001;    // Hz
inline constexpr double kMaxFrequencyStep = 1000.0;   // Hz

struct PartSpectrumDefaults {
    double beginFreq = 0;
    double endFreq = 5000;
    double stepFreq = 10;
};

struct EnvelopeDefaults {
    int polosa = 0;  // 0 octave, 1 half octave, 2 third octave
    double minFreq = 140;
    double maxFreq = 281;
    int sposob = 0;
    double usredn = 391;
    double maxOgibFreq = 999;
};

// Up to this many user bands are remembered.
inline constexpr int kMaxBands = 15;
// An edge of a remembered band is a whole number of hertz up to this; -1 marks a missing one.
inline constexpr long kMaxBandEdgeHz = 1000000;

struct PowerBandSettings {
    int polosa = 0;     // band width of the standard bands, 0 .. 2
    int powType = 0;    // 0 standard bands, 1 the user's bands
    int countFreq = 0;  // user bands in use, 0 .. 15
    // Lower and upper edge of user band i (0-based), whole hertz; -1 where missing.
    std::array<std::array<long, 2>, kMaxBands> orders{};
};

// Each reader fills `problems` (when given) with "Key=value" of every value it replaced.
PartSpectrumDefaults ReadPartSpectrumDefaults(const common::IniFile& ini,
                                              std::vector<std::string>* problems = nullptr);
EnvelopeDefaults ReadEnvelopeDefaults(const common::IniFile& ini,
                                      std::vector<std::string>* problems = nullptr);
PowerBandSettings ReadPowerBandSettings(const common::IniFile& ini,
                                        std::vector<std::string>* problems = nullptr);

// BeginFreq, EndFreq, StepFreq.
void WritePartSpectrumDefaults(common::IniFile& ini, const PartSpectrumDefaults& values);
// Polosa, MinFreq, MaxFreq: the method, averaging and maximum frequency are never edited here.
void WriteEnvelopeDefaults(common::IniFile& ini, const EnvelopeDefaults& values);
// Erases the section and writes the bands renumbered from 1 (Order<n>1, Order<n>2), then CountFreq (the
// number of bands written, at most 15), Polosa and PowType.
void WritePowerBandSettings(common::IniFile& ini, const std::vector<std::array<long, 2>>& bands, int polosa,
                            int powType);

}  // namespace velmar::ui

/*
 * Reads and writes the analysis defaults in an IniFile. Each reader builds a Reader for one
 * section and passes every key with its default and allowed range. An absent or empty key silently
 * gives the default. Unparsable or out-of-range text gives the default and adds a "Key=text" entry
 * to problems. Writers store reals as compact text with 8 significant digits and integers
 * directly; the power-band writer replaces its whole section.
 */
#include "ui/analysis/model/AnalysisSettings.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/codec/Numbers.hpp"
#include "common/io/IniFile.hpp"

namespace velmar::ui {
namespace {

using common::IniFile;

// Binds one section and an optional problem list; it keeps no other state between reads.
class Reader {
  public:
    Reader(const IniFile& ini, const char* section, std::vector<std::string>* problems)
        : ini_(ini), section_(section), problems_(problems) {}

    // A real in [low, high]; text that is not a number, or a number outside, gives `def`.
    double Real(const char* key, double def, double low, double high) {
        const std::string text = ini_.ReadString(section_, key, "");
        if (text.empty()) {
            return def;
        }
        // The NaN fallback makes unparsable text fail the isfinite test, so "abc" is reported like
        // an out-of-range number. BeginFreq=25000 exceeds 20000 and yields the default 0.
        const double value = common::ParseIniReal(text, std::nan(""));
        if (!std::isfinite(value) || value < low || value > high) {
            Report(key, text);
            return def;
        }
        return value;
    }

    // A whole number in [low, high]; anything else gives `def`.
    long Integer(const char* key, long def, long low, long high) {
        const std::string text = ini_.ReadString(section_, key, "");
        if (text.empty()) {
            return def;
        }
        // Integers are parsed as reals, so "2.0" is taken as 2 while "2.5" fails the trunc test
        // and is reported as "Polosa=2.5".
        const double value = common::ParseIniReal(text, std::nan(""));
        if (!std::isfinite(value) || value != std::trunc(value) || value < static_cast<double>(low) ||
            value > static_cast<double>(high)) {
            Report(key, text);
            return def;
        }
        return static_cast<long>(value);
    }

  private:
    void Report(const char* key, const std::string& text) {
        // With no problem list, replaced values are just dropped silently.
        if (problems_ != nullptr) {
            problems_->push_back(std::string(key) + "=" + text);
        }
    }

    const IniFile& ini_;
    const char* section_;
    std::vector<std::string>* problems_;
};

std::string OrderKey(int band, int edge) {
    // No separator is added, so band 12, edge 1 gives "Order121".
    return "Order" + std::to_string(band) + std::to_string(edge);
}

}  // namespace

PartSpectrumDefaults ReadPartSpectrumDefaults(const IniFile& ini, std::vector<std::string>* problems) {
    Reader read(ini, kPreobrSection, problems);
    PartSpectrumDefaults values;
    values.beginFreq = read.Real("BeginFreq", values.beginFreq, 0.0, kMaxPartFrequency);
    values.endFreq = read.Real("EndFreq", values.endFreq, 0.0, kMaxPartFrequency);
    values.stepFreq = read.Real("StepFreq", values.stepFreq, kMinFrequencyStep, kMaxFrequencyStep);
    return values;
}

EnvelopeDefaults ReadEnvelopeDefaults(const IniFile& ini, std::vector<std::string>* problems) {
    Reader read(ini, kPreobrSection, problems);
    EnvelopeDefaults values;
    values.polosa = static_cast<int>(read.Integer("Polosa", values.polosa, 0, 2));
    values.minFreq = read.Real("MinFreq", values.minFreq, 0.0, 1e6);
    values.maxFreq = read.Real("MaxFreq", values.maxFreq, 0.0, 1e6);
    values.sposob = static_cast<int>(read.Integer("Sposob", values.sposob, 0, 255));
    values.usredn = read.Real("Usredn", values.usredn, 0.0, 1e6);
    values.maxOgibFreq = read.Real("MaxOgibFreq", values.maxOgibFreq, 0.0, 1e6);
    return values;
}

PowerBandSettings ReadPowerBandSettings(const IniFile& ini, std::vector<std::string>* problems) {
    Reader read(ini, kPowBandSection, problems);
    PowerBandSettings values;
    // The defaults here are explicit literals, 0 and -1, rather than the struct's own
    // initializers.
    values.polosa = static_cast<int>(read.Integer("Polosa", 0, 0, 2));
    values.powType = static_cast<int>(read.Integer("PowType", 0, 0, 1));
    values.countFreq = static_cast<int>(read.Integer("CountFreq", 0, 0, kMaxBands));
    // All 15 bands are read whatever CountFreq says; a missing or bad edge becomes -1.
    for (int i = 0; i < kMaxBands; ++i) {
        for (int edge = 0; edge < 2; ++edge) {
            const std::string key = OrderKey(i + 1, edge + 1);
            values.orders[static_cast<std::size_t>(i)][static_cast<std::size_t>(edge)] =
                read.Integer(key.c_str(), -1, -1, kMaxBandEdgeHz);
        }
    }
    return values;
}

void WritePartSpectrumDefaults(IniFile& ini, const PartSpectrumDefaults& values) {
    ini.WriteString(kPreobrSection, "BeginFreq", common::FormatCompact(8, values.beginFreq));
    ini.WriteString(kPreobrSection, "EndFreq", common::FormatCompact(8, values.endFreq));
    ini.WriteString(kPreobrSection, "StepFreq", common::FormatCompact(8, values.stepFreq));
}

void WriteEnvelopeDefaults(IniFile& ini, const EnvelopeDefaults& values) {
    ini.WriteInteger(kPreobrSection, "Polosa", values.polosa);
    ini.WriteString(kPreobrSection, "MinFreq", common::FormatCompact(8, values.minFreq));
    ini.WriteString(kPreobrSection, "MaxFreq", common::FormatCompact(8, values.maxFreq));
}

void WritePowerBandSettings(IniFile& ini, const std::vector<std::array<long, 2>>& bands, int polosa,
                            int powType) {
    // Erasing first removes the Order keys of bands beyond the new count, so shrinking from 5
    // bands to 3 leaves no Order4x or Order5x behind.
    ini.EraseSection(kPowBandSection);
    // Bands past the 15th are dropped, and CountFreq records only the number actually written.
    const int count = std::min(static_cast<int>(bands.size()), kMaxBands);
    for (int n = 0; n < count; ++n) {
        const auto& band = bands[static_cast<std::size_t>(n)];
        ini.WriteInteger(kPowBandSection, OrderKey(n + 1, 1), band[0]);
        ini.WriteInteger(kPowBandSection, OrderKey(n + 1, 2), band[1]);
    }
    ini.WriteInteger(kPowBandSection, "CountFreq", count);
    ini.WriteInteger(kPowBandSection, "Polosa", polosa);
    ini.WriteInteger(kPowBandSection, "PowType", powType);
}

}  // namespace velmar::ui

// Whatever MAIN.INI holds in its Preobr and PowBand sections, the analysis dialogs take only values they
// can use: no ratio that never ends the bands, no more than 15 bands, no edge that is not a whole number of
// hertz; and whatever the user types into the band grid, the checks hold what they promise.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "common/io/IniFile.hpp"
#include "ui/analysis/model/AnalysisSettings.hpp"
#include "ui/analysis/model/EnvelopeBands.hpp"
#include "ui/analysis/model/FixedWidth.hpp"
#include "ui/analysis/model/PowerBandModel.hpp"

using velmar::common::IniFile;
using velmar::fuzz::Check;
namespace ui = velmar::ui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const IniFile ini = IniFile::FromBytes(bytes);

    const ui::PowerBandSettings bands = ui::ReadPowerBandSettings(ini);
    Check(bands.polosa >= 0 && bands.polosa <= 2);
    Check(bands.powType == 0 || bands.powType == 1);
    Check(bands.countFreq >= 0 && bands.countFreq <= ui::kMaxBands);
    for (const auto& band : bands.orders) {
        for (const long edge : band) {
            Check(edge >= -1 && edge <= ui::kMaxBandEdgeHz);
        }
    }
    Check(ui::BandRatio(bands.polosa) > 1.0);
    const velmar::archive::TransformParams record = ui::PowerBandRecord(bands);
    Check(record.CountFreq <= 15);

    const ui::PartSpectrumDefaults part = ui::ReadPartSpectrumDefaults(ini);
    Check(part.stepFreq >= ui::kMinFrequencyStep && part.stepFreq <= ui::kMaxFrequencyStep);
    const ui::EnvelopeDefaults envelope = ui::ReadEnvelopeDefaults(ini);
    Check(envelope.polosa >= 0 && envelope.polosa <= 2);
    ui::EnvelopeStartPosition(envelope.polosa, envelope.minFreq);

    // The same bytes as the user's typing: lines of the text become grid cells.
    ui::BandTexts texts;
    std::size_t cell = 0;
    for (std::size_t start = 0; start <= bytes.size() && cell < 30;) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        texts[cell / 2][cell % 2] = std::string(bytes.substr(start, end - start));
        ++cell;
        start = end + 1;
    }
    for (const int mode : {ui::kBandModeStandard, ui::kBandModeUser}) {
        const auto taken = ui::TakeBands(texts, mode);
        Check(taken.size() <= 15);
        if (!ui::CheckBands(taken)) {
            for (const ui::BandEntry& b : taken) {
                Check(b.low >= 0 && b.low < b.high);
            }
        }
    }
    for (const auto& band : ui::BandsToRemember(texts)) {
        Check(band[0] >= 0 && band[1] >= 0 && band[0] <= ui::kMaxBandEdgeHz && band[1] <= ui::kMaxBandEdgeHz);
    }
    IniFile out;
    ui::WritePowerBandSettings(out, ui::BandsToRemember(texts), bands.polosa, bands.powType);
    const ui::PowerBandSettings back = ui::ReadPowerBandSettings(IniFile::FromBytes(out.ToBytes()));
    Check(back.countFreq == static_cast<int>(ui::BandsToRemember(texts).size()));

    double value = 0;
    if (size >= sizeof value) {
        __builtin_memcpy(&value, data, sizeof value);
        // Any value fills the column exactly: digits cut, or asterisks.
        Check(ui::FormatFixedWidth(7, value).size() == 7);
    }
    return 0;
}

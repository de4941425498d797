/*
 * Turns option values and texts into a transform request for one channel and hands it to a
 * TransformEngine. ConvertChannel fills a TransformRequest from the options. Unset times come from
 * the series' own x range, and unset frequencies and band ratio come from fixed defaults. It then
 * returns the engine's status with the converted series. The node-data overloads first rebuild a
 * Series with SeriesFromNodeData, so both forms reach the same engine call. The parsers trim
 * spaces and compare without case, answering nothing for an unknown word.
 */
#include "analysis/ChannelConversion.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "analysis/ArchiveAdapter.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/Numbers.hpp"

namespace velmar::analysis {
namespace {

bool Is(std::string_view text, std::string_view word) {
    return common::EqualsNoCase(text, word);
}

}  // namespace

ChannelConversion ConvertChannel(const TransformEngine& engine, Series source,
                                 const ChannelConversionOptions& options) {
    TransformRequest request;
    request.targetKind = static_cast<std::int32_t>(options.kind);
    request.targetQuantity = static_cast<std::int32_t>(options.quantity);
    // Unset times cover the whole signal: with xStart 0 and xEnd 2.5, the part spans 0 … 2.5.
    request.part.beginTime = options.beginTime.value_or(source.xStart);
    request.part.endTime = options.endTime.value_or(source.xEnd);
    request.part.beginFreq = options.beginFreq.value_or(kDefaultPartBeginHz);
    request.part.endFreq = options.endFreq.value_or(kDefaultPartEndHz);
    request.part.stepFreq = options.stepFreq.value_or(kDefaultPartStepHz);
    const BandChoice bands = options.bands.value_or(BandChoice{});
    // Mode is 0 for every choice; of the BandChoice, only its ratio goes into the request.
    request.bands.mode = 0;
    request.bands.ratio = bands.ratio;

    ConvertOptions convertOptions;
    convertOptions.window = options.window;
    ChannelConversion out;
    out.status = engine.Convert(source, request, out.series, convertOptions);
    return out;
}

ChannelConversion ConvertChannel(const TransformEngine& engine, const archive::TDataHeader& header,
                                 std::span<const double> elements, const ChannelConversionOptions& options) {
    // Elements missing from the buffer read as 0 in the rebuilt series, so a short buffer still
    // converts.
    return ConvertChannel(engine, SeriesFromNodeData(header, elements), options);
}

std::optional<double> ChannelRms(const TransformEngine& engine, const archive::TDataHeader& header,
                                 std::span<const double> elements, bool calibrationMode) {
    Series source = SeriesFromNodeData(header, elements);
    return engine.SpectrumRms(source, calibrationMode);
}

std::optional<BandChoice> ParseBandChoice(std::string_view text) {
    const std::string word = common::TrimSpaces(text);
    if (Is(word, "octave")) {
        return BandChoice{0, 2.0};
    }
    if (Is(word, "half")) {
        return BandChoice{1, std::sqrt(2.0)};
    }
    if (Is(word, "third")) {
        return BandChoice{2, std::cbrt(2.0)};
    }
    double ratio = 0.0;
    // A ratio must be finite and above 1: "1.5" gives {kOtherBandWidth, 1.5}, while "1" or "0.8"
    // give nothing.
    if (common::ParseReal(word, ratio) && std::isfinite(ratio) && ratio > 1.0) {
        return BandChoice{BandChoice::kOtherBandWidth, ratio};
    }
    return std::nullopt;
}

std::optional<FftWindow> ParseWindowName(std::string_view text) {
    const std::string word = common::TrimSpaces(text);
    if (Is(word, "hamming")) {
        return FftWindow::kHamming;
    }
    if (Is(word, "hann") || Is(word, "hanning")) {
        return FftWindow::kHann;
    }
    if (Is(word, "rectangular") || Is(word, "rect") || Is(word, "none")) {
        return FftWindow::kRectangular;
    }
    return std::nullopt;
}

std::string_view ConvertStatusToken(ConvertStatus status) {
    switch (status) {
        case ConvertStatus::kConverted:
            return "converted";
        case ConvertStatus::kNoConversion:
            return "no-conversion";
        case ConvertStatus::kTargetNotReached:
            return "target-not-reached";
        case ConvertStatus::kUnfitInput:
            return "unfit-input";
        case ConvertStatus::kBadParameters:
            return "bad-parameters";
        case ConvertStatus::kCancelled:
            return "cancelled";
    }
    // Reached only for a value outside the listed enumerators, since every case returns.
    return "unknown";
}

}  // namespace velmar::analysis

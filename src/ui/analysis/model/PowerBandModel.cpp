/*
 * Holds the rules of the power band dialog apart from its widgets. Grid texts pass through
 * TakeBands into band entries, CheckBands must report nothing before SetRecordBands writes them
 * into a transform record, and BandValueTexts turns a computed series back into one text per band.
 * StandardBands and BandEdgeText fill the grid for a standard width, PowerBandRecord and
 * RecordBandTexts reopen the dialog from remembered settings, and BandsToRemember picks the rows
 * worth storing.
 */
#include "ui/analysis/model/PowerBandModel.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "analysis/engine/Series.hpp"
#include "common/codec/Numbers.hpp"
#include "ui/analysis/model/FixedWidth.hpp"

namespace velmar::ui {
namespace {

// A narrower band counts as bad edges in CheckBands, so a band whose two edges are equal is
// refused.
constexpr double kMinBandWidth = 1e-10;  // Hz
// Typed edges beyond this are taken as unreadable: they cannot be frequencies of any spectrum.
constexpr double kMaxTypedEdge = 1e9;

bool ReadEdge(const std::string& text, double& value) {
    double parsed = 0;
    // A text that does not parse leaves value untouched, so each caller decides what an unreadable
    // edge becomes.
    if (!common::ParseReal(text, parsed) || std::fabs(parsed) > kMaxTypedEdge) {
        return false;
    }
    value = parsed;
    return true;
}

bool Blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

double BandRatio(int polosa) {
    switch (polosa) {
        case 0:
            return 2.0;
        case 1:
            return std::sqrt(2.0);
        case 2:
            return std::cbrt(2.0);
        default:
            return 0.0;
    }
}

std::vector<std::array<double, 2>> StandardBands(double ratio) {
    std::vector<std::array<double, 2>> bands;
    // The negated comparison also turns away a NaN ratio, and the ratio 0 of an unknown width
    // gives no bands.
    if (!std::isfinite(ratio) || !(ratio > 1.0)) {
        return bands;
    }
    // Example, octave: k = 0 gives 22 to 44 Hz and k = 1 gives 44 to 88 Hz; each upper edge is the
    // next lower edge, so standard bands touch but never overlap.
    for (int k = 0; k < kMaxBands; ++k) {
        bands.push_back(
            {kFirstStandardEdge * std::pow(ratio, k), kFirstStandardEdge * std::pow(ratio, k + 1)});
    }
    return bands;
}

std::string BandEdgeText(double hz) {
    std::array<char, 64> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), hz, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string();
}

BandTexts StandardBandTexts(int polosa) {
    BandTexts texts;
    const auto bands = StandardBands(BandRatio(polosa));
    for (std::size_t k = 0; k < bands.size() && k < texts.size(); ++k) {
        texts[k] = {BandEdgeText(bands[k][0]), BandEdgeText(bands[k][1])};
    }
    return texts;
}

std::vector<BandEntry> TakeBands(const BandTexts& grid, int mode) {
    std::vector<BandEntry> bands;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const std::string& lowText = grid[i][0];
        const std::string& highText = grid[i][1];
        BandEntry entry;
        entry.row = static_cast<int>(i) + 1;
        // User mode needs both edges readable; standard mode keeps half-filled or unreadable rows
        // as -1 so that CheckBands reports them by row instead of dropping them.
        if (mode == kBandModeUser) {
            if (Blank(lowText) || Blank(highText) || !ReadEdge(lowText, entry.low) ||
                !ReadEdge(highText, entry.high)) {
                continue;
            }
        } else {
            if (Blank(lowText) && Blank(highText)) {
                continue;
            }
            if (!ReadEdge(lowText, entry.low)) {
                entry.low = -1;
            }
            if (!ReadEdge(highText, entry.high)) {
                entry.high = -1;
            }
        }
        bands.push_back(entry);
    }
    return bands;
}

std::optional<BandProblem> CheckBands(const std::vector<BandEntry>& bands) {
    for (const BandEntry& band : bands) {
        // An unreadable edge arrives here as -1, an edge below 0; the message names the grid row,
        // not the list index.
        if (band.low < 0 || band.high < 0 || band.low > band.high || band.high - band.low < kMinBandWidth) {
            return BandProblem{kTextBadBandEdges, {std::to_string(band.row)}};
        }
    }
    // Strictly inside: bands that only touch, such as 10-20 and 20-30, do not overlap.
    const auto inside = [](double edge, const BandEntry& band) {
        return edge > band.low && edge < band.high;
    };
    // Every ordered pair is tried, so a band wholly inside another is caught through its own edge:
    // for 10-40 and 20-30, 20 lies inside the first. The two rows are reported in ascending order.
    for (std::size_t i = 0; i < bands.size(); ++i) {
        for (std::size_t j = 0; j < bands.size(); ++j) {
            if (i == j) {
                continue;
            }
            // Also two equal bands: each lies over the other although no edge is strictly inside.
            const bool same = bands[i].low == bands[j].low && bands[i].high == bands[j].high;
            if (inside(bands[i].low, bands[j]) || inside(bands[i].high, bands[j]) || (same && i < j)) {
                const std::size_t first = std::min(i, j);
                const std::size_t second = std::max(i, j);
                return BandProblem{kTextBandsOverlap,
                                   {std::to_string(bands[first].row), std::to_string(bands[second].row)}};
            }
        }
    }
    return std::nullopt;
}

void SetRecordBands(archive::TransformParams& record, const std::vector<BandEntry>& bands, int mode) {
    record.PowType = static_cast<std::uint8_t>(mode == kBandModeUser ? kBandModeUser : kBandModeStandard);
    // Bands beyond the record's capacity are dropped without a message.
    const std::size_t count = std::min(bands.size(), archive::TransformParams::kBandCount);
    record.CountFreq = static_cast<std::uint8_t>(count);
    // Clearing first leaves no edges of an earlier, longer list beyond the new count.
    record.Bands = {};
    for (std::size_t i = 0; i < count; ++i) {
        record.Bands[i] = {bands[i].low, bands[i].high};
    }
}

std::vector<std::array<long, 2>> BandsToRemember(const BandTexts& texts) {
    std::vector<std::array<long, 2>> bands;
    for (const auto& row : texts) {
        double low = 0;
        double high = 0;
        if (Blank(row[0]) || Blank(row[1]) || !ReadEdge(row[0], low) || !ReadEdge(row[1], high)) {
            continue;
        }
        // nearbyint follows the current rounding mode, by default ties to even: 44.5 becomes 44
        // and 45.5 becomes 46.
        const double lowHz = std::nearbyint(low);
        const double highHz = std::nearbyint(high);
        // -1 is what a missing edge reads as, so only real edges are stored.
        if (lowHz < 0 || highHz < 0 || lowHz > kMaxBandEdgeHz || highHz > kMaxBandEdgeHz) {
            continue;
        }
        bands.push_back({static_cast<long>(lowHz), static_cast<long>(highHz)});
    }
    return bands;
}

archive::TransformParams PowerBandRecord(const PowerBandSettings& settings) {
    archive::TransformParams record;
    record.Polosa = static_cast<std::uint8_t>(settings.polosa);
    record.PowType = static_cast<std::uint8_t>(settings.powType);
    // The clamp keeps a remembered count outside 0 to kMaxBands out of the byte.
    record.CountFreq = static_cast<std::uint8_t>(std::clamp(settings.countFreq, 0, kMaxBands));
    // Every record slot is copied from orders, also those past countFreq.
    for (std::size_t i = 0; i < record.Bands.size(); ++i) {
        record.Bands[i] = {static_cast<double>(settings.orders[i][0]),
                           static_cast<double>(settings.orders[i][1])};
    }
    // A band record matches another by the width byte and this real; both stay fixed.
    record.MinFreq = 0;
    record.MaxFreq = 1;
    record.BandRatio = BandRatio(settings.polosa);
    return record;
}

BandTexts RecordBandTexts(const archive::TransformParams& record) {
    BandTexts texts;
    const std::size_t count = std::min<std::size_t>(record.CountFreq, texts.size());
    for (std::size_t i = 0; i < count; ++i) {
        texts[i] = {BandEdgeText(record.Bands[i].Low), BandEdgeText(record.Bands[i].High)};
    }
    return texts;
}

std::vector<std::string> BandValueTexts(const analysis::Series& result, const std::vector<BandEntry>& bands,
                                        double factor) {
    std::vector<std::string> texts(bands.size());
    const std::size_t n = result.Count();
    if (n == 0) {
        return texts;
    }
    const double last = result.X(n - 1);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const BandEntry& band = bands[b];
        // A band reaching past the last abscissa stays empty, since the result does not cover it.
        if (band.high > last) {
            continue;
        }
        // Example: abscissas 0, 10, 20, 30 and band 12-25 take the line at 20; for band 12-18 the
        // line at 20 is already past the upper edge, so that band stays empty.
        for (std::size_t i = 0; i < n; ++i) {
            const double x = result.X(i);
            if (x > band.low && x < band.high) {
                const double value = result.y[i] * factor;
                if (value > 0) {
                    texts[b] = FormatFixedWidth(7, value);
                }
                // Only the first line inside the band counts, even when its value is not positive.
                break;
            }
            if (x >= band.high) {
                break;
            }
        }
    }
    return texts;
}

}  // namespace velmar::ui

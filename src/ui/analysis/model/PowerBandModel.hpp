#pragma once
// The power band dialog without its widgets: the standard bands, the table of band edges as the user typed
// them, which rows become bands in each mode, the checks a band list must pass before anything is
// computed, the bands remembered in MAIN.INI, and the one value per band shown after a calculation.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "archive/node/TransformParams.hpp"
#include "ui/analysis/model/AnalysisSettings.hpp"

namespace velmar::analysis {
struct Series;
}

namespace velmar::ui {

inline constexpr int kBandModeStandard = 0;
inline constexpr int kBandModeUser = 1;
// The lower edge of the first standard band, Hz.
inline constexpr double kFirstStandardEdge = 22.0;

// Upper to lower edge of a standard band: 2 (octave), √2 (half), ∛2 (third); 0 for another width.
double BandRatio(int polosa);
// The 15 standard bands 22·r^k … 22·r^(k+1); empty for a ratio that is not above 1.
std::vector<std::array<double, 2>> StandardBands(double ratio);
// An edge as the grid shows it: fixed, one decimal.
std::string BandEdgeText(double hz);

// Rows 1 … 15 of the grid, lower and upper edge as typed.
using BandTexts = std::array<std::array<std::string, 2>, kMaxBands>;

// The grid texts of standard bands of that width.
BandTexts StandardBandTexts(int polosa);

struct BandEntry {
    int row = 0;  // 1-based grid row, the number the user sees
    double low = 0;
    double high = 0;
};

// The bands of the grid. Standard mode: every row with a lower or upper text, an unreadable text counting
// as -1 (the checks then refuse it). User mode: every row whose two texts both read as numbers; rows with
// an empty or unreadable text are left out.
std::vector<BandEntry> TakeBands(const BandTexts& grid, int mode);

// Why a band list cannot be computed: a string-table id and its arguments (band numbers).
struct BandProblem {
    int textId = 0;
    std::vector<std::string> args;
};
inline constexpr int kTextBadBandEdges = 1214;  // "Некорректные значения частот в %s полосе"
inline constexpr int kTextBandsOverlap = 1215;  // "Обнаружено перекрытие диапазонов %s и %s полос"

// The first problem of the list: an edge below 0, a lower edge above the upper or a band narrower than
// 1e-10 Hz (1214, the band's row); an edge of one band strictly inside another (1215, both rows). An empty
// list has none here; the dialog says so itself.
std::optional<BandProblem> CheckBands(const std::vector<BandEntry>& bands);

// Puts the bands into the record: mode, count and edges (at most 15; the rest zero).
void SetRecordBands(archive::TransformParams& record, const std::vector<BandEntry>& bands, int mode);

// The rows of the text table worth remembering: both texts read as numbers, rounded to whole hertz (ties
// to even), in row order; rows whose edges do not fit a remembered value are left out.
std::vector<std::array<long, 2>> BandsToRemember(const BandTexts& texts);

// The record the dialog opens with, from the remembered settings: band width, mode, count and the first
// `countFreq` bands, envelope reals cleared as a band record has them.
archive::TransformParams PowerBandRecord(const PowerBandSettings& settings);
// The grid rows the dialog opens with: the record's first CountFreq bands with one decimal.
BandTexts RecordBandTexts(const archive::TransformParams& record);

// Column 3 for each band of `bands` after a calculation: the value of the first line strictly inside the
// band times `factor`, when the band ends within the result and the value is positive; empty otherwise.
std::vector<std::string> BandValueTexts(const analysis::Series& result, const std::vector<BandEntry>& bands,
                                        double factor);

}  // namespace velmar::ui

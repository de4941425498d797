// The power band dialog's rules without its widgets: standard bands, which rows become bands, the checks,
// the remembered bands in MAIN.INI (against bytes laid out here) and the values shown per band.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "analysis/engine/Series.hpp"
#include "common/io/IniFile.hpp"
#include "ui/analysis/model/AnalysisSettings.hpp"
#include "ui/analysis/model/PowerBandModel.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;

// Checks the power band model: the standard band lists for each width, TakeBands turning grid
// texts into BandEntry rows, and CheckBands reporting the first problem with the row numbers the
// user sees. It also checks the [PowBand] and [Preobr] sections of MAIN.INI read and written
// through common::IniFile, and BandValueTexts, which gives one shown value per band from a result
// series. Rows builds a full grid from a few text pairs and leaves the remaining rows empty.
// ReadAll and WriteAll move exact bytes, so a test can lay out a file with CRLF endings and
// compare it back byte for byte.
BandTexts Rows(std::initializer_list<std::array<std::string, 2>> rows) {
    BandTexts texts{};
    std::size_t i = 0;
    for (const auto& row : rows) {
        texts[i++] = row;
    }
    return texts;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Width 0 doubles each edge starting from 22 Hz, so band 14 ends at 22·2^15 = 720896. Width 2
// takes three steps per octave, so band 3 starts at 44.
TEST(StandardBands, EachWidth_fifteenBandsFrom22Hz) {
    const auto octave = StandardBands(BandRatio(0));
    ASSERT_EQ(octave.size(), 15u);
    EXPECT_DOUBLE_EQ(octave[0][0], 22.0);
    EXPECT_DOUBLE_EQ(octave[0][1], 44.0);
    EXPECT_DOUBLE_EQ(octave[14][1], 22.0 * 32768.0);
    const auto third = StandardBands(BandRatio(2));
    EXPECT_NEAR(third[3][0], 44.0, 1e-9) << "three thirds make an octave";
    // Texts carry one decimal: width 1 band 1 starts at 22·√2 ≈ 31.1, and width 0 band 4 ends at
    // 22·32 = 704.
    EXPECT_EQ(StandardBandTexts(1)[1][0], "31.1");
    EXPECT_EQ(StandardBandTexts(0)[4][1], "704.0");
    EXPECT_TRUE(StandardBands(BandRatio(3)).empty()) << "a width the list does not have gives no bands";
    EXPECT_TRUE(StandardBands(1.0).empty()) << "a ratio of 1 never climbs";
}

// In user mode a row is dropped if an edge is empty or does not read as a number. Rows are
// numbered from 1, so of the five rows only 1 and 4 survive; the fully empty row 5 gives nothing.
TEST(TakeBands, UserMode_skipsRowsWithAMissingOrUnreadableEdge) {
    const BandTexts grid = Rows({{"100", "200"}, {"x", "300"}, {"", "400"}, {"500,5", "600"}, {"", ""}});
    const auto bands = TakeBands(grid, kBandModeUser);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].row, 1);
    EXPECT_EQ(bands[1].row, 4);
    EXPECT_DOUBLE_EQ(bands[1].low, 500.5) << "a decimal comma reads too";
}

// In standard mode the row is kept with -1 for its unreadable edge, so CheckBands rejects it
// afterwards and names row 2.
TEST(TakeBands, StandardMode_unreadableEdgeCountsAsMinusOneAndIsRefused) {
    const auto bands = TakeBands(Rows({{"22.0", "44.0"}, {"44.0", "zz"}}), kBandModeStandard);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[1].high, -1);
    const auto problem = CheckBands(bands);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->textId, kTextBadBandEdges);
    EXPECT_EQ(problem->args, std::vector<std::string>{"2"});
}

// Edge problems (reversed edges, a negative edge, zero width) are reported before any overlap, and
// an overlap names both rows in order. Bands that only touch, such as 10–20 and 20–40, are
// accepted.
TEST(CheckBands, Table_firstProblemWithTheRowsTheUserSees) {
    struct Case {
        std::vector<BandEntry> bands;
        int textId;  // 0: accepted
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{{1, 10, 20}, {2, 20, 40}}, 0, {}},                           // touching edges do not overlap
        {{{1, 200, 100}}, kTextBadBandEdges, {"1"}},                   // reversed
        {{{1, -5, 100}}, kTextBadBandEdges, {"1"}},                    // below zero
        {{{3, 100, 100}}, kTextBadBandEdges, {"3"}},                   // no width
        {{{1, 10, 20}, {4, 15, 30}}, kTextBandsOverlap, {"1", "4"}},   // an edge inside another band
        {{{2, 10, 100}, {5, 20, 30}}, kTextBandsOverlap, {"2", "5"}},  // a band inside another
        {{{1, 10, 20}, {2, 10, 20}}, kTextBandsOverlap, {"1", "2"}},   // the same band twice
        {{{1, 10, 20}, {2, 30, 20}}, kTextBadBandEdges, {"2"}},        // edges before overlaps
    };
    for (const Case& c : cases) {
        const auto problem = CheckBands(c.bands);
        if (c.textId == 0) {
            EXPECT_FALSE(problem);
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->textId, c.textId);
        EXPECT_EQ(problem->args, c.args);
    }
    // The standard list for each width 0 to 2 passes the checks as generated.
    for (int width = 0; width < 3; ++width) {
        EXPECT_FALSE(CheckBands(TakeBands(StandardBandTexts(width), kBandModeStandard))) << width;
    }
}

TEST(PowerBandSettings, SaveRenumbersRoundsAndRewritesTheSection) {
    velmar::test::TempDir dir;
    const fs::path path = dir / "MAIN.INI";
    WriteAll(path,
             "[Main]\r\nPath=C:\\ARCH\r\n\r\n[PowBand]\r\nOrder51=7\r\nOrder52=9\r\nStale=1\r\n\r\n[View]\r\n"
             "SpectrViewMode=1\r\n");
    common::IniFile ini(path);
    // Row 2 has an unreadable edge and row 3 is empty, so only rows 1 and 4 are remembered.
    const BandTexts texts = Rows({{"100", "200"}, {"x", "300"}, {"", ""}, {"22.5", "23.5"}});
    // The expected bytes show 2 written as Polosa=2 and kBandModeUser written as PowType=1.
    WritePowerBandSettings(ini, BandsToRemember(texts), 2, kBandModeUser);
    ini.UpdateFile();
    // Rows 1 and 4 become bands 1 and 2; 22.5 and 23.5 round to even whole hertz. The erased section
    // comes back at the end of the file, as a profile writer adds a section it does not find; the old keys
    // (Order51, Stale) are gone and the other sections stay byte for byte.
    EXPECT_EQ(ReadAll(path),
              "[Main]\r\nPath=C:\\ARCH\r\n\r\n[View]\r\nSpectrViewMode=1\r\n\r\n[PowBand]\r\nOrder11=100\r\n"
              "Order12=200\r\nOrder21=22\r\nOrder22=24\r\nCountFreq=2\r\nPolosa=2\r\nPowType=1\r\n");
}

// BandsToRemember keeps only the rows whose two edges both read, as whole hertz.
TEST(PowerBandSettings, SpecExample_oneBandSavedFromTwoRows) {
    const auto bands = BandsToRemember(Rows({{"100", "200"}, {"x", "300"}}));
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0], (std::array<long, 2>{100, 200}));
}

// The record takes Polosa, PowType and CountFreq from the section, with BandRatio √2 for Polosa 1,
// MinFreq 0 and MaxFreq 1. Band slots past the saved ones hold -1. RecordBandTexts shows the first
// CountFreq bands with one decimal.
TEST(PowerBandSettings, ReadBack_givesTheRecordAndGridTheDialogOpensWith) {
    velmar::test::TempDir dir;
    const fs::path path = dir / "MAIN.INI";
    WriteAll(path,
             "[PowBand]\r\nOrder11=100\r\nOrder12=200\r\nOrder21=300\r\nOrder22=450\r\nCountFreq=2\r\n"
             "Polosa=1\r\nPowType=1\r\n");
    std::vector<std::string> problems;
    const PowerBandSettings settings = ReadPowerBandSettings(common::IniFile(path), &problems);
    EXPECT_TRUE(problems.empty());
    const archive::TransformParams record = PowerBandRecord(settings);
    EXPECT_EQ(record.Polosa, 1);
    EXPECT_EQ(record.PowType, 1);
    EXPECT_EQ(record.CountFreq, 2);
    EXPECT_EQ(record.Bands[1].High, 450);
    EXPECT_EQ(record.Bands[2].Low, -1) << "missing edges read as -1";
    EXPECT_EQ(record.MinFreq, 0);
    EXPECT_EQ(record.MaxFreq, 1);
    EXPECT_NEAR(record.BandRatio, std::sqrt(2.0), 1e-15);
    const BandTexts texts = RecordBandTexts(record);
    EXPECT_EQ(texts[0], (std::array<std::string, 2>{"100.0", "200.0"}));
    EXPECT_EQ(texts[1][1], "450.0");
    EXPECT_EQ(texts[2][0], "") << "only CountFreq bands are shown";
}

// Each out-of-range or unreadable value falls back to its default and is named in problems as
// key=value, in the order the file holds them. Order21=100 is kept, while Order22=2.5 is rejected
// because edges must be whole numbers.
TEST(PowerBandSettings, OutOfRangeValues_replacedByDefaultsAndNamed) {
    velmar::test::TempDir dir;
    const fs::path path = dir / "MAIN.INI";
    WriteAll(path,
             "[PowBand]\r\nPolosa=7\r\nPowType=-1\r\nCountFreq=99\r\nOrder11=abc\r\nOrder12=1e12\r\n"
             "Order21=100\r\nOrder22=2.5\r\n");
    std::vector<std::string> problems;
    const PowerBandSettings settings = ReadPowerBandSettings(common::IniFile(path), &problems);
    EXPECT_EQ(settings.polosa, 0) << "a ratio of 0 would never end the bands";
    EXPECT_EQ(settings.powType, 0);
    EXPECT_EQ(settings.countFreq, 0) << "more than 15 bands would read past the list";
    EXPECT_EQ(settings.orders[0][0], -1);
    EXPECT_EQ(settings.orders[0][1], -1);
    EXPECT_EQ(settings.orders[1][0], 100);
    EXPECT_EQ(settings.orders[1][1], -1) << "edges are whole hertz";
    EXPECT_EQ(problems, (std::vector<std::string>{"Polosa=7", "PowType=-1", "CountFreq=99", "Order11=abc",
                                                  "Order12=1e12", "Order22=2.5"}));
}

// BeginFreq accepts a decimal comma. EndFreq -3, StepFreq 0 and Polosa 5 are replaced by 5000, 10
// and 0. Fields with no key in the file, such as maxFreq, usredn and maxOgibFreq, take their
// defaults and add no problem.
TEST(PreobrSettings, DefaultsBadValuesAndWrittenBytes) {
    velmar::test::TempDir dir;
    const fs::path path = dir / "MAIN.INI";
    WriteAll(path, "[Preobr]\r\nBeginFreq=12,5\r\nEndFreq=-3\r\nStepFreq=0\r\nPolosa=5\r\nMinFreq=561\r\n");
    std::vector<std::string> problems;
    common::IniFile ini(path);
    const PartSpectrumDefaults part = ReadPartSpectrumDefaults(ini, &problems);
    EXPECT_EQ(part.beginFreq, 12.5);
    EXPECT_EQ(part.endFreq, 5000);
    EXPECT_EQ(part.stepFreq, 10) << "a step of 0 would make an endless grid";
    const EnvelopeDefaults envelope = ReadEnvelopeDefaults(ini, &problems);
    EXPECT_EQ(envelope.polosa, 0);
    EXPECT_EQ(envelope.minFreq, 561);
    EXPECT_EQ(envelope.maxFreq, 281);
    EXPECT_EQ(envelope.usredn, 391);
    EXPECT_EQ(envelope.maxOgibFreq, 999);
    EXPECT_EQ(problems, (std::vector<std::string>{"EndFreq=-3", "StepFreq=0", "Polosa=5"}));

    // [Preobr] is the only section, so after writing both sets of defaults the whole file is
    // compared, with the bad values replaced.
    WritePartSpectrumDefaults(ini, {0.5, 2000, 0.25});
    EnvelopeDefaults written;
    written.polosa = 2;
    written.minFreq = 1123;
    written.maxFreq = 1414;
    WriteEnvelopeDefaults(ini, written);
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path),
              "[Preobr]\r\nBeginFreq=0.5\r\nEndFreq=2000\r\nStepFreq=0.25\r\nPolosa=2\r\n"
              "MinFreq=1123\r\nMaxFreq=1414\r\n");
}

// Each line i gets 1.25 times the band number for the band whose half-open range [low, high) holds
// it.
TEST(BandValueTexts, OctaveBandsOverA1000HzSpectrum_onlyBandsEndingInside) {
    // A spectrum 0 .. 1000 Hz every 1 Hz whose band-power values are the band's number: what the engine
    // writes over every line of a band.
    analysis::Series result;
    result.kind = 256;
    result.quantity = 2;
    result.xStart = 0;
    result.xStep = 1;
    result.xEnd = 1000;
    const auto bands = TakeBands(StandardBandTexts(0), kBandModeStandard);
    result.y.assign(1001, 0.0);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        for (std::size_t i = 0; i < result.y.size(); ++i) {
            if (static_cast<double>(i) >= bands[b].low && static_cast<double>(i) < bands[b].high) {
                result.y[i] = 1.25 * static_cast<double>(b + 1);
            }
        }
    }
    // The two texts that are shown, 2.50000 for band 1 and 12.5000 for band 5, are the band value
    // times the 2.0 passed here, written seven characters wide.
    const std::vector<std::string> texts = BandValueTexts(result, bands, 2.0);
    ASSERT_EQ(texts.size(), 15u);
    // 22-44, 44-88, 88-176, 176-352, 352-704 end within 1000 Hz; 704-1408 does not.
    EXPECT_EQ(texts[0], "2.50000");
    EXPECT_EQ(texts[4], "12.5000");
    // The bands from 704–1408 upward end beyond xEnd 1000, so they show empty.
    for (std::size_t b = 5; b < texts.size(); ++b) {
        EXPECT_EQ(texts[b], "") << b;
    }
}

// The lines sit every 10 Hz from 0 to 50. Band 10–20 and band 11–19 hold no line strictly inside,
// and band 30–50 holds only the line at 40, whose value is 0.
TEST(BandValueTexts, BandWithoutLinesOrNoValue_showsNothing) {
    analysis::Series result;
    result.kind = 256;
    result.xStep = 10;
    result.y = {1, 1, 1, 0, 0, 0};  // 0 .. 50 Hz
    const std::vector<BandEntry> bands = {{1, 10, 20}, {2, 30, 50}, {3, 11, 19}};
    const auto texts = BandValueTexts(result, bands, 1.0);
    EXPECT_EQ(texts[0], "") << "no line strictly between 10 and 20 Hz";
    EXPECT_EQ(texts[1], "") << "a value of 0 is not shown";
    EXPECT_EQ(texts[2], "");
}

}  // namespace
}  // namespace velmar::ui

// The run-up window's decisions without widgets: settings in MAIN.INI, the unwrap switch, the readout, the
// clipboard table with the channel's own unit, and the rule and the bytes of saving.

#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.hpp"
#include "archive/files/RazgonFile.hpp"
#include "common/Vocabulary.hpp"
#include "common/io/IniFile.hpp"
#include "ui/history/runup/RazgonModel.hpp"

namespace velmar::ui {
namespace {

using archive::RazgonCurve;
using archive::RazgonRecord;

// Every curve of every channel is zero-filled to the number of speeds; channel numbers start from
// 1.
RazgonRecord Record(int channels, std::vector<double> speeds) {
    RazgonRecord r;
    r.speeds = std::move(speeds);
    r.seconds.assign(r.speeds.size(), 0);
    for (int c = 0; c < channels; ++c) {
        archive::RazgonChannel ch;
        ch.number = c + 1;
        ch.shown = c + 1;
        for (auto& curve : ch.curves) {
            curve.assign(r.speeds.size(), 0);
        }
        r.channels.push_back(ch);
    }
    return r;
}

TEST(RazgonSettings, LoadAndStore_useTheKeysOfTheSectionWithTheirDefaults) {
    common::IniFile empty;
    const RazgonSettings defaults = RazgonSettings::Load(empty);
    // Seven switches: show[0], show[1] and show[6] are on by default.
    EXPECT_EQ(defaults.show, (std::array<bool, 7>{true, true, false, false, false, false, true}));
    EXPECT_TRUE(defaults.splinePhase);

    velmar::test::TempDir dir;
    // show[2] is read from Show2A and show[6] from ShowSKZ; the file has CRLF line ends.
    velmar::test::WriteBytes(dir / "MAIN.INI", "[razgonvibeg]\r\nShow2A=1\r\nShowSKZ=0\r\nSplinePhase=0\r\n");
    common::IniFile ini(dir / "MAIN.INI");
    RazgonSettings s = RazgonSettings::Load(ini);
    EXPECT_TRUE(s.show[2]);
    EXPECT_FALSE(s.show[6]);
    EXPECT_FALSE(s.splinePhase);
    // show[5] is stored as Show3F, and ShowData=0 must be written too although the file had no
    // such key.
    s.show[5] = true;
    s.Store(ini);
    ini.UpdateFile();
    const std::string text = velmar::test::ReadBytes(dir / "MAIN.INI");
    for (const char* line : {"Show1A=1", "Show3F=1", "ShowSKZ=0", "SplinePhase=0", "ShowData=0"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(RazgonModel, DisplayCurve_unwrapsPhasesOnlyWhenAsked) {
    RazgonModel model;
    RazgonRecord r = Record(1, {100, 200, 300, 400});
    r.channels[0].Curve(RazgonCurve::kPhase1) = {350, 10, 30, 200};
    r.channels[0].Curve(RazgonCurve::kAmplitude1) = {350, 10, 30, 200};
    model.SetRecord(r);
    // A step beyond 180 degrees counts as a wrap: 350 → 10 becomes 370, then +20 gives 390 and
    // +170 gives 560.
    EXPECT_EQ(model.DisplayCurve(0, RazgonCurve::kPhase1), (std::vector<double>{350, 370, 390, 560}));
    // Amplitudes are never touched.
    EXPECT_EQ(model.DisplayCurve(0, RazgonCurve::kAmplitude1), (std::vector<double>{350, 10, 30, 200}));
    model.Settings().splinePhase = false;
    EXPECT_EQ(model.DisplayCurve(0, RazgonCurve::kPhase1), (std::vector<double>{350, 10, 30, 200}));
    // A channel that does not exist gives an empty curve.
    EXPECT_TRUE(model.DisplayCurve(5, RazgonCurve::kPhase1).empty());
}

TEST(RazgonModel, CopyTable_namesTheChannelsUnitAndKeepsFullPrecision) {
    RazgonModel model;
    RazgonRecord r = Record(2, {1000, 1500.5});
    r.channels[0].Curve(RazgonCurve::kAmplitude1) = {0.1, 2.0 / 3.0};
    r.channels[0].Curve(RazgonCurve::kRms) = {1e-7, 3};
    const std::uint32_t displacement = common::kQuantityDisplacement;
    // The channel's quantity code sits in the first four bytes of params; channel 0 keeps its
    // params as made and reads as velocity.
    std::memcpy(r.channels[1].params.data(), &displacement, 4);
    model.SetRecord(r);
    EXPECT_EQ(model.Quantity(0), common::kQuantityVelocity);
    EXPECT_EQ(model.Quantity(1), common::kQuantityDisplacement);
    // The unit comes from the caller and names the amplitudes and the RMS; phases always read in
    // degrees.
    const std::string table = model.CopyTable(0, "мм/с");
    // Values keep full precision: 2/3 prints as 0.6666666666666666 and 1e-7 as 1e-07; rows end in
    // CRLF.
    EXPECT_EQ(
        table,
        "Об/мин\tАмпл1, мм/с\tФаза1, град\tАмпл2, мм/с\tФаза2, град\tАмпл3, мм/с\tФаза3, град\tСКЗ, мм/с\r\n"
        "1000\t0.1\t0\t0\t0\t0\t0\t1e-07\r\n"
        "1500.5\t0.6666666666666666\t0\t0\t0\t0\t0\t3\r\n");
    EXPECT_EQ(model.CopyTable(1, "мкм").rfind("Об/мин\tАмпл1, мкм\tФаза1, град", 0), 0u);
}

TEST(RazgonModel, Readout_linesForEveryOrderAndTheRms) {
    RazgonModel model;
    RazgonRecord r = Record(1, {600, 1200, 1800});
    r.channels[0].Curve(RazgonCurve::kAmplitude2) = {0, 4.5, 0};
    r.channels[0].Curve(RazgonCurve::kPhase2) = {0, 90, 0};
    r.channels[0].Curve(RazgonCurve::kRms) = {0, 7, 0};
    model.SetRecord(r);
    // 1300 is nearest 1200, point 1; a speed below the first gives point 0.
    EXPECT_EQ(model.NearestPoint(1300), 1);
    EXPECT_EQ(model.NearestPoint(-5), 0);
    // Five lines: the speed, one per order and the RMS.
    const std::vector<std::string> lines = model.Readout(0, 1, "мм/с");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("об/мин"), std::string::npos);
    EXPECT_EQ(lines[2].rfind(" 2-я: ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("4.5"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("90"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(" град"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[4].rfind(" СКЗ: ", 0), 0u) << lines[4];
    // Point 3 is past the last of three, so there is no readout.
    EXPECT_TRUE(model.Readout(0, 3, "мм/с").empty());
}

TEST(RazgonModel, ReadoutAndTable_ofCurvesShorterThanTheSpeedsLeaveTheMissingValuesBlank) {
    // Curves computed in the program come as they were made: one empty, one shorter than the speeds.
    RazgonModel model;
    RazgonRecord r = Record(1, {600, 1200, 1800});
    // Amplitude 1 has a value only at point 0, phase 1 none, the RMS values for points 0 and 1.
    r.channels[0].Curve(RazgonCurve::kAmplitude1) = {1.5};
    r.channels[0].Curve(RazgonCurve::kPhase1).clear();
    r.channels[0].Curve(RazgonCurve::kRms) = {2, 3};
    model.SetRecord(r);
    const std::vector<std::string> first = model.Readout(0, 0, "мм/с");
    ASSERT_EQ(first.size(), 5u);
    EXPECT_NE(first[1].find("1.5 мм/с"), std::string::npos) << first[1];
    const std::vector<std::string> last = model.Readout(0, 2, "мм/с");
    ASSERT_EQ(last.size(), 5u);
    EXPECT_EQ(last[1], " 1-я:  мм/с   град") << "no value is made up where the curve ends";
    EXPECT_EQ(last[4], " СКЗ:  мм/с");
    const std::string table = model.CopyTable(0, "мм/с");
    // Skips the header line.
    const std::size_t body = table.find("\r\n") + 2;
    EXPECT_EQ(table.substr(body),
              "600\t1.5\t\t0\t0\t0\t0\t2\r\n"
              "1200\t\t\t0\t0\t0\t0\t3\r\n"
              "1800\t\t\t0\t0\t0\t0\t\r\n");
}

TEST(RazgonModel, Save_needsOneChannelAndTwoPointsAndStampsTheDirection) {
    struct Case {
        int channels;
        std::vector<double> speeds;
        bool can;
    };
    // At least one channel and two points are needed; the direction of the speeds does not matter.
    const Case cases[] = {
        {0, {1, 2, 3}, false}, {1, {1000}, false}, {1, {1000, 900}, true}, {3, {1, 2}, true}};
    for (const Case& c : cases) {
        RazgonModel model;
        model.SetRecord(Record(c.channels, c.speeds));
        EXPECT_EQ(model.CanSave(), c.can) << c.channels << " channels, " << c.speeds.size() << " points";
    }

    velmar::test::TempDir dir;
    RazgonModel model;
    RazgonRecord r = Record(1, {3000, 2000});
    r.old = true;
    // Save derives the direction from the speeds, not from this flag.
    r.runUp = true;  // as read; the speeds say otherwise
    model.SetRecord(r);
    const std::filesystem::path file = model.Save(dir.path(), 45000.25);
    const std::string bytes = velmar::test::ReadBytes(file);
    ASSERT_GE(bytes.size(), 27u);
    // The file starts with six signature bytes, the last a NUL.
    EXPECT_EQ(bytes.substr(0, 6), std::string("QXV11\0", 6));
    double moment = 0;
    // The moment is an 8-byte double at offset 6; memcpy avoids reading it unaligned.
    std::memcpy(&moment, bytes.data() + 6, 8);
    EXPECT_EQ(moment, 45000.25);
    EXPECT_EQ(bytes[14], 0) << "falling speeds are a coast-down";
    // 27 header bytes, 16 per point, 36 for the one channel, and 8 bytes per value of its seven
    // curves over two points.
    EXPECT_EQ(bytes.size(), 27u + 16 * 2 + 36 + 7 * 8 * 2);
}

}  // namespace
}  // namespace velmar::ui

/*
 * Generates one default demo archive once for the fixture's tests and reads it back: the directory
 * layout and INI files, the channel records of a measurement, and two planted faults measured with
 * a single-bin DFT. The fixture keeps the archive in a static TempDir, so those four tests share
 * one generation and must only read it. The free tests generate small archives of their own,
 * passing a callback that takes the fraction done and cuts the run short, to check that output is
 * repeatable, that no hidden file is left and that record RMS comes from the injected engine.
 */
#include "archive/demo/DemoArchive.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "archive/files/ZamerFile.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"

using namespace velmar;
using namespace velmar::archive;
using velmar::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Amplitude of the sine at `hz` in a uniformly sampled record (a single-bin DFT).
double AmplitudeAt(const std::vector<double>& x, double step, double hz) {
    // re and im correlate the mean-free record with a cosine and a sine at hz, so a DC offset adds
    // nothing to the result.
    double re = 0;
    double im = 0;
    double mean = 0;
    for (double v : x) {
        mean += v;
    }
    mean /= static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 2 * std::numbers::pi * hz * step * static_cast<double>(i);
        re += (x[i] - mean) * std::cos(w);
        im += (x[i] - mean) * std::sin(w);
    }
    // The factor 2/N turns the correlation into the sine's amplitude: a sine of amplitude A
    // spanning a whole number of cycles gives hypot(re, im) = A·N/2, and 2·(A·N/2)/N = A.
    return 2 * std::hypot(re, im) / static_cast<double>(x.size());
}

std::vector<fs::path> Measurements(const fs::path& machine) {
    // Measurement files are the plain files matching M*.*, in any letter case.
    return common::GlobNoCase(machine, "M*.*", common::EntryType::File);
}

class DemoArchiveTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Allocated on the heap so that TearDownTestSuite can remove the directory once, after the
        // last test of the suite.
        dir_ = new TempDir;
        GenerateDemoArchive(dir_->path() / "demo", DemoArchiveOptions{});
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static fs::path Root() { return dir_->path() / "demo"; }
    static TempDir* dir_;
};
TempDir* DemoArchiveTest::dir_ = nullptr;

}  // namespace

TEST_F(DemoArchiveTest, LaysOutPlantStationsAndMachines) {
    const fs::path root = Root();
    EXPECT_TRUE(fs::exists(root / "PSP/NS_D320.psp"));
    EXPECT_TRUE(fs::exists(root / "PSP/NS4RAD.NAM"));
    const common::IniFile station(root / "_STAN001/UNIT_D.INF");
    EXPECT_EQ(station.ReadString("Main", "Name", "?"), "Насосная станция №1");
    EXPECT_EQ(station.ReadInteger("Arch12", "Enabled", 0), 1);
    EXPECT_TRUE(fs::exists(root / "_STAN001/_CEH001/UNIT_D.INF"));
    const common::IniFile machine(root / "_STAN001/_CEH001/_AGR002/UNIT_A.INF");
    EXPECT_EQ(machine.ReadString("Arch12", "Psp", ""), "NS_D320.psp");
    EXPECT_EQ(machine.ReadString("Arch12", "Names", ""), "NS4RAD.NAM");
    for (const char* m : {"_STAN001/_CEH001/_AGR001", "_STAN001/_CEH001/_AGR002", "_STAN001/_AGR001",
                          "_STAN002/_CEH001/_AGR001", "_STAN002/_CEH001/_AGR002", "_STAN002/_AGR001"}) {
        // Each of the six machines, under a shop or straight under a station, holds twelve
        // measurements and its own UNIT_A.INF.
        EXPECT_EQ(Measurements(root / m).size(), 12u) << m;
        EXPECT_TRUE(fs::exists(root / m / "UNIT_A.INF")) << m;
    }
    // Nothing half-written is left behind.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // A name starting with '.' is the hidden name a file is built under before it is
        // published.
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    }
}

TEST_F(DemoArchiveTest, MeasurementsCarryTheirChannelsAndParameters) {
    const auto files = Measurements(Root() / "_STAN001/_CEH001/_AGR001");
    ASSERT_FALSE(files.empty());
    TZamerFile f = TZamerFile::OpenFile(files.front());
    EXPECT_EQ(f.Version(), 301);
    EXPECT_EQ(f.ChannelCount(), 13);
    EXPECT_EQ(f.GetDescription().markerChannelCount, 1);
    const TChannelRecord signal = f.GetChannel(1);
    EXPECT_EQ(signal.kind, 2);
    EXPECT_EQ(signal.quantity, 4u);
    // step is the time between samples, so its inverse is the sample rate.
    EXPECT_NEAR(1.0 / signal.step, 5120.0, 1e-9);
    const TChannelRecord spectrum = f.GetChannel(2);
    EXPECT_EQ(spectrum.kind, 4);
    EXPECT_EQ(spectrum.quantity, 2u);
    EXPECT_EQ(f.GetChannel(5).kind, 512);  // the envelope of the bearing point
    EXPECT_EQ(f.GetChannel(13).quantity, 16u);
    const auto speed = f.GetTechParam(kTechParamFirstId);
    ASSERT_TRUE(speed.has_value());
    // The first technological parameter holds the running speed in rpm.
    EXPECT_NEAR(*speed, 1480.0, 10.0);
}

TEST_F(DemoArchiveTest, UnbalanceGrowsAtRunningSpeedAndStatesFollow) {
    const auto files = Measurements(Root() / "_STAN001/_CEH001/_AGR001");
    ASSERT_EQ(files.size(), 12u);
    TZamerFile first = TZamerFile::OpenFile(files.front());
    TZamerFile last = TZamerFile::OpenFile(files.back());
    // rpm divided by 60 gives the shaft frequency, e.g. 1480 rpm is about 24.7 Hz.
    const double f0 = *first.GetTechParam(kTechParamFirstId) / 60.0;
    const auto a0 = *first.ReadChannelData(1);
    const auto a1 = *last.ReadChannelData(1);
    const double step = first.GetChannel(1).step;
    // Both records are measured with the first file's step, so both are taken to share one sample
    // rate.
    EXPECT_GT(AmplitudeAt(a1, step, f0), 4 * AmplitudeAt(a0, step, f0));
    EXPECT_EQ(first.GetDescription().state, 0);
    EXPECT_EQ(last.GetDescription().state, 6);
}

TEST_F(DemoArchiveTest, OuterRaceDefectShowsInTheEnvelope) {
    const auto files = Measurements(Root() / "_STAN001/_CEH001/_AGR002");
    ASSERT_EQ(files.size(), 12u);
    TZamerFile last = TZamerFile::OpenFile(files.back());
    // Name-set layout: entry 6 is the second bearing, transverse: the envelope.
    const TChannelRecord env = last.GetChannel(6);
    ASSERT_EQ(env.kind, 512);
    const auto e = *last.ReadChannelData(6);
    // 3.58 times the shaft frequency: at 1480 rpm that is about 88.3 Hz.
    const double bpfo = 3.58 * *last.GetTechParam(kTechParamFirstId) / 60.0;
    const double atDefect = AmplitudeAt(e, env.step, bpfo);
    // The reference line sits 1.37 times higher, away from the defect's line, so the ratio shows a
    // peak rather than a raised floor.
    EXPECT_GT(atDefect, 5 * AmplitudeAt(e, env.step, bpfo * 1.37));
    TZamerFile first = TZamerFile::OpenFile(files.front());
    EXPECT_GT(atDefect, 4 * AmplitudeAt(*first.ReadChannelData(6), env.step, bpfo));
    // The velocity hardly moves, yet the machine ends the year red.
    EXPECT_EQ(first.GetDescription().state, 0);
    EXPECT_EQ(last.GetDescription().state, 6);
}

TEST(DemoArchive, SameSeedSameBytesAndRefusesNonEmptyDirectory) {
    TempDir dir;
    // A year of one archive is enough to compare; the whole run is deterministic by construction.
    GenerateDemoArchive(dir / "a", DemoArchiveOptions{7}, [](double f) { return f < 0.05; });
    GenerateDemoArchive(dir / "b", DemoArchiveOptions{7}, [](double f) { return f < 0.05; });
    const auto a = Measurements(dir / "a/_STAN001/_CEH001/_AGR001");
    const auto b = Measurements(dir / "b/_STAN001/_CEH001/_AGR001");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The header holds the path the file was created under; compare what follows it.
        const std::string ba = velmar::test::ReadBytes(a[i]);
        const std::string bb = velmar::test::ReadBytes(b[i]);
        ASSERT_EQ(ba.size(), bb.size());
        // The first 99 bytes hold the creation path, which differs between a and b.
        EXPECT_EQ(ba.substr(99), bb.substr(99));
    }
    // dir/a already holds the first run's output, so a second generation into it throws.
    EXPECT_THROW(GenerateDemoArchive(dir / "a", DemoArchiveOptions{}), std::runtime_error);
}

// Every file of the archive is built under a hidden name and published whole: none is left hidden, neither
// by a complete run nor by one stopped halfway.
TEST(DemoArchive, WriteLeavesNoHiddenFiles) {
    TempDir dir;
    GenerateDemoArchive(dir / "whole", DemoArchiveOptions{3});
    // Stopped at 30 %, the run must still leave its published files, more than ten of them, and no
    // hidden one.
    GenerateDemoArchive(dir / "stopped", DemoArchiveOptions{3}, [](double f) { return f < 0.3; });
    for (const char* run : {"whole", "stopped"}) {
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir / run)) {
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
            files += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_GT(files, 10u) << run;
    }
}

// A record's RMS is the velocity RMS the caller's engine gives for the data as they read back, in mm/s; data
// that do not convert (the tachometer's volts) keep 0 rather than their own RMS in their own unit, which the
// caption would show as mm/s. Without an engine nothing can be computed and every record holds 0.
TEST(DemoArchive, ChannelRms_isTheInjectedVelocityRmsOfTheStoredData) {
    struct Call {
        TDataHeader header;
        std::vector<double> values;
    };
    std::vector<Call> calls;
    DemoArchiveOptions options{5};
    // Quantity 16 gets no value; any other call gets 1000 plus the calls made so far, so channel k
    // expects 1000 + k only while calls arrive in channel order.
    options.channelRms = [&calls](const TDataHeader& h, std::span<const double> v) -> std::optional<double> {
        calls.push_back({h, {v.begin(), v.end()}});
        if (h.Quantity == 16) {
            return std::nullopt;
        }
        return 1000.0 + static_cast<double>(calls.size());
    };
    TempDir dir;
    // The first measurement is enough.
    GenerateDemoArchive(dir / "rms", options, [](double f) { return f < 0.01; });
    GenerateDemoArchive(dir / "none", DemoArchiveOptions{5}, [](double f) { return f < 0.01; });

    const auto files = Measurements(dir / "rms/_STAN001/_CEH001/_AGR001");
    ASSERT_EQ(files.size(), 1u);
    TZamerFile f = TZamerFile::OpenFile(files.front());
    // Exactly one engine call per channel of the measurement.
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(f.ChannelCount()));
    for (int k = 1; k <= f.ChannelCount(); ++k) {
        const Call& call = calls[static_cast<std::size_t>(k - 1)];
        const TChannelRecord r = f.GetChannel(k);
        SCOPED_TRACE("channel " + std::to_string(k));
        EXPECT_EQ(call.header.Kind, r.kind);
        EXPECT_EQ(call.header.Quantity, static_cast<std::int32_t>(r.quantity));
        EXPECT_EQ(call.header.Count, static_cast<std::int32_t>(r.count));
        const std::optional<std::vector<double>> stored = f.ReadChannelData(k);
        ASSERT_TRUE(stored.has_value());
        ASSERT_EQ(call.values.size(), stored->size());
        // The engine must see the values as they read back from the file, compared exactly.
        EXPECT_TRUE(call.values == *stored) << "the values as they read back";
        EXPECT_EQ(r.rms, r.quantity == 16 ? 0.0 : 1000.0 + k);
    }

    const auto plain = Measurements(dir / "none/_STAN001/_CEH001/_AGR001");
    ASSERT_EQ(plain.size(), 1u);
    TZamerFile g = TZamerFile::OpenFile(plain.front());
    for (int k = 1; k <= g.ChannelCount(); ++k) {
        // With no engine every record keeps an RMS of 0, while the peak is still filled in.
        EXPECT_EQ(g.GetChannel(k).rms, 0.0) << k;
        EXPECT_GT(g.GetChannel(k).peak, 0.0) << k;
    }
}

/*
 * Checks that Diagnose names the fault built into synthetic vibration signals, whether the running
 * speed is given or found from the spectrum, and that it reports velocity RMS, vibration zones,
 * speed sources and channel notes as expected. Each test builds an acceleration signal with
 * SyntheticMachine, wraps it into channel inputs, and runs Diagnose with one transform engine
 * shared by all tests. Several tests collect every mismatch into a stream and compare that stream
 * with "" at the end, so a single failure lists all wrong cases at once.
 */
#include "diagnosis/Diagnosis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/engine/TransformTable.hpp"
#include "diagnosis/SyntheticMachine.hpp"

namespace velmar::diagnosis {
namespace {

using test::Impacts;
using test::SyntheticMachine;

// Built once, on the first call, from the transform tables under resources/ini of the source tree;
// every test then reuses the same engine.
const analysis::TransformEngine& Engine() {
    static const analysis::TransformEngine engine = [] {
        analysis::TransformTable table;
        analysis::LoadTransformTable(table, std::filesystem::path(VELMAR_SOURCE_DIR) / "resources" / "ini");
        return analysis::TransformEngine(table);
    }();
    return engine;
}

constexpr double kRunningHz = 24.3;  // off any round number, so that nothing lands on a line by chance
constexpr double kRate = 25600.0;
// 65536 samples at 25.6 kHz is 2.56 s of signal, a line spacing of about 0.39 Hz.
constexpr std::size_t kCount = std::size_t{1} << 16;

// A bearing much like a 6205: nine balls of 7.94 mm on a 38.5 mm pitch circle.
const BearingGeometry kBearing{9, 7.94, 38.5, 0.0};

// Wraps one series as channel 1 at point 1, vertical unless another direction is given.
std::vector<ChannelInput> OneChannel(const analysis::Series& s, int direction = kDirectionVertical) {
    ChannelInput c;
    c.channel = 1;
    c.point = 1;
    c.direction = direction;
    c.data = s;
    return {c};
}

// Joins the fault tokens of the findings with commas in the order Diagnose lists them, giving ""
// when there are none, so a result compares directly with FaultCase::expected.
std::string Faults(const Diagnosis& d) {
    std::string out;
    for (const Finding& f : d.findings) {
        out += (out.empty() ? "" : ",") + std::string(FaultToken(f.fault));
    }
    return out;
}

struct FaultCase {
    const char* name;
    SyntheticMachine machine;
    bool geometry;
    const char* expected;  // the faults found, strongest first; "" for none
};

// Builds every case at running speed f0, so the same faults can be checked at two speeds.
// DefectOrders is dereferenced unchecked because kBearing is a valid geometry. Each call of base
// gives a fresh machine, so the cases share no tones.
std::vector<FaultCase> FaultCases(double f0) {
    const BearingOrders o = *DefectOrders(kBearing);
    auto base = [f0] { return SyntheticMachine(f0, kRate, kCount); };
    std::vector<FaultCase> cases;
    cases.push_back({"healthy", base().Add(1, 1.0).Add(2, 0.3).Add(6, 0.25).Noise(0.3), true, ""});
    cases.push_back({"unbalance", base().Add(1, 8.0).Add(2, 0.6).Add(3, 0.2).Noise(0.3), true, "unbalance"});
    cases.push_back(
        {"misalignment", base().Add(1, 2.5).Add(2, 5.0).Add(3, 1.2).Noise(0.3), true, "misalignment"});
    {
        SyntheticMachine m = base();
        // Looseness is a long run of harmonics, falling as 4/sqrt(k) (4.0 at 1x, about 1.26 at
        // 10x), together with the half orders 0.5 to 3.5.
        for (int k = 1; k <= 10; ++k) {
            m.Add(k, 4.0 / std::sqrt(k));
        }
        for (double h : {0.5, 1.5, 2.5, 3.5}) {
            m.Add(h, 1.0);
        }
        cases.push_back({"looseness", m.Noise(0.3), true, "looseness"});
    }
    cases.push_back({"outer race", base().Add(1, 1.0).Noise(0.5).With({o.outerRace * f0, 25.0, 0, 0}), true,
                     "bearing_outer_race"});
    // Inner-race impacts are modulated at the running speed and rolling-element impacts at the
    // cage rate, as the load zone passes.
    cases.push_back({"inner race", base().Add(1, 1.0).Noise(0.5).With({o.innerRace * f0, 30.0, f0, 0.8}),
                     true, "bearing_inner_race"});
    cases.push_back({"rolling element",
                     base().Add(1, 1.0).Noise(0.5).With({o.rollingElement * f0, 25.0, o.cage * f0, 0.5}),
                     true, "bearing_rolling_element"});
    cases.push_back(
        {"cage", base().Add(1, 1.0).Noise(0.5).With({o.cage * f0, 25.0, 0, 0}), true, "bearing_cage"});
    // The same outer-race impacts as above, but without geometry Diagnose can only name a generic
    // bearing fault.
    cases.push_back({"bearing without geometry",
                     base().Add(1, 1.0).Noise(0.5).With({o.outerRace * f0, 25.0, 0, 0}), false, "bearing"});
    return cases;
}

// Each case at two speeds, with the speed given and with it found from the spectrum.
TEST(Diagnose, syntheticFaultsAreNamed) {
    std::ostringstream wrong;
    for (const double f0 : {kRunningHz, 49.7}) {
        for (const FaultCase& c : FaultCases(f0)) {
            const analysis::Series signal = c.machine.Acceleration();
            // Without a given speed, Diagnose must find it from the spectrum and still name the
            // same fault.
            for (const bool given : {true, false}) {
                MachineInfo info;
                if (given) {
                    info.runningSpeedHz = f0;
                }
                if (c.geometry) {
                    info.bearing = kBearing;
                }
                const Diagnosis d = Diagnose(Engine(), OneChannel(signal), info);
                if (Faults(d) != c.expected) {
                    wrong << c.name << " at " << f0 << " Hz" << (given ? "" : ", speed from the spectrum")
                          << ": expected '" << c.expected << "', found '" << Faults(d) << "'\n";
                }
                // A speed found from the spectrum must lie within 1% of the true one, for example
                // 24.06 to 24.54 Hz at 24.3 Hz.
                if (!given && (!d.runningSpeedHz || std::fabs(*d.runningSpeedHz / f0 - 1) > 0.01)) {
                    wrong << c.name << " at " << f0 << " Hz: speed " << d.runningSpeedHz.value_or(0) << "\n";
                }
            }
        }
    }
    EXPECT_EQ(wrong.str(), "");
}

// The outer-race finding must list envelope evidence labelled BPFO first, followed by its second
// harmonic.
TEST(Diagnose, bearingEvidenceLiesAtTheDefectFrequency) {
    const double bpfo = DefectOrders(kBearing)->outerRace * kRunningHz;
    const auto signal = SyntheticMachine(kRunningHz, kRate, kCount)
                            .Add(1, 1.0)
                            .Noise(0.5)
                            .With({bpfo, 25.0, 0, 0})
                            .Acceleration();
    MachineInfo info;
    info.runningSpeedHz = kRunningHz;
    info.bearing = kBearing;
    const Diagnosis d = Diagnose(Engine(), OneChannel(signal), info);
    ASSERT_EQ(Faults(d), "bearing_outer_race");
    const Finding& f = d.findings.front();
    ASSERT_GE(f.evidence.size(), 2u);
    EXPECT_EQ(f.evidence[0].spectrum, EvidenceSpectrum::kEnvelope);
    EXPECT_EQ(f.evidence[0].label, "BPFO");
    // The impacts come one per cent late (slip): the peak is where they are, not where the geometry says.
    EXPECT_NEAR(f.evidence[0].frequencyHz, 0.99 * bpfo, 0.5);
    // The tolerance is doubled because the 1% slip doubles in hertz at the second harmonic.
    EXPECT_NEAR(f.evidence[1].frequencyHz, 2 * 0.99 * bpfo, 1.0);
}

// The same impacts, integrated to velocity by the engine first: Diagnose must still find the
// outer-race fault.
TEST(Diagnose, bearingImpactsInAVelocitySignalAreFoundToo) {
    const double bpfo = DefectOrders(kBearing)->outerRace * kRunningHz;
    analysis::Series acceleration = SyntheticMachine(kRunningHz, kRate, kCount)
                                        .Add(1, 1.0)
                                        .Noise(0.5)
                                        .With({bpfo, 25.0, 0, 0})
                                        .Acceleration();
    analysis::Series velocity;
    ASSERT_EQ(Engine().ConvertTo(acceleration, common::kKindSignal, common::kQuantityVelocity, velocity),
              analysis::ConvertStatus::kConverted);
    MachineInfo info;
    info.runningSpeedHz = kRunningHz;
    info.bearing = kBearing;
    EXPECT_EQ(Faults(Diagnose(Engine(), OneChannel(velocity), info)), "bearing_outer_race");
}

// A low 1x and a small 2x over light noise must fall in zone A and give no finding.
TEST(Diagnose, healthyMachineInZoneAHasNoFinding) {
    const auto signal =
        SyntheticMachine(kRunningHz, kRate, kCount).Add(1, 1.6).Add(2, 0.2).Noise(0.2).Acceleration();
    MachineInfo info;
    info.runningSpeedHz = kRunningHz;
    const Diagnosis d = Diagnose(Engine(), OneChannel(signal), info);
    ASSERT_EQ(d.channels.size(), 1u);
    ASSERT_TRUE(d.channels[0].zone.has_value());
    EXPECT_EQ(*d.channels[0].zone, Zone::kA);
    EXPECT_EQ(Faults(d), "");
}

TEST(Diagnose, rmsIsTheProgramsVelocityRms) {
    // 1× at 8 mm/s peak: RMS 5.66 mm/s, zone D of a rigid medium machine, C of a flexible one.
    const auto signal = SyntheticMachine(kRunningHz, kRate, kCount).Add(1, 8.0).Noise(0.01).Acceleration();
    MachineInfo info;
    info.runningSpeedHz = kRunningHz;
    Diagnosis d = Diagnose(Engine(), OneChannel(signal), info);
    // SpectrumRms gets a copy, so whatever it does to its argument cannot change signal, which is
    // reused below.
    analysis::Series copy = signal;
    const auto programRms = Engine().SpectrumRms(copy, false);
    ASSERT_TRUE(programRms && d.channels[0].rmsVelocity);
    EXPECT_DOUBLE_EQ(*d.channels[0].rmsVelocity, *programRms);
    // 8 / sqrt 2 = 5.657 mm/s; the 0.01 noise barely moves it.
    EXPECT_NEAR(*programRms, 8.0 / std::sqrt(2.0), 0.1);
    EXPECT_EQ(*d.channels[0].zone, Zone::kD);
    // Only the foundation changes, so the move from zone D to zone C comes from the flexible
    // limits alone.
    info.foundation = Foundation::kFlexible;
    d = Diagnose(Engine(), OneChannel(signal), info);
    EXPECT_EQ(*d.channels[0].zone, Zone::kC);
}

// The axial channel carries strong 1x and 2x (3.0 and 2.5 mm/s), while the radial one is dominated
// by 1x. A single misalignment finding is expected, placed on the axial channel 3.
TEST(Diagnose, axialFirstAndSecondOrdersAreMisalignment) {
    SyntheticMachine radial(kRunningHz, kRate, kCount);
    radial.Add(1, 1.6).Add(2, 0.4).Noise(0.2);
    SyntheticMachine axial(kRunningHz, kRate, kCount);
    axial.Add(1, 3.0).Add(2, 2.5).Noise(0.2);
    std::vector<ChannelInput> channels(2);
    // Seeds 1 and 2 give the two channels independent noise.
    channels[0] = {1, "V", 1, kDirectionVertical, false, radial.Acceleration(1)};
    channels[1] = {3, "A", 1, kDirectionAxial, false, axial.Acceleration(2)};
    MachineInfo info;
    info.runningSpeedHz = kRunningHz;
    const Diagnosis d = Diagnose(Engine(), channels, info);
    EXPECT_EQ(Faults(d), "misalignment");
    ASSERT_EQ(d.findings.size(), 1u);
    EXPECT_EQ(d.findings[0].channel, 3);
}

// Speed detection alone, with no MachineInfo at all: each case must report the spectrum as the
// source and a speed within 1%. These machines sample at 12.8 kHz for 32768 samples, again 2.56 s.
TEST(Diagnose, runningSpeedFromTheSpectrumWithinOnePerCent) {
    struct SpeedCase {
        const char* name;
        double hz;
        SyntheticMachine machine;
    };
    auto machine = [](double hz) { return SyntheticMachine(hz, 12800.0, std::size_t{1} << 15); };
    std::vector<SpeedCase> cases;
    cases.push_back({"1x only", 24.3, machine(24.3).Add(1, 6.0).Noise(0.2)});
    // 2x stronger than 1x: the detector must not take 2x as the running speed.
    cases.push_back({"2x above 1x", 49.1, machine(49.1).Add(1, 2.0).Add(2, 5.0).Add(3, 1.0).Noise(0.2)});
    // A strong 7x, such as a blade pass, must not be taken for the running speed.
    cases.push_back(
        {"slow, with blade pass", 12.35, machine(12.35).Add(1, 3.0).Add(2, 0.8).Add(7, 2.5).Noise(0.2)});
    {
        SyntheticMachine m = machine(16.6);
        for (int k = 1; k <= 8; ++k) {
            m.Add(k, 3.0 / std::sqrt(k));
        }
        m.Add(0.5, 1.0).Add(1.5, 0.8);
        cases.push_back({"harmonics and half orders", 16.6, m.Noise(0.2)});
    }
    std::ostringstream wrong;
    for (const SpeedCase& c : cases) {
        const Diagnosis d = Diagnose(Engine(), OneChannel(c.machine.Acceleration()), MachineInfo{});
        if (d.speedSource != SpeedSource::kSpectrum || !d.runningSpeedHz ||
            std::fabs(*d.runningSpeedHz / c.hz - 1.0) > 0.01) {
            wrong << c.name << ": " << (d.runningSpeedHz ? *d.runningSpeedHz : 0.0) << " Hz, source "
                  << SpeedSourceToken(d.speedSource) << "\n";
        }
    }
    EXPECT_EQ(wrong.str(), "");
}

// The mark channel alone gives the tacho as the source. A passport speed takes over the source,
// but the value still comes from the mark. An explicit running speed overrides both and is
// reported exactly. Without the mark and without any info, the spectrum is left.
TEST(Diagnose, speedSourcesInTheirOrder) {
    const SyntheticMachine m(25.0, kRate, std::size_t{1} << 14);
    // tones copies m before adding 1x, so m still holds no tones and is used only to make the mark
    // channel.
    SyntheticMachine tones = m;
    tones.Add(1, 4.0);
    std::vector<ChannelInput> channels(2);
    channels[0] = {1, "V", 1, kDirectionVertical, false, tones.Acceleration()};
    channels[1] = {2, "mark", 0, kDirectionUnknown, true, m.Mark()};
    MachineInfo info;
    Diagnosis d = Diagnose(Engine(), channels, info);
    EXPECT_EQ(d.speedSource, SpeedSource::kTacho);
    EXPECT_NEAR(*d.runningSpeedHz, 25.0, 0.01);
    info.passportSpeedHz = 25.4;  // nominal; the mark says where the machine actually runs
    d = Diagnose(Engine(), channels, info);
    EXPECT_EQ(d.speedSource, SpeedSource::kPassport);
    EXPECT_NEAR(*d.runningSpeedHz, 25.0, 0.01);
    info.runningSpeedHz = 26.0;
    d = Diagnose(Engine(), channels, info);
    EXPECT_EQ(d.speedSource, SpeedSource::kOption);
    EXPECT_DOUBLE_EQ(*d.runningSpeedHz, 26.0);
    channels.pop_back();
    d = Diagnose(Engine(), channels, MachineInfo{});
    EXPECT_EQ(d.speedSource, SpeedSource::kSpectrum);
}

// A constant temperature series cannot be turned into velocity: the channel is still listed, but
// with no RMS, a non-empty note and no findings.
TEST(Diagnose, markAndUnconvertibleChannelsGetNotes) {
    analysis::Series temperature;
    temperature.kind = common::kKindSignal;
    temperature.quantity = common::kQuantityTemperature;
    temperature.xStep = 1.0;
    temperature.y.assign(64, 40.0);
    std::vector<ChannelInput> channels(1);
    channels[0] = {1, "T", 1, kDirectionVertical, false, temperature};
    const Diagnosis d = Diagnose(Engine(), channels, MachineInfo{});
    ASSERT_EQ(d.channels.size(), 1u);
    EXPECT_FALSE(d.channels[0].rmsVelocity.has_value());
    EXPECT_FALSE(d.channels[0].note.empty());
    EXPECT_TRUE(d.findings.empty());
}

}  // namespace
}  // namespace velmar::diagnosis

// Writing measurement files: new files, channel data, blocks and tables, checked against bytes the fixture
// script computed from the coding rules, and against the fixtures' own layout.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "archive/files/ZamerFile.hpp"
#include "archive/files/ZamerFixtures.hpp"

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;
using test::CopyFixture;
using test::FileBytes;
using test::PutBytes;
using test::TempDir;
using test::ZamerFixture;

// Every lookup goes through the one ZamerExpected, which reads expected.txt on its first call and
// keeps its key-to-text map for the rest of the run.
const test::ZamerExpected& X() {
    return test::ZamerExpected::Get();
}

// With this moment the generated names start with M3240115: as the cases below show, 2024 gives
// the digit 3 followed by 24, then month 01 and day 15.
constexpr common::CivilTime kMoment{2024, 1, 15, 10, 20, 30, 0};

// Copies size bytes starting at offset at; the range is not checked, so at + size must stay within
// bytes.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
    return {bytes.begin() + at, bytes.begin() + at + size};
}

// Names are sorted so comparisons with a fixed vector do not depend on the order
// directory_iterator returns them in.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ZamerFileCreateTest, CreateFile_laysOutAnEmptyFileWithItsPathAndMoment) {
    TempDir dir;
    const fs::path path = dir / "M3240115.001";
    TZamerFile file = TZamerFile::CreateFile(path, 2, kMoment);
    // Version 301 is the layout these writes work on; the v300 fixture near the end refuses every
    // write.
    EXPECT_EQ(file.Version(), 301);
    EXPECT_EQ(file.ChannelCount(), 2);

    auto bytes = FileBytes(path);
    const auto expected = FileBytes(ZamerFixture("created_2ch"));
    ASSERT_EQ(bytes.size(), expected.size());
    // The header's text is the path; the rest is laid out as the template.
    const std::string text(reinterpret_cast<const char*>(bytes.data() + 6));
    // The text is read as a zero-terminated string starting at byte 6, so it must end with a zero
    // inside the file's bytes.
    EXPECT_EQ(text, path.string());
    // Zeroing the 81 bytes from offset 6 blanks the text field, whose contents depend on the
    // temporary directory, so everything else can be compared byte for byte with created_2ch.
    std::fill(bytes.begin() + 6, bytes.begin() + 6 + 81, 0);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"M3240115.001"}) << "no temporary file is left";

    // Blocks of a new file count as read: they can be written back at once.
    file.WriteHeader();
    file.WriteDescription();
    // Both blocks are rewritten where they stand: the file keeps the template's size instead of
    // growing by an appended copy.
    EXPECT_EQ(FileBytes(path).size(), expected.size());
}

TEST(ZamerFileCreateTest, CreateFile_neverReplacesAnExistingFile) {
    TempDir dir;
    const fs::path path = dir / "M3240115.001";
    test::WriteBytes(path, "precious measurement");
    // A try block rather than EXPECT_THROW so the exact message, which carries the path, can be
    // compared.
    try {
        TZamerFile::CreateFile(path, 1, kMoment);
        FAIL() << "an existing file must not be replaced";
    } catch (const EFailOpenFile& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Не удалось создать файл замера " + path.string() + ": файл с таким именем уже есть");
    }
    // The refused create leaves the earlier contents intact.
    EXPECT_EQ(test::ReadBytes(path), "precious measurement");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"M3240115.001"});
}

TEST(ZamerFileCreateTest, MeasurementFileName_letterCenturyDateAndSequence) {
    struct Case {
        int year, month, day, sequence;
        const char* name;
    };
    // The sequence is padded to three digits up to 999 and written in full beyond; the year part
    // is 299 for 1999, 300 for 2000 and 324 for 2024, so 1999-12-31 number 42 gives M2991231.042.
    for (const Case& c : {Case{2024, 1, 15, 1, "M3240115.001"}, Case{1999, 12, 31, 42, "M2991231.042"},
                          Case{2000, 3, 9, 999, "M3000309.999"}, Case{2024, 1, 15, 1000, "M3240115.1000"},
                          Case{2024, 1, 15, 12345, "M3240115.12345"}}) {
        EXPECT_EQ(MeasurementFileName('M', c.year, c.month, c.day, c.sequence), c.name);
    }
}

TEST(ZamerFileCreateTest, CreateNewMeasurement_takesTheFirstNameFreeInAnyCase) {
    TempDir dir;
    test::WriteBytes(dir / "m3240115.001", "x");  // taken in lower case
    test::WriteBytes(dir / "M3240115.002", "x");
    test::WriteBytes(dir / "M3240114.003", "x");  // another day does not count
    // Sequences 001 (taken in lower case) and 002 are in use for 15 January, while 003 exists only
    // for the 14th, so the first free name is M3240115.003.
    TZamerFile file = TZamerFile::CreateNewMeasurement(dir.path(), 3, kMoment);
    EXPECT_EQ(file.Path(), dir / "M3240115.003");
    EXPECT_EQ(file.ChannelCount(), 3);
    // The lower-case file is not overwritten by the new one.
    EXPECT_EQ(test::ReadBytes(dir / "m3240115.001"), "x");
    // Reopening from disk confirms the channel count was written, not only kept in the object.
    EXPECT_EQ(TZamerFile::OpenFile(dir / "M3240115.003").ChannelCount(), 3);
}

// A measurement built in full before it shows: the directory lists nothing new until Publish, and a name
// taken meanwhile moves the file to the next one, its header naming where it really is.
TEST(ZamerFileCreateTest, BuildNewMeasurement_showsOnlyWhenPublishedAndNeverReplaces) {
    TempDir dir;
    TZamerFile file = TZamerFile::BuildNewMeasurement(dir.path(), 2, kMoment);
    // Until Publish the file lives under a hidden name: IsPending is true and the name begins with
    // a dot, in the same directory as its final place.
    EXPECT_TRUE(file.IsPending());
    EXPECT_EQ(file.Path().parent_path(), dir.path());
    EXPECT_EQ(file.Path().filename().string().front(), '.');
    TChannelRecord c;
    c.kind = 2;
    c.step = 0.001;  // a signal without a step is refused at reading
    ASSERT_TRUE(file.SetChannel(1, c));
    // Three signal values take 6 bytes, two per stored integer.
    ASSERT_EQ(file.WriteChannelData(1, std::vector<double>{1.0, -2.0, 3.0}), 6);
    // Someone takes the name the file was meant for.
    test::WriteBytes(dir / "M3240115.001", "theirs");
    // Publish finds M3240115.001 taken and moves to the next free sequence, 002, leaving the other
    // file untouched.
    file.Publish();
    EXPECT_FALSE(file.IsPending());
    EXPECT_EQ(file.Path(), dir / "M3240115.002");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"M3240115.001", "M3240115.002"}));
    EXPECT_EQ(test::ReadBytes(dir / "M3240115.001"), "theirs");
    TZamerFile published = TZamerFile::OpenFile(dir / "M3240115.002");
    // The header text is set to the absolute final path, not the hidden name the file was built
    // under.
    EXPECT_EQ(published.GetHeader().Text(), fs::absolute(dir / "M3240115.002").string());
    const std::vector<double> values = *published.ReadChannelData(1);
    ASSERT_EQ(values.size(), 3u);
    // Values come back through the integer coding, so they are compared within a tolerance rather
    // than exactly.
    EXPECT_NEAR(values[0], 1.0, 1e-9);
    EXPECT_NEAR(values[1], -2.0, 1e-9);
    EXPECT_NEAR(values[2], 3.0, 1e-9);
}

TEST(ZamerFileCreateTest, BuildNewMeasurement_unpublishedLeavesNothing) {
    TempDir dir;
    {
        TZamerFile file = TZamerFile::BuildNewMeasurement(dir.path(), 2, kMoment);
        // After a Hold, a move into another object and a Release, leaving the scope unpublished
        // must still remove the hidden file, so the directory ends empty.
        file.Hold();
        TZamerFile moved = std::move(file);
        moved.Release();
    }
    EXPECT_TRUE(Entries(dir.path()).empty());
}

// A write that fails while the file is still being built names the file the user will see, not its hidden
// name, and the reason.
TEST(ZamerFileCreateTest, BuildNewMeasurement_failedWriteNamesTheTargetAndTheReason) {
    TempDir dir;
    TZamerFile file = TZamerFile::BuildNewMeasurement(dir.path(), 1, kMoment);
    // The old limit and the old SIGXFSZ handler are saved so both can be put back after the write.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the file-size limit fail with an error instead of the
    // signal ending the test process.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops to 4096 bytes; the hard limit is kept, so setrlimit can raise the
    // soft one back afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        // 100000 bytes go far past the 4096-byte limit, so this write must fail and throw.
        file.WriteBlock(6, std::vector<std::uint8_t>(100000, 1));
    } catch (const EFailOpenFile& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    // An empty message here means the write did not throw at all.
    EXPECT_EQ(message,
              "Не удалось записать файл замера " + (dir / "M3240115.001").string() + ": файл слишком велик");
}

TEST(ZamerFileCreateTest, FindFreeMeasurementName_continuesUnpaddedAfter999) {
    TempDir dir;
    // Sequences 001 to 999 are all taken for the day.
    for (int i = 1; i <= 999; ++i) {
        test::WriteBytes(dir / MeasurementFileName('M', 2024, 1, 15, i), "");
    }
    EXPECT_EQ(FindFreeMeasurementName(dir.path(), 'M', kMoment), dir / "M3240115.1000");
    fs::remove(dir / "M3240115.500");
    // Freeing 500 makes it the answer again: the search takes the lowest free sequence, not one
    // past the highest.
    EXPECT_EQ(FindFreeMeasurementName(dir.path(), 'M', kMoment), dir / "M3240115.500");
}

// A new file of one channel of the given kind, ready for its data.
struct OneChannel {
    // dir, path and file are initialised in declaration order: path needs dir and CreateFile needs
    // path, so reordering these members would use them before they are built.
    TempDir dir;
    fs::path path = dir / "one.zmr";
    TZamerFile file = TZamerFile::CreateFile(path, 1, kMoment);

    // Fills in kind, flags, peak and scale with a fixed quantity of 4 and step of 0.001; a
    // rejected SetChannel is reported but the test goes on.
    TChannelRecord Set(int kind, int flags, double peak, double scale) {
        TChannelRecord c;
        c.kind = static_cast<std::uint16_t>(kind);
        c.flags = static_cast<std::uint16_t>(flags);
        c.quantity = 4;
        c.peak = peak;
        c.scale = scale;
        c.step = 0.001;
        EXPECT_TRUE(file.SetChannel(1, c));
        return c;
    }
};

TEST(ZamerFileWriteTest, WriteChannelData_storesIntegersAsTheCodingRulesGive) {
    // Each case: rounding half to even, the automatic scale (also with a peak of 0 and a stale peak), a scale
    // the caller chose with values beyond it, and (amplitude, phase) pairs.
    const auto names = X().Names("write.", ".channel");
    // Each fixture case is a key write.NAME.channel with matching .input, .stored, .scale and
    // .clipped keys; at least six cases must be present.
    ASSERT_GE(names.size(), 6u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string key = "write." + name;
        const auto channel = X().Numbers(key + ".channel");
        OneChannel one;
        // The channel numbers are, in order, kind, flags, peak and scale.
        one.Set(int(channel[0]), int(channel[1]), channel[2], channel[3]);
        const auto input = X().Numbers(key + ".input");
        // Seeded with 99 so that a write which leaves the count unset shows up as a mismatch.
        std::size_t clipped = 99;
        const std::int64_t written = one.file.WriteChannelData(1, input, &clipped);
        const auto stored = X().Hex(key + ".stored");
        // The return value is the number of bytes stored, which must equal the length of the
        // fixture's bytes.
        EXPECT_EQ(written, static_cast<std::int64_t>(stored.size()));
        EXPECT_EQ(one.file.ReadChannelRaw(1), stored);
        EXPECT_EQ(one.file.GetChannel(1).scale, X().Number(key + ".scale"));
        EXPECT_EQ(clipped, static_cast<std::size_t>(X().Number(key + ".clipped")));

        // What another reader finds on disk, not just this object's cache.
        TZamerFile again = TZamerFile::OpenFile(one.path);
        EXPECT_EQ(again.GetChannel(1).scale, X().Number(key + ".scale"));
        EXPECT_EQ(again.GetChannel(1).dataLength, stored.size());
    }
}

TEST(ZamerFileWriteTest, WriteChannelData_phasesAreFoldedIntoTenthsOfADegree) {
    OneChannel one;
    // Kind 4 with the pair flag: the six values are three (amplitude, phase) pairs, with peak 10
    // and scale 0.
    one.Set(4, TChannelRecord::kFlagPairs, 10.0, 0.0);
    const std::vector<double> pairs = {10.0, -370.0, 5.0, 365.0, 1.0, 720.0};
    ASSERT_EQ(one.file.WriteChannelData(1, pairs), 12);
    const auto raw = one.file.ReadChannelRaw(1).value();
    std::int16_t stored[6];
    std::memcpy(stored, raw.data(), sizeof stored);
    // -370 degrees folds to -10, stored as -100 tenths; 365 folds to 5, stored as 50, and 720 to
    // 0.
    EXPECT_EQ(stored[1], -100);
    EXPECT_EQ(stored[3], 50);
    EXPECT_EQ(stored[5], 0);

    const auto back = one.file.ReadChannelData(1).value();
    // Phases read back in degrees as the folded angles, and the amplitudes 10, 5 and 1 come back
    // exactly.
    EXPECT_EQ(back, (std::vector<double>{10.0, -10.0, 5.0, 5.0, 1.0, 0.0}));
}

TEST(ZamerFileWriteTest, WriteChannelData_everySpectrumKindKeepsSmallAmplitudesNextToItsPhases) {
    // Amplitudes far below the phases: with one scale for both, 0.01 fell below a step of 360/15000.
    const std::vector<double> values = {0.01, 359.9, 2.5, -120.0, 0.3, 45.04, 0.0004, -0.05};
    const int kinds[] = {4, 8, 16, 32};
    for (const int kind : kinds) {
        for (const bool pairFlag : {false, true}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + (pairFlag ? " with" : " without") +
                         " the pair flag");
            OneChannel one;
            // Peak 0 and scale 0 leave the scale to be chosen from the data themselves.
            one.Set(kind, pairFlag ? TChannelRecord::kFlagPairs : 0, 0.0, 0.0);
            std::size_t clipped = 99;
            // Eight values take 16 bytes, and none lies beyond the chosen scale, so nothing is
            // clipped.
            ASSERT_EQ(one.file.WriteChannelData(1, values, &clipped), 16);
            EXPECT_EQ(clipped, 0u);
            TZamerFile again = TZamerFile::OpenFile(one.path);
            const double scale = again.GetChannel(1).scale;
            const auto back = again.ReadChannelData(1).value();
            ASSERT_EQ(back.size(), values.size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                // With the pair flag the odd positions are phases; without it all eight values are
                // plain.
                const bool phase = pairFlag && i % 2 == 1;
                // A phase is kept to a tenth of a degree; an amplitude to half a step of a scale that codes
                // the largest amplitude (2.5) as 15000 steps; plain values to half a step of their largest.
                const double step = phase ? 0.1 : pairFlag ? 2.5 / 15000 : 359.9 / 15000;
                // The 1e-9 relative slack allows for rounding in the division and multiplication
                // around the half-step bound.
                EXPECT_NEAR(back[i], values[i], step / 2 * (1 + 1e-9)) << "value " << i;
            }
            // The automatic scale codes the largest magnitude as 15000 steps: over the amplitudes
            // only (2.5) when pairs are flagged, otherwise over all eight values (359.9).
            EXPECT_DOUBLE_EQ(scale, pairFlag ? 2.5 / 15000 : 359.9 / 15000);
        }
    }
}

TEST(ZamerFileWriteTest, WriteChannelData_roundTripWithinHalfAStep) {
    OneChannel one;
    std::vector<double> signal(20000);
    for (std::size_t i = 0; i < signal.size(); ++i) {
        signal[i] = 3.7 * std::sin(0.01 * double(i)) + 0.2 * std::cos(0.37 * double(i));
    }
    // Peak 3.9 with scale 0: the scale comes from the peak, 3.9/15000 = 0.00026, and the signal
    // stays within it since 3.7 + 0.2 is 3.9.
    one.Set(2, 0, 3.9, 0.0);
    ASSERT_EQ(one.file.WriteChannelData(1, signal), 40000);
    TZamerFile again = TZamerFile::OpenFile(one.path);
    const double scale = again.GetChannel(1).scale;
    EXPECT_EQ(scale, 3.9 / 15000);
    const auto back = again.ReadChannelData(1).value();
    ASSERT_EQ(back.size(), signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        // Every one of the 20000 values must lie within half a step; ASSERT stops at the first
        // that does not.
        ASSERT_LE(std::fabs(back[i] - signal[i]), scale / 2 * (1 + 1e-9)) << i;
    }
}

// A long signal with what makes conversion hard: values exactly half a step away from two integers (as near
// as a double gets), values beyond the integers, infinities and NaN. A scale whose reciprocal is inexact
// makes any shortcut through multiplication show.
struct HardSignal {
    static constexpr double kScale = 0.0003;
    std::vector<double> values;
    std::vector<std::int16_t> expected;  // the quotient rounded half to even, saturated, NaN as 0
    // NaN values and values whose rounded quotient lies beyond ±32767 are counted; this is the
    // count the writer must report as clipped.
    std::size_t expectedLost = 0;

    HardSignal() {
        for (int i = 0; i < 50000; ++i) {
            values.push_back(9.5 * std::sin(0.001 * i) + 0.01 * std::cos(1.7 * i));
            // In the first 3000 of each 12000 indices a value half a step between two integers is
            // added, its integer part being i mod 65000 - 32500.
            if ((i / 3000) % 4 == 0) {
                values.push_back((i % 65000 - 32500 + 0.5) * kScale);
            }
            // Every 997th index adds 12.0 (40000 steps, beyond the range) for even i or -1e300 for
            // odd i.
            if (i % 997 == 0) {
                values.push_back(i % 2 == 0 ? 12.0 : -1e300);
            }
        }
        // These overwrite positions in the combined list, so the index is not i of the loop above.
        values[12345] = std::numeric_limits<double>::quiet_NaN();
        values[23456] = std::numeric_limits<double>::infinity();
        // 32767.5 steps round half to even to 32768, one past the range, so this saturates to
        // 32767 and counts as lost; the negative one likewise goes to -32767, never -32768.
        values[34567] = 32767.5 * kScale;
        values[34568] = -32767.5 * kScale;
        for (const double v : values) {
            // The expectation follows the double quotient itself, so a product that is not exactly
            // k + 0.5 is judged by where the division puts it.
            const double q = v / kScale;
            if (std::isnan(q)) {
                expected.push_back(0);
                ++expectedLost;
                continue;
            }
            // Clamping to ±1e6 first keeps infinities and -1e300 finite before the cast; nearbyint
            // in the default rounding mode rounds halves to even.
            const double r = std::nearbyint(std::clamp(q, -1e6, 1e6));
            expectedLost += r > 32767 || r < -32767;
            expected.push_back(static_cast<std::int16_t>(std::clamp(r, -32767.0, 32767.0)));
        }
    }
};

TEST(ZamerFileWriteTest, WriteChannelData_longSignalRoundsEveryValueAsItsQuotient) {
    const HardSignal hard;
    OneChannel one;
    // The caller gives the scale 0.0003, so the writer must use it as it stands rather than choose
    // its own.
    one.Set(2, 0, 10.0, HardSignal::kScale);
    std::size_t clipped = 0;
    ASSERT_EQ(one.file.WriteChannelData(1, hard.values, &clipped),
              static_cast<std::int64_t>(2 * hard.values.size()));
    const auto raw = one.file.ReadChannelRaw(1).value();
    std::vector<std::int16_t> stored(hard.values.size());
    std::memcpy(stored.data(), raw.data(), raw.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        ASSERT_EQ(stored[i], hard.expected[i]) << "value " << i << " = " << hard.values[i];
    }
    EXPECT_EQ(clipped, hard.expectedLost);
    EXPECT_EQ(one.file.GetChannel(1).scale, HardSignal::kScale) << "a scale the caller chose stays";
}

TEST(ZamerFileWriteTest, Conversion_everyPathGivesTheSameIntegers) {
    // Whichever instructions this machine has, and the ones the next machine may lack.
    const HardSignal hard;
    for (int path = 0; path <= 2; ++path) {
        // Paths this processor cannot run are skipped; each remaining one must agree value for
        // value.
        if (!detail::HasConversionPath(path)) {
            continue;
        }
        // Filled with 12345 beforehand, so a slot the path never writes keeps that value rather
        // than a zero.
        std::vector<std::int16_t> out(hard.values.size(), 12345);
        // The lost count must match the same NaN and overflow tally the expected integers were
        // built with.
        const std::size_t lost = detail::QuantizeWithPath(path, hard.values, HardSignal::kScale, out);
        EXPECT_EQ(lost, hard.expectedLost) << "path " << path;
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], hard.expected[i])
                << "path " << path << ", value " << i << " = " << hard.values[i];
        }
    }
}

TEST(ZamerFileWriteTest, WriteChannelData_readsBackIntoTheCallersBuffer) {
    // Reading converts in place inside the caller's buffer; every size and offset into a larger buffer must
    // come out right.
    OneChannel one;
    // The caller gives the scale 0.001, so each value below codes to the integer it was built
    // from.
    one.Set(2, 0, 0.0, 0.001);
    std::vector<double> signal(20011);
    for (std::size_t i = 0; i < signal.size(); ++i) {
        // i mod 60001 - 30000 stays within the int16 range; with 20011 values the integers run
        // from -30000 to -9990.
        signal[i] = double(int(i % 60001) - 30000) * 0.001;
    }
    ASSERT_EQ(one.file.WriteChannelData(1, signal), 40022);
    // Buffer sizes of 1, either side of 8000, the exact count and a buffer larger than the number
    // of values.
    for (const std::size_t size : {std::size_t{1}, std::size_t{7999}, std::size_t{8000}, std::size_t{8001},
                                   std::size_t{20011}, std::size_t{30000}}) {
        std::vector<double> out(size, -7.0);
        const std::int64_t n = one.file.ReadChannelData(1, out);
        // The call fills and reports at most the stored count, 20011 for the 30000 buffer.
        const std::size_t expected = std::min(size, signal.size());
        ASSERT_EQ(n, static_cast<std::int64_t>(expected)) << size;
        for (std::size_t i = 0; i < expected; ++i) {
            // Exact equality is expected with the stored integer times 0.001.
            ASSERT_EQ(out[i], double(std::int16_t(int(i % 60001) - 30000)) * 0.001) << size << " at " << i;
        }
        for (std::size_t i = expected; i < size; ++i) {
            ASSERT_EQ(out[i], -7.0) << "nothing past the values: " << size << " at " << i;
        }
    }
}

TEST(ZamerFileWriteTest, WriteChannelData_harmonicsAreStoredAsDoublesWithScaleOne) {
    OneChannel one;
    // Kind 64 with scale 0.25 given; the harmonics are stored as raw doubles, 8 bytes each, and
    // the scale becomes 1.0 regardless.
    one.Set(64, 0, 4.5, 0.25);
    const std::vector<double> h = {25.0, 4.5, 123.4, 0.8, 50.0, 1.25, -45.0, 0.1};
    ASSERT_EQ(one.file.WriteChannelData(1, h), 64);
    const auto raw = one.file.ReadChannelRaw(1).value();
    std::vector<double> stored(8);
    std::memcpy(stored.data(), raw.data(), 64);
    EXPECT_EQ(stored, h);
    EXPECT_EQ(one.file.GetChannel(1).scale, 1.0);
    EXPECT_EQ(one.file.ReadChannelData(1), h);
}

TEST(ZamerFileWriteTest, WriteChannelData_shorterReusesTheAreaLongerAppends) {
    TempDir dir;
    const fs::path path = CopyFixture(dir, "v301_full");
    const auto size = static_cast<std::uintmax_t>(X().Number("v301_full.size"));
    const auto record = X().Numbers("v301_full.ch1.record");
    // Index 19 of the record's numbers is dataOffset, in the order RecordFields lists the fields.
    const auto oldOffset = static_cast<std::uint32_t>(record[19]);
    TZamerFile file = TZamerFile::OpenFile(path);

    // 32 values, 64 bytes, fit the channel's existing area: the offset stays and the file size
    // does not change.
    ASSERT_EQ(file.WriteChannelData(1, std::vector<double>(32, 1.0)), 64);
    EXPECT_EQ(file.GetChannel(1).dataOffset, oldOffset);
    EXPECT_EQ(file.GetChannel(1).dataLength, 64u);
    EXPECT_EQ(fs::file_size(path), size) << "the old area took the shorter data";

    // 200 bytes are placed at the old end of the file, so the new offset equals the fixture's size
    // and the file grows by exactly 200.
    ASSERT_EQ(file.WriteChannelData(1, std::vector<double>(100, 1.0)), 200);
    EXPECT_EQ(file.GetChannel(1).dataOffset, size) << "longer data go to the end of the file";
    EXPECT_EQ(fs::file_size(path), size + 200);

    // The channel's other data (its phase response block) are where they were.
    EXPECT_EQ(file.ReadChannelBlock(1, kChannelBlockPhaseResponse), X().Hex("v301_full.ch1.block.14"));
    EXPECT_EQ(TZamerFile::OpenFile(path).ReadChannelData(1), std::vector<double>(100, 1.0));
}

TEST(ZamerFileWriteTest, WriteChannelData_unusedChannelOrNoValuesGiveMinusOne) {
    TempDir dir;
    const fs::path path = CopyFixture(dir, "v301_full");
    const auto before = FileBytes(path);
    TZamerFile file = TZamerFile::OpenFile(path);
    // Each refusal returns -1 before anything is written, as the byte comparison at the end
    // checks.
    EXPECT_EQ(file.WriteChannelData(5, std::vector<double>{1.0}), -1);
    EXPECT_EQ(file.WriteChannelData(1, std::vector<double>{}), -1);
    EXPECT_EQ(file.WriteChannelData(9, std::vector<double>{1.0}), -1);
    EXPECT_EQ(file.WriteChannelData(2, std::vector<double>{1.0}), -1) << "half a pair is nothing to store";
    EXPECT_EQ(FileBytes(path), before);
}

TEST(ZamerFileWriteTest, WriteChannelRaw_storesSignalSamplesAsTheyAre) {
    TempDir dir;
    const fs::path path = CopyFixture(dir, "v301_full");
    TZamerFile file = TZamerFile::OpenFile(path);
    // Both int16 extremes, including -32768, which the converting writer never produces.
    const std::vector<std::int16_t> samples = {1, -2, 32767, -32768};
    ASSERT_EQ(file.WriteChannelRaw(1, samples), 8);
    // Little-endian pairs: 1 is 01 00, -2 is FE FF, 32767 is FF 7F and -32768 is 00 80.
    EXPECT_EQ(file.ReadChannelRaw(1), (std::vector<std::uint8_t>{1, 0, 0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));
    EXPECT_EQ(file.GetChannel(1).scale, 0.001) << "the scale stays";
    // Channels 2 and 3 are not signal channels here, so the raw writer refuses them.
    EXPECT_EQ(file.WriteChannelRaw(2, samples), -1) << "only signals";
    EXPECT_EQ(file.WriteChannelRaw(3, samples), -1);
}

TEST(ZamerFileWriteTest, WriteBlock_reusesOrAppendsAndReportsAFullDirectory) {
    TempDir dir;
    const fs::path path = CopyFixture(dir, "v301_tables_full");
    const auto size = fs::file_size(path);
    TZamerFile file = TZamerFile::OpenFile(path);

    // The 31st identifier has no entry left.
    const std::vector<std::uint8_t> data = {9, 8, 7};
    const auto before = FileBytes(path);
    // The refusal leaves the file byte for byte as it was, and no block 31 appears.
    EXPECT_FALSE(file.WriteBlock(31, data));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(file.BlockLength(31), -1);

    // Entry 4 of the directory belongs to block 5.
    const std::int64_t oldOffset = file.GetDirectory()[4].offset;
    // Two bytes fit the block's current area, so the entry keeps its offset with length 2 and the
    // file keeps its size.
    ASSERT_TRUE(file.WriteBlock(5, std::vector<std::uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(file.GetDirectory()[4], (ZamerBlockEntry{5, static_cast<std::int32_t>(oldOffset), 2}));
    EXPECT_EQ(fs::file_size(path), size);

    // The ten bytes go to the old end of the file, which becomes the entry's offset.
    ASSERT_TRUE(file.WriteBlock(5, std::vector<std::uint8_t>(10, 0x55)));
    EXPECT_EQ(file.GetDirectory()[4], (ZamerBlockEntry{5, static_cast<std::int32_t>(size), 10}));
    EXPECT_EQ(TZamerFile::OpenFile(path).ReadBlock(5), std::vector<std::uint8_t>(10, 0x55));
}

TEST(ZamerFileWriteTest, WriteBlock_takesTheFirstFreeEntry) {
    TempDir dir;
    const fs::path path = CopyFixture(dir, "v301_full");
    TZamerFile file = TZamerFile::OpenFile(path);
    const std::vector<std::uint8_t> note = {'n', 'o', 't', 'e'};
    ASSERT_TRUE(file.WriteBlock(12, note));
    // Directory entries start at byte 960 and are 10 bytes each: a 16-bit id, a 32-bit offset and
    // a 32-bit length.
    const auto bytes = FileBytes(path);
    // Entry 2 of the directory (at 960 + 10) was the first free one.
    EXPECT_EQ(Slice(bytes, 970, 2), (std::vector<std::uint8_t>{12, 0}));
    EXPECT_EQ(TZamerFile::OpenFile(path).ReadBlock(12), note);
}

TEST(ZamerFileWriteTest, WriteBlock_neverReusesAnAreaInsideTheFixedBlocks) {
    TempDir dir;
    const fs::path path = CopyFixture(dir, "v301_full");
    auto bytes = FileBytes(path);
    // A damaged entry for block 6 that points at the measurement parameters.
    test::PokeLittle<std::int32_t>(bytes, 960 + 2, 99);
    test::PokeLittle<std::int32_t>(bytes, 960 + 6, 72);
    PutBytes(path, bytes);
    TZamerFile file = TZamerFile::OpenFile(path);
    // Ten bytes would fit inside that 72-byte area, yet they must be appended at the end of the
    // file instead.
    ASSERT_TRUE(file.WriteBlock(6, std::vector<std::uint8_t>(10, 0xEE)));
    const auto after = FileBytes(path);
    EXPECT_EQ(Slice(after, 99, 72), Slice(bytes, 99, 72)) << "the parameters survive";
    EXPECT_EQ(file.GetDirectory()[0].offset, static_cast<std::int32_t>(bytes.size()));
}

TEST(ZamerFileWriteTest, SetTechParam_updatesTakesFreeEntryAndReportsAFullTable) {
    TempDir dir;
    const fs::path full = CopyFixture(dir, "v301_tables_full");
    {
        const auto before = FileBytes(full);
        TZamerFile file = TZamerFile::OpenFile(full);
        // The full table has no room for id 200, and the refusal writes nothing.
        EXPECT_FALSE(file.SetTechParam(200, 1.0));
        EXPECT_EQ(FileBytes(full), before);
        // Id 75 already has an entry, so its value is replaced in place even though the table is
        // full.
        EXPECT_TRUE(file.SetTechParam(75, 7.5));
        EXPECT_EQ(TZamerFile::OpenFile(full).GetTechParam(75), 7.5);
    }
    const fs::path path = CopyFixture(dir, "v301_full");
    TZamerFile file = TZamerFile::OpenFile(path);
    ASSERT_TRUE(file.SetTechParam(72, 5.0));
    const auto bytes = FileBytes(path);
    // Tech entries are 10 bytes, a 16-bit id and a double, in a table from byte 171; the new id 72
    // lands in the slot at byte 191.
    std::int16_t id = 0;
    double value = 0;
    std::memcpy(&id, bytes.data() + 171 + 2 * 10, 2);  // entry 2 was the first free one
    std::memcpy(&value, bytes.data() + 171 + 2 * 10 + 2, 8);
    EXPECT_EQ(id, 72);
    EXPECT_EQ(value, 5.0);
    // Id 75 keeps the 12.5 it had in this fixture.
    EXPECT_EQ(TZamerFile::OpenFile(path).GetTechParam(75), 12.5) << "the other entries stay";
}

TEST(ZamerFileWriteTest, WriteChannelBlock_reportsAFullListAndRewritesInPlace) {
    TempDir dir;
    const fs::path path = CopyFixture(dir, "v301_tables_full");
    TZamerFile file = TZamerFile::OpenFile(path);
    const auto before = FileBytes(path);
    // The channel's block list is full, so id 200 is refused and nothing changes.
    EXPECT_FALSE(file.WriteChannelBlock(1, 200, std::vector<std::uint8_t>{1}));
    EXPECT_EQ(FileBytes(path), before);

    const auto old = file.GetChannel(1).blocks[4];
    // blocks[4] holds id 105; the two bytes go into its existing area, keeping its offset.
    ASSERT_TRUE(file.WriteChannelBlock(1, 105, std::vector<std::uint8_t>{7, 7}));
    EXPECT_EQ(file.GetChannel(1).blocks[4], (ZamerBlockEntry{105, old.offset, 2}));
    EXPECT_EQ(TZamerFile::OpenFile(path).ReadChannelBlock(1, 105), (std::vector<std::uint8_t>{7, 7}));
}

TEST(ZamerFileWriteTest, Version300_refusesEveryWriteAndChangesNothing) {
    TempDir dir;
    const fs::path path = CopyFixture(dir, "v300_full");
    const auto before = FileBytes(path);
    TZamerFile file = TZamerFile::OpenFile(path);
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    const std::vector<double> values = {1.0, 2.0};
    const std::vector<std::int16_t> samples = {1, 2};
    // The getter called first through the comma operator reads each block, so the write that
    // follows can be refused only for the file's version.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"OpenWrite", [&] { file.OpenWrite(); }},
        {"WriteSignature", [&] { file.WriteSignature(); }},
        {"WriteHeader", [&] { file.GetHeader(), file.WriteHeader(); }},
        {"WriteParams", [&] { file.GetParams(), file.WriteParams(); }},
        {"WriteTechParams", [&] { file.GetTechParams(), file.WriteTechParams(); }},
        {"WriteDescription", [&] { file.WriteDescription(); }},
        {"WriteDirectory", [&] { file.GetDirectory(), file.WriteDirectory(); }},
        {"SetHeader", [&] { file.SetHeader(file.GetHeader()); }},
        {"SetParams", [&] { file.SetParams(file.GetParams()); }},
        {"SetDescription", [&] { file.SetDescription(file.GetDescription()); }},
        {"SetTechParam", [&] { file.SetTechParam(70, 1.0); }},
        {"WriteBlock", [&] { file.WriteBlock(6, bytes); }},
        {"WriteChannelBlock", [&] { file.WriteChannelBlock(1, 14, bytes); }},
        {"SetChannel", [&] { file.SetChannel(1, file.GetChannel(1)); }},
        {"WriteChannelData", [&] { file.WriteChannelData(1, values); }},
        {"WriteChannelRaw", [&] { file.WriteChannelRaw(1, samples); }},
    };
    for (const auto& [name, write] : writes) {
        EXPECT_THROW(write(), EAbort) << name;
    }
    EXPECT_EQ(FileBytes(path), before);
    // The object still reads as before.
    EXPECT_EQ(file.GetTechParam(70), 1500.0);
    // Channel 1 still reads the fixture's values after all the refused writes.
    EXPECT_EQ(file.ReadChannelData(1).value(), X().Numbers("v300_full.ch1.values"));
}

}  // namespace
}  // namespace velmar::archive

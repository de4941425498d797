// Run-up files against bytes laid out here field by field: both versions, empty and truncated records,
// counts that lie, the point cap, and new files that never replace anything.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "archive/files/RazgonFile.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/Errors.hpp"

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;

// Little-endian bytes, appended one field at a time.
class Bytes {
  public:
    // Appends the bytes unchanged, embedded NULs included, because string_view carries its own
    // size.
    Bytes& Raw(std::string_view s) {
        out_ += s;
        return *this;
    }
    Bytes& U8(std::uint8_t v) {
        out_.push_back(static_cast<char>(v));
        return *this;
    }
    // Emits the two's-complement bits lowest byte first, so the layout is little-endian on any
    // host. For example, -7 becomes F9 FF FF FF.
    Bytes& I32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    // Copies the double's bits into an integer and emits them lowest byte first, again independent
    // of host byte order.
    Bytes& F64(double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) {
            out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    Bytes& F64s(const std::vector<double>& vs) {
        for (double v : vs) {
            F64(v);
        }
        return *this;
    }
    const std::string& Str() const { return out_; }

  private:
    std::string out_;
};

// The (pointer, 6) constructor keeps the trailing NUL that a plain literal constructor would drop,
// because a signature is six bytes.
const std::string kSig11("QXV11\0", 6);
const std::string kSig10("QXV10\0", 6);
constexpr double kMoment = 45000.5;  // 15.03.2023 12:00:00

// Lays out the fixed header: the six-byte signature, the moment as a double, the run-up flag byte,
// channel count c, point count n, and a final int32 of -7 that Parse returns as carried. That is 6
// + 8 + 1 + 4 + 4 + 4 = 27 bytes.
Bytes Header(const std::string& sig, std::uint8_t runUp, std::int32_t c, std::int32_t n) {
    Bytes b;
    b.Raw(sig).F64(kMoment).U8(runUp).I32(c).I32(n).I32(-7);
    return b;
}

// 28 bytes of one repeated character, so each channel's params differ and a misplaced copy shows.
std::string Params(char fill) {
    return std::string(28, fill);
}

// Value k of curve `curve` of channel `ch`: distinct everywhere, so that a shifted array shows.
double V(int ch, int curve, int k) {
    // For example, channel 2, curve 6, point 1 gives 2000 + 600 + 1 + 0.25 = 2601.25.
    return ch * 1000.0 + curve * 100.0 + k + 0.25;
}

// Lays out one channel block: the number, the shown value 10 + ch, 28 param bytes, then `curves`
// curves of n doubles each, one curve after another. With n = 0 a block is 4 + 4 + 28 = 36 bytes.
void Block(Bytes& b, int ch, int curves, int n) {
    b.I32(ch).I32(10 + ch).Raw(Params(static_cast<char>('a' + ch)));
    for (int c = 0; c < curves; ++c) {
        for (int k = 0; k < n; ++k) {
            b.F64(V(ch, c, k));
        }
    }
}

TEST(RazgonFile, Parse_version11ReadsEveryField) {
    // Version 11 with two channels of three points. The speeds array and the seconds array, N
    // doubles each, follow the header, then one block per channel with all seven curves.
    Bytes b = Header(kSig11, 1, 2, 3);
    b.F64s({600, 1200, 1800}).F64s({1, 2, 3});
    Block(b, 1, 7, 3);
    Block(b, 2, 7, 3);
    const RazgonRecord r = TRazgonFile::Parse(b.Str());
    // old is false for a version-11 signature, and runUp is true because the flag byte was 1.
    EXPECT_FALSE(r.old);
    EXPECT_DOUBLE_EQ(r.moment, kMoment);
    EXPECT_TRUE(r.runUp);
    EXPECT_EQ(r.carried, -7);
    EXPECT_EQ(r.speeds, (std::vector<double>{600, 1200, 1800}));
    EXPECT_EQ(r.seconds, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(r.missingChannels, 0);
    ASSERT_EQ(r.channels.size(), 2u);
    for (int ch = 1; ch <= 2; ++ch) {
        const RazgonChannel& channel = r.channels[static_cast<std::size_t>(ch - 1)];
        EXPECT_EQ(channel.number, ch);
        EXPECT_EQ(channel.shown, 10 + ch);
        EXPECT_EQ(std::string(channel.params.begin(), channel.params.end()),
                  Params(static_cast<char>('a' + ch)));
        for (int c = 0; c < 7; ++c) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(channel.curves[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)],
                          V(ch, c, k))
                    << ch << ' ' << c << ' ' << k;
            }
        }
    }
}

TEST(RazgonFile, Parse_version10HasHarmonicOneOnlyAndSavesAsVersion11WithZeros) {
    // Version-10 blocks carry only two curves. The expected layout below shows they become curves
    // 0 and 1 of seven, with kPhase1 reading curve 1.
    Bytes b = Header(kSig10, 0, 1, 2);
    b.F64s({3000, 1500}).F64s({0, 0});
    Block(b, 4, 2, 2);
    const RazgonRecord r = TRazgonFile::Parse(b.Str());
    EXPECT_TRUE(r.old);
    EXPECT_FALSE(r.runUp);
    ASSERT_EQ(r.channels.size(), 1u);
    EXPECT_EQ(r.channels[0].Curve(RazgonCurve::kPhase1), (std::vector<double>{V(4, 1, 0), V(4, 1, 1)}));
    // Curves that version 10 lacks are filled with N zeros rather than left empty.
    EXPECT_EQ(r.channels[0].Curve(RazgonCurve::kRms), (std::vector<double>{0, 0}));

    // Saved again: a version-11 file with the missing curves zero, every other field as read.
    Bytes expected = Header(kSig11, 0, 1, 2);
    expected.F64s({3000, 1500}).F64s({0, 0});
    expected.I32(4).I32(14).Raw(Params('e'));
    expected.F64s({V(4, 0, 0), V(4, 0, 1), V(4, 1, 0), V(4, 1, 1)});
    // Five missing curves of N = 2 points give the ten zero doubles. The 'e' params are 'a' + 4
    // from channel 4.
    expected.F64s(std::vector<double>(10, 0.0));
    EXPECT_EQ(TRazgonFile::Serialize(r), expected.Str());
}

TEST(RazgonFile, Parse_noPointsGivesEmptyCurves) {
    Bytes b = Header(kSig11, 1, 1, 0);
    // With zero points there are no speed or second doubles, so the block follows the header
    // directly.
    Block(b, 1, 7, 0);
    const RazgonRecord r = TRazgonFile::Parse(b.Str());
    EXPECT_TRUE(r.speeds.empty());
    ASSERT_EQ(r.channels.size(), 1u);
    // The curves exist but hold no points.
    EXPECT_TRUE(r.channels[0].Curve(RazgonCurve::kRms).empty());
}

TEST(RazgonFile, Parse_keepsTheWholeBlocksOfAFileThatEndsEarly) {
    // Three channels declared, one whole block and half of the next stored (an instrument's short file).
    Bytes b = Header(kSig11, 1, 3, 2);
    b.F64s({100, 200}).F64s({0, 0});
    Block(b, 1, 7, 2);
    Bytes second;
    Block(second, 2, 7, 2);
    // 50 of the second block's 36 + 7 × 2 × 8 = 148 bytes are stored, so that block is incomplete.
    b.Raw(second.Str().substr(0, 50));
    const RazgonRecord r = TRazgonFile::Parse(b.Str());
    ASSERT_EQ(r.channels.size(), 1u);
    // kRms reads curve 6, the last of the seven.
    EXPECT_EQ(r.channels[0].Curve(RazgonCurve::kRms), (std::vector<double>{V(1, 6, 0), V(1, 6, 1)}));
    // The cut block and the absent third block both count as missing: 3 declared minus 1 read.
    EXPECT_EQ(r.missingChannels, 2);
}

TEST(RazgonFile, Parse_refusesWhatIsNotThere) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    Bytes shortSpeeds = Header(kSig11, 1, 1, 4);
    shortSpeeds.F64s({1, 2, 3, 4, 5, 6, 7});  // one value short of 2N
    // Each case must throw FormatError. The cases are no bytes, an unknown signature, a header one
    // byte short of its 27, negative counts, a huge N whose arrays are absent, and arrays one
    // double short.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"foreign signature", Header(std::string("QXV12\0", 6), 1, 0, 0).Str()},
        {"header cut", Header(kSig11, 1, 0, 0).Str().substr(0, 26)},
        {"negative channels", Header(kSig11, 1, -1, 0).Str()},
        {"negative points", Header(kSig11, 1, 0, -5).Str()},
        {"huge N, nothing stored", Header(kSig11, 1, 1, 0x7fffffff).Str()},
        {"speeds cut", shortSpeeds.Str()},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(TRazgonFile::Parse(c.bytes), common::FormatError) << c.what;
    }
    // A count of blocks beyond the file but within a machine's channels costs nothing: the reading ends at
    // the first missing block.
    const RazgonRecord r = TRazgonFile::Parse(Header(kSig11, 1, TRazgonFile::kMaxChannels, 0).Str());
    EXPECT_TRUE(r.channels.empty());
    EXPECT_EQ(r.missingChannels, TRazgonFile::kMaxChannels);
}

TEST(RazgonFile, Parse_refusesChannelCountsNoMachineHasBeforeReadingABlock) {
    // A million empty channels declared and as many 36-byte blocks stored: taken literally, 36 MB of file
    // became hundreds of megabytes of channels and a window per block. Here only the first thousand blocks
    // are laid out; the count alone must refuse the record.
    struct Case {
        std::int32_t channels;
        std::int32_t points;
    };
    // A million channels, one past kMaxChannels, and the int32 maximum with one point. Each must
    // throw even though a thousand valid blocks follow.
    for (const Case c : {Case{1000000, 0}, Case{TRazgonFile::kMaxChannels + 1, 0}, Case{0x7fffffff, 1}}) {
        Bytes b = Header(kSig11, 1, c.channels, c.points);
        // 2N doubles of speeds and seconds keep the arrays whole, so the channel count is the only
        // thing out of bounds.
        b.F64s(std::vector<double>(2 * static_cast<std::size_t>(c.points), 1.0));
        for (int k = 0; k < 1000; ++k) {
            Block(b, k + 1, 7, c.points);
        }
        EXPECT_THROW(TRazgonFile::Parse(b.Str()), common::FormatError) << c.channels;
    }
    // The largest count a machine can have still reads.
    Bytes b = Header(kSig11, 1, TRazgonFile::kMaxChannels, 1);
    // The single point's speed is 1500 and its second is 0.
    b.F64s({1500, 0});
    for (int k = 0; k < TRazgonFile::kMaxChannels; ++k) {
        Block(b, k + 1, 7, 1);
    }
    const RazgonRecord r = TRazgonFile::Parse(b.Str());
    EXPECT_EQ(r.channels.size(), static_cast<std::size_t>(TRazgonFile::kMaxChannels));
    EXPECT_EQ(r.missingChannels, 0);
}

TEST(RazgonFile, Parse_pointsBeyondTheCapAreSkippedWithoutShiftingTheNextArrays) {
    // Three points past the cap, so each array holds more values than are kept, and the parser has
    // to pass over the surplus to find the next array.
    const int n = static_cast<int>(TRazgonFile::kMaxPoints) + 3;
    Bytes b = Header(kSig10, 1, 1, n);
    std::vector<double> speeds(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        speeds[static_cast<std::size_t>(k)] = k;
    }
    // The same 0..n-1 values serve as speeds and as seconds.
    b.F64s(speeds).F64s(speeds);
    // Version 10, so each block has two curves.
    Block(b, 1, 2, n);
    const RazgonRecord r = TRazgonFile::Parse(b.Str());
    // declaredPoints keeps the header's count while the arrays are cut to kMaxPoints.
    EXPECT_EQ(r.declaredPoints, n);
    ASSERT_EQ(r.speeds.size(), static_cast<std::size_t>(TRazgonFile::kMaxPoints));
    ASSERT_EQ(r.channels.size(), 1u);
    const auto& phase = r.channels[0].Curve(RazgonCurve::kPhase1);
    ASSERT_EQ(phase.size(), static_cast<std::size_t>(TRazgonFile::kMaxPoints));
    // If the surplus of the speeds, the seconds or curve 0 were not passed over, curve 1 would
    // start at a different value. Its first and last kept values pin the alignment.
    EXPECT_EQ(phase.front(), V(1, 1, 0));
    EXPECT_EQ(phase.back(), V(1, 1, static_cast<int>(TRazgonFile::kMaxPoints) - 1));
}

TEST(RazgonFile, ReadHeader_refusesForeignAndShortFiles) {
    velmar::test::TempDir dir;
    // 23 bytes end exactly after the point count (6 + 8 + 1 + 4 + 4), and ReadHeader still returns
    // the run-up flag and both counts from them.
    velmar::test::WriteBytes(dir / "A.VIB", Header(kSig11, 0, 2, 5).Str().substr(0, 23));
    // A foreign start, a correct signature followed by only three bytes, a missing file and a
    // directory all throw EFailOpenFile, not FormatError.
    velmar::test::WriteBytes(dir / "B.VIB", "MZ not a record at all....");
    velmar::test::WriteBytes(dir / "C.VIB", kSig11 + "abc");
    const RazgonHeader h = TRazgonFile::ReadHeader(dir / "A.VIB");
    EXPECT_FALSE(h.runUp);
    EXPECT_EQ(h.channelCount, 2);
    EXPECT_EQ(h.pointCount, 5);
    EXPECT_THROW(TRazgonFile::ReadHeader(dir / "B.VIB"), EFailOpenFile);
    EXPECT_THROW(TRazgonFile::ReadHeader(dir / "C.VIB"), EFailOpenFile);
    EXPECT_THROW(TRazgonFile::ReadHeader(dir / "missing.VIB"), EFailOpenFile);
    EXPECT_THROW(TRazgonFile::ReadHeader(dir.path()), EFailOpenFile);
}

TEST(RazgonFile, WriteNew_takesAFreeNameIgnoringCaseAndReplacesNothing) {
    velmar::test::TempDir dir;
    // A lowercase rv000001.vib already exists. WriteNew must treat the name as taken in any case
    // and pick RV000002.VIB, leaving the other file's bytes alone.
    velmar::test::WriteBytes(dir / "rv000001.vib", "someone else's");
    RazgonRecord record;
    record.moment = kMoment;
    record.speeds = {3000, 2000, 1000};
    // The speeds fall from 3000 to 1000, and the read-back below expects runUp false.
    record.runUp = TRazgonFile::IsRunUp(record.speeds);
    // One channel, numbered 3, with only the first amplitude curve set.
    record.channels.resize(1);
    record.channels[0].number = 3;
    record.channels[0].Curve(RazgonCurve::kAmplitude1) = {1, 2, 3};
    const fs::path written = TRazgonFile::WriteNew(dir.path(), record);
    EXPECT_EQ(written.filename(), "RV000002.VIB");
    EXPECT_EQ(velmar::test::ReadBytes(dir / "rv000001.vib"), "someone else's");
    // The written file holds exactly the bytes that Serialize produces for the record.
    EXPECT_EQ(velmar::test::ReadBytes(written), TRazgonFile::Serialize(record));
    std::vector<std::string> names;
    // Only the old file and the new one may be in the directory afterwards.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names.size(), 2u) << "a hidden file stayed behind";
    const RazgonRecord back = TRazgonFile::Read(written);
    EXPECT_FALSE(back.runUp);
    EXPECT_EQ(back.channels[0].Curve(RazgonCurve::kAmplitude1), (std::vector<double>{1, 2, 3}));
    // A target directory that does not exist gives EFailOpenFile.
    EXPECT_THROW(TRazgonFile::WriteNew(dir / "no-such-dir", record), EFailOpenFile);
}

}  // namespace
}  // namespace velmar::archive

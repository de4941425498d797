// Run-up objects of the Ordyn-2M and Ordyn-8 laid out byte by byte, written as run-up files, and the files
// checked against bytes laid out here from the run-up file's layout, and read back through the archive's
// run-up reader. Damaged objects write nothing.

#include "import/formats/RunupObjects.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ObjectBuilder.hpp"
#include "TestSupport.hpp"
#include "archive/ArchiveSession.hpp"
#include "archive/demo/DemoArchive.hpp"
#include "archive/kinds/attached/RazgonVibegDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/UiPort.hpp"
#include "common/codec/DayCount.hpp"
#include "common/io/Paths.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace velmar::import {
namespace {

namespace fs = std::filesystem;
using archive::RazgonCurve;
using test::ObjectBuilder;

// Little-endian bytes of the expected run-up file, appended one field at a time.
class Expected {
  public:
    Expected& Raw(std::string_view s) {
        out_ += s;
        return *this;
    }
    Expected& U8(std::uint8_t v) {
        out_.push_back(static_cast<char>(v));
        return *this;
    }
    Expected& I32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    Expected& F64(double v) {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) {
            out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    Expected& F64s(const std::vector<double>& vs) {
        for (double v : vs) {
            F64(v);
        }
        return *this;
    }
    Expected& Zeros(std::size_t doubles) { return F64s(std::vector<double>(doubles, 0.0)); }
    const std::string& Str() const { return out_; }

  private:
    std::string out_;
};

const std::string kSig11("QXV11\0", 6);
const std::string kSig10("QXV10\0", 6);

std::vector<fs::path> Entries(const fs::path& dir) {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename());
    }
    return names;
}

// ---- Ordyn-2M ----

constexpr std::size_t kO2Blocks = 52;
constexpr std::size_t kO2Block = 4937;

struct O2Point {
    float rpm;
    float amplitude;
    float phase;
};

// A run-up object with the channel blocks given, each with its points in the instrument's order and
// parameters 10c+1 .. 10c+3 and 0.5c, 0.25c; checksums sealed.
ObjectBuilder Ordyn2MRunup(std::uint8_t direction, std::int16_t channels, std::int16_t points,
                           const std::vector<std::vector<O2Point>>& blocks) {
    ObjectBuilder o(kO2Blocks + kO2Block * blocks.size());
    o.U8(0, 12).U16(1, 4);
    o.U8(45, direction).I16(46, channels).I16(48, points);
    for (std::size_t c = 0; c < blocks.size(); ++c) {
        const std::size_t at = kO2Blocks + kO2Block * c;
        const auto n = static_cast<std::int16_t>(c + 1);
        o.I16(at + 2, static_cast<std::int16_t>(10 * n + 1))
            .I16(at + 4, static_cast<std::int16_t>(10 * n + 2))
            .I16(at + 6, static_cast<std::int16_t>(-(10 * n + 3)));
        o.F32(at + 8, 0.5f * n).F32(at + 12, 0.25f * n);
        for (std::size_t i = 0; i < blocks[c].size(); ++i) {
            o.F32(at + 50 + 16 * i, blocks[c][i].rpm)
                .F32(at + 54 + 16 * i, blocks[c][i].amplitude)
                .F32(at + 58 + 16 * i, blocks[c][i].phase);
        }
        // The checksum covers bytes 0 .. 4934 and is stored behind them.
        o.Checksum(at, 4935, at + 4935);
    }
    return o;
}

TEST(Ordyn2MRunup, WriteRunupObject_fileBytesAsLaidOut) {
    const ObjectBuilder o = Ordyn2MRunup(1, 2, 3,
                                         {{{1000, 1.5f, 10}, {2000, 2.5f, 20}, {3000, 3.5f, 30}},
                                          {{7777, 4.5f, 40}, {8888, 5.5f, 50}, {9999, 6.5f, 60}}});
    velmar::test::TempDir dir;
    const RunupResult result = WriteRunupObject(o.Span(), 61, dir.path(), 46000.75);
    ASSERT_EQ(result.outcome, RunupOutcome::kWritten);
    EXPECT_EQ(result.file.parent_path(), dir.path());
    EXPECT_EQ(result.file.extension(), ".VIB");

    // The older two-curve form: speeds and curves from the last point to the first, the speeds of block 1
    // only, and per channel the amplitudes and phases of the first harmonic alone.
    Expected e;
    e.Raw(kSig10).F64(46000.75).U8(1).I32(2).I32(3).I32(0);
    e.F64s({3000, 2000, 1000}).Zeros(3);
    e.I32(1).I32(1).I32(11).I32(12).I32(-13).F64(0.5).F64(0.25);
    e.F64s({3.5, 2.5, 1.5}).F64s({30, 20, 10});
    e.I32(1).I32(2).I32(21).I32(22).I32(-23).F64(1.0).F64(0.5);
    e.F64s({6.5, 5.5, 4.5}).F64s({60, 50, 40});
    EXPECT_EQ(velmar::test::ReadBytes(result.file), e.Str());

    const archive::RazgonRecord back = archive::TRazgonFile::Read(result.file);
    EXPECT_TRUE(back.old);
    EXPECT_TRUE(back.runUp);
    EXPECT_EQ(back.speeds, (std::vector<double>{3000, 2000, 1000}));
    ASSERT_EQ(back.channels.size(), 2u);
    EXPECT_EQ(back.channels[1].shown, 2);
    EXPECT_EQ(back.channels[1].Curve(RazgonCurve::kPhase1), (std::vector<double>{60, 50, 40}));
    EXPECT_EQ(back.missingChannels, 0);
}

TEST(Ordyn2MRunup, BuildOrdyn2MRunup_damagedObjectsWriteNothing) {
    const std::vector<O2Point> block(305, {1500, 1, 2});
    struct Case {
        const char* what;
        ObjectBuilder object;
    };
    std::vector<Case> cases;
    cases.push_back({"no channels", Ordyn2MRunup(0, 0, 3, {block})});
    cases.push_back({"three channels", Ordyn2MRunup(0, 3, 3, {block, block, block})});
    cases.push_back({"no points", Ordyn2MRunup(0, 1, 0, {block})});
    cases.push_back({"306 points read into the checksum", Ordyn2MRunup(0, 1, 306, {block})});
    cases.push_back({"negative points", Ordyn2MRunup(0, 1, -1, {block})});
    cases.push_back({"second block missing", Ordyn2MRunup(0, 2, 3, {block})});
    ObjectBuilder badSum = Ordyn2MRunup(0, 2, 3, {block, block});
    badSum.U8(kO2Blocks + kO2Block + 100, 1);
    cases.push_back({"wrong checksum in block 2", badSum});
    ObjectBuilder cut = Ordyn2MRunup(0, 1, 3, {block});
    cut.Resize(kO2Blocks + kO2Block - 1);
    cases.push_back({"block cut short", cut});
    ObjectBuilder measurement = Ordyn2MRunup(0, 1, 3, {block});
    measurement.U8(0, 0);
    cases.push_back({"a measurement", measurement});

    for (const Case& c : cases) {
        EXPECT_FALSE(BuildOrdyn2MRunup(c.object.Span(), 0).has_value()) << c.what;
        velmar::test::TempDir dir;
        const RunupResult result = WriteRunupObject(c.object.Span(), 11, dir.path(), 0);
        EXPECT_NE(result.outcome, RunupOutcome::kWritten) << c.what;
        EXPECT_TRUE(Entries(dir.path()).empty()) << c.what;
    }
    // The largest run-up the block holds is taken whole.
    const auto full = BuildOrdyn2MRunup(Ordyn2MRunup(0, 1, 305, {block}).Span(), 0);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->speeds.size(), 305u);
    EXPECT_FALSE(full->runUp);
}

// ---- Ordyn-8 ----

constexpr std::size_t kO8Head = 45;
constexpr std::size_t kO8Table = 445;
constexpr std::size_t kO8Data = kO8Table + 1260;

struct O8Curve {
    std::size_t channel;
    std::size_t j;
    std::int32_t count;            // stored point count
    std::vector<float> values;     // laid out from the curve's offset
    std::int32_t offsetShift = 0;  // added to the stored offset
};

// A run-up object of 03.02.(20)26 14:15:16: channels enabled in the head and with curves in the table as
// given; curves laid out one after the other behind the table.
ObjectBuilder Ordyn8Runup(std::uint8_t direction, const std::vector<std::size_t>& enabled,
                          const std::vector<std::size_t>& withCurves, const std::vector<O8Curve>& curves) {
    ObjectBuilder o(kO8Data);
    o.U8(0, 12).U16(1, 5);
    o.U8(4, 16).U8(5, 15).U8(6, 14).U16(7, 26).U8(9, 2).U8(10, 3);
    o.I32(kO8Head + 8, 77);
    for (std::size_t k : enabled) {
        o.I32(kO8Head + 44 + 24 * k, 1);
    }
    o.U8(kO8Table, direction);
    for (std::size_t k : withCurves) {
        o.U8(kO8Table + 136 * k + 4, 1);
    }
    std::size_t at = kO8Data;
    for (const O8Curve& c : curves) {
        const std::size_t entry = kO8Table + 136 * c.channel;
        // Offsets count from the end of the 45-byte start.
        o.I32(entry + 8 + 4 * c.j, static_cast<std::int32_t>(at - 45) + c.offsetShift);
        o.I32(entry + 72 + 4 * c.j, c.count);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            o.F32(at + 12 * i, c.values[i]).U32(at + 12 * i + 4, 0xDEADBEEF).U32(at + 12 * i + 8, 0xFFFFFFFF);
        }
        at += 12 * c.values.size();
    }
    o.Resize(std::max(at, kO8Data));
    o.Checksum(0, 43, 43);
    o.Checksum(kO8Head, 400, kO8Head + 396);
    o.Checksum(kO8Table, 1260, kO8Table + 1258);
    return o;
}

TEST(Ordyn8Runup, WriteRunupObject_fileBytesAsLaidOut) {
    // Channel 2 has all seven curves, harmonic 3's phase one point short; channel 3 is enabled without curves
    // and channel 4 has curves without being enabled: neither gets a block nor counts.
    std::vector<O8Curve> curves{{0, 0, 3, {900, 1800, 2700}}};
    for (std::size_t j = 1; j <= 7; ++j) {
        const float base = 10.0f * static_cast<float>(j);
        if (j == 6) {
            curves.push_back({2, j, 2, {base, base + 1}});
        } else {
            curves.push_back({2, j, 3, {base, base + 1, base + 2}});
        }
    }
    curves.push_back({4, 1, 3, {5, 5, 5}});
    const ObjectBuilder o = Ordyn8Runup(0, {0, 2, 3}, {0, 2, 4}, curves);

    velmar::test::TempDir dir;
    const RunupResult result = WriteRunupObject(o.Span(), 70, dir.path(), 99999.0);
    ASSERT_EQ(result.outcome, RunupOutcome::kWritten);

    Expected e;
    e.Raw(kSig11).F64(common::EncodeDayCount(2026, 2, 3, 14, 15, 16)).U8(0).I32(1).I32(3).I32(0);
    e.F64s({900, 1800, 2700}).Zeros(3);
    e.I32(1).I32(2).I32(77).I32(77).I32(77).F64(1.0).F64(1.0);
    e.F64s({10, 11, 12}).F64s({20, 21, 22}).F64s({30, 31, 32}).F64s({40, 41, 42}).F64s({50, 51, 52});
    e.F64s({60, 61, 0}).F64s({70, 71, 72});
    EXPECT_EQ(velmar::test::ReadBytes(result.file), e.Str());

    const archive::RazgonRecord back = archive::TRazgonFile::Read(result.file);
    EXPECT_FALSE(back.old);
    EXPECT_FALSE(back.runUp);
    ASSERT_EQ(back.channels.size(), 1u);
    EXPECT_EQ(back.channels[0].Curve(RazgonCurve::kRms), (std::vector<double>{70, 71, 72}));
}

TEST(Ordyn8Runup, BuildOrdyn8Runup_boundsAndDamage) {
    const std::vector<O8Curve> plain{{0, 0, 2, {100, 200}}, {1, 1, 2, {1, 2}}};
    struct Bad {
        const char* what;
        std::size_t at;  // a byte changed after sealing
    };
    for (const Bad& bad :
         {Bad{"start", 20}, Bad{"run-up head", kO8Head + 100}, Bad{"run-up table", kO8Table + 500}}) {
        ObjectBuilder o = Ordyn8Runup(1, {0, 1}, {0, 1}, plain);
        o.U8(bad.at, 0x5A);
        EXPECT_FALSE(BuildOrdyn8Runup(o.Span()).has_value()) << "wrong checksum of the " << bad.what;
        velmar::test::TempDir dir;
        EXPECT_EQ(WriteRunupObject(o.Span(), 70, dir.path(), 0).outcome, RunupOutcome::kBadData) << bad.what;
        EXPECT_TRUE(Entries(dir.path()).empty()) << bad.what;
    }
    ObjectBuilder cut = Ordyn8Runup(1, {0, 1}, {0, 1}, plain);
    cut.Resize(kO8Data - 1);
    EXPECT_FALSE(BuildOrdyn8Runup(cut.Span()).has_value()) << "table cut short";
    EXPECT_FALSE(BuildOrdyn8Runup(Ordyn8Runup(1, {0, 1}, {0, 1}, {{0, 0, 0, {}}}).Span()).has_value())
        << "no points";

    // Counts that lie: a speed curve declaring 5000 points keeps 3001 (the run-up's cap) of which the object
    // holds 2 (it is laid out last); a curve whose offset points past the object and one that runs off its
    // end read as far as the bytes reach; a negative offset reads nothing.
    const auto capped = BuildOrdyn8Runup(Ordyn8Runup(1, {0, 1, 2, 3}, {0, 1, 2, 3},
                                                     {{1, 1, 3000, {1, 2, 3}},
                                                      {2, 1, 2, {7}, 1000000},
                                                      {3, 1, 2, {9}, -2000},
                                                      {0, 0, 5000, {100, 200}}})
                                             .Span());
    ASSERT_TRUE(capped.has_value());
    ASSERT_EQ(capped->speeds.size(), 3001u);
    EXPECT_EQ(capped->speeds[0], 100);
    EXPECT_EQ(capped->speeds[1], 200);
    EXPECT_EQ(capped->speeds[2], 0);
    ASSERT_EQ(capped->channels.size(), 3u);
    EXPECT_EQ(capped->channels[0].Curve(RazgonCurve::kAmplitude1)[2], 3);
    EXPECT_EQ(capped->channels[1].Curve(RazgonCurve::kAmplitude1)[0], 0);
    EXPECT_EQ(capped->channels[2].Curve(RazgonCurve::kAmplitude1)[0], 0);

    // Without the speed channel the file still holds its speed arrays, as zeros, so the archive reads it.
    const auto noSpeeds = BuildOrdyn8Runup(Ordyn8Runup(1, {1}, {0, 1}, plain).Span());
    ASSERT_TRUE(noSpeeds.has_value());
    EXPECT_EQ(noSpeeds->speeds, (std::vector<double>{0, 0}));
    const std::string bytes = archive::TRazgonFile::Serialize(*noSpeeds);
    EXPECT_EQ(archive::TRazgonFile::Parse(bytes).channels.size(), 1u);
}

// ---- the handler around a temporary file, into a machine of an archive ----

class ScriptedUi final : public common::UiPort {
  public:
    int MessageDialog(const std::string& text, common::DialogType, unsigned) override {
        messages.push_back(text);
        return common::kResultOk;
    }
    bool EditText(const std::string&, const std::string&, std::string&) override { return false; }
    int ChooseFromList(const std::string&, const std::vector<std::string>&) override { return -1; }
    bool Progress(const std::string&, double) override { return true; }
    std::vector<std::string> messages;
};

archive::TAgregatDBLevel* FirstMachine(archive::TDBLevel& node) {
    node.EnsureChildren();
    for (int i = 0; i < node.ChildCount(); ++i) {
        archive::TDBLevel* child = node.ChildAt(i);
        if (auto* m = dynamic_cast<archive::TAgregatDBLevel*>(child)) {
            m->EnsureChildren();
            return m;
        }
        if (child->GetLevelNumber() < archive::kLevelMachine) {
            if (auto* found = FirstMachine(*child)) {
                return found;
            }
        }
    }
    return nullptr;
}

TEST(RunupObjectHandler, HandleObjectFile_runUpBecomesNodeAndFileGoes) {
    velmar::test::TempDir dir;
    int months = 0;
    archive::GenerateDemoArchive(dir / "demo", {}, [&months](double) { return ++months <= 12; });
    common::SeedBaseDirectory(dir / "home", fs::path(VELMAR_SOURCE_DIR) / "resources");
    auto session = archive::ArchiveSession::Open(dir / "home", dir / "demo");
    archive::TAgregatDBLevel* machine = FirstMachine(session->Root());
    ASSERT_NE(machine, nullptr);
    ImportRecordList sink;
    ScriptedUi ui;
    ObjectTarget target{&sink, machine, &ui, 46000.5};

    const std::vector<O2Point> block{{1000, 1, 2}, {2000, 3, 4}};
    const fs::path object = dir / "tmp" / "obj#001.msm";
    std::string bytes(reinterpret_cast<const char*>(Ordyn2MRunup(1, 1, 2, {block}).Span().data()),
                      Ordyn2MRunup(1, 1, 2, {block}).Span().size());
    velmar::test::WriteBytes(object, bytes);
    const int before = machine->ChildCount();
    EXPECT_EQ(HandleObjectFile(object, 51, target), 1);
    EXPECT_FALSE(fs::exists(object));
    EXPECT_TRUE(sink.items.empty());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(machine->ChildCount(), before + 1);
    auto* node = dynamic_cast<archive::TRazgonVibegDBLevel*>(machine->LastChild());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsRunUp());

    // A damaged run-up is reported once, writes nothing, and its file still goes.
    bytes[kO2Blocks + 60] ^= 1;
    velmar::test::WriteBytes(object, bytes);
    EXPECT_EQ(HandleObjectFile(object, 51, target), 0);
    EXPECT_FALSE(fs::exists(object));
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Ошибка в данных Разгон-Выбега"}));
    EXPECT_EQ(machine->ChildCount(), before + 1);

    // Without a machine a run-up cannot go anywhere: rejected, and nothing is asked.
    velmar::test::WriteBytes(object, bytes);
    ObjectTarget noMachine{&sink, nullptr, &ui, 0};
    EXPECT_EQ(HandleObjectFile(object, 51, noMachine), 0);
    EXPECT_FALSE(fs::exists(object));
    EXPECT_EQ(ui.messages.size(), 1u);

    // A machine directory that is gone: the write fails and says so.
    const std::vector<std::uint8_t> good = Ordyn2MRunup(1, 1, 2, {block}).Bytes();
    const RunupResult failed = WriteRunupObject(good, 11, dir / "no-such-machine", 0);
    EXPECT_EQ(failed.outcome, RunupOutcome::kCannotWrite);
    EXPECT_EQ(RunupMessage(failed.outcome), "Ошибка при создании файла Разгон-Выбег");
}

}  // namespace
}  // namespace velmar::import

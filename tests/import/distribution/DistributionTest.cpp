// The distribution of import records onto a machine of a real (demo) archive, and the measurement file it
// writes, read back byte by byte from the file's layout rather than through the file class that wrote it.

#include "import/distribution/Distribution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <system_error>

#include "TestSupport.hpp"
#include "analysis/engine/TransformEngine.hpp"
#include "analysis/engine/TransformTable.hpp"
#include "archive/ArchiveSession.hpp"
#include "archive/demo/DemoArchive.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/io/Paths.hpp"

namespace velmar::import {
namespace {

namespace fs = std::filesystem;

template <typename T>
T At(const std::string& bytes, std::size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Offsets of the version 301 measurement file.
constexpr std::size_t kHeader = 6;
constexpr std::size_t kParams = 99;
constexpr std::size_t kTech = 171;
constexpr std::size_t kDescription = 671;
std::size_t Channel(int k) {
    return 1260 + 245 * std::size_t(k - 1);
}

archive::TAgregatDBLevel* FindMachine(archive::TDBLevel& node, const std::string& dirName) {
    node.EnsureChildren();
    for (int i = 0; i < node.ChildCount(); ++i) {
        archive::TDBLevel* child = node.ChildAt(i);
        if (auto* m = dynamic_cast<archive::TAgregatDBLevel*>(child)) {
            if (m->GetPath().filename() == dirName) {
                return m;
            }
            continue;
        }
        if (child->GetLevelNumber() < archive::kLevelMachine) {
            if (auto* found = FindMachine(*child, dirName)) {
                return found;
            }
        }
    }
    return nullptr;
}

std::vector<fs::path> Entries(const fs::path& dir) {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

ImportRecord Record(std::int32_t kind, std::int32_t quantity, int count, double step, double amplitude) {
    ImportRecord r;
    r.kind = kind;
    r.quantity = quantity;
    r.xStep = step;
    r.values.resize(count);
    for (int i = 0; i < count; ++i) {
        r.values[i] = amplitude * std::sin(2 * std::numbers::pi * 50.0 * i * step);
    }
    r.maxAbs = amplitude;
    r.xEnd = (count - 1) * step;
    r.date = {5, 3, 24, 10, 20, 30};
    return r;
}

class DistributionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The first machine with its twelve measurements is enough; the rest of the archive is not made.
        made_ = std::make_unique<test::TempDir>();
        int months = 0;
        archive::GenerateDemoArchive(made_->path() / "demo", {},
                                     [&months](double) { return ++months <= 12; });
    }
    static void TearDownTestSuite() { made_.reset(); }

    void SetUp() override {
        fs::copy(made_->path() / "demo", dir_.path() / "demo", fs::copy_options::recursive);
        common::SeedBaseDirectory(dir_.path() / "home", fs::path(VELMAR_SOURCE_DIR) / "resources");
        session_ = archive::ArchiveSession::Open(dir_.path() / "home", dir_.path() / "demo");
        machine_ = FindMachine(session_->Root(), "_AGR001");
        ASSERT_NE(machine_, nullptr);
        analysis::TransformTable table;
        analysis::LoadTransformTable(table, fs::path(VELMAR_SOURCE_DIR) / "resources" / "ini");
        engine_ = std::make_unique<analysis::TransformEngine>(table);
    }

    static inline std::unique_ptr<test::TempDir> made_;
    test::TempDir dir_;
    std::unique_ptr<archive::ArchiveSession> session_;
    archive::TAgregatDBLevel* machine_ = nullptr;
    std::unique_ptr<analysis::TransformEngine> engine_;
};

TEST_F(DistributionTest, WriteMeasurement_filesChannelsAsTheLayoutStates) {
    DistributionModel model({engine_.get(), {}});
    ImportRecord signal = Record(2, 2, 2048, 1.0 / 2560, 3.0);  // velocity signal, RMS left to the program
    signal.flags = kImportFlagSynchronous;
    signal.phase = 12.5;
    ImportRecord spectrum = Record(4, 2, 400, 2.5, 1.5);
    spectrum.refValue = 3.5;  // yellow by the pumps' limits 1.4, 2.8, 4.5 mm/s
    spectrum.date = {6, 3, 1969, 1, 2, 3};
    ImportRecord tacho = Record(2, 1, 1024, 0.001, 1.0);
    tacho.marker = 1;
    model.Add("a", signal);
    model.Add("b", spectrum);
    model.Add("t", tacho);
    model.SetMachine(machine_);
    ASSERT_GE(model.Rows().size(), 3u);
    const int c1 = model.Rows()[0].channel;
    const int c3 = model.Rows()[2].channel;
    const auto index = [&model](const std::string& caption) {
        for (std::size_t i = 0; i < model.Sources().size(); ++i) {
            if (model.Sources()[i].caption == caption) {
                return i;
            }
        }
        return model.Sources().size();
    };
    EXPECT_TRUE(model.Include(index("a"), 0));
    EXPECT_TRUE(model.Include(index("b"), 2));
    // The marker goes to the marker row; channel row 0 keeps "a".
    EXPECT_TRUE(model.Include(index("t"), 0));
    EXPECT_EQ(model.AssignedCount(), 3);
    EXPECT_TRUE(model.MarkerRows()[0].assigned.has_value());

    const int before = machine_->ChildCount();
    TechParamInput params;
    params.values[0] = 1480;
    params.comment = "после ремонта";
    const WriteResult result = model.WriteMeasurement(params);
    ASSERT_EQ(result.outcome, WriteOutcome::kWritten) << result.error;
    EXPECT_EQ(result.channelsWritten, 2);
    EXPECT_EQ(model.AssignedCount(), 0);
    EXPECT_EQ(machine_->ChildCount(), before + 1);

    const std::string bytes = test::ReadBytes(result.file);
    ASSERT_EQ(bytes.compare(0, 6, std::string("QX301\0", 6)), 0);
    // Header dated by the first row's record, its two-digit year pivoted.
    EXPECT_EQ(At<std::uint16_t>(bytes, kHeader + 81), 2024);
    EXPECT_EQ(At<std::uint16_t>(bytes, kHeader + 83), 3);
    EXPECT_EQ(At<std::uint16_t>(bytes, kHeader + 85), 5);
    EXPECT_EQ(At<std::uint16_t>(bytes, kHeader + 91), 30);
    // Parameters from the first channel, a signal: F max = 1 / (step * 2.56), samples = count / 2.56.
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 0), 2u);
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 4), 2u);
    const int n = machine_->GetChannelCount();
    EXPECT_EQ(At<std::uint16_t>(bytes, kParams + 8), std::lround(2.0 / n * 100));
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 10), 4u);
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 14), 2u);
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 18), 1000u);
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 22), std::uint32_t(std::lround(1000 / (2047 / 2560.0))));
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 26), 800u);
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 30), 4u);
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 34), 1u);
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 38), 1u);
    // Technological parameter 1 under identifier 70.
    EXPECT_EQ(At<std::int16_t>(bytes, kTech), 70);
    EXPECT_EQ(At<double>(bytes, kTech + 2), 1480.0);
    EXPECT_EQ(At<std::uint16_t>(bytes, kDescription + 0), n);
    EXPECT_EQ(At<std::uint16_t>(bytes, kDescription + 2), 0);  // the marker is not written as a channel
    // The comment in cp1251, zero-terminated.
    EXPECT_EQ(bytes.substr(kDescription + 4, 14),
              std::string("\xEF\xEE\xF1\xEB\xE5 \xF0\xE5\xEC\xEE\xED\xF2\xE0\0", 14));
    // The worst channel: the signal's 2.1 mm/s is green, the spectrum's 3.5 mm/s yellow.
    EXPECT_EQ(At<std::uint16_t>(bytes, kDescription + 55), kStateYellow);
    EXPECT_EQ(result.state, kStateYellow);

    const std::size_t a = Channel(c1);
    EXPECT_EQ(At<std::uint16_t>(bytes, a + 0), 1);
    EXPECT_EQ(At<std::uint16_t>(bytes, a + 2), 2024);
    const double rms = At<double>(bytes, a + 14);
    // A 3 mm/s-peak 50 Hz velocity sine: RMS about 3 / sqrt 2.
    EXPECT_NEAR(rms, 3.0 / std::sqrt(2.0), 0.15);
    EXPECT_EQ(At<double>(bytes, a + 22), 3.0);
    EXPECT_EQ(At<double>(bytes, a + 30), 12.5);
    EXPECT_DOUBLE_EQ(At<double>(bytes, a + 46), 2047 / 2560.0);
    EXPECT_EQ(At<double>(bytes, a + 54), 1 / 2560.0);
    EXPECT_EQ(At<std::uint16_t>(bytes, a + 62), 2);
    EXPECT_EQ(At<std::uint16_t>(bytes, a + 64), 2);
    EXPECT_EQ(At<std::uint32_t>(bytes, a + 66), 2u);
    EXPECT_EQ(At<std::uint32_t>(bytes, a + 70), 2048u);
    EXPECT_DOUBLE_EQ(At<double>(bytes, a + 74), 3.0 / 15000);
    // The marker's phase turns the pair phases back.
    EXPECT_NEAR(At<double>(bytes, a + 194), std::fmod(360.0 - model.MarkerPhase(), 360.0), 1e-9);

    const std::size_t b = Channel(c3);
    EXPECT_EQ(At<std::uint16_t>(bytes, b + 2), 1969);  // a four-digit year stays
    EXPECT_EQ(At<double>(bytes, b + 14), 3.5);
    EXPECT_EQ(At<std::uint16_t>(bytes, b + 64), 4);
    EXPECT_DOUBLE_EQ(At<double>(bytes, b + 74), 1.5 / 15000);
    EXPECT_EQ(At<std::uint32_t>(bytes, b + 70), 400u);
    // The stored integers are the values over the scale.
    const std::uint32_t offset = At<std::uint32_t>(bytes, b + 84);
    ASSERT_GT(offset, 0u);
    EXPECT_NEAR(At<std::int16_t>(bytes, offset + 2 * 10) * (1.5 / 15000), spectrum.values[10], 1.5 / 15000);

    // The new node is the machine's, and so is its state.
    auto* node = dynamic_cast<archive::TZamerDBLevel*>(machine_->LastChild());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(machine_->GetState(), node->GetState());
}

TEST_F(DistributionTest, WriteMeasurement_failureHalfWayLeavesDirectoryAndAssignments) {
    // Stopped before the second channel, and failed there by an exception: both leave nothing behind.
    for (const bool throwIt : {false, true}) {
        SCOPED_TRACE(throwIt ? "failure" : "stop");
        DistributionOptions options;
        options.progress = [throwIt](int done, int) {
            if (done == 1 && throwIt) {
                throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
            }
            return done < 1;
        };
        DistributionModel model(options);
        model.Add("x", Record(2, 2, 256, 0.001, 1.0));
        model.Add("y", Record(2, 2, 256, 0.001, 2.0));
        model.SetMachine(machine_);
        model.IncludeAll(0, 0);
        ASSERT_EQ(model.AssignedCount(), 2);
        const std::vector<fs::path> before = Entries(machine_->GetPath());
        const int children = machine_->ChildCount();
        const WriteResult result = model.WriteMeasurement({});
        EXPECT_EQ(result.outcome, throwIt ? WriteOutcome::kFailed : WriteOutcome::kStopped);
        EXPECT_EQ(Entries(machine_->GetPath()), before);
        EXPECT_EQ(machine_->ChildCount(), children);
        EXPECT_EQ(model.AssignedCount(), 2);
        EXPECT_EQ(model.Rows()[1].assigned->caption, "y");
    }
}

// A signal of one value has no last abscissa and no frequency range: the parameters keep 0 there rather
// than an infinity rounded into an unsigned field.
TEST_F(DistributionTest, WriteMeasurement_singleValueSignalGivesZeroRanges) {
    DistributionModel model;
    ImportRecord one = Record(2, 2, 1, 0.001, 1.0);
    one.values[0] = 0.5;
    model.Add("o", one);
    model.SetMachine(machine_);
    model.Include(0, 0);
    const WriteResult result = model.WriteMeasurement({});
    ASSERT_EQ(result.outcome, WriteOutcome::kWritten) << result.error;
    const std::string bytes = test::ReadBytes(result.file);
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 18), 391u);  // round(1 / (0.001 * 2.56)) = round(390.6)
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 22), 0u);    // 1000 / last abscissa 0
    EXPECT_EQ(At<std::uint32_t>(bytes, kParams + 26), 0u);    // round(1 / 2.56)
}

TEST_F(DistributionTest, WriteMeasurement_markersAloneAreNotAMeasurement) {
    DistributionModel model;
    ImportRecord tacho = Record(2, 1, 64, 0.001, 1.0);
    tacho.marker = 1;
    model.Add("t", tacho);
    model.SetMachine(machine_);
    model.Include(0, 0);
    const std::vector<fs::path> before = Entries(machine_->GetPath());
    EXPECT_EQ(model.WriteMeasurement({}).outcome, WriteOutcome::kNothingAssigned);
    EXPECT_EQ(Entries(machine_->GetPath()), before);
    EXPECT_EQ(model.AssignedCount(), 1);
}

// A channel that came without values (an object cut short, a kind the instrument did not name) is left
// out and named; the channels that have values are written all the same.
TEST_F(DistributionTest, WriteMeasurement_recordsWithoutValuesAreLeftOutNotVetoing) {
    DistributionModel model({engine_.get(), {}});
    ImportRecord pairs = Record(4, 2, 1, 1.0, 1.0);
    pairs.flags = 1;  // a spectrum in (amplitude, phase) pairs with a lone value: no pair
    model.Add("good", Record(2, 2, 256, 0.001, 1.0));
    model.Add("cut short", ImportRecord{});
    model.Add("half a pair", pairs);
    model.SetMachine(machine_);
    model.IncludeAll(0, 0);
    ASSERT_EQ(model.AssignedCount(), 3);
    const WriteResult result = model.WriteMeasurement({});
    ASSERT_EQ(result.outcome, WriteOutcome::kWritten) << result.error;
    EXPECT_EQ(result.channelsWritten, 1);
    EXPECT_EQ(result.leftOut, (std::vector<std::string>{"cut short", "half a pair"}));
    EXPECT_EQ(model.AssignedCount(), 0) << "the empty records go with the write";
    const std::string bytes = test::ReadBytes(result.file);
    int inUse = 0;
    for (std::size_t r = 0; r < 3; ++r) {
        inUse += At<std::uint16_t>(bytes, Channel(model.Rows()[r].channel));
    }
    EXPECT_EQ(inUse, 1);

    // Nothing but empty records: nothing is written, and the reason is said.
    model.Add("cut short", ImportRecord{});
    model.Include(0, 0);
    const std::vector<fs::path> before = Entries(machine_->GetPath());
    const WriteResult none = model.WriteMeasurement({});
    EXPECT_EQ(none.outcome, WriteOutcome::kNothingAssigned);
    EXPECT_EQ(none.error, "ни в одном канале нет значений");
    EXPECT_EQ(Entries(machine_->GetPath()), before);
}

// The comment goes into the file as Windows-1251: one it cannot hold is refused before anything is made.
TEST_F(DistributionTest, WriteMeasurement_commentOutsideCp1251IsRefusedBeforeWriting) {
    DistributionModel model;
    model.Add("good", Record(2, 2, 256, 0.001, 1.0));
    model.SetMachine(machine_);
    model.Include(0, 0);
    const std::vector<fs::path> before = Entries(machine_->GetPath());
    TechParamInput params;
    params.comment = "Проба ✓ 漢";
    const WriteResult result = model.WriteMeasurement(params);
    EXPECT_EQ(result.outcome, WriteOutcome::kFailed);
    EXPECT_EQ(result.error, "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓ 漢");
    EXPECT_EQ(Entries(machine_->GetPath()), before);
    EXPECT_EQ(model.AssignedCount(), 1);
}

// What failed while a file was being made is said in Russian with the file's name.
TEST_F(DistributionTest, WriteMeasurement_aFailedChannelNamesTheFile) {
    DistributionOptions options;
    options.progress = [](int done, int) {
        if (done == 1) {
            throw std::runtime_error("нет места на диске");
        }
        return true;
    };
    DistributionModel model(options);
    model.Add("x", Record(2, 2, 256, 0.001, 1.0));
    model.Add("y", Record(2, 2, 256, 0.001, 2.0));
    model.SetMachine(machine_);
    model.IncludeAll(0, 0);
    const WriteResult result = model.WriteMeasurement({});
    ASSERT_EQ(result.outcome, WriteOutcome::kFailed);
    // The name the file was to get, "M" and its date, not the hidden one it was built under.
    const std::string prefix = machine_->GetPath().string() + "/M3240305.";
    EXPECT_EQ(result.error.rfind(prefix, 0), 0u) << result.error;
    EXPECT_EQ(result.error.find(".tmp-"), std::string::npos) << result.error;
    EXPECT_TRUE(result.error.ends_with(": нет места на диске")) << result.error;
}

TEST_F(DistributionTest, Distribute_matchesCaptionPrefixOfChannelNames) {
    DistributionModel model;
    model.SetMachine(machine_);
    ASSERT_GE(model.Rows().size(), 2u);
    const std::string name0 = model.Rows()[0].name;
    const std::string name1 = model.Rows()[1].name;
    model.Add("  " + name1 + " спектр", Record(4, 2, 8, 1, 1));  // leading spaces are trimmed
    model.Add(name0 + " первый", Record(2, 2, 8, 1, 1));
    model.Add(name0 + " второй", Record(2, 2, 8, 1, 1));  // the first record for a channel wins
    model.Add("нет такой точки", Record(2, 2, 8, 1, 1));
    model.Distribute();
    EXPECT_TRUE(model.Sources().empty());
    ASSERT_TRUE(model.Rows()[0].assigned);
    EXPECT_EQ(model.Rows()[0].assigned->caption, name0 + " первый");
    ASSERT_TRUE(model.Rows()[1].assigned);
    EXPECT_EQ(model.AssignedCount(), 2);
}

TEST_F(DistributionTest, IncludeAll_leavesEnvelopesAndExcludeReturnsRecords) {
    DistributionModel model;
    model.Add("e", Record(512, 2, 8, 1, 1));
    model.Add("s", Record(2, 2, 8, 1, 1));
    model.SetMachine(machine_);
    model.IncludeAll(0, 0);
    ASSERT_EQ(model.Sources().size(), 1u);
    EXPECT_EQ(model.Sources()[0].caption, "e");
    EXPECT_EQ(model.Rows()[0].assigned->caption, "s");
    // Including into a taken row sends its record back.
    EXPECT_TRUE(model.Include(0, 0));
    EXPECT_EQ(model.Rows()[0].assigned->caption, "e");
    EXPECT_EQ(model.Sources()[0].caption, "s");
    model.ExcludeAll();
    EXPECT_EQ(model.AssignedCount(), 0);
    EXPECT_EQ(model.Sources().size(), 2u);
}

TEST_F(DistributionTest, AutoDistribute_writesOneMeasurementAndClears) {
    DistributionModel model;
    model.SetMachine(machine_);
    const std::string name0 = model.Rows()[0].name;
    model.Add(name0, Record(2, 2, 256, 0.001, 1.0));
    const auto before = Entries(machine_->GetPath()).size();
    EXPECT_TRUE(model.AutoDistribute(machine_, [](const DistributionModel&) { return TechParamInput{}; }));
    EXPECT_EQ(Entries(machine_->GetPath()).size(), before + 1);
    EXPECT_TRUE(model.Rows().empty());
    // Cancelled parameters write nothing.
    model.Add(name0, Record(2, 2, 256, 0.001, 1.0));
    EXPECT_FALSE(model.AutoDistribute(machine_, [](const DistributionModel&) { return std::nullopt; }));
    EXPECT_EQ(Entries(machine_->GetPath()).size(), before + 1);
}

}  // namespace

// Channel rows given by hand: captions against names that share their first characters, and a name of
// nothing but spaces, which must not catch every caption.
TEST(DistributionKeys, Distribute_prefixKeysAndBlankNames) {
    DistributionModel model;
    model.SetRows({{1, "1 В", {}}, {2, "   ", {}}, {28, "10 В", {}}, {29, "Подшипник опорный, В", {}}});
    model.Add("10 В спектр", {});
    model.Add("1 В сигнал", {});
    model.Add("Подшипник опорный, Г", {});  // the key is the first 10 characters: "Подшипник "
    model.Add("1В без пробела", {});
    model.Distribute();
    EXPECT_TRUE(model.Sources().empty());
    const auto& rows = model.Rows();
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_TRUE(rows[0].assigned);
    EXPECT_EQ(rows[0].assigned->caption, "1 В сигнал");
    EXPECT_FALSE(rows[1].assigned);
    ASSERT_TRUE(rows[2].assigned);
    EXPECT_EQ(rows[2].assigned->caption, "10 В спектр");
    ASSERT_TRUE(rows[3].assigned);
    EXPECT_EQ(rows[3].assigned->caption, "Подшипник опорный, Г");
    EXPECT_EQ(model.WriteMeasurement({}).outcome, WriteOutcome::kNoMachine);
    EXPECT_EQ(model.AssignedCount(), 3);
}

TEST(ChannelStateFromLimits, Limits_giveColours) {
    struct Case {
        double a, b, c, rms;
        int state;
    } cases[] = {
        {1, 2, 4, 1.5, kStateGreen},  {1, 2, 4, 3, kStateYellow}, {1, 2, 4, 4, kStateRed},
        {0, 2, 4, 1.5, kStateYellow}, {0, 0, 0, 9, kStateGreen},  {1, 2, 0, 3, kStateGreen},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChannelStateFromLimits(c.a, c.b, c.c, c.rms), c.state)
            << c.a << " " << c.b << " " << c.c << " rms " << c.rms;
    }
}

TEST(FourDigitYear, Years_pivotOnlyTwoDigits) {
    const std::pair<int, int> cases[] = {{24, 2024}, {69, 2069},   {70, 1970},
                                         {99, 1999}, {1969, 1969}, {2075, 2075}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(FourDigitYear(in), out) << in;
    }
}

TEST(EstimateMarker, SquareWave_givesFrequencyAndPhase) {
    // 1 kHz sampling, a pulse train of 25 Hz (40 samples a turn) rising at sample 10 (1-based 11).
    ImportRecord r;
    r.xStep = 0.001;
    for (int i = 0; i < 400; ++i) {
        r.values.push_back(((i + 30) % 40) < 20 ? 5.0 : 0.0);
    }
    const auto e = EstimateMarker(r);
    ASSERT_TRUE(e.has_value());
    EXPECT_NEAR(e->shaftFrequency, 25.0, 1e-9);
    // The edge at 1-based sample 11, fraction 0 (a step from 0 to 5 crosses 3.5 with (5-3.5)/5 = 0.3).
    EXPECT_NEAR(e->phase, std::fmod((11 - 0.3) / 40.0, 1.0) * 360.0, 1e-9);

    ImportRecord flat;
    flat.xStep = 0.001;
    flat.values.assign(100, 2.0);
    flat.values[50] = 2.005;  // span below 0.01
    EXPECT_FALSE(EstimateMarker(flat).has_value());

    ImportRecord onePeriod;
    onePeriod.xStep = 0.001;
    for (int i = 0; i < 60; ++i) {
        onePeriod.values.push_back((i % 40) < 20 ? 0.0 : 5.0);
    }
    EXPECT_FALSE(EstimateMarker(onePeriod).has_value());
}

}  // namespace velmar::import

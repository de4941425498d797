// The archive node kinds on the fixture archive laid out by tools/fixtures/make_archive_fixtures.py: what the
// tree lists, what each node offers, and what creating, renaming and deleting do on disk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <map>
#include <regex>

#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/ArchiveKindsSupport.hpp"
#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/measurement/NaprDBLevel.hpp"
#include "archive/kinds/measurement/PointDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/kinds/plant/StantionDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "archive/node/TransformEngine.hpp"
#include "common/StringTable.hpp"
#include "common/codec/DayCount.hpp"
#include "common/codec/Real48.hpp"

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;
using test::As;
using test::Child;
using test::FixtureArchive;
using test::ScriptedDialogs;
using test::StoredLines;
using test::Walk;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Fixture names used to reach nodes. Child compares them to GetName with plain string equality, so
// case, spacing and the "№" sign must match the names stored in the fixture's INF files.
constexpr const char* kStation1 = "Насосная станция №1";
constexpr const char* kShop = "Цех водоподготовки";
constexpr const char* kMachine1 = "Н-1 питательный";
constexpr const char* kNameSetMachine = "ДН-10 вытяжной";
constexpr const char* kReadOnlyMachine = "Н-4 резервный";
constexpr const char* kOldMachine = "Н-5 старый";
constexpr const char* kReadOnlyStation = "Архивная станция";
constexpr const char* kStore = "Склад";

// A fresh menu is filled from the node on every call, so the answer reflects the node's current
// state (read-only, disabled, missing slot). The result is true only when that command number is
// on the menu.
bool Offers(TDBLevel& node, int command) {
    CommandMenu menu;
    node.FillCommandMenu(menu);
    return menu.Find(command) != nullptr;
}

std::string Caption(TDBLevel& node, int command) {
    CommandMenu menu;
    node.FillCommandMenu(menu);
    const MenuCommand* found = menu.Find(command);
    return found != nullptr ? found->caption : std::string("<none>");
}

// Only the immediate entries of `dir`, by file name. They are sorted so comparisons don't depend
// on directory iteration order. Names keep their on-disk spelling, so "UNIT_D.INF" and
// "unit_d.inf" count as different entries.
std::vector<std::string> EntryNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every test gets its own copy of the fixture archive. Members are destroyed in reverse order, so
// `session` goes before the dialogs, the UI and the temporary directory it reads from.
class ArchiveKindsTest : public ::testing::Test {
  protected:
    // The session is opened before each test body runs. A test therefore scripts `ui` and
    // `dialogs` replies after SetUp but before the call that consumes them.
    void SetUp() override { session = fixture.Open(&ui, &dialogs); }

    TProgDBLevel& Root() { return session->Root(); }
    // Each helper walks again from the root by name on every call. It finds the current node even
    // after children were freed or reloaded, and returns null if any name on the way is missing or
    // the node is of another type.
    TStantionDBLevel* Station1() { return As<TStantionDBLevel>(Walk(Root(), {kStation1})); }
    TStantionDBLevel* Shop() { return As<TStantionDBLevel>(Walk(Root(), {kStation1, kShop})); }
    TAgregatDBLevel* Machine1() { return As<TAgregatDBLevel>(Walk(Root(), {kStation1, kShop, kMachine1})); }
    TAgregatDBLevel* NameSetMachine() {
        return As<TAgregatDBLevel>(Walk(Root(), {kStation1, kShop, kNameSetMachine}));
    }
    // The directory on disk behind Shop(), spelled in upper case. Some files inside it are spelled
    // in lower case (unit_d.inf, _agr002), and the tests rely on those spellings.
    fs::path ShopDir() const { return fixture.Plant() / "_STAN001" / "_CEH001"; }

    FixtureArchive fixture;
    test::ScriptedUi ui;
    ScriptedDialogs dialogs;
    std::unique_ptr<ArchiveSession> session;
};

// ---- What the tree lists ---------------------------------------------------------------------------------

TEST_F(ArchiveKindsTest, Tree_listsExactlyWhatTheFixtureScriptWorkedOut) {
    // The whole tree, flattened with depth 0 at the root, in the same tab-separated layout as
    // expected_tree.tsv.
    std::vector<std::string> actual;
    test::FlattenTree(DescribeTree(Root()), 0, actual);
    const std::vector<std::string> expected = FixtureArchive::Lines("expected_tree.tsv");
    // Guards against a missing or empty expected file, which would otherwise leave the loop with
    // nothing to compare.
    ASSERT_FALSE(expected.empty());
    // Sizes are checked on their own. Only the first differing line is then reported, because one
    // extra or missing node would shift every line after it.
    EXPECT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "first difference at line " << i + 1 << ":\n  got  " << actual[i] << "\n  want "
                          << expected[i];
            break;
        }
    }
}

// Byte snapshot of every regular file under the plant directory, taken before and after listing
// the whole tree.
TEST_F(ArchiveKindsTest, Tree_listedWithStatesNotWrittenLeavesEveryFileAsItWas) {
    std::map<fs::path, std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(fixture.Plant())) {
        if (entry.is_regular_file()) {
            before[entry.path()] = velmar::test::ReadBytes(entry.path());
        }
    }
    // With states not written, DescribeTree still computes each machine's state from its
    // measurements but must not save it. Every file must therefore come out byte for byte as it
    // was.
    Root().SetStatesWritten(false);
    DescribeTree(Root());
    // Н-1 stored state 0; its measurements say 6, in memory only.
    EXPECT_EQ(Machine1()->GetState(), kStateRed);
    std::map<fs::path, std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(fixture.Plant())) {
        if (entry.is_regular_file()) {
            after[entry.path()] = velmar::test::ReadBytes(entry.path());
        }
    }
    // Comparing sizes first gives a clearer failure when a file was added or removed, rather than
    // only changed.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before);
}

// Depth 1 lists the three stations with no children. Depth 0 lists the root alone.
TEST_F(ArchiveKindsTest, Tree_depthLimitStopsBelowTheRequestedLevel) {
    const ArchiveTreeEntry top = DescribeTree(Root(), 1);
    ASSERT_EQ(top.children.size(), 3u);
    for (const ArchiveTreeEntry& station : top.children) {
        EXPECT_THAT(station.children, IsEmpty());
    }
    EXPECT_THAT(DescribeTree(Root(), 0).children, IsEmpty());
}

// Passport and name-set files the root found readable, each by its file name as spelled on disk.
TEST_F(ArchiveKindsTest, Root_listsReadablePassportsAndNameSetsButTheBrowserShowsNeither) {
    std::vector<std::string> passports;
    for (TPspDBLevel* p : Root().Passports()) {
        passports.push_back(p->GetPath().filename().string());
    }
    // In the order of their names; empty.psp names no machine type.
    EXPECT_THAT(passports, ElementsAre("vn_bin.PSP", "KM_4VU.psp", "NS_D320.psp", "XX_OTHER.psp"));
    std::vector<std::string> nameSets;
    for (TNameSetDBLevel* n : Root().NameSets()) {
        nameSets.push_back(n->GetPath().filename().string());
    }
    // BAD.NAM has no name.
    EXPECT_THAT(nameSets, ElementsAre("ns4.nam"));
    // Passports are kept by the root, but their flag word has the shown-in-tree bit cleared, so
    // the browser never lists them.
    for (TPspDBLevel* p : Root().Passports()) {
        EXPECT_EQ(p->GetFlags() & kFlagShownInTree, 0);
    }
    // Passports are looked up in a directory named "Psp".
    EXPECT_EQ(Root().PassportDirectory().filename(), "Psp");
}

TEST_F(ArchiveKindsTest, Nodes_carryTheirLevelKindIconAndFlagWord) {
    // Reaches one node of each kind. The measurement of 01.03.2024 supplies a direction of a
    // channel that is not in use. The measurement of 10.02.2024 sits in a read-only file.
    TAgregatDBLevel* machine = Machine1();
    ASSERT_NE(machine, nullptr);
    TDBLevel* zamer = Child(*machine, "Замер от 15.01.2024 в 10:20:30");
    ASSERT_NE(zamer, nullptr);
    TDBLevel* point = Child(*zamer, "Точка 1");
    ASSERT_NE(point, nullptr);
    TDBLevel* direction = Child(*point, " Вертикально");
    ASSERT_NE(direction, nullptr);
    TDBLevel* unused = Walk(*Child(*machine, "Замер от 01.03.2024 в 07:45:00"), {"Точка 1", " Вертикально"});
    ASSERT_NE(unused, nullptr);
    TDBLevel* readOnlyZamer = Child(*machine, "Замер от 10.02.2024 в 09:00:00");
    ASSERT_NE(readOnlyZamer, nullptr);

    // One expected row: the node, its level number, level kind, icon key and whole flag word.
    struct Row {
        TDBLevel* node;
        int level;
        int kind;
        const char* icon;
        int flags;
    };
    // Flag words are compared whole. The writable and the read-only measurement differ only there,
    // and so do a used and an unused direction. Passport and name set are found case-insensitively
    // ("ns_d320.psp", "NS4.NAM").
    const Row rows[] = {
        {&Root(), 1, 0, "PALMEK", 3},
        {Station1(), 2, 0, "STAN", 159},
        {Shop(), 3, 0, "STAN", 159},
        {machine, 7, 1, "AGR", 159},
        {zamer, 8, 0, "ZAM", 409},
        {readOnlyZamer, 8, 0, "ZAM", 401},
        {point, 9, 0, "PNT", 145},
        {direction, 10, 0, "NAPR_SIGN", 177},
        {unused, 10, 0, "NAPR_NONE", 1},
        {Root().FindPassport("ns_d320.psp"), 2, 1, "PSP", 0},
        {Root().FindNameSet("NS4.NAM"), 2, 2, "NSET", 0},
    };
    // ASSERT stops at the first missing node. SCOPED_TRACE names the node in any later mismatch.
    for (const Row& row : rows) {
        ASSERT_NE(row.node, nullptr);
        SCOPED_TRACE(row.node->GetName());
        EXPECT_EQ(row.node->GetLevelNumber(), row.level);
        EXPECT_EQ(row.node->GetLevelKind(), row.kind);
        EXPECT_EQ(row.node->GetIconKey(), row.icon);
        EXPECT_EQ(row.node->GetFlags(), row.flags);
    }
    // The root starts out expanded.
    EXPECT_TRUE(Root().IsExpanded());
    // The colour state shows in the icon name.
    EXPECT_EQ(machine->GetIconName(), "AGR_R");
}

// Each line of expected_values.tsv is the measurement path relative to the plant, a tab, the
// channel number, then the channel's values separated by whitespace.
TEST_F(ArchiveKindsTest, Directions_loadTheirChannelFromTheFileAtEveryFirstLock) {
    int checked = 0;
    const std::vector<std::string> lines = FixtureArchive::Lines("expected_values.tsv");
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string path;
        int channel = 0;
        // getline stops at the tab, which leaves the stream at the channel number. The loop below
        // then reads values until the stream fails at the end of the line.
        std::getline(in, path, '\t');
        in >> channel;
        std::vector<double> expected;
        double v = 0;
        while (in >> v) {
            expected.push_back(v);
        }
        SCOPED_TRACE(path + " channel " + std::to_string(channel));
        // Find the measurement by its path, then the direction of that channel.
        TZamerDBLevel* zamer = nullptr;
        // Depth-first search for the measurement whose path matches. It does not descend below the
        // measurement level, so points and directions are never loaded. Once `zamer` is set, the
        // loop at every depth stops.
        std::function<void(TDBLevel&)> find = [&](TDBLevel& node) {
            if (auto* z = dynamic_cast<TZamerDBLevel*>(&node);
                z != nullptr && z->GetPath() == fixture.Plant() / path) {
                zamer = z;
                return;
            }
            if (node.GetLevelNumber() >= kLevelMeasurement) {
                return;
            }
            node.EnsureChildren();
            for (int i = 0; i < node.ChildCount() && zamer == nullptr; ++i) {
                find(*node.ChildAt(i));
            }
        };
        find(Root());
        ASSERT_NE(zamer, nullptr);
        // The direction is looked up by its channel number in the measurement file, not by its
        // point or direction.
        TNaprPreobrDBLevel* direction = zamer->FindChannel(channel);
        ASSERT_NE(direction, nullptr);
        EXPECT_EQ(direction->ChannelNumber(), channel);
        direction->LockData();
        // The header count read at lock time must equal the number of values listed for that
        // channel.
        EXPECT_EQ(direction->GetHeader().Count, static_cast<int>(expected.size()));
        EXPECT_THAT(std::vector<double>(direction->Values().begin(), direction->Values().end()),
                    ::testing::ElementsAreArray(expected));
        // Y counts from 1: Y(2) is the second stored value, expected[1].
        EXPECT_DOUBLE_EQ(direction->Y(2), expected[1]);
        direction->UnlockData();
        // Unlocking the last lock releases the loaded values.
        EXPECT_TRUE(direction->Values().empty());
        ++checked;
    }
    // Every listed channel must have been checked. More than 20 lines also guards against a
    // cut-short expected file.
    EXPECT_EQ(checked, static_cast<int>(lines.size()));
    EXPECT_GT(checked, 20);
}

// Channel 1 of the writable measurement of 15.01.2024.
TEST_F(ArchiveKindsTest, Directions_rereadTheFileAtTheNextLockAndReportAFileThatWentAway) {
    TNaprPreobrDBLevel* direction =
        As<TZamerDBLevel>(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"))->FindChannel(1);
    ASSERT_NE(direction, nullptr);
    direction->LockData();
    const double first = direction->Y(1);
    direction->UnlockData();
    {
        // The block ends the file object's lifetime before the next LockData reads the file again.
        TZamerFile file = TZamerFile::OpenFile(direction->GetPath());
        // Eight values of 7.0 replace the channel's data. WriteChannelData returns a positive
        // result when it wrote them.
        std::vector<double> values(8, 7.0);
        ASSERT_GT(file.WriteChannelData(1, values), 0);
    }
    direction->LockData();
    // The value differs from the first lock's value, which shows the lock reread the file instead
    // of keeping the first lock's values.
    EXPECT_NE(direction->Y(1), first);
    EXPECT_NEAR(direction->Y(1), 7.0, 1e-3);
    direction->UnlockData();

    // Once the file is gone, LockData throws EFailOpenFile. The failed lock leaves the lock count
    // at 0 and marks the direction unreadable.
    fs::remove(direction->GetPath());
    EXPECT_THROW(direction->LockData(), EFailOpenFile);
    EXPECT_EQ(direction->LockCount(), 0);
    EXPECT_FALSE(direction->IsReadable());
}

TEST_F(ArchiveKindsTest, Directions_keepThePhaseResponseBlockOfTheirChannel) {
    // A channel block 14 written into a measurement shows on its direction once the measurement is re-read.
    const fs::path file = ShopDir() / "_AGR001" / "M3240115.001";
    // A 1072-byte block with marker bytes at 0 and 8. Only byte 0 is checked when it is read back.
    std::vector<std::uint8_t> block(1072, 0);
    block[0] = 3;
    block[8] = 1;
    {
        // The block is written to channel 2 only, and the file is closed before the tree reads the
        // measurement.
        TZamerFile zamer = TZamerFile::OpenFile(file);
        ASSERT_TRUE(zamer.WriteChannelBlock(2, kChannelBlockPhaseResponse, block));
    }
    // The measurement node is first reached here, after the write, so it reads the file that
    // already holds the new block.
    auto* zamer = As<TZamerDBLevel>(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"));
    ASSERT_TRUE(zamer->FindChannel(2)->PhaseResponseBlock().has_value());
    EXPECT_EQ((*zamer->FindChannel(2)->PhaseResponseBlock())[0], 3);
    // Channel 1 received no block, so it has none.
    EXPECT_FALSE(zamer->FindChannel(1)->PhaseResponseBlock().has_value());
}

// ---- Names of points and directions ----------------------------------------------------------------------

TEST_F(ArchiveKindsTest, FixedScheme_namesEveryPartOfAPointAndDirection) {
    // Names built from the machine's passport alone, with points 1–2 and directions 1–3 plus
    // direction 0 for the marker.
    TAgregatDBLevel* machine = Machine1();
    struct Row {
        int point;
        int direction;
        int part;
        const char* name;
    };
    // Part 0, 1 and 7 give the machine name. Part 9 gives "Точка N" and part 10 the bare point
    // number. Part 11 gives the direction text with a leading space, with 0 as the marker. Part 12
    // gives the short letter, part 13 the point number and direction, part 14 the short pair. Part
    // 8, point 0 or 3 or -1, and direction -1 or 4 all give an empty string.
    const Row rows[] = {
        {1, 1, 0, kMachine1},
        {2, 3, 1, kMachine1},
        {1, 2, 7, kMachine1},
        {2, -1, 9, "Точка 2"},
        {0, 1, 9, ""},
        {2, 1, 10, "2"},
        {1, -1, 11, ""},
        {1, 0, 11, " Отметчик"},
        {1, 1, 11, " Вертикально"},
        {1, 2, 11, " Поперечно"},
        {1, 3, 11, " Осевое"},
        {2, 0, 12, "Отм"},
        {2, 1, 12, "В"},
        {2, 2, 12, "П"},
        {2, 3, 12, "О"},
        {2, 1, 13, "2 Вертикально"},
        {1, 3, 13, "1 Осевое"},
        {2, 2, 14, "2П"},
        {1, 1, 8, ""},
        {3, 1, 11, ""},
        {1, 4, 11, ""},
        {-1, 1, 11, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.point) + "/" + std::to_string(row.direction) + " part " +
                     std::to_string(row.part));
        EXPECT_EQ(machine->GetPointDirectionName(row.point, row.direction, row.part), row.name);
    }
    // GetChannelName takes a channel number. Channel 0 is the marker and, unlike part 11 of point
    // 1 direction 0, carries no leading space. Channel 5 maps to point 2, direction 2 ("2
    // Поперечно").
    EXPECT_EQ(machine->GetChannelName(0, 11), "Отметчик");
    EXPECT_EQ(machine->GetChannelName(5, 13), "2 Поперечно");
    EXPECT_EQ(machine->GetChannelName(7, 13), "");  // beyond the two points of the passport
}

// Fixed channels go three to a point: channel c is point (c-1)/3+1 and direction (c-1)%3+1. For
// example, channel 5 is point 2, direction 2, and GetChannelNumber(2, 2) gives 5 back.
TEST_F(ArchiveKindsTest, FixedScheme_mapsChannelsToPointsAndDirectionsBothWays) {
    TAgregatDBLevel* machine = Machine1();
    for (int channel = 1; channel <= TAgregatDBLevel::kMaxFixedChannels; ++channel) {
        int point = 0;
        int direction = 0;
        ASSERT_TRUE(machine->ChannelToPointDirection(channel, point, direction));
        EXPECT_EQ(point, (channel - 1) / 3 + 1);
        EXPECT_EQ(direction, (channel - 1) % 3 + 1);
        EXPECT_EQ(machine->GetChannelNumber(point, direction), channel);
    }
    // Channel 0 and channel 43 have no point. GetChannelNumber returns 0 for point 0 or direction
    // 4.
    int point = 0;
    int direction = 0;
    EXPECT_FALSE(machine->ChannelToPointDirection(0, point, direction));
    EXPECT_FALSE(machine->ChannelToPointDirection(43, point, direction));
    EXPECT_EQ(machine->GetChannelNumber(0, 1), 0);
    EXPECT_EQ(machine->GetChannelNumber(1, 4), 0);
    // The passport has two points, so the machine has 2 × 3 = 6 channels, even though the mapping
    // itself accepts every fixed channel.
    EXPECT_EQ(machine->PointCount(), 2);
    EXPECT_EQ(machine->GetChannelCount(), 6);
    // GetChannelInfo gathers the part-13 name and the part-14 short name of channel 5. It returns
    // false for channel 7, which lies past the six channels.
    ChannelInfo info;
    ASSERT_TRUE(machine->GetChannelInfo(5, info));
    EXPECT_EQ(info.name, "2 Поперечно");
    EXPECT_EQ(info.shortName, "2П");
    EXPECT_FALSE(info.pointOnly);
    EXPECT_FALSE(machine->GetChannelInfo(7, info));
}

// The machine that refers to ns4.nam.
TEST_F(ArchiveKindsTest, NameSetMachine_takesItsNamesAndChannelsFromTheSet) {
    TAgregatDBLevel* machine = NameSetMachine();
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->NameSet(), nullptr);
    // Point and channel counts come from the name set, not from the passport.
    EXPECT_EQ(machine->PointCount(), 2);  // the set's two points, fewer than the passport's three
    EXPECT_EQ(machine->GetChannelCount(), 8);
    // Channel numbers are the set's own, not the three-per-point formula. Point 2, direction 2 is
    // channel 8, and the point-0 entry is channel 7.
    EXPECT_EQ(machine->GetChannelNumber(2, 2), 8);
    EXPECT_EQ(machine->GetChannelNumber(0, 2), 7);
    // Parts 13 and 14 are built from the set's texts, not from "Точка"/"Вертикально".
    EXPECT_EQ(machine->GetPointDirectionName(1, 1, 13), "Подшипник 1 Подшипник 1 верт");
    EXPECT_EQ(machine->GetPointDirectionName(2, 2, 14), "П2П2О");
    // The set has no marker; the fixed text stands in.
    EXPECT_EQ(machine->GetPointDirectionName(0, 0, 11), " Отметчик");
    // Channel 6, part 0, is a point-0 entry of the set, named by the set.
    EXPECT_EQ(machine->GetChannelName(6, 0), "Температура");
    auto* zamer = As<TZamerDBLevel>(Child(*machine, "Замер от 20.01.2024 в 11:00:00"));
    ASSERT_NE(zamer, nullptr);
    // Entry 3 is a direction whose channel the file never wrote: listed, but not found for use.
    EXPECT_EQ(zamer->FindDirection(1, 2), nullptr);
    ASSERT_NE(zamer->FindDirection(2, 2), nullptr);
    EXPECT_EQ(zamer->FindDirection(2, 2)->ChannelNumber(), 8);
    // Point 0, direction 1 is found and carries the set's name.
    EXPECT_EQ(zamer->FindDirection(0, 1)->GetName(), "Температура");
    // GetLevelName(0) gives the direction's combined name. GetLevelName(kLevelMachine) reaches up
    // to the machine's name.
    EXPECT_EQ(zamer->FindDirection(2, 2)->GetLevelName(0), "Подшипник 2 Подшипник 2 осев");
    EXPECT_EQ(zamer->FindDirection(2, 2)->GetLevelName(kLevelMachine), kNameSetMachine);
}

// ---- Measurements -----------------------------------------------------------------------------------------

TEST_F(ArchiveKindsTest, OldVersionMeasurement_isDisabledAndOffersNoWritingCommand) {
    // The old machine lies directly under station 1, not inside the shop.
    auto* machine = As<TAgregatDBLevel>(Walk(Root(), {kStation1, kOldMachine}));
    ASSERT_NE(machine, nullptr);
    auto* zamer = As<TZamerDBLevel>(Child(*machine, "Замер от 17.05.2003 в 08:15:42"));
    ASSERT_NE(zamer, nullptr);
    // A version-300 measurement is listed but disabled.
    EXPECT_EQ(zamer->Version(), 300);
    EXPECT_FALSE(zamer->IsEnabled());
    // Commands 10, 12 and 48 are left off its menu, while 61 and 62 remain.
    for (int command : {10, 12, 48}) {
        EXPECT_FALSE(Offers(*zamer, command)) << command;
    }
    EXPECT_TRUE(Offers(*zamer, 61));
    EXPECT_TRUE(Offers(*zamer, 62));
    // Even when run directly, bypassing the menu, the old measurement's commands do nothing. That
    // includes 219, which on a current measurement does reach the dialogs.
    for (int command : {10, 12, 219}) {
        // ExecuteCommand takes the command by reference, so each call gets its own variable.
        int c = command;
        EXPECT_EQ(zamer->ExecuteCommand(c), RefreshCode::None);
    }
    EXPECT_THAT(dialogs.windowCommands, IsEmpty());

    // A current measurement, by contrast, offers the delete and edit commands and passes 219 to
    // the dialogs.
    auto* current = As<TZamerDBLevel>(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"));
    EXPECT_EQ(Caption(*current, 48), "Удалить замер");
    EXPECT_EQ(Caption(*current, 10), "Исправить технологические параметры");
    int command = 219;
    current->ExecuteCommand(command);
    EXPECT_THAT(dialogs.windowCommands, ElementsAre(std::make_pair(current, 219)));
    EXPECT_EQ(current->GetPromptText(kPromptDelete), "Удалить замер ?");
}

TEST_F(ArchiveKindsTest, Measurement_dropsTheSlotsWhoseRequirementsItMisses) {
    auto* zamer = As<TZamerDBLevel>(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"));
    // The machine has slot 12. Its measurement drops it, because the slot's requirements are not
    // met by a measurement.
    ASSERT_TRUE(Machine1()->HasProgram(12));
    // Slot 12 requires nothing a measurement can offer.
    EXPECT_FALSE(zamer->HasProgram(12));
    // Six regular channels and one marker channel in the measurement of 15.01.2024.
    EXPECT_EQ(zamer->RegularChannelCount(), 6);
    EXPECT_EQ(zamer->MarkerChannelCount(), 1);
}

TEST_F(ArchiveKindsTest, MarkerCountBeyondTheFile_listsOnlyTheChannelsThatExist) {
    // The measurement of 01.03.2024 has three marker channels and no regular ones. Channels 1 to 3
    // are the markers, and no channel 4 exists.
    auto* zamer = As<TZamerDBLevel>(Child(*Machine1(), "Замер от 01.03.2024 в 07:45:00"));
    ASSERT_NE(zamer, nullptr);
    EXPECT_EQ(zamer->MarkerChannelCount(), 3);
    EXPECT_EQ(zamer->RegularChannelCount(), 0);
    EXPECT_EQ(zamer->FindChannel(3)->MarkerNumber(), 3);
    EXPECT_EQ(zamer->FindChannel(4), nullptr);
    // A marker number the measurement does not have cannot become a node.
    try {
        MakeNode<TNaprDBLevel>(zamer->Context(), zamer, zamer->GetPath(), DirectionRef::Marker(4));
        ADD_FAILURE() << "a fourth marker was accepted";
    } catch (const EFailOpenFile& error) {
        EXPECT_EQ(std::string(error.what()), "Неверный отметчик !");
    }
    // A marker channel has no RMS value of its own.
    EXPECT_EQ(zamer->FindChannel(1)->Rms(), 0.0);
    EXPECT_GT(As<TZamerDBLevel>(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"))->FindChannel(1)->Rms(),
              0.0);
}

// Speeds are returned in Hz, rpm divided by 60. The recorded 2985 rpm gives 49.75 Hz.
TEST_F(ArchiveKindsTest, ShaftSpeed_comesFromTheMeasurementElseFromThePassport) {
    auto* recorded = As<TZamerDBLevel>(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"));
    EXPECT_DOUBLE_EQ(recorded->ShaftSpeedHz(1).value(), 2985.0 / 60.0);
    // This measurement records no speed, so shafts 1 and 2 take the passport's 990 and 1480 rpm,
    // about 16.5 and 24.67 Hz.
    auto* fromPassport = As<TZamerDBLevel>(Child(*NameSetMachine(), "Замер от 20.01.2024 в 11:00:00"));
    EXPECT_DOUBLE_EQ(fromPassport->ShaftSpeedHz(1).value(), 990.0 / 60.0);
    EXPECT_DOUBLE_EQ(fromPassport->ShaftSpeedHz(2).value(), 1480.0 / 60.0);
    // A passport speed of 0 gives no value rather than 0 Hz, and shaft 4 has none either.
    EXPECT_FALSE(fromPassport->ShaftSpeedHz(3).has_value());  // the passport gives 0
    EXPECT_FALSE(fromPassport->ShaftSpeedHz(4).has_value());
    // An INI passport has no speeds.
    EXPECT_FALSE(As<TZamerDBLevel>(Child(*Machine1(), "Замер от 01.03.2024 в 07:45:00"))->ShaftSpeedHz(1));
    // TechParam(1) holds the recorded speed in rpm. An unset parameter gives no value.
    EXPECT_DOUBLE_EQ(recorded->TechParam(1).value(), 2985.0);
    EXPECT_FALSE(recorded->TechParam(2).has_value());
}

// Six-byte reals in slot order: id kTechParamFirstId + k occupies bytes 6k to 6k+5. The 50 slots
// fill bytes 0–299, so byte 300 is the comment's length and the comment text starts at byte 301.
TEST_F(ArchiveKindsTest, TechParamRecord_holdsSixByteRealsAndTheComment) {
    auto* zamer = As<TZamerDBLevel>(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"));
    {
        // Writes parameter 50 (k = 49) and a comment. The file is closed before the record is read
        // back.
        TZamerFile file = TZamerFile::OpenFile(zamer->GetPath());
        ASSERT_TRUE(file.SetTechParam(kTechParamFirstId + 49, -2.5));
        ZamerDescription description = file.GetDescription();
        description.SetComment("После ремонта");
        file.SetDescription(description);
    }
    const TZamerDBLevel::TechParamRecord record = zamer->GetTechParams();
    // 2985 = 1.01110101001b * 2^11: exponent 11 + 129, the fraction bits at the top of the mantissa.
    EXPECT_THAT(std::vector<std::uint8_t>(record.begin(), record.begin() + 6),
                ElementsAre(0x8C, 0x00, 0x00, 0x00, 0x90, 0x3A));
    // -2.5 = -1.01b * 2^1.
    EXPECT_THAT(std::vector<std::uint8_t>(record.begin() + 6 * 49, record.begin() + 6 * 50),
                ElementsAre(0x82, 0x00, 0x00, 0x00, 0x00, 0xA0));
    // Slot 1 (bytes 6–11) was never set and holds six zero bytes.
    EXPECT_THAT(std::vector<std::uint8_t>(record.begin() + 6, record.begin() + 12), Contains(0).Times(6));
    const std::string comment = common::Utf8ToCp1251("После ремонта");
    // The comment is stored in cp1251, one byte per letter: "После ремонта" is 13 characters, so
    // byte 300 is 13.
    EXPECT_EQ(record[300], comment.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + 301, comment.size()), comment);
}

// ---- Station levels
// ----------------------------------------------------------------------------------------

TEST_F(ArchiveKindsTest, Commands_offerDeeperStationsOnlyAboveTheSlotsDeepestLevel) {
    // Captions of the station commands on the root and on a top station.
    EXPECT_EQ(Caption(Root(), 21), "Привязка станции");
    EXPECT_EQ(Caption(*Station1(), 22), "Привязка цеха");
    EXPECT_EQ(Caption(*Station1(), 41), "Удалить станцию");
    EXPECT_EQ(Caption(*Station1(), 1), "Исправить наименование станции");
    EXPECT_EQ(Caption(*Station1(), 26), "Привязка агрегата");
    EXPECT_EQ(Caption(*Station1(), 12), "Длинное примечание");
    // The shop is at the slot's deepest level (3).
    EXPECT_FALSE(Offers(*Shop(), 23));
    EXPECT_EQ(Caption(*Shop(), 42), "Удалить цех");
    EXPECT_EQ(Caption(*Shop(), 2), "Исправить наименование цеха");
    EXPECT_TRUE(Offers(*Shop(), 26));
    // The refusal happens without any dialog and without creating a directory.
    EXPECT_EQ(Shop()->CreateStationWith(4, {"Участок", "_UCH002"}).status, NewNodeStatus::Failed);
    EXPECT_EQ(Shop()->CreateChild(4), CreateResult::NotCreated);
    EXPECT_THAT(dialogs.stationRequests, IsEmpty());
    EXPECT_FALSE(fs::exists(ShopDir() / "_UCH002"));
    // Its deeper station directory is not read either.
    EXPECT_EQ(Child(*Shop(), "Участок 1"), nullptr);
}

TEST_F(ArchiveKindsTest, StationWithoutTheSlot_offersNoCreationAndLosesItsMachines) {
    // The station whose INF file does not enable slot 12.
    auto* store = As<TStantionDBLevel>(Child(Root(), kStore));
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->HasProgram(12));
    EXPECT_FALSE(Offers(*store, 22));
    EXPECT_FALSE(Offers(*store, 26));
    // Without the slot it lists no children and offers no creation.
    EXPECT_EQ(store->ChildCount(), 0);
    // A direct creation call fails as well, and the user is told why.
    EXPECT_EQ(store->CreateMachineWith({"М", "_AGR009", "NS_D320.psp", ""}).status, NewNodeStatus::Failed);
    EXPECT_EQ(ui.messages.back().text, "Нет привязанных программ");
}

TEST_F(ArchiveKindsTest, CreateStation_writesItsDirectoryAndInfFile) {
    // The name's spaces are trimmed, and the typed directory "STAN009" gets a leading "_", giving
    // _STAN009.
    dialogs.stationReplies = {StationAnswers{"  Новая станция ", "STAN009"}};
    int command = 21;
    // Command 21 asks the station dialog and, on success, asks the tree to refresh the root's
    // children.
    EXPECT_EQ(Root().ExecuteCommand(command), RefreshCode::Children);

    ASSERT_EQ(dialogs.stationRequests.size(), 1u);
    EXPECT_EQ(dialogs.stationRequests[0].caption, "Привязка станции");
    EXPECT_EQ(dialogs.stationRequests[0].nameLabel, "Наименование станции");
    EXPECT_EQ(dialogs.stationRequests[0].directoryLabel, "Директорий станции");
    // Names are limited to 60 characters.
    EXPECT_EQ(dialogs.stationRequests[0].maxNameLength, 60);
    // _STAN001 .. _STAN003 are taken; "_Stan004" too, in another case.
    EXPECT_EQ(dialogs.stationRequests[0].proposedDirectory, "_STAN006");
    EXPECT_EQ(dialogs.stationOffered[0].name, "Станция");

    const fs::path dir = fixture.Plant() / "_STAN009";
    EXPECT_THAT(EntryNames(dir), ElementsAre("UNIT_D.INF"));
    // The INF lines as stored: decoded from cp1251 and split at CRLF.
    const std::vector<std::string> lines = StoredLines(dir / "UNIT_D.INF");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "[Main]");
    EXPECT_EQ(lines[1], "Name=Новая станция");
    // Date and time are those of the creation moment, so only their format is fixed.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Date=\d\d\.\d\d\.\d\d\d\d)"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(Time=\d\d:\d\d:\d\d)"))) << lines[3];
    // A blank line separates the [Main] section from the [Arch12] section.
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "[Arch12]");
    EXPECT_EQ(lines[6], "Enabled=1");

    // The new station is listed under its trimmed name, at level 2, with slot 12 enabled.
    auto* station = As<TStantionDBLevel>(Child(Root(), "Новая станция"));
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->GetPath(), dir);
    EXPECT_EQ(station->GetLevelNumber(), 2);
    EXPECT_TRUE(station->HasProgram(12));
    EXPECT_THAT(ui.messages, IsEmpty());
    // Nothing half-written is left behind.
    for (const std::string& name : EntryNames(fixture.Plant())) {
        EXPECT_NE(name.front(), '.') << name;
    }
}

// Each refused answer shows one error, and the dialog is opened again. "stan001" clashes with
// _STAN001 once the "_" is added and case is ignored. "склад" clashes with "Склад". " ? " gets the
// empty-name error. A blank directory gets the empty-file-name error. The final nullopt cancels.
TEST_F(ArchiveKindsTest, CreateStation_refusesClashesAndAsksAgainWithWhatWasTyped) {
    dialogs.stationReplies = {StationAnswers{"Другая", "stan001"}, StationAnswers{"склад", "_STAN010"},
                              StationAnswers{" ? ", "_STAN010"}, StationAnswers{"Третья", "  "},
                              std::nullopt};
    // Creation ends NotCreated once the scripted replies run out with the cancel.
    EXPECT_EQ(Root().CreateStation(2), CreateResult::NotCreated);
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) {
        texts.push_back(m.text);
        EXPECT_EQ(m.type, common::DialogType::Error);
    }
    EXPECT_THAT(texts, ElementsAre("Такой директорий уже существует !", "Такое наименование уже существует !",
                                   "Наименование не должно быть пустым", "Имя файла не должно быть пустым"));
    // Five dialogs in all, and each retry offers back what was typed: the second offer holds the
    // first reply.
    ASSERT_EQ(dialogs.stationOffered.size(), 5u);
    EXPECT_EQ(dialogs.stationOffered[1].name, "Другая");
    EXPECT_EQ(dialogs.stationOffered[1].directory, "stan001");
    EXPECT_FALSE(fs::exists(fixture.Plant() / "_STAN010"));
}

// Each typed directory would leave the parent or is not a plain name: a parent reference, a
// separator of either kind, a tab, or 80 characters. Each is rejected with exactly one error, and
// nothing appears in the plant directory or in the temporary directory above it.
TEST_F(ArchiveKindsTest, CreateStation_keepsATypedDirectoryInsideItsParent) {
    const std::vector<std::string> before = EntryNames(fixture.Plant());
    const std::vector<std::string> outside = EntryNames(fixture.Temp());
    const std::vector<std::string> typedNames = {"../escape", "_x/../../y",        "a\\b", "..", "_..",
                                                 "x\ty",      std::string(80, 'x')};
    for (const std::string& typed : typedNames) {
        SCOPED_TRACE(typed);
        ui.messages.clear();
        EXPECT_EQ(Root().CreateStationWith(2, {"Станция X", typed}).status, NewNodeStatus::Rejected);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].type, common::DialogType::Error);
    }
    EXPECT_EQ(EntryNames(fixture.Plant()), before);
    EXPECT_EQ(EntryNames(fixture.Temp()), outside);
    // A plain name just gets its "_".
    EXPECT_EQ(Root().CreateStationWith(2, {"Станция X", "X"}).status, NewNodeStatus::Created);
    EXPECT_TRUE(fs::is_regular_file(fixture.Plant() / "_X" / "UNIT_D.INF"));
}

TEST_F(ArchiveKindsTest, ReadOnlyStation_isNeverWrittenOrDeleted) {
    // The station in _STAN005, whose INF file carries the read-only attribute.
    auto* station = As<TStantionDBLevel>(Child(Root(), kReadOnlyStation));
    ASSERT_NE(station, nullptr);
    EXPECT_FALSE(station->IsEnabled());
    EXPECT_TRUE(station->IsReadOnly());
    // None of the writing commands (1, 22, 26, 41, 12) is offered, while 61 remains.
    for (int command : {1, 22, 26, 41, 12}) {
        EXPECT_FALSE(Offers(*station, command)) << command;
    }
    EXPECT_TRUE(Offers(*station, 61));
    const fs::path inf = fixture.Plant() / "_STAN005" / "UNIT_D.INF";
    // Bytes of the INF file before any attempt, compared again after all of them.
    const std::string bytes = velmar::test::ReadBytes(inf);

    // Renaming is refused even with a new name scripted, and SetName refuses directly, so the name
    // stays.
    ui.editReplies = {std::string("Переименованная")};
    EXPECT_EQ(station->Rename(), RenameResult::NotRenamed);
    EXPECT_FALSE(station->SetName("Переименованная"));
    EXPECT_EQ(station->GetName(), kReadOnlyStation);
    EXPECT_EQ(station->CreateMachineWith({"Машина", "_AGR002", "NS_D320.psp", ""}).status,
              NewNodeStatus::Failed);
    EXPECT_EQ(station->CreateStationWith(3, {"Цех", "_CEH001"}).status, NewNodeStatus::Failed);
    // Deleting keeps the storage. The directory still holds its INF file and its machine.
    EXPECT_EQ(Root().DeleteChild(*station), DeleteResult::StorageKept);
    EXPECT_EQ(velmar::test::ReadBytes(inf), bytes);
    EXPECT_THAT(EntryNames(fixture.Plant() / "_STAN005"), ElementsAre("UNIT_D.INF", "_AGR001"));
    // Its machine has a writable file, but is not usable below a read-only station.
    TDBLevel* machine = Child(*station, "Старый насос");
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->IsEnabled());
    // The machine's delete command 44 is absent too.
    EXPECT_FALSE(Offers(*machine, 44));
}

TEST_F(ArchiveKindsTest, RenameStation_writesTheNewNameIntoItsInfFile) {
    TStantionDBLevel* shop = Shop();
    // A sibling machine has the first name.
    ui.editReplies = {std::string("н-4 резервный"), std::string("Цех очистки")};
    EXPECT_EQ(shop->Rename(), RenameResult::Renamed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Такое имя уже существует !");
    EXPECT_EQ(shop->GetName(), "Цех очистки");
    // The shop's INF file is spelled in lower case on disk. The rename rewrites that file and
    // keeps its other lines, such as Date.
    const std::vector<std::string> lines = StoredLines(ShopDir() / "unit_d.inf");
    EXPECT_THAT(lines, Contains("Name=Цех очистки"));
    EXPECT_THAT(lines, Contains("Date=15.01.2024"));
    // The file keeps its spelling on disk; no second INF file appears.
    EXPECT_THAT(EntryNames(ShopDir()), Not(Contains("UNIT_D.INF")));
    EXPECT_EQ(shop->GetPromptText(kPromptRename), "Наименование цеха");
}

TEST_F(ArchiveKindsTest, RenameToACharacterCp1251CannotHold_isRefusedAndTheStationStaysListed) {
    // The reported case: "★" became "?" in the INF file, which reads back as "no name", and the shop with
    // its machines and measurements was gone from the tree at the next start.
    const fs::path inf = ShopDir() / "unit_d.inf";
    const std::string before = velmar::test::ReadBytes(inf);
    // Both typed names are refused. The message lists each character cp1251 cannot hold once, in
    // order of first appearance and separated by a space: "Цех ★ №2 ☃★" gives "★ ☃".
    ui.editReplies = {std::string("★"), std::string("Цех ★ №2 ☃★")};
    EXPECT_EQ(Shop()->Rename(), RenameResult::NotRenamed);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ★");
    EXPECT_EQ(ui.messages[1].text, "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ★ ☃");
    EXPECT_EQ(ui.messages[1].type, common::DialogType::Error);
    // Asked again with what was typed, so it can be mended.
    ASSERT_EQ(ui.editOffered.size(), 3u);
    EXPECT_EQ(ui.editOffered[1], "★");
    EXPECT_EQ(Shop()->GetName(), kShop);
    EXPECT_EQ(velmar::test::ReadBytes(inf), before);

    // The old session is destroyed before reopening from disk. The shop, its machine and its
    // measurement must all still be found.
    session.reset();
    session = fixture.Open(&ui, &dialogs);
    ASSERT_NE(Shop(), nullptr);
    EXPECT_NE(Machine1(), nullptr);
    EXPECT_NE(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"), nullptr);
}

// Both creations are rejected before anything is written, and no entry appears in either
// directory.
TEST_F(ArchiveKindsTest, CreateWithACharacterCp1251CannotHold_isRefusedBeforeAnythingIsWritten) {
    const std::vector<std::string> plant = EntryNames(fixture.Plant());
    const std::vector<std::string> station = EntryNames(fixture.Plant() / "_STAN001");
    EXPECT_EQ(Root().CreateStationWith(2, {"Станция ✓", "_STAN020"}).status, NewNodeStatus::Rejected);
    EXPECT_EQ(Station1()->CreateMachineWith({"Насос €✓", "_AGR020", "NS_D320.psp", ""}).status,
              NewNodeStatus::Rejected);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓");
    // The euro sign is held by cp1251, so only "✓" is named, and both messages read alike.
    EXPECT_EQ(ui.messages[1].text, ui.messages[0].text) << "the euro sign is in cp1251";
    EXPECT_EQ(EntryNames(fixture.Plant()), plant);
    EXPECT_EQ(EntryNames(fixture.Plant() / "_STAN001"), station);
    // The same names without the misfit go through.
    EXPECT_EQ(Station1()->CreateMachineWith({"Насос €", "_AGR020", "NS_D320.psp", ""}).status,
              NewNodeStatus::Created);
}

// Because one file below is read-only, nothing of the station is removed: the measurement file
// stays and the station stays listed.
TEST_F(ArchiveKindsTest, DeleteStation_removesItsWholeDirectoryUnlessSomethingInsideIsReadOnly) {
    // _STAN001 holds a read-only machine: nothing of it goes.
    EXPECT_EQ(Root().DeleteChild(*Station1()), DeleteResult::StorageKept);
    EXPECT_TRUE(fs::exists(fixture.Plant() / "_STAN001" / "_CEH001" / "_AGR001" / "M3240115.001"));
    EXPECT_NE(Station1(), nullptr);

    auto* store = As<TStantionDBLevel>(Child(Root(), kStore));
    // The confirmation is answered yes. The store's directory is spelled "_Stan004" and is removed
    // whole.
    ui.messageReplies = {common::kResultYes};
    EXPECT_EQ(Root().ConfirmDeleteChild(*store), DeleteResult::Deleted);
    EXPECT_EQ(ui.messages.back().text, "Удалить станцию \"Склад\" ?");
    EXPECT_FALSE(fs::exists(fixture.Plant() / "_Stan004"));
    EXPECT_EQ(Child(Root(), kStore), nullptr);
}

// ---- Machines ---------------------------------------------------------------------------------------------

TEST_F(ArchiveKindsTest, CreateMachine_writesUnitAWithPassportAndNameSet) {
    // Answers are in mixed case. The stored lines use the files' on-disk spelling, and the
    // directory gets its "_".
    dialogs.machineReplies = {MachineAnswers{"Насос новый", "AGR010", "ns_d320.PSP", "NS4.nam"}};
    int command = 26;
    EXPECT_EQ(Station1()->ExecuteCommand(command), RefreshCode::Children);

    ASSERT_EQ(dialogs.machineRequests.size(), 1u);
    const MachineDialogRequest& request = dialogs.machineRequests[0];
    EXPECT_EQ(request.caption, "Привязка агрегата");
    // Numbering is per parent directory. _AGR001 is free directly under _STAN001, although the
    // shop below it has one.
    EXPECT_EQ(request.proposedDirectory, "_AGR001");
    // Only groups offered for new machines (middle field 0) that have a passport.
    ASSERT_EQ(request.groups.size(), 1u);
    EXPECT_EQ(request.groups[0].code, "NS_");
    // Four passports and one name set are offered, the set by its display name.
    EXPECT_EQ(request.passports.size(), 4u);
    ASSERT_EQ(request.nameSets.size(), 1u);
    EXPECT_EQ(request.nameSets[0].name, "Вентилятор, два подшипника");

    const fs::path dir = fixture.Plant() / "_STAN001" / "_AGR010";
    EXPECT_THAT(EntryNames(dir), ElementsAre("UNIT_A.INF"));
    const std::vector<std::string> lines = StoredLines(dir / "UNIT_A.INF");
    // Ten lines: the [Main] section, the blank line, then [Arch12] with Enabled, Psp, Svet and
    // Names.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "[Main]");
    EXPECT_EQ(lines[1], "Name=Насос новый");
    EXPECT_EQ(lines[5], "[Arch12]");
    EXPECT_EQ(lines[6], "Enabled=1");
    // The files as they are spelled on disk.
    EXPECT_EQ(lines[7], "Psp=NS_D320.psp");
    EXPECT_EQ(lines[8], "Svet=0");
    EXPECT_EQ(lines[9], "Names=ns4.nam");

    auto* machine = As<TAgregatDBLevel>(Child(*Station1(), "Насос новый"));
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->NameSet(), Root().FindNameSet("ns4.nam"));
    EXPECT_EQ(machine->GetPassportFileName(), "NS_D320.psp");
    // The machine resolves the name set to the root's node. With no measurements, its state is 0.
    EXPECT_EQ(machine->GetState(), 0);
}

TEST_F(ArchiveKindsTest, CreateMachine_reportsEachWrongAnswerAndAsksAgain) {
    // Five wrong answers, one per check: unknown passport, unknown name set, directory clash, name
    // clash, and a separator in the directory. ScriptedDialogs returns nullopt for the sixth
    // request, which cancels.
    dialogs.machineReplies = {
        MachineAnswers{"Насос", "_AGR011", "NOPE.psp", ""},
        MachineAnswers{"Насос", "_AGR011", "NS_D320.psp", "none.nam"},
        MachineAnswers{"Насос", "agr004", "NS_D320.psp", ""},
        MachineAnswers{"н-4 РЕЗЕРВНЫЙ", "_AGR011", "NS_D320.psp", ""},
        MachineAnswers{"Насос", "_AGR/011", "NS_D320.psp", ""},
    };
    EXPECT_EQ(Station1()->CreateMachine(), CreateResult::NotCreated);
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) {
        texts.push_back(m.text);
    }
    // Five errors. Only the first four texts are checked.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "Нет паспорта");
    EXPECT_EQ(texts[1], "Нет файла наименований");
    // "agr004" matches _AGR004 once the "_" is added and case is ignored. The message quotes the
    // typed form with its "_".
    EXPECT_EQ(texts[2], "Такой директорий _agr004 уже существует !");
    // "н-4 РЕЗЕРВНЫЙ" clashes with "Н-4 резервный" regardless of case.
    EXPECT_EQ(texts[3], "Такой технологический индекс уже существует !");
    EXPECT_EQ(dialogs.machineRequests.size(), 6u);
    EXPECT_FALSE(fs::exists(fixture.Plant() / "_STAN001" / "_AGR011"));
}

TEST_F(ArchiveKindsTest, Machine_noPassportFlagComesFromItsGroupOrADirectoryNamedUnderscore) {
    // Н-1 has a passport. The name-set machine's group marks it as having none, and the bare
    // machine has none either.
    EXPECT_FALSE(Machine1()->NoPassport());
    EXPECT_TRUE(NameSetMachine()->NoPassport());  // group VN has flag bit 1
    auto* bare = As<TAgregatDBLevel>(Child(*Station1(), "Группа без паспорта"));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->NoPassport());
    // The machine value is the day count of 1 June 2023.
    EXPECT_EQ(Machine1()->GetMachineValue(), common::EncodeDayCount(2023, 6, 1));
}

TEST_F(ArchiveKindsTest, MachineState_followsTheLastMeasurementAndIsWrittenOnlyWhenItChanges) {
    TAgregatDBLevel* machine = Machine1();
    // Loading the measurements recomputes the state from the last one. Since 6 differs from the
    // stored value, it is written as Svet=6.
    machine->EnsureChildren();
    EXPECT_EQ(machine->GetState(), 6);
    EXPECT_THAT(StoredLines(ShopDir() / "_AGR001" / "UNIT_A.INF"), Contains("Svet=6"));

    // The read-only machine follows its measurement in memory only.
    auto* readOnly = As<TAgregatDBLevel>(Child(*Station1(), kReadOnlyMachine));
    // The read-only machine's INF bytes, which must not change when its state is recomputed.
    const fs::path inf = fixture.Plant() / "_STAN001" / "_AGR004" / "UNIT_A.INF";
    const std::string bytes = velmar::test::ReadBytes(inf);
    readOnly->EnsureChildren();
    EXPECT_EQ(readOnly->GetState(), 0);
    EXPECT_EQ(velmar::test::ReadBytes(inf), bytes);

    // A measurement's new state moves the machine.
    As<TZamerDBLevel>(Child(*machine, "Замер от 01.03.2024 в 07:45:00"))->SetState(kStateBlue);
    // The measurement of 01.03.2024 is the machine's last, so the machine takes its state, written
    // as Svet=9.
    EXPECT_EQ(machine->GetState(), kStateBlue);
    EXPECT_THAT(StoredLines(ShopDir() / "_AGR001" / "UNIT_A.INF"), Contains("Svet=9"));
    // A negative state is stored as 0.
    machine->SetState(-5);
    EXPECT_EQ(machine->GetState(), 0);
}

// Expanding a machine takes its regular measurement files and links to them, latest last and equal moments
// in name order whatever the case; anything else under a measurement's name is passed over, and nothing
// under such a name stalls or breaks the listing.
TEST_F(ArchiveKindsTest, MachineListing_takesRegularFilesAndLinksToThemInMomentThenNameOrder) {
    // The machine directory of Н-1 and a directory outside it that holds a link target.
    const fs::path dir = ShopDir() / "_AGR001";
    const fs::path elsewhere = fixture.Temp() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::copy_file(dir / "M3240115.001", elsewhere / "linked.001");
    common::SetReadOnly(elsewhere / "linked.001", true);
    // Copies keep the moment of 15.01.2024 10:20:30.
    fs::copy_file(dir / "M3240115.001", dir / "m3240115.003");
    // Copies 002 and 003 share one moment with 001, so they sort by name regardless of case.
    fs::copy_file(dir / "M3240115.001", dir / "M3240115.002");
    fs::copy_file(dir / "M3240115.001", dir / ".M3240115.009");  // being written
    // The link to a read-only copy is listed as 004. The dangling link 005, directory 006, FIFO
    // 007, 700-byte stub 008 and dot-file 009 are all passed over. The FIFO must not be opened,
    // since opening it would block.
    fs::create_symlink(elsewhere / "linked.001", dir / "M3240115.004");
    fs::create_symlink(elsewhere / "gone.001", dir / "M3240115.005");
    fs::create_directory(dir / "M3240115.006");
    ASSERT_EQ(::mkfifo((dir / "M3240115.007").c_str(), 0600), 0);
    velmar::test::WriteBytes(dir / "M3240115.008",
                             velmar::test::ReadBytes(dir / "M3240115.001").substr(0, 700));

    TAgregatDBLevel* machine = Machine1();
    // Children are freed first, so EnsureChildren reads the directory again with the new entries.
    machine->FreeChildren();
    machine->EnsureChildren();
    std::vector<std::string> files;
    for (int i = 0; i < machine->ChildCount(); ++i) {
        const auto* measurement = As<TZamerDBLevel>(machine->ChildAt(i));
        ASSERT_NE(measurement, nullptr);
        EXPECT_EQ(measurement->GetPath().parent_path(), dir);
        files.push_back(measurement->GetPath().filename().string());
    }
    EXPECT_THAT(files, ElementsAre("M3240115.001", "M3240115.002", "m3240115.003", "M3240115.004",
                                   "m3240210.001", "M3240301.001"));
    // The first four share the moment of 15.01.2024 10:20:30. Only the link, entry 3, takes its
    // target's read-only attribute and flag word.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(files[static_cast<std::size_t>(i)]);
        const auto* node = As<TZamerDBLevel>(machine->ChildAt(i));
        EXPECT_EQ(node->GetName(), "Замер от 15.01.2024 в 10:20:30");
        // The link's target is read-only, and the link is taken as its target.
        EXPECT_EQ(node->IsReadOnly(), i == 3);
        EXPECT_EQ(node->GetFlags(), i == 3 ? TZamerDBLevel::kReadOnlyFlags : TZamerDBLevel::kFlags);
    }
}

TEST_F(ArchiveKindsTest, DeletingTheLastMeasurement_setsTheMachineStateToGreen) {
    // The name-set machine has a single measurement, and its state is yellow.
    TAgregatDBLevel* machine = NameSetMachine();
    machine->EnsureChildren();
    ASSERT_EQ(machine->GetState(), kStateYellow);
    TDBLevel* zamer = Child(*machine, "Замер от 20.01.2024 в 11:00:00");
    ui.messageReplies = {common::kResultYes};
    // After its only measurement is deleted, the state falls back to green and is written as
    // Svet=0.
    EXPECT_EQ(machine->ConfirmDeleteChild(*zamer), DeleteResult::Deleted);
    EXPECT_EQ(machine->GetState(), kStateGreen);
    EXPECT_THAT(EntryNames(ShopDir() / "_agr002"), ElementsAre("UNIT_A.INF"));
    EXPECT_THAT(StoredLines(ShopDir() / "_agr002" / "UNIT_A.INF"), Contains("Svet=0"));
}

TEST_F(ArchiveKindsTest, DeleteAllMeasurements_keepsReadOnlyFilesAndSaysWhy) {
    TAgregatDBLevel* machine = Machine1();
    // Captions 52 and 53 differ. Both delete all measurements, and 53 is confirmed with "Удалить
    // все замеры ?".
    EXPECT_EQ(Caption(*machine, 52), "Удалить все");
    EXPECT_EQ(Caption(*machine, 53), "Удалить все замеры");
    ui.messageReplies = {common::kResultYes};
    int command = 53;
    EXPECT_EQ(machine->ExecuteCommand(command), RefreshCode::Children);
    // The confirmation, then one message for the read-only file m3240210.001, which is kept. The
    // remaining measurement sets the machine's state to red.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Удалить все замеры ?");
    EXPECT_EQ(ui.messages[1].text, "Не могу записать в файл с атрибутом 'только для чтения'");
    EXPECT_THAT(EntryNames(ShopDir() / "_AGR001"), ElementsAre("UNIT_A.INF", "m3240210.001"));
    EXPECT_EQ(machine->ChildCount(), 1);
    EXPECT_EQ(machine->GetState(), kStateRed);

    // Declining deletes nothing.
    ui.messages.clear();
    // Command 52 on the other machine returns None, and its measurement file stays.
    command = 52;
    EXPECT_EQ(NameSetMachine()->ExecuteCommand(command), RefreshCode::None);
    EXPECT_THAT(EntryNames(ShopDir() / "_agr002"), Contains("M3240120.001"));
}

TEST_F(ArchiveKindsTest, ReadOnlyMachine_isNeverWrittenOrDeleted) {
    auto* machine = As<TAgregatDBLevel>(Child(*Station1(), kReadOnlyMachine));
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->IsEnabled());
    // Commands 4, 12, 44, 52, 53 and 86 are all absent on the read-only machine.
    for (int command : {4, 12, 44, 52, 53, 86}) {
        EXPECT_FALSE(Offers(*machine, command)) << command;
    }
    const fs::path dir = fixture.Plant() / "_STAN001" / "_AGR004";
    const std::string bytes = velmar::test::ReadBytes(dir / "UNIT_A.INF");
    ui.editReplies = {std::string("Другое имя")};
    EXPECT_EQ(machine->Rename(), RenameResult::NotRenamed);
    // Direct calls that would write (values, state, delete-all, delete) all leave the INF bytes
    // and the directory's entries as they were.
    machine->SetMachineValues(45000, 0);
    machine->SetState(kStateRed);
    int command = 53;
    ui.messageReplies = {common::kResultYes};
    EXPECT_EQ(machine->ExecuteCommand(command), RefreshCode::None);
    EXPECT_EQ(Station1()->DeleteChild(*machine), DeleteResult::StorageKept);
    EXPECT_EQ(velmar::test::ReadBytes(dir / "UNIT_A.INF"), bytes);
    EXPECT_THAT(EntryNames(dir), ElementsAre("M3240105.001", "UNIT_A.INF"));
}

TEST_F(ArchiveKindsTest, RenameAndDeleteMachine_touchExactlyItsFiles) {
    TAgregatDBLevel* machine = Machine1();
    // The first name clashes with the sibling "ДН-10 вытяжной". The second is written, and the Psp
    // line stays.
    ui.editReplies = {std::string("ДН-10 вытяжной"), std::string("Н-1 основной")};
    EXPECT_EQ(machine->Rename(), RenameResult::Renamed);
    EXPECT_EQ(ui.messages.at(0).text, "Такое имя уже существует !");
    const std::vector<std::string> lines = StoredLines(ShopDir() / "_AGR001" / "UNIT_A.INF");
    EXPECT_THAT(lines, Contains("Name=Н-1 основной"));
    EXPECT_THAT(lines, Contains("Psp=NS_D320.psp"));

    const fs::path other = ShopDir() / "_agr002";
    const std::vector<std::string> before = EntryNames(other);
    ui.messageReplies = {common::kResultYes};
    // The first delete keeps everything, because of the read-only m3240210.001. Once its attribute
    // is cleared, the second delete removes the whole _AGR001 directory, and the sibling _agr002
    // is not touched.
    EXPECT_EQ(Shop()->ConfirmDeleteChild(*machine), DeleteResult::StorageKept);  // a read-only file inside
    common::SetReadOnly(ShopDir() / "_AGR001" / "m3240210.001", false);
    ui.messageReplies = {common::kResultYes};
    EXPECT_EQ(Shop()->ConfirmDeleteChild(*machine), DeleteResult::Deleted);
    // The confirmation quotes the machine's new name.
    EXPECT_EQ(ui.messages.back().text, "Удалить агрегат \"Н-1 основной\" ?");
    EXPECT_FALSE(fs::exists(ShopDir() / "_AGR001"));
    EXPECT_EQ(EntryNames(other), before);
}

TEST_F(ArchiveKindsTest, UpdateMark_marksNodesThatHoldSomething) {
    // A node is marked busy when it holds something. The machine without a passport holds nothing,
    // and so it does not offer command 52.
    Station1()->UpdateMark();
    EXPECT_TRUE(Station1()->IsBusy());
    auto* bare = As<TAgregatDBLevel>(Child(*Station1(), "Группа без паспорта"));
    bare->UpdateMark();
    EXPECT_FALSE(bare->IsBusy());
    EXPECT_FALSE(Offers(*bare, 52));
    Machine1()->UpdateMark();
    EXPECT_TRUE(Machine1()->IsBusy());
    Root().UpdateMark();
    EXPECT_TRUE(Root().IsBusy());
}

TEST_F(ArchiveKindsTest, WindowCommands_goToTheUserInterface) {
    // Whatever RunWindowCommand returns is passed back from ExecuteCommand.
    dialogs.windowResult = RefreshCode::Children;
    auto* zamer = As<TZamerDBLevel>(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"));
    TNaprPreobrDBLevel* direction = zamer->FindChannel(2);
    int command = 0;
    // Command 0 on a direction and 86 on a machine go to RunWindowCommand with the node itself.
    EXPECT_EQ(direction->ExecuteCommand(command), RefreshCode::Children);
    command = 86;
    EXPECT_EQ(Machine1()->ExecuteCommand(command), RefreshCode::Children);
    // Commands 62 and 63 go to ShowInfo with info numbers 1 and 2. Both are recorded against the
    // measurement, including 63 issued from the marker channel 7.
    command = 62;
    zamer->ExecuteCommand(command);
    command = 63;
    zamer->FindChannel(7)->ExecuteCommand(command);  // the marker, directly under the measurement
    EXPECT_THAT(dialogs.windowCommands,
                ElementsAre(std::make_pair(static_cast<const TDBLevel*>(direction), 0),
                            std::make_pair(static_cast<const TDBLevel*>(Machine1()), 86)));
    EXPECT_THAT(dialogs.infos, ElementsAre(std::make_pair(static_cast<const TDBLevel*>(zamer), 1),
                                           std::make_pair(static_cast<const TDBLevel*>(zamer), 2)));
}

// A transform engine that halves every element and makes a spectrum of it.
class HalvingEngine : public ITransformEngine {
  public:
    // Copies the source header, marks the result as kind 4 with the source's count, and fills the
    // result with each value halved.
    bool Convert(const TDataHeader& sourceHeader, std::span<const double> source, TransformParams& params,
                 TDataHeader& resultHeader, std::vector<double>& result, const TransformProgress&) override {
        resultHeader = sourceHeader;
        resultHeader.Kind = 4;
        resultHeader.Count = static_cast<std::int32_t>(source.size());
        result.clear();
        for (double v : source) {
            result.push_back(v / 2);
        }
        // Sets the requested kind on the parameters as well, and reports success.
        params.TargetKind = 4;
        return true;
    }
};

TEST_F(ArchiveKindsTest, DerivedData_ofADirectionIsADirectionOfTheSameChannel) {
    HalvingEngine engine;
    // The engine is a stack object set by address on the session's context. It lives to the end of
    // the test.
    session->Context().transformEngine = &engine;
    auto* zamer = As<TZamerDBLevel>(Child(*NameSetMachine(), "Замер от 20.01.2024 в 11:00:00"));
    TNaprPreobrDBLevel* direction = zamer->FindDirection(2, 2);
    TransformParams params;
    params.Valid = 1;
    params.TargetKind = 4;
    // The derived node is a direction of the same point 2, direction 2 and channel 8, at the
    // derived level, with the spectrum icon and the source's name.
    TDBLevel* derived = direction->FindOrCreateTransform(params);
    ASSERT_NE(derived, nullptr);
    auto* napr = dynamic_cast<TNaprPreobrDBLevel*>(derived);
    ASSERT_NE(napr, nullptr);
    EXPECT_EQ(napr->GetLevelNumber(), kLevelDerived);
    EXPECT_EQ(napr->GetPointNumber(), 2);
    EXPECT_EQ(napr->GetDirectionNumber(), 2);
    EXPECT_EQ(napr->ChannelNumber(), 8);
    EXPECT_EQ(napr->GetIconKey(), "NAPR_SPECTR");
    EXPECT_EQ(napr->GetName(), direction->GetName());
    // The first value after halving is -1.25, which means channel 8 starts at -2.5.
    EXPECT_DOUBLE_EQ(napr->Y(1), -2.5 / 2);
    // Asking again with the same parameters returns the same node. The two releases match the two
    // requests.
    EXPECT_EQ(direction->FindOrCreateTransform(params), derived);
    direction->ReleaseTransform(derived);
    direction->ReleaseTransform(derived);
}

TEST_F(ArchiveKindsTest, Directions_ofAChannelWithANaNStepAreRefusedWithTheReadError) {
    // Channel 1 of the writable measurement. Its record's step is replaced with NaN on disk before
    // it is locked.
    TNaprPreobrDBLevel* direction =
        As<TZamerDBLevel>(Child(*Machine1(), "Замер от 15.01.2024 в 10:20:30"))->FindChannel(1);
    ASSERT_NE(direction, nullptr);
    {
        TZamerFile file = TZamerFile::OpenFile(direction->GetPath());
        TChannelRecord record = file.GetChannel(1);
        record.step = std::numeric_limits<double>::quiet_NaN();
        ASSERT_TRUE(file.SetChannel(1, record));
    }
    // A NaN step makes LockData throw EFailOpenFile with string-table text 702. The lock count
    // stays 0 and no values are kept.
    try {
        direction->LockData();
        ADD_FAILURE() << "a channel with a NaN step opened";
        direction->UnlockData();
    } catch (const EFailOpenFile& e) {
        EXPECT_EQ(std::string(e.what()), common::LoadText(702));
    }
    EXPECT_EQ(direction->LockCount(), 0);
    EXPECT_TRUE(direction->Values().empty());
}

TEST(NodeDateTest, UndecodableDates_showTheProgramsDefaultDateNotDayZero) {
    // A test of its own, because the fixture files are altered before any session opens them.
    FixtureArchive fixture;
    // The store's date names 31 February, a day that does not exist.
    const fs::path store = fixture.Plant() / "_Stan004";
    velmar::test::WriteBytes(
        store / "UNIT_D.INF",
        common::Utf8ToCp1251("[Main]\r\nName=Склад\r\nDate=31.02.2024\r\nTime=08:00:00\r\n"));
    // The machine's INF file with its dates replaced by texts no date reads from.
    const fs::path unit = fixture.Plant() / "_STAN001" / "_CEH001" / "_AGR001" / "UNIT_A.INF";
    std::string inf = velmar::test::ReadBytes(unit);
    // Only the first occurrence of each key is changed, so that value no longer reads as a date.
    // The ASSERT stops the test if a key is absent from the file.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Date=", "Date=x"},
                                   std::pair<std::string, std::string>{"DateLastRem=", "DateLastRem=??"}}) {
        const std::size_t at = inf.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        inf.replace(at, from.size(), to);
    }
    velmar::test::WriteBytes(unit, inf);
    // A measurement whose header says month 13 (the u16 month field sits at byte 89).
    const fs::path measurement = fixture.Plant() / "_STAN001" / "_CEH001" / "_AGR001" / "M3240115.001";
    // The moment of M3240115.001 is made unreadable by giving its month field the value 13.
    std::string bytes = velmar::test::ReadBytes(measurement);
    bytes[89] = 13;
    bytes[90] = 0;
    velmar::test::WriteBytes(measurement, bytes);

    test::ScriptedUi ui;
    ScriptedDialogs dialogs;
    std::unique_ptr<ArchiveSession> session = fixture.Open(&ui, &dialogs);
    TDBLevel* station = Child(session->Root(), kStore);
    ASSERT_NE(station, nullptr);
    auto* machine1 = As<TAgregatDBLevel>(Walk(session->Root(), {kStation1, kShop, kMachine1}));
    ASSERT_NE(machine1, nullptr);
    TDBLevel* zamer = nullptr;
    machine1->EnsureChildren();
    // The measurement is found by file name, since its displayed name depends on the altered date.
    for (int i = 0; i < machine1->ChildCount(); ++i) {
        if (auto* z = dynamic_cast<TZamerDBLevel*>(machine1->ChildAt(i));
            z != nullptr && z->GetPath().filename() == "M3240115.001") {
            zamer = z;
        }
    }
    ASSERT_NE(zamer, nullptr);

    // Each of the four undecodable dates formats as 01.01.1997 00:00:00.
    const struct {
        const char* what;
        double date;
    } rows[] = {
        {"station date", station->GetDateTime()},
        {"machine date", machine1->GetDateTime()},
        {"machine repair date", machine1->DateLastRepair()},
        {"measurement moment", zamer->GetDateTime()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(common::FormatIniDate(row.date), "01.01.1997");
        EXPECT_EQ(common::FormatIniTime(row.date), "00:00:00");
    }
    // The measurement's name is built from the moment and must not show the year 1899.
    EXPECT_EQ(zamer->GetName().find("1899"), std::string::npos) << zamer->GetName();
}

TEST(OpenArchiveTest, OpensTheDirectoryMainIniNamesOrTheOneGiven) {
    FixtureArchive fixture;
    // Without a directory given, the one MAIN.INI names is opened, and its slot and deepest
    // station level come with it.
    std::unique_ptr<ArchiveSession> session = ArchiveSession::Open(fixture.Home());
    EXPECT_EQ(session->Root().GetName(), "Тестовый архив");
    EXPECT_EQ(session->Root().GetPath(), fixture.Plant());
    EXPECT_TRUE(session->Root().HasProgram(12));
    EXPECT_EQ(session->Root().DeepestStationLevel(), 3);

    // A given directory with a trailing separator is opened as the directory itself, and the name
    // still comes from the home settings.
    std::unique_ptr<ArchiveSession> other =
        ArchiveSession::Open(fixture.Home(), fixture.Plant() / "_STAN001" / "");
    EXPECT_EQ(other->Root().GetPath(), fixture.Plant() / "_STAN001");
    EXPECT_EQ(other->Root().GetName(), "Тестовый архив");
    // A directory that does not exist throws EFailOpenFile.
    EXPECT_THROW(ArchiveSession::Open(fixture.Home(), fixture.Temp() / "nothing"), EFailOpenFile);
}

}  // namespace
}  // namespace velmar::archive

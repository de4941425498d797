// The route editor's model: machines added from the demo archive, parameters applied, deletion, the panel's
// numbers, the file written with flags from the tree and the new file names.

#include "routes/RouteTreeModel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RouteTestSupport.hpp"
#include "archive/NodeTestSupport.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "common/codec/DayCount.hpp"
#include "routes/RouteFile.hpp"

namespace velmar::routes {
namespace {

namespace fs = std::filesystem;
using archive::TDBLevel;
using test::RouteBytes;
using velmar::test::ReadBytes;
using velmar::test::TempDir;
using velmar::test::WriteBytes;

// kStation is the demo archive's top-level station every model here is rooted on, and kShop is a
// shop directly under it; captions and the stations[] path of new records are compared against
// these exact names.
constexpr const char* kStation = "Насосная станция №1";
constexpr const char* kShop = "Цех водоподготовки";

// A machine whose every entry is a point without a channel.
class PointsOnlyMachine : public archive::test::NamedNode {
  public:
    PointsOnlyMachine(archive::ArchiveContext& context, TDBLevel* parent)
        : NamedNode(context, parent, "Только точки", archive::kLevelMachine, archive::kLevelKindMachine) {}
    int GetChannelCount() const override { return 3; }
    // Every lookup succeeds, so AddMachine does find entries to read; it ends up with no channel
    // children only because each entry is marked as a point, not because the lookups fail.
    bool GetChannelInfo(int channel, archive::ChannelInfo& info) const override {
        info = archive::ChannelInfo{"Точка", "Т", true, channel, -1};
        return true;
    }
};

// Each test builds its own RouteTreeModel over the shared demo archive, so models never see one
// another's nodes.
class RouteTreeModelTest : public ::testing::Test {
  protected:
    archive::TPathDBLevel& Station() {
        // Station() is the path level every station-rooted model in this fixture is built on and
        // the starting point of Machine().
        return *dynamic_cast<archive::TPathDBLevel*>(test::Child(demo_.Root(), kStation));
    }
    // Names are walked downward from the station, so {kShop, "Н-1 питательный"} is a machine
    // inside the shop, while {"Н-3 подпиточный"} is one placed directly under the station.
    TDBLevel& Machine(std::initializer_list<const char*> path) {
        TDBLevel* at = &Station();
        for (const char* name : path) {
            at = test::Child(*at, name);
        }
        return *at;
    }
    // Counts descendants without the node itself: a shop holding one machine with N channels
    // counts 1 + N.
    static int Count(const RouteNode& node) {
        int n = 0;
        for (const auto& child : node.children) {
            n += 1 + Count(*child);
        }
        return n;
    }

    test::DemoArchive demo_;
};

TEST_F(RouteTreeModelTest, AddMachine_addsTheChainOfStationsAndOneRecordPerChannel) {
    RouteTreeModel model(&Station(), {}, nullptr);
    TDBLevel& machine = Machine({kShop, "Н-1 питательный"});
    RouteNode* node = model.AddMachine(machine, RouteParameters{2, 4, 1600, 10, 5000, 4, true});
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(model.Root().children.size(), 1u);
    const RouteNode& shop = *model.Root().children[0];
    EXPECT_EQ(shop.caption, kShop);
    // The shop node is a station-level record: level 3, its station path filled, and no machine
    // name.
    EXPECT_EQ(shop.item->level, 3);
    EXPECT_EQ(shop.item->stations[0], kStation);
    EXPECT_EQ(shop.item->stations[1], kShop);
    EXPECT_EQ(shop.item->machine, "");
    ASSERT_EQ(shop.children.size(), 1u);
    EXPECT_EQ(shop.children[0].get(), node);
    EXPECT_EQ(node->item->level, 7);
    EXPECT_EQ(node->item->machine, "Н-1 питательный");
    EXPECT_EQ(node->item->objectName, "Н-1 питательный");

    // Counts only entries whose lookup succeeds and that are not points; the model must create
    // exactly that many children, starting from channel 1.
    int channels = 0;
    for (int c = 1; c <= machine.GetChannelCount(); ++c) {
        archive::ChannelInfo info;
        channels += machine.GetChannelInfo(c, info) && !info.pointOnly ? 1 : 0;
    }
    ASSERT_GT(channels, 0);
    ASSERT_EQ(static_cast<int>(node->children.size()), channels);
    const TRouteItem& first = *node->children[0]->item;
    EXPECT_EQ(first.level, 10);
    EXPECT_EQ(first.channel, 1);
    EXPECT_EQ(first.itemName, machine.GetChannelName(1, 14));
    EXPECT_EQ(first.machine, "Н-1 питательный");
    EXPECT_EQ(first.stations[1], kShop);
    // Every channel record carries the parameters given to AddMachine.
    EXPECT_EQ(first.Parameters(), (RouteParameters{2, 4, 1600, 10, 5000, 4, true}));

    // Records flattens the tree in order (shop, machine, channels), so there are 2 + channels
    // entries. The shop has no next because it is the only chain; records[2] has a next because a
    // second channel follows it; the last channel has neither a next nor children.
    const std::vector<TRouteItem> records = model.Records();
    ASSERT_EQ(records.size(), 2u + static_cast<std::size_t>(channels));
    EXPECT_EQ(records[0].hasChildren, 1);
    EXPECT_EQ(records[0].hasNext, 0);
    EXPECT_EQ(records[1].hasChildren, 1);
    EXPECT_EQ(records[2].hasNext, 1);
    EXPECT_EQ(records.back().hasNext, 0);
    EXPECT_EQ(records.back().hasChildren, 0);
}

// A second add of the same machine makes a separate chain instead of merging. With 4 channels,
// each chain is shop + machine + 4 = 6 records, giving 12 in all.
TEST_F(RouteTreeModelTest, AddMachine_sameMachineTwiceGivesTwoChains) {
    RouteTreeModel model(&Station(), {}, nullptr);
    TDBLevel& machine = Machine({kShop, "Н-2 питательный"});
    model.AddMachine(machine, RouteParameters{});
    model.AddMachine(machine, RouteParameters{});
    ASSERT_EQ(model.Root().children.size(), 2u);
    EXPECT_EQ(Count(*model.Root().children[0]), Count(*model.Root().children[1]));
    const std::vector<TRouteItem> records = model.Records();
    EXPECT_EQ(records[0].hasNext, 1);  // the first chain is followed by the second
    EXPECT_EQ(records.size(), 2u * static_cast<std::size_t>(1 + Count(*model.Root().children[0])));
}

TEST_F(RouteTreeModelTest, AddMachine_machineWithoutChannelsAddsItsNodeOnly) {
    RouteTreeModel model(&Station(), {}, nullptr);
    // Created with the station as parent, so AddMachine takes it as one of the station's machines.
    PointsOnlyMachine machine(demo_.Session().Context(), &Station());
    RouteNode* node = model.AddMachine(machine, RouteParameters{});
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->children.empty());
    EXPECT_EQ(model.Records().front().hasChildren, 0);
}

// Two refusals: a shop is no machine, and a machine under another top-level entry is not in this
// station. Neither leaves a node behind.
TEST_F(RouteTreeModelTest, AddMachine_refusesWhatIsNoMachineOfTheStation) {
    RouteTreeModel model(&Station(), {}, nullptr);
    EXPECT_EQ(model.AddMachine(*test::Child(Station(), kShop), RouteParameters{}), nullptr);
    TDBLevel* other = test::Child(demo_.Root(), "Котельная");
    ASSERT_NE(other, nullptr);
    // Children must be loaded before ChildCount and ChildAt can see them.
    other->EnsureChildren();
    TDBLevel* foreign = nullptr;
    // Takes the first child that IsArchiveMachine accepts; the loop condition ends the search once
    // one is found.
    for (int i = 0; i < other->ChildCount() && foreign == nullptr; ++i) {
        foreign = IsArchiveMachine(other->ChildAt(i)) ? other->ChildAt(i) : nullptr;
    }
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(model.AddMachine(*foreign, RouteParameters{}), nullptr);
    EXPECT_TRUE(model.Root().children.empty());
}

TEST_F(RouteTreeModelTest, Apply_onStationChangesEveryChannelBelowAndRenamesOnlyIt) {
    RouteTreeModel model(&Station(), {}, nullptr);
    model.AddMachine(Machine({kShop, "Н-1 питательный"}), RouteParameters{});
    model.AddMachine(Machine({"Н-3 подпиточный"}), RouteParameters{});
    RouteNode& shop = *model.Root().children[0];
    const RouteParameters applied{2, 1, 400, 5, 2000, 2, true};
    // The surrounding spaces in the new caption are trimmed away.
    model.Apply(shop, "  Цех 1  ", applied);

    EXPECT_EQ(shop.caption, "Цех 1");
    const std::vector<TRouteItem> records = model.Records();
    // The record shows the new caption as itemName, while objectName keeps the archive name.
    EXPECT_EQ(records[0].itemName, "Цех 1");
    EXPECT_EQ(records[0].objectName, kShop);
    RouteNode& machine = *shop.children[0];
    // Only the node Apply is called on is renamed; the captions below it keep their machine and
    // channel names.
    EXPECT_EQ(machine.caption, "Н-1 питательный");
    for (const auto& channel : machine.children) {
        EXPECT_EQ(channel->item->Parameters(), applied);
    }
    EXPECT_EQ(machine.children[1]->item->channel, 2);
    EXPECT_EQ(machine.children[1]->caption, Machine({kShop, "Н-1 питательный"}).GetChannelName(2, 14));
    // The second chain lies outside the shop's subtree, so its channels keep the default
    // parameters.
    for (const auto& channel : model.Root().children[1]->children) {
        EXPECT_EQ(channel->item->Parameters(), RouteParameters{}) << "another machine's channel changed";
    }
}

TEST_F(RouteTreeModelTest, Remove_dropsTheSubtreeButNeverTheRoot) {
    RouteTreeModel model(&Station(), {}, nullptr);
    model.AddMachine(Machine({kShop, "Н-1 питательный"}), RouteParameters{});
    model.AddMachine(Machine({"Н-3 подпиточный"}), RouteParameters{});
    // Removing the root is ignored, so both chains stay.
    model.Remove(model.Root());
    EXPECT_EQ(model.Root().children.size(), 2u);
    model.Remove(*model.Root().children[0]);
    ASSERT_EQ(model.Root().children.size(), 1u);
    // Once the shop chain is gone, the first record belongs to the remaining chain.
    EXPECT_EQ(model.Records().front().machine, "Н-3 подпиточный");
}

TEST_F(RouteTreeModelTest, Write_newRouteTakesTheNextFreeNameOfTheDay) {
    const double moment = common::EncodeDayCount(2026, 12, 13, 10, 0, 0);
    // A lower-case file of the same day already holds .001, so the model must skip to .002. Taken
    // names are matched regardless of letter case.
    WriteBytes(Station().GetPath() / "r3261213.001", "taken, in another case");
    RouteTreeModel model(&Station(), {}, nullptr);
    model.SetName("Обход");
    model.AddMachine(Machine({"Н-3 подпиточный"}), RouteParameters{});
    ASSERT_TRUE(model.Write(moment));
    // The moment 2026-12-13 gives the name R3261213, and .002 is the first number still free.
    EXPECT_EQ(model.File().filename(), "R3261213.002");
    // The file on disk equals Bytes(), the model's own serialized form.
    EXPECT_EQ(ReadBytes(model.File()), model.Bytes());
    EXPECT_EQ(ReadBytes(model.File()).substr(0, 6), std::string("QXR11\0", 6));

    // A route with no machines still writes. A moment on 1999-01-02 gives R2990102.001, the first
    // free name of that day.
    RouteTreeModel old(&Station(), {}, nullptr);
    old.SetName("Давний");
    ASSERT_TRUE(old.Write(common::EncodeDayCount(1999, 1, 2)));
    EXPECT_EQ(old.File().filename(), "R2990102.001");
}

// SaveProblem returns the message that blocks a save, or an empty string when there is none.
TEST_F(RouteTreeModelTest, SaveProblem_emptyNameOrCharactersTheFileCannotHold) {
    RouteTreeModel model(&Station(), {}, nullptr);
    // A name made only of spaces counts as empty.
    model.SetName("   ");
    EXPECT_EQ(model.SaveProblem(), "Наименование маршрута не должно быть пустым !");
    model.SetName("Обход ✓");
    // The message names the character the file cannot hold.
    EXPECT_NE(model.SaveProblem().find("✓"), std::string::npos);
    model.SetName("Обход");
    EXPECT_EQ(model.SaveProblem(), "");
}

class RouteFileModelTest : public ::testing::Test {
  protected:
    TempDir dir_;
};

// Load followed by Write with no change must reproduce the file byte for byte, here with two
// chains, one of them without channels.
TEST_F(RouteFileModelTest, Write_untouchedRouteGivesTheSameBytes) {
    std::vector<test::RecordLayout> records = test::MachineChain("Ст", "Агр 1", 3, true);
    const std::vector<test::RecordLayout> second = test::MachineChain("Ст", "Агр 2", 0);
    records.insert(records.end(), second.begin(), second.end());
    const std::string bytes = RouteBytes("Обход", records);
    const fs::path path = dir_ / "R3261213.001";
    WriteBytes(path, bytes);

    // No station is given, only a file path, so the model works from the file alone.
    RouteTreeModel model(nullptr, path, nullptr);
    ASSERT_TRUE(model.Load());
    EXPECT_EQ(model.Name(), "Обход");
    EXPECT_EQ(model.Root().children.size(), 2u);
    ASSERT_TRUE(model.Write());
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(RouteFileModelTest, Load_oldRouteIsWrittenInTheNewNumbering) {
    std::vector<test::RecordLayout> records = test::MachineChain("Ст", "Агр", 2);
    // The copy is taken before the levels are lowered, so it holds the levels the current writer
    // must produce.
    std::vector<test::RecordLayout> raised = records;
    records[1].level = 5;
    records[2].level = records[3].level = 8;
    const fs::path path = dir_ / "R2990101.001";
    // The file is written with the older "QXR10" header and the lowered levels; Write must emit
    // the current header and the raised levels.
    WriteBytes(path, RouteBytes("Старый", records, "QXR10"));
    RouteTreeModel model(nullptr, path, nullptr);
    ASSERT_TRUE(model.Load());
    ASSERT_TRUE(model.Write());
    EXPECT_EQ(ReadBytes(path), RouteBytes("Старый", raised));
}

// A damaged file that claims children record after record is read no deeper than a route can be.
TEST_F(RouteFileModelTest, Load_endlessNestingStopsAtTheDeepestRouteLevel) {
    // Each of 5000 records claims to have children, so trusting the flags would nest them 5000
    // deep.
    std::vector<test::RecordLayout> records(5000);
    for (auto& r : records) {
        r.hasChildren = 1;
        r.level = 2;
    }
    const fs::path path = dir_ / "R3261213.001";
    WriteBytes(path, RouteBytes("Вложенный", records));
    RouteTreeModel model(nullptr, path, nullptr);
    ASSERT_TRUE(model.Load());
    // The depth counts steps from the root along first children. Load still succeeds but stops
    // nesting at kMaxRouteDepth.
    int depth = 0;
    for (const RouteNode* at = &model.Root(); !at->children.empty(); at = at->children[0].get()) {
        ++depth;
    }
    EXPECT_EQ(depth, kMaxRouteDepth);
}

TEST_F(RouteFileModelTest, Load_missingFileGivesAnEmptyRoute) {
    RouteTreeModel model(nullptr, dir_ / "R3261213.001", nullptr);
    // A missing file makes Load fail and leaves an empty route with no name.
    EXPECT_FALSE(model.Load());
    EXPECT_TRUE(model.Root().children.empty());
    EXPECT_EQ(model.Name(), "");
}

TEST(RoutePanelTest, ReadPanel_defaultsAndRefusals) {
    // With defaults set, empty fields take default values; without it, an empty field is refused.
    const auto read = [](PanelInput input, bool defaults) { return ReadPanel(input, defaults); };
    const PanelReading none = read(PanelInput{}, true);
    ASSERT_TRUE(none.parameters);
    EXPECT_EQ(*none.parameters, (RouteParameters{4, 2, 800, 0, 1000, 1, false}));

    // Spaces are trimmed and a comma works as a decimal point: " 1600 " gives 1600, "2,5" gives
    // 2.5, and " 800.75" gives 800.75.
    const PanelReading typed = read(PanelInput{2, 4, " 1600 ", "2,5", " 800.75", 8, true}, false);
    ASSERT_TRUE(typed.parameters) << typed.error;
    EXPECT_EQ(*typed.parameters, (RouteParameters{2, 4, 1600, 2.5, 800.75, 8, true}));

    // Refused: a non-integer line count ("", "12.5", or a value past int range), zero lines, an
    // upper bound of zero, "-" or letters, and a lower bound equal to the upper bound or below
    // zero.
    const struct {
        PanelInput input;
        bool defaults;
        const char* error;  // start of the message
    } refused[] = {
        {{4, 2, "", "0", "100", 1, false}, false, "\"\" — не целое"},
        {{4, 2, "12.5", "0", "100", 1, false}, true, "\"12.5\" — не целое"},
        {{4, 2, "99999999999", "0", "100", 1, false}, true, "\"99999999999\" — не целое"},
        {{4, 2, "0", "0", "100", 1, false}, true, "Число линий"},
        {{4, 2, "800", "0", "0", 1, false}, true, "Верхняя граница"},
        {{4, 2, "800", "0", "-", 1, false}, true, "Верхняя граница"},
        {{4, 2, "800", "0", "abc", 1, false}, true, "Верхняя граница"},
        {{4, 2, "800", "", "", 1, false}, false, "Верхняя граница"},
        {{4, 2, "800", "1000", "1000", 1, false}, true, "Нижняя граница диапазона частот должна"},
        {{4, 2, "800", "-5", "1000", 1, false}, true, "Нижняя граница диапазона частот не может"},
    };
    for (const auto& c : refused) {
        const PanelReading reading = read(c.input, c.defaults);
        EXPECT_FALSE(reading.parameters) << c.error;
        // rfind at position 0 checks that the error starts with the expected text.
        EXPECT_EQ(reading.error.rfind(c.error, 0), 0u) << reading.error;
    }
    // Seven significant digits, switching to exponent form when the value is large.
    EXPECT_EQ(FormatFrequency(1000), "1000");
    EXPECT_EQ(FormatFrequency(0.123456789), "0.1234568");
    EXPECT_EQ(FormatFrequency(12345678), "1.234568e+07");
}

}  // namespace
}  // namespace velmar::routes

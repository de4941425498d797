/*
 * Exercises the archive tree node: how children are ordered on insert, walked through a filtered
 * cursor, loaded on first need and freed, plus base commands, renaming, ancestor questions,
 * program slots, icons and notification of views. NamedNode, DatedNode and DirNode from the test
 * support are nodes whose loading, storing and command effects are recorded for checking. All
 * nodes share one ArchiveContext, which supplies the scripted UI and the browser sink and counts
 * live nodes and suspensions. RecordingSink and RecordingView append to one Told log in the order
 * they are told, so tests check who heard what and in which order.
 */
#include "archive/node/DBLevel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "archive/NodeTestSupport.hpp"
#include "common/StringTable.hpp"

namespace velmar::archive {
namespace {

using test::Add;
using test::ChildNames;
using test::DatedNode;
using test::DirNode;
using test::NamedNode;
using test::RecordingSink;
using test::RecordingView;
using test::Told;
using ::testing::ElementsAre;

class NodeTreeTest : public ::testing::Test {
  protected:
    // Rename asks its questions through context.ui, so the scripted UI must be in place before any
    // node is made.
    void SetUp() override { context.ui = &ui; }

    // Reduces the log to the names of those told, in order, for order checks.
    std::vector<std::string> Who() const {
        std::vector<std::string> who;
        for (const Told& t : log) {
            who.push_back(t.who);
        }
        return who;
    }

    ArchiveContext context;
    test::ScriptedUi ui;
    std::vector<Told> log;
};

// The cursor lives in the node itself: FirstChild resets it, and each NextChild(1) moves it on
// until it falls off the end and returns nullptr.
std::vector<std::string> WalkForward(TDBLevel& node) {
    std::vector<std::string> names;
    for (TDBLevel* child = node.FirstChild(); child != nullptr; child = node.NextChild(1)) {
        names.push_back(child->GetName());
    }
    return names;
}

// The same walk from the other end, using negative steps.
std::vector<std::string> WalkBackward(TDBLevel& node) {
    std::vector<std::string> names;
    for (TDBLevel* child = node.LastChild(); child != nullptr; child = node.NextChild(-1)) {
        names.push_back(child->GetName());
    }
    return names;
}

// ---- Ordering --------------------------------------------------------------------------------------------

TEST_F(NodeTreeTest, AddChild_ordersNamesIgnoringCaseAndPutsEqualNamesAfterEarlierOnes) {
    auto station = MakeNode<NamedNode>(context, nullptr, "Цех", 2);
    // "B" equals "b" ignoring case, so it goes after the earlier "b" instead of before it.
    for (const char* name : {"b", "a", "c", "B"}) {
        Add<NamedNode>(*station, name, kLevelMachine, kLevelKindMachine);
    }
    EXPECT_THAT(ChildNames(*station), ElementsAre("a", "b", "B", "c"));

    auto other = MakeNode<NamedNode>(context, nullptr, "Цех", 2);
    // "Ель" and "ель" compare equal and keep their arrival order.
    for (const char* name : {"яблоко", "Жук", "ёж", "Ель", "ель"}) {
        Add<NamedNode>(*other, name, kLevelMachine, kLevelKindMachine);
    }
    // Ё sorts right after Е, as in the alphabet, not before А as its code would put it.
    EXPECT_THAT(ChildNames(*other), ElementsAre("Ель", "ель", "ёж", "Жук", "яблоко"));
}

TEST_F(NodeTreeTest, AddChild_ordersByLevelNumberThenKindWhateverTheNames) {
    auto root = MakeNode<NamedNode>(context, nullptr, "Завод", kLevelRoot);
    // Names run against the expected order, so that only levels and kinds can produce it.
    Add<NamedNode>(*root, "u-runup", kLevelMeasurement, kLevelKindRunUp);
    Add<NamedNode>(*root, "w-machine", kLevelMachine, kLevelKindMachine);
    Add<NamedNode>(*root, "v-measurement", kLevelMeasurement, kLevelKindPlain);
    Add<NamedNode>(*root, "x-station3", 3, kLevelKindPlain);
    Add<NamedNode>(*root, "y-passport", 2, kLevelKindMachine);
    Add<NamedNode>(*root, "z-station2", 2, kLevelKindPlain);
    EXPECT_THAT(ChildNames(*root), ElementsAre("z-station2", "y-passport", "x-station3", "w-machine",
                                               "v-measurement", "u-runup"));
}

TEST_F(NodeTreeTest, AddChild_ordersMeasurementsByMomentAndKeepsArrivalOrderOfEqualMoments) {
    auto machine = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    // The machine's own moment, 2.5, is what a child without a moment inherits.
    machine->SetDateTime(2.5);
    Add<DatedNode>(*machine, "c", 3.0);
    Add<DatedNode>(*machine, "b", 1.0);
    Add<DatedNode>(*machine, "a", 2.0);
    Add<DatedNode>(*machine, "z", 1.0);
    // "p" sorts by the inherited 2.5, between "a" at 2.0 and "c" at 3.0, while "z" at 1.0 follows
    // "b" because it arrived later.
    Add<DatedNode>(*machine, "p", 0.0);  // no moment of its own: the machine's
    EXPECT_THAT(ChildNames(*machine), ElementsAre("b", "z", "a", "p", "c"));
}

TEST_F(NodeTreeTest, AddChild_givesTheOrderOfAStableSortByLevelKindAndName) {
    // A fixed seed keeps the 300 random insertions the same on every run.
    std::mt19937 random(20240115);
    const int levels[] = {2, 3, 7, 8};
    auto root = MakeNode<NamedNode>(context, nullptr, "root", kLevelRoot);
    struct Key {
        int level;
        int kind;
        std::string upperName;
        std::int32_t instance;
    };
    std::vector<Key> keys;
    for (int n = 0; n < 300; ++n) {
        std::string name;
        const int length = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < length; ++k) {
            // Short names from six letters produce many names that are equal ignoring case, which
            // is what the stability check needs.
            name += "aAbBcC"[random() % 6];
        }
        const int level = levels[random() % 4];
        const int kind = static_cast<int>(random() % 2);
        NamedNode* node = Add<NamedNode>(*root, name, level, kind);
        // Upper-casing the ASCII names mirrors the tree's case-blind comparison in the expected
        // key.
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        keys.push_back(Key{level, kind, upper, node->InstanceNumber()});
    }
    // stable_sort keeps arrival order among equal keys, which is what AddChild must reproduce.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return std::tie(a.level, a.kind, a.upperName) < std::tie(b.level, b.kind, b.upperName);
    });
    ASSERT_EQ(root->ChildCount(), 300);
    for (int i = 0; i < 300; ++i) {
        // Names repeat, so the check compares instance numbers, which are unique per node.
        EXPECT_EQ(root->ChildAt(i)->InstanceNumber(), keys[static_cast<std::size_t>(i)].instance)
            << "at " << i;
    }
}

TEST_F(NodeTreeTest, AddChild_ofNoNodeFailsAndLeavesTheList) {
    auto machine = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    Add<DatedNode>(*machine, "a", 1.0);
    // A null child is rejected with -1 and the existing child stays.
    EXPECT_EQ(machine->AddChild(nullptr), -1);
    EXPECT_EQ(machine->ChildCount(), 1);
}

// ---- Child iteration -------------------------------------------------------------------------------------

TEST_F(NodeTreeTest, ChildIteration_visitsOnlyKindsInTheFilterBothWays) {
    auto machine = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    // All five share a level, so they are ordered by kind: 0, 6, 9, 15, 16.
    Add<NamedNode>(*machine, "k16", kLevelMeasurement, 16);
    Add<NamedNode>(*machine, "k9", kLevelMeasurement, 9);
    Add<NamedNode>(*machine, "k0", kLevelMeasurement, 0);
    Add<NamedNode>(*machine, "k15", kLevelMeasurement, 15);
    Add<NamedNode>(*machine, "k6", kLevelMeasurement, 6);

    // Filter bit k lets kind k through; 0x01FF sets bits 0 to 8.
    EXPECT_THAT(WalkForward(*machine), ElementsAre("k0", "k6"));  // the default filter holds kinds 0 .. 8
    // SetChildFilter returns the filter it replaces, so callers can put it back.
    const std::uint16_t previous = machine->SetChildFilter(0xFFFF);
    EXPECT_EQ(previous, 0x01FF);
    // No filter reaches kind 16.
    EXPECT_THAT(WalkForward(*machine), ElementsAre("k0", "k6", "k9", "k15"));
    EXPECT_THAT(WalkBackward(*machine), ElementsAre("k15", "k9", "k6", "k0"));
    machine->SetChildFilter(1u << 6);
    EXPECT_THAT(WalkForward(*machine), ElementsAre("k6"));
    EXPECT_THAT(WalkBackward(*machine), ElementsAre("k6"));
    // An empty filter hides every child, and the cursor is left out of range.
    machine->SetChildFilter(0);
    EXPECT_EQ(machine->FirstChild(), nullptr);
    EXPECT_TRUE(machine->ChildCursorOut());
}

TEST_F(NodeTreeTest, NextChild_stepsJumpAndStepZeroMovesForwardOffAHiddenChild) {
    auto machine = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    // Kinds 0 to 3 put the children in the order a, b, c, d.
    TDBLevel* a = Add<NamedNode>(*machine, "a", kLevelMeasurement, 0);
    TDBLevel* b = Add<NamedNode>(*machine, "b", kLevelMeasurement, 1);
    TDBLevel* c = Add<NamedNode>(*machine, "c", kLevelMeasurement, 2);
    TDBLevel* d = Add<NamedNode>(*machine, "d", kLevelMeasurement, 3);

    EXPECT_EQ(machine->FirstChild(), a);
    // A step of 2 from a skips b and lands on c.
    EXPECT_EQ(machine->NextChild(2), c);
    EXPECT_EQ(machine->NextChild(0), c);  // a visited child: stays
    EXPECT_EQ(machine->NextChild(-1), b);
    // Only kinds 0 and 3, that is a and d, stay visible.
    machine->SetChildFilter((1u << 0) | (1u << 3));
    // The cursor stands on b, now hidden: step 0 goes forward, never back to a.
    EXPECT_EQ(machine->NextChild(0), d);
    EXPECT_EQ(machine->NextChild(-2), a);
    EXPECT_EQ(machine->CurrentChild(), a);
    EXPECT_EQ(machine->NextChild(1), d);
    // Stepping past the last visible child returns nullptr and marks the cursor out.
    EXPECT_EQ(machine->NextChild(1), nullptr);
    EXPECT_TRUE(machine->ChildCursorOut());
    EXPECT_TRUE(machine->ChildCursorOut2());
    EXPECT_EQ(machine->NextChild(-1000), nullptr);
    // LastChild puts the cursor back on a child, so it is no longer out.
    EXPECT_EQ(machine->LastChild(), d);
    EXPECT_FALSE(machine->ChildCursorOut());
}

TEST_F(NodeTreeTest, Children_areLoadedOnFirstNeedAndAgainAfterBeingFreed) {
    auto machine = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    // onLoad runs when the children are first needed; loadCount counts how often it ran.
    machine->onLoad = [](NamedNode& node) {
        Add<DatedNode>(node, "M1", 1.0);
        Add<DatedNode>(node, "M2", 2.0);
    };
    // liveNodes counts every node alive in this context, so it shows children being made and
    // destroyed.
    const std::int64_t before = context.liveNodes;
    EXPECT_FALSE(machine->ChildrenLoaded());
    ASSERT_NE(machine->FirstChild(), nullptr);
    // Further FirstChild and EnsureChildren calls do not load again.
    machine->FirstChild();
    machine->EnsureChildren();
    EXPECT_EQ(machine->loadCount, 1);
    EXPECT_EQ(context.liveNodes, before + 2);

    // The busy mark is set only to show that FreeChildren clears it too.
    machine->SetBusy(true);
    machine->FreeChildren();
    EXPECT_FALSE(machine->ChildrenLoaded());
    EXPECT_FALSE(machine->IsBusy());
    // The freed children are destroyed, not kept aside.
    EXPECT_EQ(context.liveNodes, before);
    // The next walk loads the children again, so loadCount reaches 2.
    EXPECT_THAT(WalkForward(*machine), ElementsAre("M1", "M2"));
    EXPECT_EQ(machine->loadCount, 2);
}

// ---- Commands --------------------------------------------------------------------------------------------

TEST_F(NodeTreeTest, ExecuteCommand_runsTheBaseCommandsAndAnswersWhatToRedraw) {
    struct Case {
        int command;
        CreateResult create;
        RefreshCode refresh;
        std::vector<int> createdLevels;
        std::vector<int> infoShown;
    };
    // Each row gives the create result the node will report, the expected redraw answer, and the
    // create or info requests it must record. A refused creation still records its request but
    // answers None.
    const Case cases[] = {
        {21, CreateResult::Created, RefreshCode::Children, {2}, {}},
        {23, CreateResult::Created, RefreshCode::Children, {4}, {}},
        {25, CreateResult::Created, RefreshCode::Children, {6}, {}},
        {26, CreateResult::Created, RefreshCode::Children, {10}, {}},
        {27, CreateResult::Created, RefreshCode::Children, {0}, {}},
        {21, CreateResult::NotCreated, RefreshCode::None, {2}, {}},
        {62, CreateResult::Created, RefreshCode::None, {}, {1}},
        {63, CreateResult::Created, RefreshCode::None, {}, {2}},
        {100, CreateResult::Created, RefreshCode::None, {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh node per case keeps each record to that one command.
        auto node = MakeNode<NamedNode>(context, nullptr, "Цех", 2);
        node->createResult = c.create;
        int command = c.command;
        EXPECT_EQ(node->ExecuteCommand(command), c.refresh) << "command " << c.command;
        EXPECT_EQ(node->createdLevels, c.createdLevels) << "command " << c.command;
        EXPECT_EQ(node->infoShown, c.infoShown) << "command " << c.command;
        // Each command first makes sure the children are loaded, exactly once.
        EXPECT_EQ(node->loadCount, 1) << "children are loaded before any command";
    }
}

TEST_F(NodeTreeTest, ExecuteCommand_renameCommandsRedrawTheNodeOnlyWhenRenamed) {
    for (int command : {1, 2, 3, 4, 5, 219}) {
        auto node = MakeNode<NamedNode>(context, nullptr, "Цех", 2);
        // Each reply is consumed by one edit prompt; a new name makes the answer Self.
        ui.editReplies = {std::string("Цех ") + std::to_string(command)};
        int number = command;
        EXPECT_EQ(node->ExecuteCommand(number), RefreshCode::Self) << command;
        EXPECT_EQ(node->GetName(), "Цех " + std::to_string(command));
        // std::nullopt stands for a cancelled prompt, which leaves the name and asks for no
        // redraw.
        ui.editReplies = {std::nullopt};
        number = command;
        EXPECT_EQ(node->ExecuteCommand(number), RefreshCode::None) << command;
    }
}

TEST_F(NodeTreeTest, FillCommandMenu_offersInformationForEveryNode) {
    auto node = MakeNode<TDBLevel>(context, nullptr);
    CommandMenu menu;
    node->FillCommandMenu(menu);
    ASSERT_NE(menu.Find(kCommandShowInfo2), nullptr);
    EXPECT_EQ(menu.Find(kCommandShowInfo2)->caption, "Просмотр информации");
    // The base node offers this single command and nothing else.
    EXPECT_EQ(menu.Commands().size(), 1u);
}

// ---- Renaming --------------------------------------------------------------------------------------------

class RenameTest : public NodeTreeTest {
  protected:
    void SetUp() override {
        NodeTreeTest::SetUp();
        // A DirNode with an empty path serves as the parent whose clash check Rename consults.
        station = MakeNode<DirNode>(context, nullptr, std::filesystem::path(), "Цех", 2);
        pump = Add<NamedNode>(*station, "Насос", kLevelMachine, kLevelKindMachine);
        fan = Add<NamedNode>(*station, "Вентилятор", kLevelMachine, kLevelKindMachine);
    }

    NodePtrOf<DirNode> station;
    NamedNode* pump = nullptr;
    NamedNode* fan = nullptr;
};

TEST_F(RenameTest, Rename_refusesASiblingsNameInAnyCaseAndAsksAgainWithTheRefusedText) {
    // "НАСОС" clashes with the sibling "Насос" ignoring case and is refused; the second reply is
    // accepted.
    ui.editReplies = {"НАСОС", "Вентилятор 2"};
    EXPECT_EQ(fan->Rename(), RenameResult::Renamed);
    EXPECT_EQ(fan->GetName(), "Вентилятор 2");
    // The second prompt offers the refused text again, not the original name.
    EXPECT_THAT(ui.editOffered, ElementsAre("Вентилятор", "НАСОС"));
    EXPECT_THAT(ui.editPrompts, ElementsAre("Имя", "Имя"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Такое имя уже существует !");
    EXPECT_EQ(ui.messages[0].type, common::DialogType::Error);
    EXPECT_EQ(ui.messages[0].buttons, common::kButtonOk);
    // Only the accepted name is stored, and only once.
    EXPECT_THAT(fan->stored, ElementsAre("Вентилятор 2"));
    EXPECT_EQ(pump->GetName(), "Насос");
}

TEST_F(RenameTest, Rename_keepsTheNameWhenCancelledOrLeftAsOfferedAndRestoresTheParentFilter) {
    // A cancel, the unchanged name, and the unchanged name padded with blanks all count as no
    // rename, so the blanks are trimmed before comparing.
    const std::vector<std::optional<std::string>> replies = {std::nullopt, "Вентилятор", "  Вентилятор  "};
    for (const auto& reply : replies) {
        // The parent's filter is set to an odd value each round to show that Rename puts it back
        // afterwards.
        station->SetChildFilter(0x0123);
        ui.editReplies = {reply};
        EXPECT_EQ(fan->Rename(), RenameResult::NotRenamed) << reply.value_or("<cancel>");
        EXPECT_EQ(fan->GetName(), "Вентилятор");
        EXPECT_EQ(station->ChildFilter(), 0x0123);
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(fan->stored.empty());
}

TEST_F(RenameTest, Rename_asksTheParentWithOnlyTheNodesOwnKindInTheFilter) {
    class WatchingStation : public DirNode {
      public:
        using DirNode::DirNode;
        std::vector<std::uint16_t> filters;
        Clash FindNameOrPathClash(const TDBLevel* skip, std::string_view name,
                                  const std::filesystem::path& path) override {
            // Records the parent's filter at the moment the clash check runs.
            filters.push_back(ChildFilter());
            return DirNode::FindNameOrPathClash(skip, name, path);
        }
    };
    auto watching = MakeNode<WatchingStation>(context, nullptr, std::filesystem::path(), "Цех", 2);
    NamedNode* machine = Add<NamedNode>(*watching, "Насос", kLevelMachine, kLevelKindMachine);
    ui.editReplies = {"Насос 2"};
    EXPECT_EQ(machine->Rename(), RenameResult::Renamed);
    // During the check only the renamed node's kind is visible, so names of other kinds cannot
    // clash.
    EXPECT_THAT(watching->filters, ElementsAre(1u << kLevelKindMachine));
    // Afterwards the parent's default filter is back.
    EXPECT_EQ(watching->ChildFilter(), 0x01FF);
}

TEST_F(RenameTest, Rename_refusesBlankNamesAndAQuestionMark) {
    // "?" is what a file holding no name reads back as; a node so named would vanish at the next reading.
    ui.editReplies = {"   ", "?", std::nullopt};
    EXPECT_EQ(fan->Rename(), RenameResult::NotRenamed);
    EXPECT_EQ(fan->GetName(), "Вентилятор");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, common::LoadText(9418));
    EXPECT_EQ(ui.messages[1].text, common::LoadText(9418));
    // Neither refused text reached storage.
    EXPECT_TRUE(fan->stored.empty());
}

TEST_F(RenameTest, Rename_thatCannotBeStoredKeepsTheOldNameAndTellsNoWindow) {
    RecordingView view("view", log);
    fan->AttachView(&view);
    // With storing made to fail, the new name must not take effect.
    fan->storeSucceeds = false;
    ui.editReplies = {"Дымосос"};
    EXPECT_EQ(fan->Rename(), RenameResult::NotRenamed);
    EXPECT_EQ(fan->GetName(), "Вентилятор");
    // The store was attempted with the new name, yet nothing was notified.
    EXPECT_THAT(fan->stored, ElementsAre("Дымосос"));
    EXPECT_TRUE(log.empty());
    fan->DetachView(&view);
}

TEST_F(RenameTest, Rename_cutsTheNameToSixtyCharacters) {
    std::string longName;
    for (int i = 0; i < 70; ++i) {
        longName += "я";
    }
    ui.editReplies = {longName};
    EXPECT_EQ(fan->Rename(), RenameResult::Renamed);
    // The cut counts characters, not bytes: 60 of the two-byte letters are 120 bytes of UTF-8.
    EXPECT_EQ(fan->GetName(), longName.substr(0, 120));  // 60 two-byte characters
}

TEST_F(NodeTreeTest, Rename_withoutAUserOrInTheBaseDoesNothing) {
    // The base node has no rename of its own.
    auto plain = MakeNode<TDBLevel>(context, nullptr);
    EXPECT_EQ(plain->Rename(), RenameResult::NotRenamed);
    // Without a UI there is nobody to ask, so even a NamedNode declines.
    context.ui = nullptr;
    auto named = MakeNode<NamedNode>(context, nullptr, "Цех", 2);
    EXPECT_EQ(named->Rename(), RenameResult::NotRenamed);
}

// ---- Identity, ancestors, uniqueness ---------------------------------------------------------------------

TEST_F(NodeTreeTest, FindAncestor_walksUpToTheLevelAndStopsWhenPassingBelowIt) {
    auto root = MakeNode<NamedNode>(context, nullptr, "Завод", kLevelRoot);
    NamedNode* station = Add<NamedNode>(*root, "Цех", 2);
    NamedNode* machine = Add<NamedNode>(*station, "Насос", kLevelMachine, kLevelKindMachine);
    DatedNode* measurement = Add<DatedNode>(*machine, "M1", 1.0);
    NamedNode* point = Add<NamedNode>(*measurement, "1", kLevelPoint);
    NamedNode* direction = Add<NamedNode>(*point, "1В", kLevelDirection);

    EXPECT_EQ(point->FindAncestor(kLevelMachine), machine);
    // A machine has no point above it.
    EXPECT_EQ(machine->FindAncestor(kLevelPoint), nullptr);
    // The search begins with the node itself.
    EXPECT_EQ(point->FindAncestor(kLevelPoint), point);
    EXPECT_EQ(direction->FindAncestor(kLevelRoot), root.get());
    EXPECT_EQ(machine->FindAncestor(3), nullptr);  // the station above is level 2
}

TEST_F(NodeTreeTest, IsUnique_looksAtFilteredChildrenOfTheSameLevelAndKind) {
    auto station = MakeNode<NamedNode>(context, nullptr, "Цех", 2);
    NamedNode* a = Add<NamedNode>(*station, "A", kLevelMachine, kLevelKindMachine);
    Add<NamedNode>(*station, "C", kLevelMeasurement, 0);
    auto sameName = MakeNode<NamedNode>(context, nullptr, "a", kLevelMachine, kLevelKindMachine);
    auto otherLevel = MakeNode<NamedNode>(context, nullptr, "a", kLevelMeasurement, 0);
    auto other = MakeNode<NamedNode>(context, nullptr, "c", kLevelMeasurement, 0);

    // "a" matches "A" ignoring case at the same level and kind.
    EXPECT_FALSE(station->IsUnique(*sameName));
    // The same name at another level does not count.
    EXPECT_TRUE(station->IsUnique(*otherLevel));
    // "c" clashes with the measurement "C", which has the same level and kind.
    EXPECT_FALSE(station->IsUnique(*other));
    EXPECT_TRUE(station->IsUnique(*a));  // a node never conflicts with itself
    // With only kind 0 visible, the machine-kind "A" is hidden, so "a" becomes unique.
    station->SetChildFilter(1u << 0);
    EXPECT_TRUE(station->IsUnique(*sameName));
}

TEST_F(NodeTreeTest, NewNode_takesTheFirst32SlotsAndTheInheritedByteOfItsParent) {
    auto parent = MakeNode<TDBLevel>(context, nullptr);
    common::ProgramSet programs;
    for (int slot : {1, 12, 31, 32, 100}) {
        // Slots 1, 12 and 31 lie within the first 32; slots 32 and 100 lie beyond them.
        programs.set(static_cast<std::size_t>(slot));
    }
    parent->SetPrograms(programs);
    parent->SetInheritedByte(7);
    // The child copies its parent's slots below 32 and the inherited byte when it is made.
    auto child = MakeNode<TDBLevel>(context, parent.get());
    EXPECT_TRUE(child->HasProgram(1));
    EXPECT_TRUE(child->HasProgram(12));
    EXPECT_TRUE(child->HasProgram(31));
    EXPECT_FALSE(child->Programs().test(32));
    EXPECT_FALSE(child->Programs().test(100));
    EXPECT_FALSE(parent->HasProgram(32));  // slots above 31 are never members
    EXPECT_EQ(child->InheritedByte(), 7);
    // Instance numbers grow with creation order.
    EXPECT_GT(child->InstanceNumber(), parent->InstanceNumber());
    EXPECT_TRUE(child->IsProgramSetEmpty(programs));  // without a root nobody knows the slots
}

TEST_F(NodeTreeTest, IsProgramSetEmpty_isAnsweredAtTheTopByTheUsableSlots) {
    class Root : public TDBLevel {
      public:
        using TDBLevel::TDBLevel;
        // Only a node that overrides this answers for the subtree; the child passes the question
        // up to it.
        bool IsProgramSetEmpty(const common::ProgramSet& set) const override { return HasNoUsableSlot(set); }
    };
    auto root = MakeNode<Root>(context, nullptr);
    auto child = MakeNode<TDBLevel>(context, root.get());
    common::ProgramSet set;
    EXPECT_TRUE(child->IsProgramSetEmpty(set));
    set.set(21);
    set.set(0);
    set.set(100);
    // The set holds slots 0, 21 and 100, none of them usable.
    EXPECT_TRUE(child->IsProgramSetEmpty(set)) << "slots 0 and 21 and above are never usable";
    set.set(20);
    // Slot 20 is usable, so the set is no longer empty.
    EXPECT_FALSE(child->IsProgramSetEmpty(set));
}

TEST_F(NodeTreeTest, IsEnabledAndDateTime_dependOnTheAncestors) {
    auto root = MakeNode<NamedNode>(context, nullptr, "Завод", kLevelRoot);
    NamedNode* station = Add<NamedNode>(*root, "Цех", 2);
    NamedNode* machine = Add<NamedNode>(*station, "Насос", kLevelMachine, kLevelKindMachine);
    // A node with no moment of its own takes the nearest ancestor's: first the root's 100, then
    // the station's 200, until the machine sets 300.
    root->SetDateTime(100.0);
    EXPECT_EQ(machine->GetDateTime(), 100.0);
    station->SetDateTime(200.0);
    EXPECT_EQ(machine->GetDateTime(), 200.0);
    machine->SetDateTime(300.0);
    EXPECT_EQ(machine->GetDateTime(), 300.0);

    EXPECT_TRUE(machine->IsEnabled());
    // Disabling the station disables what lies below it, but not the root above it.
    station->SetEnabled(false);
    EXPECT_FALSE(machine->IsEnabled());
    EXPECT_TRUE(root->IsEnabled());
}

TEST_F(NodeTreeTest, MachineQuestions_goUpTheTree) {
    class Machine : public NamedNode {
      public:
        using NamedNode::NamedNode;
        // Only this machine answers for the channel count; the point gets 12 by asking up through
        // the measurement.
        int GetChannelCount() const override { return 12; }
        std::string GetLevelName(int levelNumber) const override {
            return levelNumber == kLevelMachine ? GetName() : NamedNode::GetLevelName(levelNumber);
        }
    };
    auto machine = MakeNode<Machine>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    DatedNode* measurement = Add<DatedNode>(*machine, "M1", 1.0);
    NamedNode* point = Add<NamedNode>(*measurement, "Точка 1", kLevelPoint);
    EXPECT_EQ(point->GetChannelCount(), 12);
    EXPECT_EQ(point->GetLevelName(kLevelMachine), "Насос");
    EXPECT_EQ(point->GetLevelName(0), "Точка 1");
    // No ancestor answers for level 3, so the name is empty.
    EXPECT_EQ(point->GetLevelName(3), "");
    // Without a passport above, the base gives this default file name.
    EXPECT_EQ(point->GetPassportFileName(), "None.Psp");
    PassportRecord record;
    // Filled with 0xFF first to show that a failed GetPassport still zeroes the record.
    record.fill(0xFF);
    EXPECT_FALSE(point->GetPassport(record));
    EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(NodeTreeTest, GetIconName_addsTheStateAndMarkSuffixes) {
    struct Case {
        std::int32_t state;
        bool marked;
        const char* expected;
    };
    // The state adds _G, _Y, _R or _B, state 5 adds nothing, and a mark adds _M after any state
    // suffix.
    const Case cases[] = {
        {kStateNotSet, false, "AGR"},   {kStateGreen, false, "AGR_G"}, {kStateYellow, false, "AGR_Y"},
        {kStateRed, false, "AGR_R"},    {kStateBlue, false, "AGR_B"},  {5, false, "AGR"},
        {kStateGreen, true, "AGR_G_M"}, {kStateNotSet, true, "AGR_M"},
    };
    auto node = MakeNode<TDBLevel>(context, nullptr);
    // Without an icon key there is no icon name, even for a marked node.
    EXPECT_EQ(node->GetIconName(), "");
    node->SetMarked(true);
    EXPECT_EQ(node->GetIconName(), "") << "no key, no icon";
    node->SetIconKey("AGR");
    for (const Case& c : cases) {
        node->SetState(c.state);
        node->SetMarked(c.marked);
        EXPECT_EQ(node->GetIconName(), c.expected);
    }
    node->SetIconKey("ABCDEFGHIJKLMNOPQRS");
    // The key is kept to its first 15 characters.
    EXPECT_EQ(node->GetIconKey(), "ABCDEFGHIJKLMNO");
}

// ---- Notification ----------------------------------------------------------------------------------------

TEST_F(NodeTreeTest, NotifyViews_tellsTheBrowserFirstThenSignalWindowsInAttachOrder) {
    RecordingSink browser(log);
    context.browser = &browser;
    auto node = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    RecordingView first("first", log);
    // The false argument makes this a view that is not a signal window, so it is skipped.
    RecordingView notSignal("not-signal", log, false);
    RecordingView third("third", log);
    node->AttachView(&first);
    node->AttachView(&notSignal);
    node->AttachView(&third);
    node->Notify(NodeEvent::DataChanged);
    EXPECT_THAT(Who(), ElementsAre("browser", "first", "third"));
    // log[0] is the browser, so log[1] is the first window.
    EXPECT_EQ(log[1].node, node.get());
    EXPECT_EQ(log[1].event, NodeEvent::DataChanged);
    // Views are detached before they go out of scope, so the node keeps no pointers to them.
    for (RecordingView* v : {&first, &notSignal, &third}) {
        node->DetachView(v);
    }
    // The browser sink dies with the test, so the shared context must not keep pointing at it.
    context.browser = nullptr;
}

TEST_F(NodeTreeTest, NotifyViews_copesWithViewsDetachingAndDyingDuringTheWalk) {
    auto node = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    RecordingView leaving("leaving", log);
    RecordingView killer("killer", log);
    auto victim = std::make_unique<RecordingView>("victim", log);
    RecordingView last("last", log);
    // "leaving" detaches itself while being told. "killer" detaches and destroys "victim" before
    // the walk reaches it.
    leaving.onEvent = [&](TDBLevel& n, NodeEvent) { n.DetachView(&leaving); };
    killer.onEvent = [&](TDBLevel& n, NodeEvent) {
        if (victim) {
            n.DetachView(victim.get());
            victim.reset();
        }
    };
    node->AttachView(&leaving);
    node->AttachView(&killer);
    node->AttachView(victim.get());
    node->AttachView(&last);

    node->Notify(NodeEvent::DataChanged);
    // The view after the one that left is still told; the destroyed one is not.
    EXPECT_THAT(Who(), ElementsAre("leaving", "killer", "last"));
    log.clear();
    // On the second round "leaving" is gone and "victim" no longer exists.
    node->Notify(NodeEvent::DataChanged);
    EXPECT_THAT(Who(), ElementsAre("killer", "last"));
    node->DetachView(&killer);
    node->DetachView(&last);
}

TEST_F(NodeTreeTest, NotifyViews_swallowsFailuresOfTheBrowserAndOfViews) {
    RecordingSink browser(log);
    // The failing browser and the throwing view must not stop the remaining views from being told.
    browser.fail = true;
    context.browser = &browser;
    auto node = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    RecordingView failing("failing", log);
    RecordingView after("after", log);
    failing.onEvent = [](TDBLevel&, NodeEvent) { throw std::runtime_error("window failure"); };
    node->AttachView(&failing);
    node->AttachView(&after);
    EXPECT_NO_THROW(node->Notify(NodeEvent::DataChanged));
    EXPECT_THAT(Who(), ElementsAre("browser", "failing", "after"));
    node->DetachView(&failing);
    node->DetachView(&after);
    context.browser = nullptr;
}

TEST_F(NodeTreeTest, AttachView_keepsEachViewOnce) {
    auto node = MakeNode<TDBLevel>(context, nullptr);
    RecordingView view("view", log);
    RecordingView other("other", log);
    // A second attach of the same view and an attach of null are both ignored.
    node->AttachView(&view);
    node->AttachView(&view);
    node->AttachView(nullptr);
    EXPECT_EQ(node->ViewCount(), 1);
    EXPECT_EQ(node->IndexOfView(&view), 0);
    EXPECT_EQ(node->IndexOfView(&other), -1);
    // Detaching a view that was never attached changes nothing.
    node->DetachView(&other);
    node->DetachView(&view);
    EXPECT_EQ(node->ViewCount(), 0);
}

TEST_F(NodeTreeTest, Rename_reachesTheWindowsOfLoadedDescendantsAlsoWhenTheNodeHasNone) {
    RecordingSink browser(log);
    context.browser = &browser;
    auto machine = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    DatedNode* measurement = Add<DatedNode>(*machine, "M1", 1.0);
    NamedNode* point = Add<NamedNode>(*measurement, "Точка 1", kLevelPoint);
    NamedNode* unloaded = Add<NamedNode>(*measurement, "Точка 2", kLevelPoint);
    RecordingView window("window", log);
    point->AttachView(&window);

    // Renaming tells the machine and every loaded descendant, depth first in child order. The
    // browser hears of each node; a window hears of its own node after the browser.
    EXPECT_TRUE(machine->SetName("Насос 2"));
    const std::vector<Told> expected = {
        {"browser", machine.get(), NodeEvent::Renamed, "Насос 2", ""},
        {"browser", measurement, NodeEvent::Renamed, "Насос 2", ""},
        {"browser", point, NodeEvent::Renamed, "Насос 2", ""},
        {"window", point, NodeEvent::Renamed, "Насос 2", ""},
        {"browser", unloaded, NodeEvent::Renamed, "Насос 2", ""},
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(log[0].nodeName, "Насос 2");  // the new name is in place when the windows are told
    // A descendant whose children were never loaded is told without being loaded.
    EXPECT_EQ(unloaded->loadCount, 0);      // telling does not load anything
    point->DetachView(&window);
    context.browser = nullptr;
}

TEST_F(NodeTreeTest, Suspension_holdsBackChangesButNotTheEndOfANode) {
    RecordingSink browser(log);
    context.browser = &browser;
    auto machine = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    NamedNode* child = Add<NamedNode>(*machine, "Точка", kLevelPoint);
    RecordingView machineWindow("machine-window", log);
    RecordingView childWindow("child-window", log);
    machine->AttachView(&machineWindow);
    child->AttachView(&childWindow);
    {
        NotificationSuspension suspension(context);
        { NotificationSuspension nested(context); }
        EXPECT_TRUE(context.notificationsSuspended) << "an inner suspension must not end the outer one";
        EXPECT_TRUE(machine->SetName("Насос 2"));
        // BeginAccess and EndAccess would normally report DataChanged, as the last test shows;
        // under suspension nothing is told.
        child->BeginAccess();
        child->EndAccess();
        EXPECT_TRUE(log.empty());
        // A window must hear of its node's end even now, or it keeps a dangling pointer.
        machine->FreeChildren();
        EXPECT_THAT(Who(), ElementsAre("browser", "child-window"));
        EXPECT_EQ(log[1].event, NodeEvent::Destroyed);
    }
    // With the outer suspension closed, notification is on again.
    EXPECT_FALSE(context.notificationsSuspended);
    log.clear();
    machine->Notify(NodeEvent::DataChanged);
    EXPECT_THAT(Who(), ElementsAre("browser", "machine-window"));
    machine->DetachView(&machineWindow);
    context.browser = nullptr;
}

TEST_F(NodeTreeTest, Destroy_tellsTheNodeThenItsChildrenLastFirstWhileEachIsWhole) {
    auto machine = MakeNode<NamedNode>(context, nullptr, "Насос", kLevelMachine, kLevelKindMachine);
    NamedNode* first = Add<NamedNode>(*machine, "a", kLevelPoint);
    NamedNode* second = Add<NamedNode>(*machine, "b", kLevelPoint);
    RecordingView m("m", log);
    RecordingView a("a", log);
    RecordingView b("b", log);
    machine->AttachView(&m);
    first->AttachView(&a);
    second->AttachView(&b);
    const std::int64_t before = context.liveNodes;
    // Destroying the machine tells it first, then its children from last to first.
    machine.reset();
    EXPECT_THAT(Who(), ElementsAre("m", "b", "a"));
    for (const Told& t : log) {
        EXPECT_EQ(t.event, NodeEvent::Destroyed);
    }
    // Every override is still alive when the windows ask the dying node for its name.
    EXPECT_EQ(log[0].nodeName, "Насос");
    EXPECT_EQ(log[1].nodeName, "b");
    // The machine and both children are gone.
    EXPECT_EQ(context.liveNodes, before - 3);
}

TEST_F(NodeTreeTest, EndAccess_tellsOfChangedDataAlsoWhenNothingWasWritten) {
    auto node = MakeNode<TDBLevel>(context, nullptr);
    RecordingView view("view", log);
    node->AttachView(&view);
    node->BeginAccess();
    EXPECT_TRUE(log.empty());
    // EndAccess reports DataChanged even though nothing was written between the two calls.
    node->EndAccess();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].event, NodeEvent::DataChanged);
    EXPECT_EQ(log[0].node, node.get());
    node->DetachView(&view);
}

}  // namespace
}  // namespace velmar::archive

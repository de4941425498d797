// The browser's walks over a real archive: item texts, name paths, viewing, hints, default commands.

#include <gtest/gtest.h>

#include "common/codec/Codepage.hpp"
#include "session/ProgramSession.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/browser/BrowserLogic.hpp"

namespace velmar::ui {
namespace {

using archive::MenuCommand;
using test::TestHome;

class BrowserLogicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = session::ProgramSession::Open(home_.Base());
        root_ = &session_->Root();
        station_ = test::ChildNamed(*root_, "Котельная");
        ASSERT_NE(station_, nullptr);
        machine_ = test::ChildNamed(*station_, "К-1 воздушный");
        ASSERT_NE(machine_, nullptr);
    }

    TestHome home_;
    std::unique_ptr<session::ProgramSession> session_;
    archive::TDBLevel* root_ = nullptr;
    archive::TDBLevel* station_ = nullptr;
    archive::TDBLevel* machine_ = nullptr;
};

TEST_F(BrowserLogicTest, ItemTextsNumberMeasurementsOnly) {
    archive::TDBLevel* measurement = test::FirstChildAtLevel(*machine_, archive::kLevelMeasurement);
    ASSERT_NE(measurement, nullptr);
    EXPECT_EQ(BrowserItemText(*measurement, 3), "  " + measurement->GetName() + "  №3");
    EXPECT_EQ(BrowserItemText(*machine_, 0), "  К-1 воздушный");
    EXPECT_TRUE(IsNumberedMeasurement(*measurement));
    EXPECT_FALSE(IsNumberedMeasurement(*machine_));
}

TEST_F(BrowserLogicTest, NamePathRunsFromTheRoot) {
    EXPECT_EQ(NamePath(machine_), (std::vector<std::string>{root_->GetName(), "Котельная", "К-1 воздушный"}));
    EXPECT_EQ(NamePath(machine_, 2).size(), 2u);
    EXPECT_TRUE(NamePath(nullptr).empty());
}

TEST_F(BrowserLogicTest, ViewWalkWithoutMarksTakesTheSelectedSubtreeLastFirst) {
    archive::TDBLevel* measurement = test::LastChildAtLevel(*machine_, archive::kLevelMeasurement);
    ASSERT_NE(measurement, nullptr);
    const ViewWalk walk = CollectViewNodes(*root_, measurement);
    EXPECT_FALSE(walk.fromMarks);
    ASSERT_FALSE(walk.nodes.empty());
    for (archive::TDBLevel* node : walk.nodes) {
        EXPECT_NE(node->GetFlags() & archive::kFlagViewable, 0) << node->GetName();
    }
    // The marker channel hangs directly under the measurement after the points: visited first.
    EXPECT_EQ(walk.nodes.front()->Parent(), measurement);
    EXPECT_EQ(walk.nodes.back()->Parent(), test::FirstChildAtLevel(*measurement, archive::kLevelPoint));
}

TEST_F(BrowserLogicTest, MarkedDirectionsInTwoMeasurementsGiveExactlyTwoNodes) {
    archive::TDBLevel* first = test::FirstChildAtLevel(*machine_, archive::kLevelMeasurement);
    archive::TDBLevel* last = test::LastChildAtLevel(*machine_, archive::kLevelMeasurement);
    ASSERT_NE(first, last);
    archive::TDBLevel* a = test::FirstChildAtLevel(*test::FirstChildAtLevel(*first, archive::kLevelPoint),
                                                   archive::kLevelDirection);
    archive::TDBLevel* b = test::FirstChildAtLevel(*test::FirstChildAtLevel(*last, archive::kLevelPoint),
                                                   archive::kLevelDirection);
    a->SetMarked(true);
    b->SetMarked(true);
    const ViewWalk walk = CollectViewNodes(*root_, machine_);
    EXPECT_TRUE(walk.fromMarks);
    EXPECT_EQ(walk.nodes, (std::vector<archive::TDBLevel*>{b, a}));
    ClearMarks(*root_);
    EXPECT_FALSE(AnyMarked(*root_));
}

TEST_F(BrowserLogicTest, HintsOfMachinesAreTheirNotesAndOfMeasurementsTheirComment) {
    const auto* machinePath = dynamic_cast<const archive::TPathDBLevel*>(machine_);
    ASSERT_NE(machinePath, nullptr);
    velmar::test::WriteBytes(machinePath->GetPath() / "LNOTES.TXT",
                             common::Utf8ToCp1251("Замена подшипника\r\nмай\r\n\r\n"));
    EXPECT_EQ(NodeHint(*machine_), "Замена подшипника\nмай");
    EXPECT_EQ(NodeHint(*station_), "") << "no notes, no hint";
    archive::TDBLevel* measurement = test::FirstChildAtLevel(*machine_, archive::kLevelMeasurement);
    EXPECT_EQ(NodeHint(*measurement).find('\0'), std::string::npos);
    archive::TDBLevel* point = test::FirstChildAtLevel(*measurement, archive::kLevelPoint);
    EXPECT_EQ(NodeHint(*point), "");
}

TEST_F(BrowserLogicTest, DefaultCommandIsViewingFromMeasurementsDown) {
    archive::TDBLevel* measurement = test::FirstChildAtLevel(*machine_, archive::kLevelMeasurement);
    const std::vector<MenuCommand> offered = {{61, "view"}, {63, "info"}};
    EXPECT_EQ(DefaultCommandOf(*measurement, offered), 61);
    EXPECT_EQ(DefaultCommandOf(*machine_, offered), 0);
    EXPECT_EQ(DefaultCommandOf(*measurement, {{63, "info"}}), 0);
}

}  // namespace
}  // namespace velmar::ui

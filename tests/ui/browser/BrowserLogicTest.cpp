// The browser's walks over a real archive: item texts, name paths, viewing, hints, default commands.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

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

// The hint is read on every hover. A FIFO named lnotes.txt (nobody writing to it) once held the window in
// open(); a note of gigabytes was read whole, or, past the whole-file limit, gave no hint at all. Only the
// beginning of a regular file is read now.
TEST_F(BrowserLogicTest, NotesHint_readsOnlyTheBeginningOfARegularFile) {
    const auto* machinePath = dynamic_cast<const archive::TPathDBLevel*>(machine_);
    const auto* stationPath = dynamic_cast<const archive::TPathDBLevel*>(station_);
    ASSERT_NE(machinePath, nullptr);
    ASSERT_NE(stationPath, nullptr);

    const std::filesystem::path fifo = stationPath->GetPath() / "lnotes.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(NodeHint(*station_), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    // Sparse: 3 GiB on paper (text, then zeros), a few bytes on disk; reading it whole would take seconds and
    // gigabytes.
    const std::filesystem::path huge = machinePath->GetPath() / "lnotes.txt";
    velmar::test::WriteBytes(huge, common::Utf8ToCp1251("Вибрация растёт\r\nсм. отчёт\r\n"));
    std::filesystem::resize_file(huge, std::uintmax_t{3} << 30);
    // The zeros that follow the text end it, as they end a measurement's note.
    EXPECT_EQ(NodeHint(*machine_), "Вибрация растёт\nсм. отчёт");
}

// Files added to a machine's folder after it was opened stayed out of the tree until the program started
// again. A refresh re-reads the folder: the new file appears, the one deleted on disk goes, and the nodes
// still there are the same nodes (their marks, expansion and open windows stay).
TEST_F(BrowserLogicTest, RereadFolder_showsFilesAddedOnDiskAndKeepsMarks) {
    const auto* machinePath = dynamic_cast<const archive::TPathDBLevel*>(machine_);
    ASSERT_NE(machinePath, nullptr);
    archive::TDBLevel* first = test::FirstChildAtLevel(*machine_, archive::kLevelMeasurement);
    archive::TDBLevel* last = test::LastChildAtLevel(*machine_, archive::kLevelMeasurement);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, last);
    archive::TDBLevel* point = test::FirstChildAtLevel(*first, archive::kLevelPoint);
    ASSERT_NE(point, nullptr);
    first->SetMarked(true);
    first->SetExpanded(true);
    const int before = machine_->ChildCount();

    const auto* firstPath = dynamic_cast<const archive::TPathDBLevel*>(first);
    const auto* lastPath = dynamic_cast<const archive::TPathDBLevel*>(last);
    ASSERT_NE(firstPath, nullptr);
    ASSERT_NE(lastPath, nullptr);
    const std::filesystem::path added =
        machinePath->GetPath() / (firstPath->GetPath().stem().string() + ".077");
    std::filesystem::copy_file(firstPath->GetPath(), added);
    const std::filesystem::path removed = lastPath->GetPath();
    std::filesystem::remove(removed);

    // A measurement, or anything in it, refreshes the folder that holds its file.
    EXPECT_EQ(RereadTarget(*point), machine_);
    EXPECT_EQ(RereadTarget(*first), machine_);
    EXPECT_EQ(RereadTarget(*station_), station_);
    // The station's refresh reaches its open machines.
    EXPECT_TRUE(RereadFolder(*station_));

    EXPECT_EQ(machine_->ChildCount(), before);  // one added, one gone
    bool foundAdded = false;
    bool foundFirst = false;
    for (int i = 0; i < machine_->ChildCount(); ++i) {
        archive::TDBLevel* child = machine_->ChildAt(i);
        const auto* path = dynamic_cast<const archive::TPathDBLevel*>(child);
        ASSERT_NE(path, nullptr);
        EXPECT_NE(path->GetPath(), removed);
        foundAdded = foundAdded || path->GetPath() == added;
        if (child == first) {
            foundFirst = true;
            EXPECT_TRUE(child->IsMarked());
            EXPECT_TRUE(child->IsExpanded());
            EXPECT_EQ(child->Parent(), machine_);
        }
    }
    EXPECT_TRUE(foundAdded);
    EXPECT_TRUE(foundFirst) << "the kept measurement is the same node";
    EXPECT_EQ(test::FirstChildAtLevel(*first, archive::kLevelPoint), point);
    EXPECT_FALSE(RereadFolder(*station_)) << "a second refresh finds nothing new";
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

// The archive browser as a widget over a real archive: the refresh a user asks for with F5.

#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "archive/ArchiveSession.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/browser/ArchiveTreeWidget.hpp"
#include "ui/browser/SelAnythingForm.hpp"
#include "ui/kit/IconStore.hpp"

namespace velmar::ui {
namespace {

using archive::TDBLevel;

// Every request gets an empty answer: no signal window opens, nothing is held or tiled, and
// measurements are not ordered newest first. The browser can then run with no main window around
// it.
class QuietHost final : public IBrowserHost {
  public:
    bool OpenSignalWindow(TDBLevel&, bool) override { return false; }
    void TileWindows() override {}
    void HoldUpdates() override {}
    void ReleaseUpdates() override {}
    bool NewestMeasurementsFirst() const override { return false; }
    void BrowserBuilt() override {}
};

// Gives the number of child items under the machine's tree item, or -1 when the tree has no item
// for it. An absent item is then told apart from an empty one.
int MeasurementItems(ArchiveTreeWidget& tree, TDBLevel& machine) {
    QTreeWidgetItem* item = tree.ItemOf(&machine);
    return item != nullptr ? item->childCount() : -1;
}

// A measurement copied into an open machine's folder did not show until the program started again.
TEST(SelAnythingForm, F5_showsAMeasurementAddedOnDiskKeepingSelectionAndMarks) {
    test::TestHome home;
    std::unique_ptr<archive::ArchiveSession> session = archive::ArchiveSession::Open(home.Base());
    TDBLevel& root = session->Root();
    QuietHost host;
    TMenuManager menus;
    IconStore icons;
    test::ScriptedUi ui;
    TSelAnythingForm browser(root, host, menus, icons, ui);
    browser.show();
    browser.activateWindow();
    // Waits until the window is shown, so that setting focus and clicking keys below reach the
    // tree.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    ArchiveTreeWidget& tree = *browser.OutlineAnything();
    tree.Rebuild();

    TDBLevel* station = test::ChildNamed(root, "Котельная");
    ASSERT_NE(station, nullptr);
    TDBLevel* machine = test::ChildNamed(*station, "К-1 воздушный");
    ASSERT_NE(machine, nullptr);
    // Expanding the station and then the machine builds the measurement items that
    // MeasurementItems counts.
    browser.ExpandNode(*station);
    browser.ExpandNode(*machine);
    TDBLevel* measurement = test::FirstChildAtLevel(*machine, archive::kLevelMeasurement);
    ASSERT_NE(measurement, nullptr);
    measurement->SetMarked(true);
    tree.setCurrentItem(tree.ItemOf(measurement));
    ASSERT_EQ(browser.SelectedNode(), measurement);
    const int before = MeasurementItems(tree, *machine);
    ASSERT_GT(before, 0);

    const auto* source = dynamic_cast<const archive::TPathDBLevel*>(measurement);
    ASSERT_NE(source, nullptr);
    // The copy keeps the source's stem but takes the extension .078 in the same folder, so a
    // re-read should see one more measurement of this machine.
    const std::filesystem::path added =
        source->GetPath().parent_path() / (source->GetPath().stem().string() + ".078");
    std::filesystem::copy_file(source->GetPath(), added);
    // Counted again before any refresh: the tree does not watch the folder, so the count is
    // unchanged.
    EXPECT_EQ(MeasurementItems(tree, *machine), before) << "nothing reads the disk by itself";

    EXPECT_EQ(browser.PopupRefresh()->shortcut(), QKeySequence(Qt::Key_F5));
    tree.setFocus();
    // With focus on the tree, F5 reaches the popup's refresh action through its shortcut. The
    // checks after it show the kept measurement is the same node: it is still selected and marked,
    // and the machine is still expanded.
    QTest::keyClick(&tree, Qt::Key_F5);
    EXPECT_EQ(MeasurementItems(tree, *machine), before + 1);
    EXPECT_EQ(browser.SelectedNode(), measurement);
    EXPECT_TRUE(measurement->IsMarked());
    EXPECT_TRUE(tree.IsNodeExpanded(*machine));
    EXPECT_TRUE(browser.TreePopupMenu()->actions().contains(browser.PopupRefresh()));
}

}  // namespace
}  // namespace velmar::ui

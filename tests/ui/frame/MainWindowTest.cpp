// The real main window and archive browser over a copy of the demo archive: start-up and shut-down, the
// browser's commands, the dialogs, marks, keys, the picker and the guard around the event loop.

#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/kinds/plant/StantionDBLevel.hpp"
#include "archive/node/Commands.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/AtomicFile.hpp"
#include "common/io/Paths.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/browser/ArchiveTreeWidget.hpp"
#include "ui/browser/BrowserLogic.hpp"
#include "ui/browser/SelAnythingForm.hpp"
#include "ui/browser/SelectForm.hpp"
#include "ui/editors/NameSetupDlg.hpp"
#include "ui/editors/NewAgregatDlg.hpp"
#include "ui/editors/NewStantionDlg.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/frame/start/SingleInstance.hpp"
#include "ui/frame/start/VelmarApplication.hpp"
#include "ui/kit/FormSpectrMode.hpp"
#include "ui/kit/IconStore.hpp"
#include "ui/kit/WindowPlacement.hpp"
#include "ui/signal/SignalWindow.hpp"

namespace velmar::ui {
namespace {

using archive::TDBLevel;
using test::ScriptedUi;
using test::TestHome;
namespace fs = std::filesystem;

// Reads the whole file and converts its bytes from code page 1251 to UTF-8, so tests can search
// ini text with UTF-8 literals such as Cyrillic names.
std::string ReadIniText(const fs::path& path) {
    return common::Cp1251ToUtf8(common::ReadWholeFile(path));
}

// A signal window that shows a spectrum and records what the frame asks of it.
class FakeSignalWindow final : public QWidget, public ISignalWindow {
  public:
    // Null until OpenNode runs; SourceNode hands it back, so the frame and the tests can tell
    // which archive node each fake window shows.
    archive::TDBLevel* node = nullptr;
    SignalWindowStatus status;
    // Every RunCommand call in order, as the command's number and its down flag. Tests compare
    // either the whole sequence or only the last entry.
    std::vector<std::pair<int, bool>> commands;
    // Counts CopyViewFrom calls. The source window is ignored, so only the number of copies is
    // recorded.
    int viewCopies = 0;
    // Counts ViewSettingsChanged calls. The amplitude-mode test expects exactly one per window.
    int settingsChanges = 0;

    // The status describes a decimated spectrum that has data, with its first switch on. This is
    // enough for the frame to enable spectrum-only buttons and to show "fake" in its status panel.
    FakeSignalWindow() {
        status.hasData = true;
        status.kind = common::kKindSpectrum;
        status.decimated = true;
        status.switches[0] = true;
        status.statusText = "fake";
    }
    // Never refuses: it keeps a pointer to the node and returns true, so opening a fake window
    // cannot fail.
    bool OpenNode(archive::TDBLevel& opened) override {
        node = &opened;
        return true;
    }
    archive::TDBLevel* SourceNode() const override { return node; }
    SignalWindowStatus Status() const override { return status; }
    // Records NumberOf(command) rather than the enum value, so expectations are plain integer
    // pairs.
    void RunCommand(SignalCommand command, bool down) override {
        commands.emplace_back(NumberOf(command), down);
    }
    void CopyViewFrom(ISignalWindow&) override { ++viewCopies; }
    void ViewSettingsChanged() override { ++settingsChanges; }
};

// Each test sets arguments_, helpFile_, fakeWindows_ or the main ini before calling Start. The
// cached browser, tree and root pointers stay valid only until the next Start or an archive
// change.
class MainWindowTest : public ::testing::Test {
  protected:
    // Builds the frame over the test home with the scripted UI and no splash. It then caches the
    // browser, its tree and the archive root for the helper methods.
    void Start() {
        MainFormSetup setup;
        setup.baseDir = home_.Base();
        setup.ui = &ui_;
        setup.splash = false;
        setup.arguments = arguments_;
        setup.helpFile = helpFile_;
        // Stays empty unless fakeWindows_ is set, and is then handed to RegisterProgramFeatures as
        // it is.
        SignalWindowFactory fakes;
        if (fakeWindows_) {
            // The host argument is ignored. Each fake is kept as a QPointer, so an entry turns
            // null rather than dangling once the frame deletes that window.
            fakes = [this](ISignalWindowHost&) {
                auto* window = new FakeSignalWindow();
                fakes_.push_back(window);
                return static_cast<QWidget*>(window);
            };
        }
        // A second start in one test makes the frame again over a fresh registry.
        window_.reset();
        // The old frame is destroyed first, so it never outlives the registry it was built with.
        registry_ = std::make_unique<FrameRegistry>();
        test::RegisterProgramFeatures(*registry_, std::move(fakes));
        setup.registry = registry_.get();
        window_ = std::make_unique<TMainFormAxs>(std::move(setup));
        window_->show();
        // The cast assumes the browser is a TSelAnythingForm. Browser() is null when no archive
        // could be opened.
        browser_ = static_cast<TSelAnythingForm*>(window_->Browser());
        // Without an archive the frame runs with neither.
        tree_ = browser_ != nullptr ? browser_->OutlineAnything() : nullptr;
        // Station, Machine and NewestMeasurement dereference root_, so they may only be used after
        // a start that found an archive.
        root_ = window_->HasArchive() ? &window_->ArchiveRoot() : nullptr;
    }

    // Destroys the frame, then delivers the pending deferred deletes. Widgets released with
    // deleteLater are then gone before the next test starts.
    void TearDown() override {
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null when the root has no child of that name.
    TDBLevel* Station(const std::string& name) { return test::ChildNamed(*root_, name); }
    // The demo archive's machine "К-1 воздушный" under the station "Котельная". It asserts
    // nothing, so a missing station crashes here.
    TDBLevel* Machine() { return test::ChildNamed(*Station("Котельная"), "К-1 воздушный"); }
    // The last child of the machine at the measurement level. After the newest-first switch this
    // is the one numbered №12.
    TDBLevel* NewestMeasurement() { return test::LastChildAtLevel(*Machine(), archive::kLevelMeasurement); }

    // Selects a node through the tree, opening the way to it as a user would.
    void Select(TDBLevel* node) {
        ASSERT_NE(node, nullptr);
        std::vector<TDBLevel*> chain;
        // Collects the ancestors from the parent up to the root.
        for (TDBLevel* at = node->Parent(); at != nullptr; at = at->Parent()) {
            chain.push_back(at);
        }
        // Expands the ancestors from the root down. Each level's items exist before the next level
        // is expanded, so ItemOf can find the node afterwards.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            tree_->ExpandNode(**it);
        }
        QTreeWidgetItem* item = tree_->ItemOf(node);
        ASSERT_NE(item, nullptr) << node->GetName();
        tree_->setCurrentItem(item);
        // The tree's current item is what the browser reports as selected.
        ASSERT_EQ(browser_->SelectedNode(), node);
    }

    // Returns the integer data of a menu's actions in menu order. Separators and actions without
    // data are skipped, so only command entries are compared.
    std::vector<int> MenuCommands(QMenu* menu) const {
        std::vector<int> commands;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->data().isValid()) {
                commands.push_back(action->data().toInt());
            }
        }
        return commands;
    }

    QToolButton* Button(BrowserButton button) const { return browser_->Button(button); }

    TestHome home_;
    ScriptedUi ui_;
    std::vector<std::string> arguments_;
    std::optional<fs::path> helpFile_;  // none: the manual the build tree ships
    // Set before Start to swap FakeSignalWindow in for the program's signal windows.
    bool fakeWindows_ = false;
    // The fakes in the order the frame asked for them. fakes_[0] is the first window opened.
    std::vector<QPointer<FakeSignalWindow>> fakes_;
    std::unique_ptr<FrameRegistry> registry_;
    std::unique_ptr<TMainFormAxs> window_;
    TSelAnythingForm* browser_ = nullptr;
    ArchiveTreeWidget* tree_ = nullptr;
    TDBLevel* root_ = nullptr;
};

// ---- Start-up and shut-down -------------------------------------------------------------------------------

TEST_F(MainWindowTest, StartsOnTheArchiveWithTheBrowserBuilt) {
    // Tree items show a node's name after two leading spaces, so the station texts below carry
    // that prefix.
    Start();
    EXPECT_EQ(window_->windowTitle(), QString::fromStdString(root_->GetName()));
    EXPECT_EQ(browser_->windowTitle(), QStringLiteral("Работа с архивом информации"));
    ASSERT_EQ(tree_->topLevelItemCount(), 1);
    QTreeWidgetItem* rootItem = tree_->topLevelItem(0);
    EXPECT_TRUE(rootItem->isExpanded()) << "the root starts open";
    std::vector<QString> stations;
    for (int i = 0; i < rootItem->childCount(); ++i) {
        stations.push_back(rootItem->child(i)->text(0));
    }
    EXPECT_EQ(stations,
              (std::vector<QString>{QStringLiteral("  Котельная"), QStringLiteral("  Насосная станция №1")}))
        << "passports and name sets are not shown";
    // The archive root's context points back to the browser that shows it.
    EXPECT_EQ(root_->Context().browser, browser_);
    EXPECT_FALSE(window_->CalibrationMode());
    EXPECT_GE(window_->width(), TMainFormAxs::kMinimumWidth);
    EXPECT_EQ(window_->Action(FrameButton::CloseAll)->toolTip(), QStringLiteral("Закрыть все окна <F3>"));
}

// Only the exact lower-case argument switches calibration on. "Calibration" with a capital letter
// leaves it off.
TEST_F(MainWindowTest, CalibrationNeedsTheExactArgument) {
    arguments_ = {"Calibration"};
    Start();
    EXPECT_FALSE(window_->CalibrationMode());
    // Not strictly needed, since Start resets the window itself, but it ends the first frame
    // before the arguments change.
    window_.reset();
    arguments_ = {"calibration"};
    Start();
    EXPECT_TRUE(window_->CalibrationMode());
}

// The scripted answers are consumed one per question. The first "No" keeps the frame open; the
// second close asks again and accepts "Yes".
TEST_F(MainWindowTest, ClosingAsksAndOnlyYesCloses) {
    Start();
    // One answer per message box. The close is refused and exactly one question was asked.
    ui_.answers = {common::kResultNo};
    EXPECT_FALSE(window_->close());
    EXPECT_TRUE(window_->isVisible());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Закончить работу с программой ?");
    EXPECT_EQ(ui_.messages[0].buttons, common::kButtonYes | common::kButtonNo);
    ui_.answers = {common::kResultYes};
    EXPECT_TRUE(window_->close());
    EXPECT_TRUE(window_->ShuttingDown());
}

// The placement is written when the frame is destroyed and read back on the next Start.
TEST_F(MainWindowTest, PlacementIsSavedAtTheEndAndRestoredAtTheStart) {
    Start();
    window_->setGeometry(40, 50, 1000, 640);
    // Destroying the frame is what writes QXMain.ini, so the file is checked only after this.
    window_.reset();
    const fs::path placement = home_.IniDir() / "QXMain.ini";
    ASSERT_TRUE(fs::exists(placement));
    const std::string text = ReadIniText(placement);
    EXPECT_NE(text.find("[MainFormAxs]"), std::string::npos);
    EXPECT_NE(text.find("Width=1000"), std::string::npos);
    EXPECT_NE(text.find("Height=640"), std::string::npos);
    Start();
    // The restored frame is the saved one made fit for this screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The expectation runs the same FitPlacement over the saved rectangle, so the test holds on
    // any screen size or position.
    const WindowPlacement expected =
        FitPlacement({{40, 50, 1000, 640}, PlacementState::Normal},
                     {screen.left(), screen.top(), screen.width(), screen.height()},
                     TMainFormAxs::kMinimumWidth, TMainFormAxs::kMinimumHeight);
    EXPECT_EQ(window_->geometry(), QRect(expected.normal.left, expected.normal.top, expected.normal.width,
                                         expected.normal.height));
}

// With no signal window open, exactly five frame buttons are enabled; the amplitude-mode and
// newest-first actions are also on.
TEST_F(MainWindowTest, WithoutSignalWindowsOnlyFrameCommandsAreEnabled) {
    Start();
    for (const FrameButtonInfo& info : kFrameButtons) {
        // Help and Search need only the manual, which the build tree ships.
        const bool expected = info.id == FrameButton::Exit || info.id == FrameButton::CloseAll ||
                              info.id == FrameButton::ShowTree || info.id == FrameButton::Help ||
                              info.id == FrameButton::Search;
        EXPECT_EQ(window_->Action(info.id)->isEnabled(), expected) << info.objectName;
    }
    EXPECT_TRUE(window_->AmplitudeModeAction()->isEnabled());
    EXPECT_TRUE(window_->NewestFirstAction()->isEnabled());
}

// ---- A missing archive, the archive folder ----------------------------------------------------------------

// Every path under the base directory, to show that nothing was made or removed.
std::set<std::string> FileTree(const fs::path& base) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        entries.insert(fs::relative(entry.path(), base).generic_string());
    }
    return entries;
}

// Two bad archive paths, a nested folder that does not exist and a regular file. Each must be
// reported by its own path, and nothing may be created in its place.
TEST_F(MainWindowTest, MissingArchiveIsReportedWithItsPathNotReplaced) {
    struct Case {
        const char* situation;
        std::function<fs::path(const TestHome&)> archive;
    };
    const Case cases[] = {
        {"a nested folder on a disk that is not mounted",
         [](const TestHome& home) { return home.Base() / "mnt" / "disk" / "Archive"; }},
        {"a file",
         [](const TestHome& home) {
             velmar::test::WriteBytes(home.Base() / "archive.txt", "not a folder");
             return home.Base() / "archive.txt";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // Each case starts from no frame and no messages, so the single-message check applies to
        // that case alone.
        window_.reset();
        ui_.messages.clear();
        // The case's lambda may create the file first, so the snapshot below already includes it
        // and reflects only what Start does.
        const fs::path archive = c.archive(home_);
        home_.EditMainIni(
            [&archive](common::IniFile& ini) { ini.WriteString("Main", "Path", archive.string()); });
        const std::set<std::string> before = FileTree(home_.Base());
        Start();
        EXPECT_FALSE(window_->HasArchive());
        EXPECT_EQ(window_->Browser(), nullptr);
        // Exactly one message, and it names the configured path.
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_NE(ui_.messages[0].text.find(archive.string()), std::string::npos) << ui_.messages[0].text;
        EXPECT_EQ(FileTree(home_.Base()), before) << "nothing is made in the archive's place";
        // The frame runs: its commands that need no archive work, the folder can be chosen.
        window_->Tile();
        window_->Cascade();
        window_->ShowBrowser();
        // F3 is the close-all key, as the button's tooltip says. It must do nothing harmful
        // without an archive.
        window_->HandleFrameKey(Qt::Key_F3, Qt::NoModifier);
        // Runs anything the commands posted before checking that the frame is still visible.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window_->isVisible());
        QAction* chooseFolder = window_->findChild<QAction*>(QStringLiteral("ArchiveFolder"));
        ASSERT_NE(chooseFolder, nullptr);
        EXPECT_TRUE(chooseFolder->isEnabled());
    }
}

// The frame starts without an archive. Choosing a folder opens it, writes it to Main/Path, and a
// later choice replaces it along with its windows.
TEST_F(MainWindowTest, ChosenArchiveFolderIsWrittenToMainIniAndOpened) {
    const fs::path missing = home_.Base() / "mnt" / "Archive";
    home_.EditMainIni(
        [&missing](common::IniFile& ini) { ini.WriteString("Main", "Path", missing.string()); });
    Start();
    ASSERT_FALSE(window_->HasArchive());
    // Without an archive, Start left browser_, tree_ and root_ null, so they are refreshed after
    // the folder opens.
    ASSERT_TRUE(window_->OpenArchiveFolder(home_.Archive()));
    ASSERT_TRUE(window_->HasArchive());
    ASSERT_NE(window_->Browser(), nullptr);
    EXPECT_NE(test::ChildNamed(window_->ArchiveRoot(), "Котельная"), nullptr);
    EXPECT_EQ(common::IniFile(home_.MainIni()).ReadString("Main", "Path", ""), home_.Archive().string());

    // Another folder in place of the open archive: its windows go with it.
    browser_ = static_cast<TSelAnythingForm*>(window_->Browser());
    tree_ = browser_->OutlineAnything();
    root_ = &window_->ArchiveRoot();
    Select(NewestMeasurement());
    browser_->RunCommand(archive::kCommandViewSignals);
    ASSERT_FALSE(window_->SignalSubWindows().empty());
    // An empty folder is accepted as an archive with no children. Opening it closes the signal
    // windows that belonged to the previous archive.
    const fs::path empty = home_.Base() / "Пустой архив";
    fs::create_directories(empty);
    ASSERT_TRUE(window_->OpenArchiveFolder(empty));
    EXPECT_TRUE(window_->SignalSubWindows().empty());
    EXPECT_EQ(window_->ArchiveRoot().FirstChild(), nullptr);
    EXPECT_EQ(common::IniFile(home_.MainIni()).ReadString("Main", "Path", ""), empty.string());
}

// Two refusals: a folder whose name contains ★, which the test expects the main ini cannot store,
// and a folder that does not exist.
TEST_F(MainWindowTest, ArchiveFolderThatCannotBeStoredIsRefusedAndMainIniKept) {
    Start();
    // The ini text is saved first, so it can be compared after both refusals.
    const std::string mainIni = ReadIniText(home_.MainIni());
    const fs::path starred = home_.Base() / "Архив★";
    fs::create_directories(starred);
    ui_.messages.clear();
    EXPECT_FALSE(window_->OpenArchiveFolder(starred));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].text.find("★"), std::string::npos) << "says which characters";
    // A missing folder is refused and is not created.
    EXPECT_FALSE(window_->OpenArchiveFolder(home_.Base() / "nowhere"));
    EXPECT_FALSE(fs::exists(home_.Base() / "nowhere"));
    // Neither refusal wrote anything to the main ini.
    EXPECT_EQ(ReadIniText(home_.MainIni()), mainIni);
    EXPECT_TRUE(window_->HasArchive()) << "the open archive stays";
}

// ---- Arranging windows and the toolbar
// ---------------------------------------------------------------------

TEST_F(MainWindowTest, TiledAndCascadedSignalWindowsKeepAUsefulSize) {
    // Viewing the newest measurement opens its channel windows already tiled.
    Start();
    Select(NewestMeasurement());
    browser_->RunCommand(archive::kCommandViewSignals);
    const std::vector<QMdiSubWindow*> windows = window_->SignalSubWindows();
    // At least three windows, so both the tiling and the cascade steps are exercised.
    ASSERT_GE(windows.size(), 3u);
    // Sub-window geometry is in viewport coordinates, so the area starts at the origin.
    const QRect area(QPoint(0, 0), window_->MdiArea()->viewport()->size());
    ASSERT_GT(area.width(), 600);

    // Tiled: side by side, together filling the area.
    long long covered = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const QRect place = windows[i]->geometry();
        EXPECT_TRUE(area.contains(place)) << i;
        covered += static_cast<long long>(place.width()) * place.height();
        for (std::size_t j = i + 1; j < windows.size(); ++j) {
            EXPECT_FALSE(place.intersects(windows[j]->geometry())) << i << " and " << j;
        }
    }
    EXPECT_GE(covered, static_cast<long long>(area.width()) * area.height() * 9 / 10);

    // Cascaded: each keeps most of the area, one title bar further down and right than the one before.
    window_->Cascade();
    // Starts below any real position, so the first window always passes the step check.
    QPoint previous(-1, -1);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const QRect place = windows[i]->geometry();
        EXPECT_GE(place.width(), area.width() * 2 / 3) << i;
        EXPECT_GE(place.height(), area.height() * 2 / 3) << i;
        EXPECT_TRUE(area.contains(place)) << i;
        // A run that would leave the area starts again at the corner.
        if (place.topLeft() != QPoint(0, 0)) {
            EXPECT_GT(place.left(), previous.x()) << i;
            EXPECT_GT(place.top(), previous.y()) << i;
        }
        previous = place.topLeft();
    }
    // Every HoldUpdates taken while arranging was released.
    EXPECT_EQ(window_->UpdateHoldDepth(), 0);
}

// Tile and Cascade place only the signal windows. The browser is moved aside, restored to its old
// state and geometry, and put at the back of the stacking order.
TEST_F(MainWindowTest, TileAndCascadeLeaveTheBrowserOut) {
    fakeWindows_ = true;
    Start();
    TDBLevel* point = test::FirstChildAtLevel(*NewestMeasurement(), archive::kLevelPoint);
    TDBLevel* first = point->FirstChild();
    ASSERT_NE(first, nullptr);
    // Used only as the second child that exists; the argument's meaning is not asserted here.
    TDBLevel* second = point->NextChild(1);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(window_->OpenSignalWindowOn(*first, true), nullptr);
    ASSERT_NE(window_->OpenSignalWindowOn(*second, true), nullptr);
    const std::vector<QMdiSubWindow*> windows = window_->SignalSubWindows();
    ASSERT_EQ(windows.size(), 2u);
    QMdiSubWindow* browser = window_->BrowserWindow();
    const QRect browserPlace = browser->geometry();
    const QRect area(QPoint(0, 0), window_->MdiArea()->viewport()->size());

    for (const bool tile : {true, false}) {
        SCOPED_TRACE(tile ? "tile" : "cascade");
        // QMdiSubWindow::windowStateChanged carries the old and the new state. Argument 1, the new
        // state, shows whether the browser was minimised during the arrangement.
        QSignalSpy states(browser, &QMdiSubWindow::windowStateChanged);
        tile ? window_->Tile() : window_->Cascade();
        bool minimised = false;
        for (const QList<QVariant>& change : states) {
            minimised = minimised || change.at(1).value<Qt::WindowStates>().testFlag(Qt::WindowMinimized);
        }
        EXPECT_TRUE(minimised) << "the browser is out of the way while the windows are placed";
        EXPECT_FALSE(browser->isMinimized()) << "and comes back as it was";
        EXPECT_EQ(browser->geometry(), browserPlace);
        // The stacking order can settle through queued events, so the test waits. The front of
        // StackingOrder is the bottom-most window.
        EXPECT_TRUE(test::SpinUntil([this, browser] {
            return window_->MdiArea()->subWindowList(QMdiArea::StackingOrder).front() == browser;
        })) << "behind the arranged windows";
        if (tile) {
            // The two take the whole area between them, the browser no part of it.
            EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
            long long covered = 0;
            for (QMdiSubWindow* sub : windows) {
                EXPECT_TRUE(area.contains(sub->geometry()));
                covered += static_cast<long long>(sub->width()) * sub->height();
            }
            // The same nine-tenths cover rule as in the tiling test. Here only the two signal
            // windows count.
            EXPECT_GE(covered, static_cast<long long>(area.width()) * area.height() * 9 / 10);
        } else {
            for (QMdiSubWindow* sub : windows) {
                EXPECT_GE(sub->width(), area.width() * 2 / 3);
                EXPECT_GE(sub->height(), area.height() * 2 / 3);
            }
        }
    }

    // A maximised browser is maximised again, behind the tiled windows.
    window_->MdiArea()->setActiveSubWindow(windows[1]);
    browser->showMaximized();
    ASSERT_TRUE(browser->isMaximized());
    window_->Tile();
    EXPECT_TRUE(browser->isMaximized());
    EXPECT_FALSE(windows[0]->isMaximized());
    EXPECT_FALSE(windows[1]->isMaximized());
    EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
    EXPECT_TRUE(test::SpinUntil([this, browser] {
        return window_->MdiArea()->subWindowList(QMdiArea::StackingOrder).front() == browser;
    }));
    EXPECT_EQ(window_->MdiArea()->activeSubWindow(), windows[1]);

    // A browser the user minimised stays so.
    browser->showNormal();
    browser->showMinimized();
    window_->Tile();
    EXPECT_TRUE(browser->isMinimized());
    EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
    // No update hold is left over after the three arrangements.
    EXPECT_EQ(window_->UpdateHoldDepth(), 0);
}

// The help file points into a fresh temporary directory, so it does not exist. Help and Search
// must then be disabled and say so in their tooltips.
TEST_F(MainWindowTest, UnbuiltHelpAndPlaybackAreDisabledAndSayWhy) {
    const velmar::test::TempDir nowhere;
    helpFile_ = nowhere / "help" / "index.html";
    Start();
    TDBLevel* direction = test::FirstChildAtLevel(
        *test::FirstChildAtLevel(*NewestMeasurement(), archive::kLevelPoint), archive::kLevelDirection);
    ASSERT_NE(window_->OpenSignalWindowOn(*direction, true), nullptr);
    // Checks that the window state itself allows Play and Stop. Their disabled state below
    // therefore comes only from the missing sound.
    ASSERT_TRUE(RuleAllows(EnableRule::TimeKind, window_->CurrentWindowState()))
        << "a signal: only the missing sound keeps Play and Stop off";
    ASSERT_FALSE(fs::exists(window_->HelpFile()));
    for (const FrameButton button :
         {FrameButton::PlaySound, FrameButton::StopSound, FrameButton::Help, FrameButton::Search}) {
        QAction* action = window_->Action(button);
        EXPECT_FALSE(action->isEnabled()) << InfoOf(button).objectName;
        EXPECT_TRUE(action->toolTip().contains(QStringLiteral("пока не сделано")))
            << InfoOf(button).objectName;
    }
    QMenu* help = window_->findChild<QMenu*>(QStringLiteral("HelpMenu"));
    ASSERT_NE(help, nullptr);
    // The help menu's first action follows the disabled Help button.
    EXPECT_FALSE(help->actions().front()->isEnabled()) << "the menu does not offer what the button refuses";
}

// Each strip is rendered with grab, and its centre pixel must be the mode's colour.
TEST_F(MainWindowTest, DisplayModeStripsShowTheirColours) {
    Start();
    const std::pair<const char*, QColor> strips[] = {
        {"SpeedButtonAloneStrip", QColor(Qt::blue)},
        {"SpeedButtonAvgStrip", QColor(Qt::magenta)},
        {"SpeedButtonUpDownStrip", QColor(0, 0, 128)},
    };
    for (const auto& [name, colour] : strips) {
        auto* strip = window_->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(strip, nullptr) << name;
        EXPECT_TRUE(strip->isVisible()) << name;
        const QImage picture = strip->grab().toImage();
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), colour) << name;
    }
}

// ---- Selection fills the command buttons
// --------------------------------------------------------------------

TEST_F(MainWindowTest, SelectingNodesFillsTheButtonsWithTheirCommands) {
    // Selecting the root, then a station, then a measurement. The command buttons, their menus,
    // tooltips and the tree popup follow each selection.
    Start();
    Select(root_);
    EXPECT_TRUE(Button(BrowserButton::New)->isEnabled());
    // A button with one command has no menu.
    EXPECT_EQ(Button(BrowserButton::New)->menu(), nullptr) << "one command: no arrow";
    EXPECT_EQ(Button(BrowserButton::New)->toolTip(), QStringLiteral("Привязка станции"));
    EXPECT_FALSE(Button(BrowserButton::Edit)->isEnabled());
    EXPECT_FALSE(Button(BrowserButton::Delete)->isEnabled());
    EXPECT_FALSE(Button(BrowserButton::ReadDac)->isEnabled());

    Select(Station("Котельная"));
    EXPECT_TRUE(Button(BrowserButton::Delete)->isEnabled());
    // Only the command numbers are compared, in menu order.
    EXPECT_EQ(MenuCommands(Button(BrowserButton::New)->menu()), (std::vector<int>{22, 26, 29}))
        << "a shop below the station, a machine and a route: three commands, an arrow";
    // With a menu the button uses MenuButtonPopup, which shows the arrow.
    EXPECT_EQ(Button(BrowserButton::New)->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(Button(BrowserButton::Edit)->toolTip(), QStringLiteral("Исправить наименование станции"));

    TDBLevel* measurement = NewestMeasurement();
    Select(measurement);
    ASSERT_NE(Button(BrowserButton::View)->menu(), nullptr);
    EXPECT_EQ(MenuCommands(Button(BrowserButton::View)->menu()), (std::vector<int>{61, 62, 63}));
    // The default command is the first entry of the View menu, and that entry is bold.
    EXPECT_EQ(browser_->DefaultCommand(), 61);
    EXPECT_TRUE(Button(BrowserButton::View)->menu()->defaultAction()->font().bold());
    EXPECT_EQ(Button(BrowserButton::Delete)->toolTip(), QStringLiteral("Удалить замер"));
    const std::vector<int> popup = MenuCommands(browser_->TreePopupMenu());
    // The popup must contain these commands, among any others.
    for (int command : {10, 12, 48, 61, 62, 63}) {
        EXPECT_NE(std::find(popup.begin(), popup.end(), command), popup.end()) << command;
    }
    EXPECT_TRUE(browser_->TreePopupMenu()->actions().contains(browser_->PopupMark()));
    EXPECT_TRUE(browser_->PopupMark()->isEnabled());
}

// Setting Enabled61 to 0 in ProgramFunctions removes command 61 from the machine's, the
// measurement's and the station's menus.
TEST_F(MainWindowTest, SwitchedOffCommandIsOfferedNowhere) {
    home_.EditMainIni([](common::IniFile& ini) { ini.WriteInteger("ProgramFunctions", "Enabled61", 0); });
    Start();
    for (TDBLevel* node : {static_cast<TDBLevel*>(Machine()), NewestMeasurement(), Station("Котельная")}) {
        Select(node);
        for (QMenu* menu : {browser_->TreePopupMenu(), Button(BrowserButton::View)->menu()}) {
            // Not every selection gives the View button a menu, so a null menu is skipped.
            if (menu != nullptr) {
                const std::vector<int> commands = MenuCommands(menu);
                EXPECT_EQ(std::find(commands.begin(), commands.end(), 61), commands.end()) << node->GetName();
            }
        }
        // The View button's "command" property must not carry command 61 in the encoded form the
        // test checks.
        EXPECT_NE(Button(BrowserButton::View)->property("command").toInt(), 2000000 + 61);
    }
    Select(NewestMeasurement());
    // With its default switched off, the measurement has no default command, which is reported as
    // 0.
    EXPECT_EQ(browser_->DefaultCommand(), 0);
}

// ---- Creating, renaming, deleting
// ------------------------------------------------------------------------------

TEST_F(MainWindowTest, NewStationThroughItsDialogWritesItsDirectory) {
    // WhenModal runs the lambda once the dialog is shown modally and sets the shared flag that
    // done points to.
    Start();
    Select(root_);
    QString proposed;
    auto done = test::WhenModal<TNewStantionDlg>([&proposed](TNewStantionDlg& dialog) {
        dialog.NameEdit()->clear();
        // Typing key by key drives the dialog's text-change handling. For "Kompr 2" the proposed
        // directory is "_Kompr 2": an underscore, then the name.
        QTest::keyClicks(dialog.NameEdit(), QStringLiteral("Kompr 2"));
        proposed = dialog.DirEdit()->text();
        // After the proposal is read, the name and directory are replaced with the values to be
        // written.
        dialog.NameEdit()->setText(QStringLiteral("Компрессорная"));
        dialog.DirEdit()->setText(QStringLiteral("_KOMPR"));
        dialog.accept();
    });
    browser_->RunCommand(archive::kCommandCreateStationFirst);
    ASSERT_TRUE(*done);
    EXPECT_EQ(proposed, QStringLiteral("_Kompr 2")) << "typing a name proposes its directory";
    // The station is written as UNIT_D.INF in its new directory, in code page 1251, hence
    // ReadIniText.
    const fs::path inf = home_.Archive() / "_KOMPR" / "UNIT_D.INF";
    ASSERT_TRUE(fs::exists(inf));
    EXPECT_NE(ReadIniText(inf).find("Name=Компрессорная"), std::string::npos);
    TDBLevel* station = Station("Компрессорная");
    ASSERT_NE(station, nullptr);
    EXPECT_NE(tree_->ItemOf(station), nullptr) << "the tree shows the new station";
}

// A group and a mark must both be chosen before the proposals are read. The expectations only fix
// their shape: the name ends with '-' and the directory starts with '_'.
TEST_F(MainWindowTest, NewMachineThroughItsDialogWritesItsDirectory) {
    Start();
    TDBLevel* station = Station("Насосная станция №1");
    Select(station);
    QString proposedName;
    QString proposedDirectory;
    auto done = test::WhenModal<TNewAgregatDlg>([&](TNewAgregatDlg& dialog) {
        ASSERT_GT(dialog.GroupListBox()->count(), 0);
        dialog.GroupListBox()->setCurrentRow(0);
        ASSERT_GT(dialog.MarkListBox()->count(), 0);
        dialog.MarkListBox()->setCurrentRow(0);
        proposedName = dialog.NameEdit()->text();
        proposedDirectory = dialog.DirEdit()->text();
        dialog.NameEdit()->setText(QStringLiteral("Н-4 резервный"));
        dialog.DirEdit()->setText(QStringLiteral("_AGR009"));
        // The second entry of the name-file box, which the expectation below shows to be
        // NS4RAD.NAM.
        dialog.ComboBoxNameFile()->setCurrentIndex(1);
        dialog.accept();
    });
    browser_->RunCommand(archive::kCommandCreateMachine);
    ASSERT_TRUE(*done);
    EXPECT_TRUE(proposedName.endsWith(QLatin1Char('-'))) << proposedName.toStdString();
    EXPECT_TRUE(proposedDirectory.startsWith(QLatin1Char('_'))) << proposedDirectory.toStdString();
    // _STAN001 is the directory of "Насосная станция №1" in the demo archive, as this path's
    // existence shows.
    const fs::path inf = home_.Archive() / "_STAN001" / "_AGR009" / "UNIT_A.INF";
    ASSERT_TRUE(fs::exists(inf));
    const std::string text = ReadIniText(inf);
    EXPECT_NE(text.find("Name=Н-4 резервный"), std::string::npos);
    EXPECT_NE(text.find("Psp=NS_D320.psp"), std::string::npos);
    EXPECT_NE(text.find("Names=NS4RAD.NAM"), std::string::npos);
    TDBLevel* machine = test::ChildNamed(*station, "Н-4 резервный");
    ASSERT_NE(machine, nullptr);
    // The station was only selected, not expanded, so it is expanded before the new machine's item
    // is looked up.
    tree_->ExpandNode(*station);
    EXPECT_NE(tree_->ItemOf(machine), nullptr);
}

TEST_F(MainWindowTest, RefusedMachineAnswersShowTheDialogAgain) {
    Start();
    Select(Station("Насосная станция №1"));
    int shown = 0;
    // Declared before it is assigned, so the lambda can re-arm itself for the dialog's next
    // showing.
    std::function<void(TNewAgregatDlg&)> answer;
    answer = [&](TNewAgregatDlg& dialog) {
        ++shown;
        if (shown == 1) {
            // No passport chosen: the station refuses and asks again.
            dialog.GroupListBox()->setCurrentRow(-1);
            dialog.NameEdit()->setText(QStringLiteral("Без паспорта"));
            // Armed before accept: after the refusal, the command shows the dialog again from
            // inside itself.
            test::WhenModal<TNewAgregatDlg>(answer);
            dialog.accept();
        } else {
            EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Без паспорта")) << "the answers come back";
            // Rejecting the second showing ends the command, so exactly two showings are counted.
            dialog.reject();
        }
    };
    test::WhenModal<TNewAgregatDlg>(answer);
    browser_->RunCommand(archive::kCommandCreateMachine);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(ui_.Said("Нет паспорта"));
}

TEST_F(MainWindowTest, RenamingToASiblingsNameIsRefusedWithAMessage) {
    Start();
    TDBLevel* station = Station("Котельная");
    // The first child at level 3 under the station, which holds the machine "ДС-1".
    TDBLevel* shop = test::FirstChildAtLevel(*station, 3);
    ASSERT_NE(shop, nullptr);
    TDBLevel* machine = test::ChildNamed(*shop, "ДС-1");
    Select(machine);
    // Queued edit answers. First a sibling's name, which is refused; then std::nullopt, which ends
    // the repeated prompt without a name.
    ui_.edits = {std::string("ДС-2"), std::nullopt};
    browser_->RunCommand(archive::kCommandRenameMachine);
    EXPECT_TRUE(ui_.Said("Такое имя уже существует !"));
    EXPECT_EQ(machine->GetName(), "ДС-1");
    EXPECT_EQ(ui_.editPrompts.size(), 2u) << "asked again after the refusal";

    // A free name succeeds at once. The tree item's text follows, with the two-space prefix.
    ui_.edits = {std::string("ДС-1А")};
    browser_->RunCommand(archive::kCommandRenameMachine);
    EXPECT_EQ(machine->GetName(), "ДС-1А");
    EXPECT_EQ(tree_->ItemOf(machine)->text(0), QStringLiteral("  ДС-1А"));
}

// "No" leaves the file and the selection alone. "Yes" removes the file and selects the deepest
// node still on the remembered path.
TEST_F(MainWindowTest, DeletionAsksFirstAndSelectsWhatIsLeft) {
    Start();
    TDBLevel* machine = Machine();
    TDBLevel* measurement = NewestMeasurement();
    // The path is read before the delete, since the node is gone afterwards.
    const fs::path file = dynamic_cast<archive::TPathDBLevel*>(measurement)->GetPath();
    Select(measurement);
    ui_.answers = {common::kResultNo};
    browser_->RunCommand(archive::kCommandDeleteMeasurement);
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages.back().text, "Удалить замер ?");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(browser_->SelectedNode(), measurement);

    ui_.answers = {common::kResultYes};
    browser_->RunCommand(archive::kCommandDeleteMeasurement);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(browser_->SelectedNode(), machine) << "the deepest node left on the remembered path";
    QTreeWidgetItem* machineItem = tree_->ItemOf(machine);
    ASSERT_NE(machineItem, nullptr);
    // The tree is rebuilt after the delete, and the machine's expanded state carries over.
    EXPECT_TRUE(machineItem->isExpanded()) << "expansion survives the rebuild";
    EXPECT_EQ(machineItem->childCount(), 11);
}

// The signal window is opened on a direction inside the measurement and must close when the
// measurement is deleted.
TEST_F(MainWindowTest, DeletedNodeTakesItsWindowAlong) {
    Start();
    TDBLevel* measurement = NewestMeasurement();
    TDBLevel* direction = test::FirstChildAtLevel(
        *test::FirstChildAtLevel(*measurement, archive::kLevelPoint), archive::kLevelDirection);
    ASSERT_NE(window_->OpenSignalWindowOn(*direction, true), nullptr);
    EXPECT_EQ(window_->SignalSubWindows().size(), 1u);
    Select(measurement);
    ui_.answers = {common::kResultYes};
    browser_->RunCommand(archive::kCommandDeleteMeasurement);
    // The window may close through queued events, so the test waits for it.
    EXPECT_TRUE(test::SpinUntil([this] { return window_->SignalSubWindows().empty(); }));
}

// ---- Marks and views
// --------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, MarkedDirectionsOpenExactlyTheirWindowsAndLoseTheirMarks) {
    // Marks are set through the popup action and through ToggleMark. Viewing the machine then
    // opens exactly the marked directions, in the order b, a, and clears their marks.
    Start();
    TDBLevel* machine = Machine();
    TDBLevel* oldest = test::FirstChildAtLevel(*machine, archive::kLevelMeasurement);
    TDBLevel* newest = NewestMeasurement();
    TDBLevel* a = test::FirstChildAtLevel(*test::FirstChildAtLevel(*oldest, archive::kLevelPoint),
                                          archive::kLevelDirection);
    TDBLevel* b = test::LastChildAtLevel(*test::FirstChildAtLevel(*newest, archive::kLevelPoint),
                                         archive::kLevelDirection);
    Select(a);
    const QIcon plain = tree_->ItemOf(a)->icon(0);
    EXPECT_EQ(browser_->PopupMark()->text(), QStringLiteral("Отметить"));
    browser_->PopupMark()->trigger();
    EXPECT_TRUE(a->IsMarked());
    // A marked node's icon name ends in "_M", and the tree item's icon changes with it.
    EXPECT_EQ(a->GetIconName().substr(a->GetIconName().size() - 2), "_M");
    EXPECT_NE(tree_->ItemOf(a)->icon(0).cacheKey(), plain.cacheKey()) << "the mark shows on the icon";
    // The popup action's text flips to the reset wording once the node is marked.
    EXPECT_EQ(browser_->PopupMark()->text(), QStringLiteral("Сбросить отметку"));
    Select(b);
    browser_->ToggleMark();
    // With marks present, viewing the machine opens only the marked nodes, not its whole subtree.
    Select(machine);

    browser_->RunCommand(archive::kCommandViewSignals);
    ASSERT_EQ(window_->SignalSubWindows().size(), 2u);
    std::vector<TDBLevel*> opened;
    for (ISignalWindow* window : window_->SignalWindows()) {
        opened.push_back(window->SourceNode());
    }
    // SignalWindows lists b first, then a.
    EXPECT_EQ(opened, (std::vector<TDBLevel*>{b, a}));
    EXPECT_FALSE(a->IsMarked());
    EXPECT_FALSE(b->IsMarked());
    EXPECT_NE(window_->StantionPanel()->text().toStdString().find("К-1 воздушный"), std::string::npos)
        << "the status panel names the active channel's levels";
}

// The popup's clear-marks action reaches nodes that are loaded but not selected, here a machine
// and its measurement.
TEST_F(MainWindowTest, ClearingMarksReachesEveryLoadedNode) {
    Start();
    TDBLevel* measurement = NewestMeasurement();
    Select(measurement);
    browser_->ToggleMark();
    Select(Machine());
    browser_->ToggleMark();
    browser_->PopupClearMark()->trigger();
    EXPECT_FALSE(measurement->IsMarked());
    EXPECT_FALSE(Machine()->IsMarked());
}

// The machine's subtree exceeds the twenty-window limit, so the user is asked first. "No" opens
// nothing.
TEST_F(MainWindowTest, ViewingMoreThanTwentyWindowsAsksFirst) {
    Start();
    Select(Machine());
    ui_.answers = {common::kResultNo};
    browser_->RunCommand(archive::kCommandViewSignals);
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages.back().text, "Вы выбрали слишком много окон. Показать их ?");
    EXPECT_TRUE(window_->SignalSubWindows().empty());
}

// Viewing a measurement opens one window per node of ViewableSubtree, tiled, and F3 closes them
// all.
TEST_F(MainWindowTest, ViewingAMeasurementOpensItsChannelsTiled) {
    Start();
    TDBLevel* measurement = NewestMeasurement();
    Select(measurement);
    // The expected count comes from the same ViewableSubtree the command uses.
    const std::size_t expected = ViewableSubtree(*measurement).size();
    ASSERT_GT(expected, 1u);
    const QRect browserPlace = window_->BrowserWindow()->geometry();
    browser_->RunCommand(archive::kCommandViewSignals);
    EXPECT_EQ(window_->SignalSubWindows().size(), expected);
    EXPECT_EQ(window_->BrowserWindow()->geometry(), browserPlace) << "tiling leaves the browser where it was";
    EXPECT_FALSE(window_->BrowserWindow()->isMinimized());
    EXPECT_TRUE(test::SpinUntil([this] {
        return window_->MdiArea()->subWindowList(QMdiArea::StackingOrder).front() == window_->BrowserWindow();
    })) << "the browser is behind the arranged windows";
    EXPECT_EQ(window_->UpdateHoldDepth(), 0);
    EXPECT_TRUE(window_->Action(FrameButton::Tile)->isEnabled()) << "a signal window is active";
    EXPECT_TRUE(window_->Action(FrameButton::Home)->isEnabled()) << "it shows the channel's data";
    // Print stays off while no printing is plugged in, even with a window active.
    EXPECT_FALSE(window_->Action(FrameButton::Print)->isEnabled());

    // After F3 closes every window, synchronisation is off, the link mode is 0 and the status
    // panel is empty.
    window_->HandleFrameKey(Qt::Key_F3, Qt::NoModifier);
    EXPECT_TRUE(test::SpinUntil([this] { return window_->SignalSubWindows().empty(); }));
    EXPECT_FALSE(window_->BrowserWindow()->isMinimized());
    EXPECT_FALSE(window_->WindowsSynchronised());
    EXPECT_EQ(window_->LinkMode(), 0);
    EXPECT_TRUE(window_->StantionPanel()->text().isEmpty());
}

// F5 in the tree rereads the selected machine, so a measurement file copied in from outside
// appears as one more child while the selection stays on the machine.
TEST_F(MainWindowTest, F5InTheTreeReadsTheSelectedMachineAgain) {
    Start();
    TDBLevel* machine = Machine();
    TDBLevel* newest = NewestMeasurement();
    Select(machine);
    tree_->ExpandNode(*machine);
    const auto* source = dynamic_cast<const archive::TPathDBLevel*>(newest);
    ASSERT_NE(source, nullptr);
    // A copy of the newest measurement under the extension .078, next to the original. It is
    // asserted absent first, so the copy is genuinely new.
    const fs::path added = source->GetPath().parent_path() / (source->GetPath().stem().string() + ".078");
    ASSERT_FALSE(fs::exists(added));
    fs::copy_file(source->GetPath(), added);
    const int before = tree_->ItemOf(machine)->childCount();

    // The tree gets focus so that the F5 key event reaches it.
    tree_->setFocus();
    QTest::keyClick(tree_, Qt::Key_F5);
    EXPECT_EQ(tree_->ItemOf(machine)->childCount(), before + 1);
    EXPECT_EQ(browser_->SelectedNode(), machine);
    bool shown = false;
    // Finds the child whose path is the copied file and checks that the tree has an item for it.
    for (int i = 0; i < machine->ChildCount(); ++i) {
        const auto* child = dynamic_cast<const archive::TPathDBLevel*>(machine->ChildAt(i));
        if (child != nullptr && child->GetPath() == added) {
            shown = tree_->ItemOf(machine->ChildAt(i)) != nullptr;
        }
    }
    EXPECT_TRUE(shown) << "the copied measurement is in the tree";
}

// Keys go through the frame's buttons. F4 brings the minimised browser back. Insert, the main
// keyboard's plus and Home are refused while no signal window is open.
TEST_F(MainWindowTest, KeysActOnlyThroughEnabledButtons) {
    Start();
    window_->BrowserWindow()->showMinimized();
    EXPECT_TRUE(window_->HandleFrameKey(Qt::Key_F4, Qt::NoModifier));
    EXPECT_FALSE(window_->BrowserWindow()->isMinimized());
    // The refused key changes no button state: GarmOn stays unchecked.
    EXPECT_FALSE(window_->HandleFrameKey(Qt::Key_Insert, Qt::NoModifier)) << "no spectrum shown";
    EXPECT_FALSE(window_->Action(FrameButton::GarmOn)->isChecked());
    EXPECT_FALSE(window_->HandleFrameKey(Qt::Key_Plus, Qt::NoModifier)) << "only the numeric pad's plus";
    EXPECT_FALSE(window_->HandleFrameKey(Qt::Key_Home, Qt::NoModifier));
}

// Emitting itemActivated stands in for the double click without simulating the mouse.
TEST_F(MainWindowTest, DoubleClickOnADirectionOpensItsWindow) {
    Start();
    TDBLevel* direction = test::FirstChildAtLevel(
        *test::FirstChildAtLevel(*NewestMeasurement(), archive::kLevelPoint), archive::kLevelDirection);
    Select(direction);
    emit tree_->itemActivated(tree_->currentItem(), 0);
    ASSERT_EQ(window_->SignalWindows().size(), 1u);
    EXPECT_EQ(window_->SignalWindows().front()->SourceNode(), direction);
}

// ---- Signal windows behind the seam
// ------------------------------------------------------------------------

TEST_F(MainWindowTest, ToolbarFollowsTheActiveSignalWindowsData) {
    // The fake reports a decimated spectrum. Buttons that need a spectrum are enabled, those that
    // need harmonics or sound are not, and Home reaches the window as a command.
    fakeWindows_ = true;
    Start();
    TDBLevel* direction = test::FirstChildAtLevel(
        *test::FirstChildAtLevel(*NewestMeasurement(), archive::kLevelPoint), archive::kLevelDirection);
    ASSERT_NE(window_->OpenSignalWindowOn(*direction, true), nullptr);
    EXPECT_TRUE(window_->Action(FrameButton::Home)->isEnabled());
    EXPECT_TRUE(window_->Action(FrameButton::GarmOn)->isEnabled()) << "a spectrum";
    EXPECT_FALSE(window_->Action(FrameButton::PowerOn)->isEnabled()) << "not harmonics";
    EXPECT_FALSE(window_->Action(FrameButton::PlaySound)->isEnabled());
    EXPECT_FALSE(window_->Action(FrameButton::Print)->isEnabled()) << "no printing is plugged in";
    EXPECT_EQ(window_->StantionPanel()->text(), QStringLiteral("fake"));
    EXPECT_TRUE(window_->HandleFrameKey(Qt::Key_Home, Qt::NoModifier));
    ASSERT_EQ(fakes_.size(), 1u);
    // The last recorded command after Home is {21, false}.
    EXPECT_EQ(fakes_[0]->commands.back(), (std::pair<int, bool>{21, false}));
}

// With synchronisation on, Insert, Up and keypad minus reach every fake in the same order, and
// GarmOn toggles only once. End reaches only the active window.
TEST_F(MainWindowTest, SynchronisedWindowsAllTakeInsertOnceAndZoom) {
    fakeWindows_ = true;
    Start();
    TDBLevel* point = test::FirstChildAtLevel(*NewestMeasurement(), archive::kLevelPoint);
    // Opens a fake window on each direction under the point.
    for (TDBLevel* direction = point->FirstChild(); direction != nullptr; direction = point->NextChild(1)) {
        ASSERT_NE(window_->OpenSignalWindowOn(*direction, true), nullptr);
    }
    ASSERT_GE(fakes_.size(), 2u);
    window_->Action(FrameButton::SinhroWindows)->trigger();
    EXPECT_TRUE(window_->WindowsSynchronised());
    EXPECT_EQ(fakes_.front()->viewCopies, 1) << "the others copy the active window's view";

    EXPECT_TRUE(window_->HandleFrameKey(Qt::Key_Insert, Qt::NoModifier));
    EXPECT_TRUE(window_->Action(FrameButton::GarmOn)->isChecked()) << "toggled once";
    EXPECT_TRUE(window_->HandleFrameKey(Qt::Key_Up, Qt::NoModifier));
    EXPECT_TRUE(window_->HandleFrameKey(Qt::Key_Minus, Qt::KeypadModifier));
    // Every fake holds the same three commands, so each key was passed to all synchronised windows
    // exactly once.
    for (const auto& fake : fakes_) {
        EXPECT_EQ(fake->commands, (std::vector<std::pair<int, bool>>{{8, true}, {3, false}, {2, false}}));
    }
    // Navigation goes to the active window only.
    EXPECT_TRUE(window_->HandleFrameKey(Qt::Key_End, Qt::NoModifier));
    // Across all fakes, the End command appears exactly once.
    int navigated = 0;
    for (const auto& fake : fakes_) {
        navigated += static_cast<int>(
            std::count(fake->commands.begin(), fake->commands.end(), std::pair<int, bool>{26, false}));
    }
    EXPECT_EQ(navigated, 1);
}

// Triggering the checked Alone action again keeps it checked and still sends its command with the
// down flag set. Avg then becomes the checked mode.
TEST_F(MainWindowTest, TheOnlyPressedDisplayModeButtonStaysPressed) {
    fakeWindows_ = true;
    Start();
    TDBLevel* direction = test::FirstChildAtLevel(
        *test::FirstChildAtLevel(*NewestMeasurement(), archive::kLevelPoint), archive::kLevelDirection);
    ASSERT_NE(window_->OpenSignalWindowOn(*direction, true), nullptr);
    QAction* alone = window_->Action(FrameButton::Alone);
    ASSERT_TRUE(alone->isEnabled());
    ASSERT_TRUE(alone->isChecked());
    alone->trigger();
    EXPECT_TRUE(alone->isChecked());
    EXPECT_EQ(fakes_[0]->commands.back(), (std::pair<int, bool>{5, true}));
    window_->Action(FrameButton::Avg)->trigger();
    EXPECT_TRUE(window_->Action(FrameButton::Avg)->isChecked());
    EXPECT_EQ(fakes_[0]->commands.back(), (std::pair<int, bool>{6, true}));
}

// Three buttons are pressed and Alone is released. F3 then closes every window, which releases the
// three and presses Alone again.
TEST_F(MainWindowTest, ClosingEveryWindowReleasesThePressedButtons) {
    fakeWindows_ = true;
    Start();
    TDBLevel* direction = test::FirstChildAtLevel(
        *test::FirstChildAtLevel(*NewestMeasurement(), archive::kLevelPoint), archive::kLevelDirection);
    ASSERT_NE(window_->OpenSignalWindowOn(*direction, true), nullptr);
    for (FrameButton button : {FrameButton::GarmOn, FrameButton::LogY, FrameButton::Avg}) {
        window_->Action(button)->trigger();
        ASSERT_TRUE(window_->Action(button)->isChecked()) << InfoOf(button).objectName;
    }
    window_->Action(FrameButton::Alone)->trigger();
    ASSERT_FALSE(window_->Action(FrameButton::Alone)->isChecked());

    EXPECT_TRUE(window_->HandleFrameKey(Qt::Key_F3, Qt::NoModifier));
    // The windows close through queued events, so the test waits before checking the buttons.
    ASSERT_TRUE(test::SpinUntil([this] { return window_->SignalSubWindows().empty(); }));
    for (FrameButton button : {FrameButton::GarmOn, FrameButton::LogY, FrameButton::Avg}) {
        EXPECT_FALSE(window_->Action(button)->isChecked()) << InfoOf(button).objectName;
    }
    EXPECT_TRUE(window_->Action(FrameButton::Alone)->isChecked()) << "as at start";
}

// Accepting the amplitude-mode dialog unchanged still tells every open window once that its view
// settings changed, and switches synchronisation off.
TEST_F(MainWindowTest, AmplitudeModesReachEverySignalWindow) {
    fakeWindows_ = true;
    Start();
    TDBLevel* point = test::FirstChildAtLevel(*NewestMeasurement(), archive::kLevelPoint);
    // The returned windows are not needed, since fakes_ collects them.
    for (TDBLevel* direction = point->FirstChild(); direction != nullptr; direction = point->NextChild(1)) {
        window_->OpenSignalWindowOn(*direction, true);
    }
    window_->SetWindowsSynchronised(true);
    test::WhenModal<TFormSpectrMode>([](TFormSpectrMode& dialog) { dialog.accept(); });
    window_->RunAmplitudeModeDialog();
    EXPECT_FALSE(window_->WindowsSynchronised());
    for (const auto& fake : fakes_) {
        EXPECT_EQ(fake->settingsChanges, 1);
    }
}

// ---- Settings from the main window
// -------------------------------------------------------------------------------

TEST_F(MainWindowTest, NewestFirstPutsTheHighestNumberOnTop) {
    // The test starts with oldest first. Switching writes NewMeasurementsFirst=1 and rebuilds the
    // tree with the highest number on top.
    home_.EditMainIni([](common::IniFile& ini) { ini.WriteInteger("View", "NewMeasurementsFirst", 0); });
    Start();
    Select(Machine());
    tree_->ExpandNode(*Machine());
    QTreeWidgetItem* machineItem = tree_->ItemOf(Machine());
    EXPECT_TRUE(machineItem->child(0)->text(0).endsWith(QStringLiteral("№1")));
    window_->NewestFirstAction()->trigger();
    EXPECT_NE(ReadIniText(home_.MainIni()).find("NewMeasurementsFirst=1"), std::string::npos);
    // The machine's item is looked up again, since the rebuild can replace the items.
    machineItem = tree_->ItemOf(Machine());
    ASSERT_NE(machineItem, nullptr);
    EXPECT_TRUE(machineItem->child(0)->text(0).endsWith(QStringLiteral("№12")));
    EXPECT_EQ(tree_->NodeOf(machineItem->child(0)), NewestMeasurement());
}

// The dialog's choices are written to the main ini and to Settings. Synchronisation and its button
// are switched off.
TEST_F(MainWindowTest, AmplitudeModesAreWrittenAndUnsynchroniseTheWindows) {
    Start();
    window_->SetWindowsSynchronised(true);
    auto done = test::WhenModal<TFormSpectrMode>([](TFormSpectrMode& dialog) {
        // The groups and buttons are picked by index. The ini values below show which keys they
        // set.
        dialog.Group(0)->button(0)->click();
        dialog.Group(1)->button(2)->click();
        dialog.accept();
    });
    window_->AmplitudeModeAction()->trigger();
    ASSERT_TRUE(*done);
    const std::string text = ReadIniText(home_.MainIni());
    EXPECT_NE(text.find("SpectrViewModeA=0"), std::string::npos);
    EXPECT_NE(text.find("SpectrViewMode=2"), std::string::npos);
    EXPECT_NE(text.find("SpectrViewModeS=1"), std::string::npos);
    EXPECT_EQ(window_->Settings().view.spectrViewModeA, 0);
    EXPECT_FALSE(window_->WindowsSynchronised());
    EXPECT_FALSE(window_->Action(FrameButton::SinhroWindows)->isChecked());
}

// Holds nest as a counter: updates come back only when the last hold is released. An extra release
// leaves the depth at 0.
TEST_F(MainWindowTest, HoldsNestAndReleaseOnce) {
    Start();
    window_->HoldUpdates();
    window_->HoldUpdates();
    EXPECT_FALSE(window_->updatesEnabled());
    window_->ReleaseUpdates();
    EXPECT_FALSE(window_->updatesEnabled());
    window_->ReleaseUpdates();
    EXPECT_TRUE(window_->updatesEnabled());
    window_->ReleaseUpdates();
    EXPECT_EQ(window_->UpdateHoldDepth(), 0);
}

// ---- The picker and the name-set editor
// ---------------------------------------------------------------------

TEST_F(MainWindowTest, PickerReturnsOnlyANodeOfTheAskedLevel) {
    // The picker's OK button is enabled only on a node of the asked level. Nodes of that level
    // show no expand indicator, and the picker's expansion does not reach the archive nodes.
    Start();
    SelectRequest request;
    request.levelNumber = archive::kLevelMachine;
    TDBLevel* wanted = Machine();
    auto done = test::WhenModal<TSelectForm>([&](TSelectForm& form) {
        ArchiveTreeWidget* tree = form.Tree();
        // The top-level item is the archive root, which is not a machine either.
        tree->setCurrentItem(tree->topLevelItem(0));
        EXPECT_FALSE(form.OkButton()->isEnabled());
        TDBLevel* station = wanted->Parent();
        tree->ExpandNode(*station);
        QTreeWidgetItem* stationItem = tree->ItemOf(station);
        ASSERT_NE(stationItem, nullptr);
        tree->setCurrentItem(stationItem);
        EXPECT_FALSE(form.OkButton()->isEnabled()) << "a station is not a machine";
        QTreeWidgetItem* machineItem = tree->ItemOf(wanted);
        ASSERT_NE(machineItem, nullptr);
        EXPECT_EQ(machineItem->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator)
            << "nothing below the asked level";
        tree->setCurrentItem(machineItem);
        EXPECT_TRUE(form.OkButton()->isEnabled());
        form.accept();
    });
    // SelectNode runs the picker modally, so the handler above drives it and the chosen node is
    // returned.
    TDBLevel* chosen = TSelectForm::SelectNode(*root_, window_->Icons(), request, window_.get());
    ASSERT_TRUE(*done);
    EXPECT_EQ(chosen, wanted);
    // The station was expanded only in the picker's tree, not in the archive.
    EXPECT_FALSE(wanted->Parent()->IsExpanded()) << "the picker keeps its opening to itself";
}

// The form is built directly without being run. Its current node is the request's node, which
// already has the asked level, so OK starts enabled.
TEST_F(MainWindowTest, PickerStartsAtTheCurrentNode) {
    Start();
    SelectRequest request;
    request.levelNumber = archive::kLevelMeasurement;
    request.current = NewestMeasurement();
    TSelectForm form(*root_, window_->Icons(), request, window_.get());
    EXPECT_EQ(form.Chosen(), NewestMeasurement());
    EXPECT_TRUE(form.OkButton()->isEnabled());
}

// Entries are added through the sub-dialog, which refuses duplicate or empty full names. Writing
// the set needs a name and a file name not already taken.
TEST_F(MainWindowTest, NameSetEditorChecksItsEntriesAndWritesTheFile) {
    Start();
    archive::TProgDBLevel& root = window_->ArchiveRoot();
    TNameSetupDlg dialog(root, ui_, window_.get());
    // Arms a handler for the entry dialog, then adds an entry. A refused accept leaves the dialog
    // open, so it is rejected so that AddEntry can return.
    const auto add = [&](const char* full, const char* brief, TDlgEditNames::Kind kind) {
        auto done = test::WhenModal<TDlgEditNames>([&](TDlgEditNames& names) {
            names.KindBox()->setCurrentIndex(static_cast<int>(kind));
            names.EditFull()->setText(QString::fromUtf8(full));
            names.EditShort()->setText(QString::fromUtf8(brief));
            names.accept();
            if (names.isVisible()) {
                names.reject();  // refused: the check said why
            }
        });
        dialog.AddEntry();
        EXPECT_TRUE(*done);
    };
    add("Подшипник 1", "П1", TDlgEditNames::Kind::Point);
    add("Вертикально", "В", TDlgEditNames::Kind::Direction);
    add("Вертикально", "Х", TDlgEditNames::Kind::Direction);
    EXPECT_TRUE(ui_.Said("Такое полное наименование уже есть"));
    add("", "Х", TDlgEditNames::Kind::Direction);
    EXPECT_TRUE(ui_.Said("Полное наименование не должно быть пустым"));
    // The refused entries added nothing: one point with one direction.
    ASSERT_EQ(dialog.Model().points.size(), 1u);
    EXPECT_EQ(dialog.Model().points[0].directions.size(), 1u);

    dialog.EditFileName()->setText(QStringLiteral("newset"));
    // A file name alone is not enough: an empty set name is refused.
    EXPECT_FALSE(dialog.WriteSet());
    EXPECT_TRUE(ui_.Said("Наименование не должно быть пустым"));
    dialog.EditNaim()->setText(QStringLiteral("Новый набор"));
    dialog.EditFileName()->setText(QStringLiteral("ns4rad"));
    // "ns4rad" clashes with the existing NS4RAD.NAM, so the comparison ignores case.
    EXPECT_FALSE(dialog.WriteSet());
    EXPECT_TRUE(ui_.Said("Имя файла ns4rad.NAM уже есть"));
    dialog.EditFileName()->setText(QStringLiteral("newset"));
    ASSERT_TRUE(dialog.WriteSet());
    ASSERT_NE(dialog.Written(), nullptr);
    // The written set is found by its upper-case name, while the file on disk keeps the typed name
    // with ".NAM".
    EXPECT_EQ(root.FindNameSet("NEWSET.NAM"), dialog.Written());
    EXPECT_TRUE(fs::exists(root.PassportDirectory() / "newset.NAM"));
}

// ---- Guards
// ----------------------------------------------------------------------------------------------------

TEST(EventLoopGuard, ExceptionFromACommandIsReportedAndTheLoopGoesOn) {
    // The test needs the application object to be a VelmarApplication with its error reporter and
    // log.
    auto* app = qobject_cast<VelmarApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    std::vector<std::string> reports;
    app->SetErrorReporter([&reports](const std::string& text) { reports.push_back(text); });
    velmar::test::TempDir dir;
    app->SetErrorLog(dir / "errors.log");
    bool later = false;
    QObject context;
    // The first timer throws. The second, 5 ms later, can only fire if the loop kept running after
    // the exception.
    QTimer::singleShot(0, &context, [] { throw std::runtime_error("команда сломалась"); });
    QTimer::singleShot(5, &context, [&later] { later = true; });
    EXPECT_TRUE(test::SpinUntil([&later] { return later; }));
    // The reporter captures a local vector, so it is cleared before that vector goes out of scope.
    // The log is cleared for the same reason.
    app->SetErrorReporter({});
    app->SetErrorLog({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Команда не выполнена: команда сломалась");
    EXPECT_NE(velmar::test::ReadBytes(dir / "errors.log").find("команда сломалась"), std::string::npos);
}

// The first instance claims its base directory. A second instance on the same directory, spelled
// with a trailing ".", is refused and wakes the first; a different directory claims freely.
TEST(SingleInstanceTest, SecondStartWakesTheFirstAndGivesUp) {
    velmar::test::TempDir base;
    SingleInstance first(base.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy woken(&first, &SingleInstance::ActivationRequested);
    {
        // The scope destroys the second instance before the test waits for the wake signal.
        SingleInstance second(base.path() / ".");
        EXPECT_FALSE(second.Claim()) << "the same directory in another spelling";
    }
    EXPECT_TRUE(test::SpinUntil([&woken] { return woken.count() > 0; }));
    velmar::test::TempDir other;
    SingleInstance elsewhere(other.path());
    EXPECT_TRUE(elsewhere.Claim()) << "another base directory runs a program of its own";
}

}  // namespace
}  // namespace velmar::ui

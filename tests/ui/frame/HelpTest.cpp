// The manual as the program opens it: every place the program links to is in the manual the build ships,
// F1, the Help menu and the dialogs' "Помощь" buttons open it at their topic, and a manual that is missing
// or a desktop with no browser is told to the user instead of doing nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <QAction>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "archive/node/Commands.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/browser/ArchiveBrowser.hpp"
#include "ui/editors/NewStantionDlg.hpp"
#include "ui/frame/HelpTopics.hpp"
#include "ui/frame/MainFormAxs.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;
using archive::TDBLevel;

// The manual in the source tree, which the help tests open and check.
const fs::path kManual = fs::path(VELMAR_SOURCE_DIR) / "docs" / "manual";

// Reads the whole file as bytes. A missing file yields an empty string, which the first manual
// test rejects.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects the first capture group of every match; repeats collapse in the set.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it) {
        found.insert((*it)[1].str());
    }
    return found;
}

TEST(HelpTopics, Manual_holdsEveryTopicLinkAndPicture) {
    const std::string page = ReadText(kManual / "index.html");
    ASSERT_FALSE(page.empty());
    // Every id attribute on the page is a possible link target.
    const std::set<std::string> ids = Matches(page, std::regex(R"re(\bid="([^"]+)")re"));
    for (const std::string_view topic : help::AllTopics()) {
        EXPECT_TRUE(ids.count(std::string(topic))) << "the program opens #" << topic;
    }
    // Internal links must also point at an existing id.
    for (const std::string& anchor : Matches(page, std::regex(R"re(href="#([^"]+)")re"))) {
        EXPECT_TRUE(ids.count(anchor)) << "a link to #" << anchor << " leads nowhere";
    }
    // References without '#' or ':' are local files, so anchors and addresses with a scheme are
    // left out.
    const std::set<std::string> files = Matches(page, std::regex(R"re((?:src|href)="([^"#:]+)")re"));
    EXPECT_GE(files.size(), 4u) << "the pictures, the style sheet and the search";
    for (const std::string& file : files) {
        EXPECT_TRUE(fs::is_regular_file(kManual / file)) << file;
    }
}

// Window class names map to chapters; an unknown class gets the empty topic.
TEST(HelpTopics, TopicOfWindow_knowsTheWindowsTheManualDescribes) {
    EXPECT_EQ(help::TopicOfWindow("FormChildAxs"), help::kSignalWindow);
    EXPECT_EQ(help::TopicOfWindow("SelAnythingForm"), help::kBrowser);
    EXPECT_EQ(help::TopicOfWindow("NewStantionDlg"), help::kNewStation);
    EXPECT_EQ(help::TopicOfWindow("QMessageBox"), "") << "no chapter of its own: the caller's choice";
}

class HelpTest : public ::testing::Test {
  protected:
    // The help file defaults to the built manual. openUrl is replaced, so opened addresses are
    // recorded and browserWorks_ decides whether opening succeeds.
    void Start(std::optional<fs::path> helpFile = kManual / "index.html") {
        MainFormSetup setup;
        setup.baseDir = home_.Base();
        setup.ui = &ui_;
        setup.splash = false;
        setup.helpFile = std::move(helpFile);
        setup.openUrl = [this](const QUrl& url) {
            opened_.push_back(url);
            return browserWorks_;
        };
        // A fresh registry for each test, filled with the program's features so that the browser,
        // signal windows and dialogs used below are available.
        registry_ = std::make_unique<FrameRegistry>();
        test::RegisterProgramFeatures(*registry_);
        setup.registry = registry_.get();
        window_ = std::make_unique<TMainFormAxs>(std::move(setup));
        // The window is shown and exposed before any key clicks, so F1 reaches a visible, active
        // window.
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
    }

    void TearDown() override {
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The anchor of the one address opened since the last call, checked to be the manual's page.
    std::string OpenedTopic() {
        // Exactly one address must have been opened. Otherwise the test fails and the list is
        // emptied for the next check.
        if (opened_.size() != 1) {
            ADD_FAILURE() << opened_.size() << " addresses opened";
            opened_.clear();
            return {};
        }
        const QUrl url = opened_.front();
        opened_.clear();
        EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        // The address must be the manual page itself, with only the fragment varying.
        EXPECT_EQ(fs::path(url.toLocalFile().toStdString()), kManual / "index.html");
        return url.fragment().toStdString();
    }

    QAction* MenuAction(const char* menuName, int index) {
        auto* menu = window_->findChild<QMenu*>(QString::fromLatin1(menuName));
        EXPECT_NE(menu, nullptr) << menuName;
        // value returns null for an index out of range rather than reading past the end.
        return menu != nullptr ? menu->actions().value(index) : nullptr;
    }

    // Walks the test home by names and levels to a direction under the newest measurement of one
    // machine. Every step assumes the node exists.
    TDBLevel* NewestDirection() {
        TDBLevel* machine =
            test::ChildNamed(*test::ChildNamed(window_->ArchiveRoot(), "Котельная"), "К-1 воздушный");
        TDBLevel* measurement = test::LastChildAtLevel(*machine, archive::kLevelMeasurement);
        return test::FirstChildAtLevel(*test::FirstChildAtLevel(*measurement, archive::kLevelPoint),
                                       archive::kLevelDirection);
    }

    test::TestHome home_;
    test::ScriptedUi ui_;
    std::unique_ptr<FrameRegistry> registry_;
    std::unique_ptr<TMainFormAxs> window_;
    std::vector<QUrl> opened_;
    bool browserWorks_ = true;
};

TEST_F(HelpTest, HelpMenuAndFramePopup_openContentsSearchAndHelpOnHelp) {
    Start();
    ASSERT_TRUE(window_->Action(FrameButton::Help)->isEnabled()) << "the build tree's manual is found";
    // Menu entry 0 opens the contents and entry 1 the search, and the toolbar's Search button
    // opens the same anchor.
    MenuAction("HelpMenu", 0)->trigger();
    EXPECT_EQ(OpenedTopic(), "contents");
    MenuAction("HelpMenu", 1)->trigger();
    EXPECT_EQ(OpenedTopic(), "search");
    window_->Action(FrameButton::Search)->trigger();
    EXPECT_EQ(OpenedTopic(), "search");

    auto* popup = window_->findChild<QMenu*>(QStringLiteral("FramePopupMenu"));
    ASSERT_NE(popup, nullptr);
    QAction* helpOnHelp = nullptr;
    for (QAction* action : popup->actions()) {
        // The popup entry is found by its visible text.
        if (action->text() == QStringLiteral("Как использовать помощь")) {
            helpOnHelp = action;
        }
    }
    ASSERT_NE(helpOnHelp, nullptr);
    EXPECT_TRUE(helpOnHelp->isEnabled());
    helpOnHelp->trigger();
    EXPECT_EQ(OpenedTopic(), "help-on-help");
}

TEST_F(HelpTest, F1_opensTheTopicOfTheActiveWindow) {
    Start();
    ASSERT_NE(window_->Browser(), nullptr);
    window_->ShowBrowser();
    // With the browser shown, F1 opens its chapter.
    QTest::keyClick(window_.get(), Qt::Key_F1);
    EXPECT_EQ(OpenedTopic(), "browser");

    TDBLevel* direction = NewestDirection();
    ASSERT_NE(direction, nullptr);
    QMdiSubWindow* sub = window_->OpenSignalWindowOn(*direction, true);
    ASSERT_NE(sub, nullptr);
    // The new signal window is made active, so F1 now picks its chapter.
    window_->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->setActiveSubWindow(sub);
    QTest::keyClick(window_.get(), Qt::Key_F1);
    EXPECT_EQ(OpenedTopic(), "signal-window");
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(HelpTest, DialogHelpButton_opensTheDialogsChapter) {
    Start();
    bool hadButton = false;
    // Runs when the new-station dialog opens modally: every button labelled Помощь is clicked,
    // then the dialog is closed. done is checked afterwards to be true.
    auto done = test::WhenModal<TNewStantionDlg>([&hadButton](TNewStantionDlg& dialog) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Помощь")) {
                hadButton = true;
                button->click();
            }
        }
        dialog.reject();
    });
    IArchiveBrowser* browser = window_->Browser();
    ASSERT_NE(browser, nullptr);
    // A top-level node is selected so the create-station command has a place to act.
    browser->TreeView()->setCurrentItem(browser->TreeView()->topLevelItem(0));
    browser->RunCommand(archive::kCommandCreateStationFirst);
    ASSERT_TRUE(*done);
    ASSERT_TRUE(hadButton);
    EXPECT_EQ(OpenedTopic(), "new-station");
}

TEST_F(HelpTest, MissingManual_keepsHelpOffAndF1SaysWhereItWasLookedFor) {
    const velmar::test::TempDir nowhere;
    // A path under an empty temporary directory, so the file does not exist.
    const fs::path missing = nowhere / "help" / "index.html";
    Start(missing);
    for (const FrameButton button : {FrameButton::Help, FrameButton::Search}) {
        EXPECT_FALSE(window_->Action(button)->isEnabled()) << InfoOf(button).objectName;
    }
    // Help, Search and the contents entry are disabled, yet F1 still answers with a message naming
    // the path it looked for.
    EXPECT_FALSE(MenuAction("HelpMenu", 0)->isEnabled());
    QTest::keyClick(window_.get(), Qt::Key_F1);
    EXPECT_TRUE(opened_.empty());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].text.find(missing.string()), std::string::npos) << ui_.messages[0].text;
}

TEST_F(HelpTest, DesktopWithoutBrowser_isToldWhereTheManualIs) {
    // The opener reports failure: the address is still recorded, and the user gets a warning
    // naming the page and anchor.
    browserWorks_ = false;
    Start();
    MenuAction("HelpMenu", 0)->trigger();
    EXPECT_EQ(OpenedTopic(), "contents");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].text.find("index.html#contents"), std::string::npos) << ui_.messages[0].text;
    EXPECT_EQ(ui_.messages[0].type, common::DialogType::Warning);
}

}  // namespace
}  // namespace velmar::ui

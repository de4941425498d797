// The route windows on the demo archive: the editor building a route, the route's commands in the browser
// (edit, device choice remembered in MAIN.INI, the machine-name correction before an upload).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "archive/kinds/PathDBLevel.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"
#include "routes/NameCheck.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RouteFile.hpp"
#include "routes/RouteTreeModel.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/browser/ArchiveTreeWidget.hpp"
#include "ui/browser/SelAnythingForm.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/routes/FormCorrectRouteItem.hpp"
#include "ui/routes/RouteDialog.hpp"
#include "ui/routes/RouteRegistration.hpp"
#include "ui/routes/SelectPriborRouteDlg.hpp"
#include "ui/routes/collectors/FormVantorExchange.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;
using archive::TDBLevel;
using test::ScriptedUi;
using test::TestHome;

// Captions looked up by name in the demo archive: kStation directly under the archive root, kShop
// under the station.
constexpr const char* kStation = "Насосная станция №1";
constexpr const char* kShop = "Цех водоподготовки";

// create_directories is called without an error_code, so it throws and fails the test if the
// directory cannot be made; it does nothing when the directory already exists.
void SaveShot(QWidget& widget, const char* name) {
    fs::create_directories("/tmp/shots-routes");
    widget.grab().save(QString::fromStdString(std::string("/tmp/shots-routes/") + name));
}

// Walks every item depth-first with QTreeWidgetItemIterator and returns the first whose column 0
// equals the caption, or nullptr when none does; with duplicate captions the earliest one in that
// walk wins.
QTreeWidgetItem* ItemCaptioned(QTreeWidget& tree, const QString& caption) {
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        if ((*it)->text(0) == caption) {
            return *it;
        }
    }
    return nullptr;
}

// Fixture for the route editor, the device choice and the name correction: one session over the
// test home, with ui_ passed in so scripted answers and recorded messages are available to every
// test.
class RouteDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = session::ProgramSession::Open(home_.Base(), std::nullopt, &ui_);
        // dynamic_cast gives null when the node is missing or of another kind, and the ASSERT then
        // stops the test before station_ is used.
        station_ = dynamic_cast<archive::TPathDBLevel*>(test::ChildNamed(session_->Root(), kStation));
        ASSERT_NE(station_, nullptr);
    }
    // Follows the names one level at a time from station_, e.g. {kShop, "Н-1 питательный"} goes
    // station, then shop, then machine.
    TDBLevel* Machine(std::initializer_list<const char*> path) {
        TDBLevel* at = station_;
        for (const char* name : path) {
            at = test::ChildNamed(*at, name);
        }
        return at;
    }

    TestHome home_;
    ScriptedUi ui_;
    std::unique_ptr<session::ProgramSession> session_;
    archive::TPathDBLevel* station_ = nullptr;
};

TEST_F(RouteDialogTest, BuildRoute_addApplyDeleteAndSave) {
    // The model edits the route in memory only; nothing reaches disk until model.Write() is called
    // at the end of the test.
    routes::RouteTreeModel model(station_, {}, &ui_);
    // One pick per add: the first Add click takes Н-1, the Insert key takes Н-3 and the second
    // click gets nullptr, which stands for a cancelled picker.
    std::deque<TDBLevel*> picks = {Machine({kShop, "Н-1 питательный"}), Machine({"Н-3 подпиточный"}),
                                   nullptr};
    TRouteDialog dialog(
        model,
        [&picks]() -> TDBLevel* {
            // Each call pops the front entry, so the picker must be called at most three times in
            // this test.
            TDBLevel* next = picks.front();
            picks.pop_front();
            return next;
        },
        ui_);
    dialog.show();

    // The panel starts empty: an added channel takes the defaults, except what the user chose.
    dialog.TipComboBox()->setCurrentIndex(dialog.TipComboBox()->findData(2));
    dialog.ComboBoxAllSpectr()->setEditText(QStringLiteral("1600"));
    dialog.BitBtnAdd()->click();
    QTest::keyClick(dialog.TreeRoute(), Qt::Key_Insert);  // the Insert key adds as well
    dialog.BitBtnAdd()->click();                          // the picker is cancelled: nothing changes
    // Channels hang under their machine item, so child(0) below is the machine's first channel.
    QTreeWidgetItem* machine = ItemCaptioned(*dialog.TreeRoute(), QStringLiteral("Н-1 питательный"));
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(ItemCaptioned(*dialog.TreeRoute(), QStringLiteral("Н-3 подпиточный")), nullptr);
    // Only two machines at the model root: the cancelled pick added nothing.
    EXPECT_EQ(model.Root().children.size(), 2u);

    // A channel shows its own parameters; "Применить" renames it and changes only its record.
    dialog.TreeRoute()->setCurrentItem(machine->child(0));
    // "1В" is the channel's id from the archive; the spectrum 1600 and type 2 set before adding
    // show up here along with FN 1000.
    EXPECT_EQ(dialog.EditId()->text(), QStringLiteral("1В"));
    // Passes when the description edit is either disabled or read-only.
    EXPECT_FALSE(dialog.EditDeskr()->isEnabled() && !dialog.EditDeskr()->isReadOnly());
    EXPECT_EQ(dialog.ComboBoxAllSpectr()->currentText(), QStringLiteral("1600"));
    EXPECT_EQ(dialog.ComboBoxFN()->currentText(), QStringLiteral("1000"));
    EXPECT_EQ(dialog.TipComboBox()->currentData().toInt(), 2);
    dialog.EditId()->setText(QStringLiteral("Опора двигателя"));
    dialog.ComboBoxFN()->setEditText(QStringLiteral("2000"));
    // Apply writes id and FN to this channel's record alone; the saved file shows FN 2000 here and
    // 1000 on its sibling.
    dialog.BitBtnApply()->click();
    EXPECT_NE(ItemCaptioned(*dialog.TreeRoute(), QStringLiteral("Опора двигателя")), nullptr);

    // A refused panel changes nothing and says why.
    dialog.ComboBoxF0()->setEditText(QStringLiteral("3000"));
    dialog.BitBtnApply()->click();
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages.back().text, "Нижняя граница диапазона частот должна быть меньше верхней !");
    // After the retry the panel shows the stored F0 of 0 again, so the refused 3000 never reached
    // the record.
    dialog.BitBtnRetryClick();
    EXPECT_EQ(dialog.ComboBoxF0()->currentText(), QStringLiteral("0"));

    // Deleting asks first; "no" keeps the node.
    dialog.TreeRoute()->setCurrentItem(ItemCaptioned(*dialog.TreeRoute(), QStringLiteral("Н-3 подпиточный")));
    // ui_.answers is consumed in order: the confirmation raised by the Delete key gets No.
    ui_.answers = {common::kResultNo};
    QTest::keyClick(dialog.TreeRoute(), Qt::Key_Delete);
    EXPECT_EQ(model.Root().children.size(), 2u);
    EXPECT_EQ(ui_.messages.back().text, "Удалить из маршрута ?");
    ui_.answers = {common::kResultYes};
    dialog.BitBtnDel()->click();
    // The same question answered Yes through BitBtnDel removes Н-3, leaving one machine.
    EXPECT_EQ(model.Root().children.size(), 1u);

    // The root has no record: nothing to rename or delete.
    dialog.TreeRoute()->setCurrentItem(dialog.TreeRoute()->topLevelItem(0));
    EXPECT_FALSE(dialog.EditId()->isEnabled());
    EXPECT_FALSE(dialog.BitBtnDel()->isEnabled());

    // Saving wants a name.
    dialog.OKBtn()->click();
    EXPECT_EQ(ui_.messages.back().text, "Наименование маршрута не должно быть пустым !");
    EXPECT_TRUE(dialog.isVisible());
    dialog.EditName()->setText(QStringLiteral("Утренний обход"));
    // Expanded so the screenshot shows the channels under their machine.
    dialog.TreeRoute()->expandAll();
    dialog.TreeRoute()->setCurrentItem(ItemCaptioned(*dialog.TreeRoute(), QStringLiteral("Опора двигателя")));
    SaveShot(dialog, "route-editor.png");
    dialog.OKBtn()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Write stores the model at model.File(), which is read back below.
    ASSERT_TRUE(model.Write());

    const routes::RouteFileContent file = routes::ReadRouteFile(model.File());
    EXPECT_EQ(file.header.name, "Утренний обход");
    // The first two records carry levels 3 and 7, then come the renamed channel and its sibling.
    ASSERT_GE(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].level, 3);
    EXPECT_EQ(file.items[1].level, 7);
    EXPECT_EQ(file.items[2].itemName, "Опора двигателя");
    // itemName takes the new caption while objectName keeps the archive id "1В".
    EXPECT_EQ(file.items[2].objectName, "1В");
    // The two channels differ only in the fifth field: 2000 applied to the first, 1000 kept on the
    // second.
    EXPECT_EQ(file.items[2].Parameters(), (routes::RouteParameters{2, 2, 1600, 0, 2000, 1, false}));
    EXPECT_EQ(file.items[3].Parameters(), (routes::RouteParameters{2, 2, 1600, 0, 1000, 1, false}));
}

TEST_F(RouteDialogTest, DeviceChoice_remembersTheRowInMainIni) {
    const fs::path ini = home_.MainIni();
    {
        TSelectPriborRouteDlg dialog(ini);
        ASSERT_EQ(dialog.SourceListBox()->count(), 7);
        // With no stored choice the list opens on row 0.
        EXPECT_EQ(dialog.SourceListBox()->currentRow(), 0);
        EXPECT_EQ(dialog.SourceListBox()->item(5)->text(),
                  QStringLiteral("Ordyn-2M, Ordyn-8, Tavik USB, Kodra-1, Kodra-4, Sadro-2, Wendal (Trelon)"));
        dialog.SourceListBox()->setCurrentRow(3);
        dialog.accept();
        // Row 3 maps to Collector::kKeltra.
        EXPECT_EQ(dialog.Chosen(), routes::Collector::kKeltra);
    }
    // Default -1 makes a missing key fail the check; accepting row 3 stored 3 under
    // Import/RouteDevice.
    EXPECT_EQ(common::IniFile(ini).ReadInteger("Import", "RouteDevice", -1), 3);
    TSelectPriborRouteDlg again(ini);
    // A new dialog over the same ini opens on the stored row.
    EXPECT_EQ(again.SourceListBox()->currentRow(), 3);
    again.show();
    SaveShot(again, "device-choice.png");
}

TEST_F(RouteDialogTest, CorrectionForm_refusesEmptyAndAlikeNames) {
    // The proposed name starts equal to the current one, so the form has to be changed before it
    // accepts.
    TFormCorrectRouteItem form(routes::Collector::kVantor, "Насос питательн", "Насос питательн", ui_);
    EXPECT_TRUE(form.EditName1()->isReadOnly());
    // The replacement name is limited to 16 characters.
    EXPECT_EQ(form.EditName2()->maxLength(), 16);
    form.show();
    // Whitespace-only text counts as empty: the message is shown and the form stays visible.
    form.EditName2()->setText(QStringLiteral("  "));
    form.accept();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ui_.messages.back().text, "Имя не должно быть пустым !");
    // A trailing space does not make the name different, so the names still count as equal.
    form.EditName2()->setText(QStringLiteral("Насос питательн "));
    form.accept();
    EXPECT_EQ(ui_.messages.back().text, "Имена не должны совпадать !");
    // Characters the route file or the collector cannot hold are named before anything is written.
    struct Case {
        const char* typed;
        const char* said;
    };
    // Characters outside Windows-1251 are listed once each in order of first appearance ("✓ 漢 ✓"
    // gives "✓ 漢"); the guillemets fit cp1251 but not the chosen collector's encoding, and the
    // form still stays open for them.
    const Case cases[] = {
        {"Н-3 ✓", "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓"},
        {"Н-3 ✓ 漢 ✓", "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓ 漢"},
        {"Н-3 «А»",
         "Этих символов нет в кодировке прибора \"Виброанализатор Vantor\", он покажет вместо них «?»: « »"},
    };
    for (const Case& c : cases) {
        form.EditName2()->setText(QString::fromUtf8(c.typed));
        form.accept();
        EXPECT_TRUE(form.isVisible()) << c.typed;
        EXPECT_EQ(ui_.messages.back().text, c.said) << c.typed;
    }
    // A collector that takes cp1251 takes the quotes.
    EXPECT_EQ(routes::CorrectionProblem(routes::Collector::kKeltra, "Насос", "Н-3 «А»"), "");
    form.EditName2()->setText(QStringLiteral("Насос 2"));
    SaveShot(form, "correct-name.png");
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // NewName returns the accepted text as typed.
    EXPECT_EQ(form.NewName(), "Насос 2");
}

// The route's commands from the browser of the main window, with the program's families registered.
class RouteBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A route over the same machine twice: its two machine names collide on every collector.
        {
            std::unique_ptr<session::ProgramSession> session = session::ProgramSession::Open(home_.Base());
            auto* station = dynamic_cast<archive::TPathDBLevel*>(test::ChildNamed(session->Root(), kStation));
            TDBLevel* machine = test::ChildNamed(*station, "Н-3 подпиточный");
            routes::RouteTreeModel model(station, {}, nullptr);
            model.SetName("Двойной обход");
            // The same machine added twice with default parameters gives the two alike machine
            // names the upload must correct.
            model.AddMachine(*machine, routes::RouteParameters{});
            model.AddMachine(*machine, routes::RouteParameters{});
            ASSERT_TRUE(model.Write());
            file_ = model.File();
        }
        MainFormSetup setup;
        setup.baseDir = home_.Base();
        setup.ui = &ui_;
        setup.splash = false;
        // Test features and the route commands are registered before the window is built, which
        // takes the setup by move.
        test::RegisterProgramFeatures(registry_);
        RegisterRoutes(registry_);
        setup.registry = &registry_;
        window_ = std::make_unique<TMainFormAxs>(std::move(setup));
        window_->show();
        // Browser() is cast without a type check; the ASSERT only catches null.
        browser_ = static_cast<TSelAnythingForm*>(window_->Browser());
        ASSERT_NE(browser_, nullptr);
        station_ = test::ChildNamed(window_->ArchiveRoot(), kStation);
        route_ = dynamic_cast<routes::TRouteDBLevel*>(test::ChildNamed(*station_, "Двойной обход"));
        ASSERT_NE(route_, nullptr);
        browser_->OutlineAnything()->ExpandNode(*station_);
        browser_->SelectNode(route_);
        // Confirms that the browser's selection is the route node, so RunCommand in each test acts
        // on it.
        ASSERT_EQ(browser_->SelectedNode(), route_);
    }
    void TearDown() override {
        // The window goes first, then sendPostedEvents runs pending deleteLater deletions at once,
        // since no event loop runs between tests.
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestHome home_;
    ScriptedUi ui_;
    FrameRegistry registry_;
    std::unique_ptr<TMainFormAxs> window_;
    TSelAnythingForm* browser_ = nullptr;
    TDBLevel* station_ = nullptr;
    routes::TRouteDBLevel* route_ = nullptr;
    fs::path file_;
};

TEST_F(RouteBrowserTest, Commands_offeredForTheRoute) {
    std::vector<int> commands;
    for (const archive::MenuCommand& entry : browser_->VisibleCommands()) {
        commands.push_back(entry.command);
    }
    // These command ids must all be among the commands offered for the route, in any order.
    for (int command : {8, 47, 84, 85}) {
        EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
    }
    EXPECT_EQ(browser_->DefaultCommand(), archive::kCommandRouteDownload);
    SaveShot(*window_, "browser-route.png");
}

TEST_F(RouteBrowserTest, EditCommand_renamesTheRouteAfterSaving) {
    // WhenModal arms a callback for the next modal dialog of that type; dereferencing its result
    // after the command tells whether the callback ran.
    auto edited = test::WhenModal<TRouteDialog>([](TRouteDialog& dialog) {
        dialog.EditName()->setText(QStringLiteral("Вечерний обход"));
        dialog.OKBtn()->click();
    });
    // RunCommand returns only after the modal editor closes, so the checks below see the saved
    // state.
    browser_->RunCommand(archive::kCommandEditRoute);
    ASSERT_TRUE(*edited);
    // Both the browser node and the route file header carry the new name.
    EXPECT_EQ(route_->GetName(), "Вечерний обход");
    EXPECT_EQ(routes::ReadRouteFile(file_).header.name, "Вечерний обход");
}

TEST_F(RouteBrowserTest, UploadCommand_correctsAlikeMachinesBeforeTheExchange) {
    // Row 0 of the device list is chosen; the correction form comes next for the second, alike
    // machine.
    auto chosen = test::WhenModal<TSelectPriborRouteDlg>([](TSelectPriborRouteDlg& dialog) {
        dialog.SourceListBox()->setCurrentRow(0);  // Vantor
        dialog.accept();
    });
    // Shared so the inner callback, which may run after this frame's lambdas are copied, can still
    // set it.
    auto opened = std::make_shared<bool>(false);
    auto corrected = test::WhenModal<TFormCorrectRouteItem>([opened](TFormCorrectRouteItem& form) {
        // A name the file cannot hold is refused and the window stays for another.
        form.EditName2()->setText(QStringLiteral("Н-3 ✓"));
        form.accept();
        EXPECT_TRUE(form.isVisible());
        form.EditName2()->setText(QStringLiteral("Н-3 второй"));
        form.accept();
        // After the check, the collector's own window.
        test::WhenModal<TFormVantorUpload>([opened](TFormVantorUpload& upload) {
            *opened = true;
            upload.reject();
        });
    });
    browser_->RunCommand(archive::kCommandRouteUpload);
    ASSERT_TRUE(*chosen);
    ASSERT_TRUE(*corrected);
    const routes::RouteFileContent file = routes::ReadRouteFile(file_);
    std::vector<std::string> machines;
    // Only machine-level records are collected: the first keeps its name and the second takes the
    // corrected one.
    for (const routes::TRouteItem& item : file.items) {
        if (item.level == routes::kRouteLevelMachine) {
            machines.push_back(item.itemName);
        }
    }
    EXPECT_EQ(machines, (std::vector<std::string>{"Н-3 подпиточный", "Н-3 второй"}));
    EXPECT_TRUE(ui_.Said("Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓"));
    // The Vantor exchange is built: its window came up instead of the "not built" message.
    EXPECT_TRUE(*opened);
    EXPECT_FALSE(
        ui_.Said("Обмен с прибором \"Виброанализатор Vantor\" в этой версии программы ещё не реализован"));
}

// Rejects every window of type T that comes up while it lives, and tells whether one did; unlike a pending
// WhenModal it ends with the test.
template <typename T>
class ModalWatch {
  public:
    // Polls every 10 ms; it can only fire while an event loop runs, such as the modal loop of the
    // watched dialog, and stops when the watch is destroyed.
    ModalWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Only a dialog of type T that is the active modal widget is rejected; others are left
            // alone.
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                seen_ = true;
                dialog->reject();
            }
        });
        timer_.start(10);
    }
    bool Seen() const { return seen_; }

  private:
    QTimer timer_;
    bool seen_ = false;
};

// Reads the whole file as raw bytes so the tests can prove it is unchanged; a missing file gives
// an empty string.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Choosing a collector whose link is unavailable must end the command with a message, before any
// name correction and without touching the file.
TEST_F(RouteBrowserTest, UploadToACollectorNotBuilt_saysSoBeforeAskingAnyName) {
    const std::string before = FileBytes(file_);
    // Row 3 of the device list is chosen.
    auto chosen = test::WhenModal<TSelectPriborRouteDlg>([](TSelectPriborRouteDlg& dialog) {
        dialog.SourceListBox()->setCurrentRow(3);  // Keltra
        dialog.accept();
    });
    ModalWatch<TFormCorrectRouteItem> asked;
    browser_->RunCommand(archive::kCommandRouteUpload);
    ASSERT_TRUE(*chosen);
    EXPECT_FALSE(asked.Seen());
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages.back().text,
              "Связь с прибором \"Keltra (Ronsel)\" в этой версии программы недоступна");
    EXPECT_EQ(FileBytes(file_), before);
}

TEST_F(RouteBrowserTest, ReadOnlyRouteFile_isNeitherEditedNorCorrected) {
    // Bytes taken before anything runs, compared at the end to prove neither command wrote.
    const std::string before = FileBytes(file_);
    // Made read-only after the archive was read: the file itself is asked, not what the browser saw.
    common::SetReadOnly(file_, true);
    ModalWatch<TRouteDialog> edited;
    // The editor is refused before it opens: the watch sees no TRouteDialog.
    browser_->RunCommand(archive::kCommandEditRoute);
    EXPECT_FALSE(edited.Seen());
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages.back().text, "Файл маршрута доступен только для чтения");

    // Cleared so the next check sees only the upload's message.
    ui_.messages.clear();
    auto chosen = test::WhenModal<TSelectPriborRouteDlg>([](TSelectPriborRouteDlg& dialog) {
        dialog.SourceListBox()->setCurrentRow(0);  // Vantor
        dialog.accept();
    });
    ModalWatch<TFormCorrectRouteItem> asked;
    // The device is still chosen first, then the read-only file stops the upload before the
    // correction form.
    browser_->RunCommand(archive::kCommandRouteUpload);
    ASSERT_TRUE(*chosen);
    EXPECT_FALSE(asked.Seen());
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages.back().text, "Файл маршрута доступен только для чтения");
    // The read-only flag is cleared before the last comparison and the end of the test.
    common::SetReadOnly(file_, false);
    EXPECT_EQ(FileBytes(file_), before);
}

TEST_F(RouteBrowserTest, NewRouteCommand_refusesATakenNameAndShowsTheEditorAgain) {
    browser_->SelectNode(station_);
    // A pointer to a pointer, because the inner WhenModal flag exists only once the first callback
    // has run.
    auto again = std::make_shared<std::shared_ptr<bool>>();
    auto refused = test::WhenModal<TRouteDialog>([again](TRouteDialog& dialog) {
        dialog.EditName()->setText(QStringLiteral("двойной обход"));  // taken, ignoring case
        dialog.OKBtn()->click();
        *again = test::WhenModal<TRouteDialog>([](TRouteDialog& shown) {
            EXPECT_EQ(shown.EditName()->text(), QStringLiteral("двойной обход"));
            shown.reject();
        });
    });
    // Counts the entries in the route directory so the test can prove that no new file was
    // written.
    const int files = static_cast<int>(std::distance(fs::directory_iterator(file_.parent_path()), {}));
    browser_->RunCommand(archive::kCommandCreateRoute);
    ASSERT_TRUE(*refused);
    // *again shows the second watch was armed; **again shows the editor really came back.
    ASSERT_TRUE(*again && **again);
    EXPECT_TRUE(ui_.Said("Такое наименование маршрута уже существует !"));
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), {}), files);
}

TEST_F(RouteBrowserTest, NewRouteCommand_writesANewRouteFile) {
    browser_->SelectNode(station_);
    auto made = test::WhenModal<TRouteDialog>([](TRouteDialog& dialog) {
        dialog.EditName()->setText(QStringLiteral("Пустой обход"));
        dialog.OKBtn()->click();
    });
    browser_->RunCommand(archive::kCommandCreateRoute);
    ASSERT_TRUE(*made);
    auto* route = dynamic_cast<routes::TRouteDBLevel*>(test::ChildNamed(*station_, "Пустой обход"));
    ASSERT_NE(route, nullptr);
    // A route saved with only a name has no items, and it gets its own file beside the existing
    // route.
    EXPECT_EQ(routes::ReadRouteFile(route->GetPath()).items.size(), 0u);
    EXPECT_NE(route->GetPath(), file_);
}

}  // namespace
}  // namespace velmar::ui

// The import windows driven as a user would, against the simulated instrument on the in-process line: the
// search, the list, reads of one object and of a folder, a stop in the middle of a folder, and the
// distribution of two read channels into a machine of a copy of the demo archive.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/Commands.hpp"
#include "common/io/IniFile.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "link/LinkVocabulary.hpp"
#include "link/transport/InProcessLine.hpp"
#include "sim/instrument/InstrumentSim.hpp"
#include "sim/instrument/SimDrivers.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/editors/details/TechParamDlg.hpp"
#include "ui/link/DlgImportRasklad.hpp"
#include "ui/link/ImportDlg.hpp"
#include "ui/link/ImportFlow.hpp"
#include "ui/link/LinkRegistration.hpp"
#include "ui/link/SelectNodeDlg.hpp"
#include "ui/link/SelectPriborDlg.hpp"
#include "ui/link/model/ImportPreparation.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;

// Pictures are saved under a fixed folder in /tmp, which is created first if needed; nothing in
// the tests reads them back.
void Shot(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral("/tmp/shots-importui"));
    w.grab().save(QStringLiteral("/tmp/shots-importui/%1.png").arg(QString::fromLatin1(name)));
}

// Only the top level of dir is listed, with no recursion, and only regular files whose names begin
// with M or m are kept; tests compare these lists before and after a write.
std::vector<fs::path> MeasurementFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && (name[0] == 'M' || name[0] == 'm')) {
            out.push_back(e.path());
        }
    }
    return out;
}

// The error_code overload means a folder that does not exist gives an empty list instead of
// throwing.
std::vector<fs::path> FilesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_regular_file()) {
            out.push_back(it->path());
        }
    }
    return out;
}

int Children(archive::TDBLevel& node) {
    int n = 0;
    // Children are walked with FirstChild and then NextChild(1) until null is returned.
    for (archive::TDBLevel* c = node.FirstChild(); c != nullptr; c = node.NextChild(1)) {
        ++n;
    }
    return n;
}

// Shared state: a test home whose archive is opened by a program session, the machine node "Н-1
// питательный" found by its path, and the simulated instrument on an in-process line driven by a
// virtual clock. Records passed to the dialog's deliver callback are collected in delivered_.
class ImportWindowsTest : public ::testing::Test {
  protected:
    // sim_ is declared after clock_ and line_, so it is built after them and destroyed before
    // them.
    ImportWindowsTest() : sim_(sim::DemoIdentity(201), sim::DemoStore()) {}

    void SetUp() override {
        // The simulator is attached in SetUp, before any dialog in a test body can open a stream
        // on the line.
        sim::AttachToLine(sim_, line_, clock_);
        session_ = session::ProgramSession::Open(home_.Base(), home_.Archive(), &ui_);
        machine_ = dynamic_cast<archive::TAgregatDBLevel*>(
            test::ChildNamed(*test::ChildNamed(*test::ChildNamed(session_->Root(), "Насосная станция №1"),
                                               "Цех водоподготовки"),
                             "Н-1 питательный"));
        ASSERT_NE(machine_, nullptr);
        // The table of accepted types is written into the import LINK.INI before any dialog reads
        // it. With these arguments this device's spectra are not among the accepted types, which
        // is why the pump folder lists only two objects.
        ASSERT_TRUE(
            WriteImportTypes(ImportLinkIni(home_.Base()), link::LinkTexts(), ImportTypesTable(false, false)));
    }

    link::StreamFactory Streams() {
        // Every stream comes from the fixture's line whatever the link parameters say, and the
        // worker's Waiter is handed to the host side of that line.
        return [this](const link::LinkParams&, link::Waiter& w) { return line_.MakeHostStream(w); };
    }

    ImportDlgSetup DialogSetup() {
        ImportDlgSetup s;
        s.iniFile = ImportLinkIni(home_.Base());
        s.baseDir = home_.Base();
        s.ui = &ui_;
        s.clock = &clock_;
        s.streams = Streams();
        s.handlerDevices = ImportHandlerDevices(false);
        // Each object file the worker finishes is imported with its device number into the sink it
        // is given.
        s.handler = [](const fs::path& file, int device, import::ImportSink& sink) {
            return import::ImportObjectFile(file, device, {&sink});
        };
        // Records are appended across loads, so the counts checked in a test add up over its
        // reads, for example 1 and then 3.
        s.deliver = [this](import::ImportRecordList records) {
            for (auto& item : records.items) {
                delivered_.items.push_back(std::move(item));
            }
        };
        return s;
    }

    // ASSERT inside a void helper only returns from the helper, so a test that calls it carries on
    // even if the dialog never stops being busy.
    static void Search(T_ImportDlg& dialog) {
        QTest::mouseClick(dialog.BtnTest(), Qt::LeftButton);
        ASSERT_TRUE(test::SpinUntil([&] { return !dialog.Busy(); }));
    }

    static void Load(T_ImportDlg& dialog) {
        QTest::mouseClick(dialog.BtnLoad(), Qt::LeftButton);
        ASSERT_TRUE(test::SpinUntil([&] { return !dialog.Busy(); }));
    }

    test::TestHome home_;
    test::ScriptedUi ui_;
    std::unique_ptr<session::ProgramSession> session_;
    archive::TAgregatDBLevel* machine_ = nullptr;
    link::VirtualClock clock_;
    link::InProcessLine line_;
    sim::InstrumentSim sim_;
    import::ImportRecordList delivered_;
};

TEST_F(ImportWindowsTest, SearchListReadOneThenAFolder_marksWhatWasRead) {
    T_ImportDlg dialog(DialogSetup());
    dialog.show();
    // Before a search there is nothing to load, and Stop is hidden or disabled.
    EXPECT_FALSE(dialog.BtnLoad()->isEnabled());
    EXPECT_TRUE(dialog.BtnStop()->isHidden() || !dialog.BtnStop()->isEnabled());
    Search(dialog);
    ASSERT_TRUE(ui_.messages.empty()) << ui_.messages.front().text;

    QTreeWidget* tree = dialog.TreeView();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // The single top-level item is named after the device with code 70.
    EXPECT_EQ(root->text(0).toStdString(), link::DeviceName(link::LinkTexts(), 70));
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* pump = root->child(0);
    EXPECT_EQ(pump->text(0), QStringLiteral("Насос Н-1"));
    ASSERT_EQ(pump->childCount(), 2) << "the spectra are not accepted for this device";
    // "(-) " and "(+) " are four-character prefixes that mark an object unread or read; Bare below
    // strips them.
    EXPECT_TRUE(pump->child(0)->text(0).startsWith(QStringLiteral("(-) Замер №00")));
    EXPECT_TRUE(dialog.BtnLoad()->isEnabled()) << "the root is selected";

    // One object: "read the selected one" in the count dialog.
    tree->setCurrentItem(pump->child(1));
    // WhenModal sets up a handler for the next modal TSelectNodeDlg and returns a shared flag; the
    // flag is checked after Load to prove the dialog really opened.
    auto counted = test::WhenModal<TSelectNodeDlg>([](TSelectNodeDlg& d) {
        // The spin box allows only 1 because the selected object is the last one in its folder.
        EXPECT_EQ(d.CountEdit()->maximum(), 1) << "the last object of its folder";
        d.ReadSelected()->setChecked(true);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
    Load(dialog);
    EXPECT_TRUE(*counted);
    EXPECT_TRUE(pump->child(1)->text(0).startsWith(QStringLiteral("(+) Замер")));
    EXPECT_TRUE(pump->child(0)->text(0).startsWith(QStringLiteral("(-) ")));
    // Reading one object delivers exactly one record.
    EXPECT_EQ(delivered_.items.size(), 1u);
    Shot(dialog, "T_ImportDlg_one_read");
    EXPECT_TRUE(dialog.BtnSave()->isVisible());
    EXPECT_TRUE(dialog.BtnSave()->isEnabled());

    // The whole instrument: one of three was read; "No" reads only the other two.
    tree->setCurrentItem(root);
    // The scripted No answers "read again?", so the object already read is skipped. Delivered
    // records grow from 1 to 3: the pump's other object plus the one object in the second folder.
    ui_.answers = {common::kResultNo};
    Load(dialog);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Данные (1 из 3) были уже считаны ! Считать эти данные снова ?");
    // The question offers Yes, No and Cancel.
    EXPECT_EQ(ui_.messages[0].buttons, common::kButtonYes | common::kButtonNo | common::kButtonCancel);
    EXPECT_EQ(delivered_.items.size(), 3u);
    for (QTreeWidgetItem* item : {pump->child(0), pump->child(1), root->child(1)->child(0)}) {
        EXPECT_TRUE(item->text(0).startsWith(QStringLiteral("(+) "))) << item->text(0).toStdString();
    }
    EXPECT_TRUE(FilesUnder(dialog.WorkDir()).empty()) << "the handler took every file";
    Shot(dialog, "T_ImportDlg");

    ui_.messages.clear();
    QTest::mouseClick(dialog.BtnSave(), Qt::LeftButton);
    // Save closes the window with result 1 and asks nothing more.
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_TRUE(ui_.messages.empty()) << "saving asks nothing";
}

TEST_F(ImportWindowsTest, SearchFailures_sayWhyAndLeaveNoList) {
    struct Case {
        std::uint32_t protocol;
        bool silent;  // the instrument never answers
        std::string message;
    };
    const link::LinkTexts texts;
    // The cases are a protocol version older than the program supports (1.05), a newer one (2.03),
    // and an instrument that is never attached to the line and so gives the port error text.
    const std::vector<Case> cases = {
        {105, false,
         "Версия протокола обмена 1.05 не поддерживается данной программы. Пожалуйста обновите версию "
         "прошивки "
         "прибора или вернитесь к старой версии программы"},
        {203, false,
         "Версия протокола обмена 2.03 не поддерживается данной программы.\n\rПожалуйста обновите программу"},
        {201, true, texts.Get("MainForm", "LinkErrorComPort")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        link::VirtualClock clock;
        link::InProcessLine line;
        // Each case has its own clock, line and simulator, so the fixture's attached sim_ never
        // answers these dialogs.
        sim::InstrumentSim sim(sim::DemoIdentity(c.protocol), sim::DemoStore());
        if (!c.silent) {
            sim::AttachToLine(sim, line, clock);
        }
        ImportDlgSetup setup = DialogSetup();
        setup.clock = &clock;
        // The stream lambda holds line by reference. The dialog is declared later in the loop
        // body, so it is destroyed first and never outlives the line.
        setup.streams = [&line](const link::LinkParams&, link::Waiter& w) { return line.MakeHostStream(w); };
        ui_.messages.clear();
        T_ImportDlg dialog(std::move(setup));
        dialog.show();
        Search(dialog);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].text, c.message);
        // A failed search leaves no tree and Load disabled, but Search stays enabled so it can be
        // tried again.
        EXPECT_EQ(dialog.TreeView()->topLevelItemCount(), 0);
        EXPECT_FALSE(dialog.BtnLoad()->isEnabled());
        EXPECT_TRUE(dialog.BtnTest()->isEnabled());
    }
}

TEST_F(ImportWindowsTest, EmptyInstrument_leavesTheRootAndSaysThereIsNothingToRead) {
    link::VirtualClock clock;
    link::InProcessLine line;
    // The store is empty, so the search finds the device but no folders or objects.
    sim::InstrumentSim empty(sim::DemoIdentity(201), {});
    sim::AttachToLine(empty, line, clock);
    ImportDlgSetup setup = DialogSetup();
    setup.clock = &clock;
    setup.streams = [&line](const link::LinkParams&, link::Waiter& w) { return line.MakeHostStream(w); };
    T_ImportDlg dialog(std::move(setup));
    dialog.show();
    Search(dialog);
    ASSERT_TRUE(ui_.messages.empty());
    ASSERT_EQ(dialog.TreeView()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.TreeView()->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(dialog.BtnLoad()->isEnabled());
    // The button is clicked directly rather than through Load: it only says there is nothing to
    // read and starts no work, as the Busy check confirms.
    QTest::mouseClick(dialog.BtnLoad(), Qt::LeftButton);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Нет данных для считывания");
    EXPECT_FALSE(dialog.Busy());
}

TEST_F(ImportWindowsTest, StopInTheMiddleOfAFolder_keepsEarlierReadsAndDropsThePartialFile) {
    sim_.Faults().readPayload = 256;
    // The worker holds still in the middle of the second object until the test has pressed Stop.
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    int answersAtSecond = -1;
    // The ticker runs on clock ticks during the worker's reads. Each command 2 with block word 0
    // starts an object, so at the second start it records the answer count. Three answers later it
    // sets reached and sleeps in 1 ms steps, up to 10 s in all, until released.
    clock_.AddTicker([&] {
        // An object read starts with command 2 for block 0; its blocks follow with their numbers.
        const auto reads =
            std::count_if(sim_.Commands().begin(), sim_.Commands().end(),
                          [](const link::CommandFrame& c) { return c.command == 2 && c.words[3] == 0; });
        // The answer count is taken only once, at the first tick that sees two object starts.
        if (reads >= 2 && answersAtSecond < 0) {
            answersAtSecond = sim_.Answers();
        }
        if (answersAtSecond >= 0 && !reached && sim_.Answers() >= answersAtSecond + 3) {
            reached = true;
            for (int i = 0; i < 10000 && !released; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    T_ImportDlg dialog(DialogSetup());
    dialog.show();
    Search(dialog);
    QTreeWidget* tree = dialog.TreeView();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    QTreeWidgetItem* pump = root->child(0);
    tree->setCurrentItem(pump);
    QTest::mouseClick(dialog.BtnLoad(), Qt::LeftButton);
    // This waits until the ticker is holding the worker in the middle of the second object.
    ASSERT_TRUE(test::SpinUntil([&] { return reached.load(); }));
    EXPECT_TRUE(dialog.Busy());
    EXPECT_TRUE(dialog.BtnStop()->isEnabled());
    // While a transfer runs, Stop is enabled and both Search and Exit are disabled.
    EXPECT_FALSE(dialog.BtnTest()->isEnabled());
    EXPECT_FALSE(dialog.BtnExit()->isEnabled());
    // A file is being written under a hidden name while the transfer runs.
    EXPECT_FALSE(FilesUnder(dialog.WorkDir()).empty());
    QTest::mouseClick(dialog.BtnStop(), Qt::LeftButton);
    // released is set only after the Stop click has been handled on this thread, so the stop is
    // already requested when the held worker resumes.
    released = true;
    ASSERT_TRUE(test::SpinUntil([&] { return !dialog.Busy(); }));

    // The first object stays read and the interrupted second one stays unread. The last message is
    // the result text for code -74.
    EXPECT_TRUE(pump->child(0)->text(0).startsWith(QStringLiteral("(+) ")));
    EXPECT_TRUE(pump->child(1)->text(0).startsWith(QStringLiteral("(-) ")));
    EXPECT_EQ(delivered_.items.size(), 1u) << "the records of the first object stay";
    EXPECT_TRUE(FilesUnder(dialog.WorkDir()).empty()) << "the partial file of the second object is gone";
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages.back().text, link::ResultText(link::LinkTexts(), -74));
    EXPECT_TRUE(dialog.BtnTest()->isEnabled());
}

TEST_F(ImportWindowsTest, ClosingDuringARead_stopsTheTransferCleanly) {
    sim_.Faults().readPayload = 128;
    // base starts at the largest int, so Answers() - 5 > base stays false until the test sets base
    // after the search. From then on reached turns true once more than five answers have come
    // during the load; with base 40, that happens at 46.
    std::atomic<int> base{std::numeric_limits<int>::max()};
    std::atomic<bool> reached{false};
    clock_.AddTicker([&] {
        if (sim_.Answers() - 5 > base) {
            reached = true;
        }
    });
    // Every question is answered Yes, including the close question asked at 978.
    ui_.defaultAnswer = common::kResultYes;
    auto dialog = std::make_unique<T_ImportDlg>(DialogSetup());
    dialog->show();
    Search(*dialog);
    base = sim_.Answers();  // the worker is done: the instrument is ours to look at
    dialog->TreeView()->setCurrentItem(dialog->TreeView()->topLevelItem(0));
    QTest::mouseClick(dialog->BtnLoad(), Qt::LeftButton);
    ASSERT_TRUE(test::SpinUntil([&] { return reached.load(); }));
    dialog->close();  // "Закончить работу со связью ?" → Yes
    EXPECT_FALSE(dialog->isVisible());
    // By the time close returns, the transfer is over and the window is hidden.
    EXPECT_FALSE(dialog->Busy());
    EXPECT_TRUE(ui_.Said(link::LinkTexts().Get("MainForm", "DialogClose")));
    const fs::path work = dialog->WorkDir();
    // The dialog is destroyed first, and the work folder is checked afterwards. No file name
    // starting with '.', the hidden name of a partial file, may remain.
    dialog.reset();
    for (const fs::path& f : FilesUnder(work)) {
        EXPECT_NE(f.filename().string().front(), '.') << "no hidden partial file stays: " << f;
    }
}

// The caption of a tree item without its read mark.
std::string Bare(const QTreeWidgetItem* item) {
    // mid(4) drops the four-character "(+) " or "(-) " prefix.
    return item->text(0).mid(4).toStdString();
}

// An object whose head checksum is wrong gives no record: it stays "(-)", its file stays in the work folder,
// and the user is told which object did not go in and why; the good object beside it is read as usual.
TEST_F(ImportWindowsTest, RejectedObject_staysUnreadAndIsNamedWithTheReason) {
    // Byte 43 of the fourth stored object is inverted before the search, so the instrument sends
    // that object damaged while the tree still lists it normally.
    std::vector<std::uint8_t>& data = sim_.Store()[3].data;  // "Н-1 т.2 попер."
    data[43] = static_cast<std::uint8_t>(data[43] ^ 0xFF);
    T_ImportDlg dialog(DialogSetup());
    dialog.show();
    Search(dialog);
    // The memory sizes in Russian units.
    const QString sizes = dialog.findChild<QPlainTextEdit*>(QStringLiteral("MemoParam"))->toPlainText();
    // Memory sizes are shown with the Russian unit " КБ" and never "Kb".
    EXPECT_TRUE(sizes.contains(QStringLiteral(" КБ")) && !sizes.contains(QStringLiteral("Kb")))
        << sizes.toStdString();
    QTreeWidgetItem* pump = dialog.TreeView()->topLevelItem(0)->child(0);
    dialog.TreeView()->setCurrentItem(pump);
    Load(dialog);
    EXPECT_TRUE(pump->child(0)->text(0).startsWith(QStringLiteral("(+) ")));
    EXPECT_TRUE(pump->child(1)->text(0).startsWith(QStringLiteral("(-) "))) << "never shown as read";
    EXPECT_EQ(delivered_.items.size(), 1u);
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The message has a heading line, then one line per refused object with its bare caption and
    // reason, then the folder where its file was left.
    EXPECT_EQ(ui_.messages[0].text, "Не импортированы объекты прибора:\n" + Bare(pump->child(1)) +
                                        " — объект отвергнут: неверная контрольная сумма или это не замер\n"
                                        "Файлы этих объектов оставлены в папке " +
                                        dialog.WorkDir().string());
    // The good object's file was taken by the handler and the refused one was kept, which leaves
    // exactly one file.
    EXPECT_EQ(FilesUnder(dialog.WorkDir()).size(), 1u) << "the rejected object's file is kept";
    // Save is still offered, because one object did go in.
    EXPECT_FALSE(dialog.BtnSave()->isHidden());
}

// A device type no family reads: its objects are not shown as read, and the user hears which and why.
TEST_F(ImportWindowsTest, ObjectsWithoutAHandler_stayUnread) {
    ImportDlgSetup setup = DialogSetup();
    setup.handlerDevices = {};  // no handler for the Ordyn-8 of the simulator
    T_ImportDlg dialog(std::move(setup));
    dialog.show();
    Search(dialog);
    QTreeWidgetItem* pump = dialog.TreeView()->topLevelItem(0)->child(0);
    dialog.TreeView()->setCurrentItem(pump);
    Load(dialog);
    // With no handler, both objects stay "(-)", both are named with the same reason, and both
    // files stay in the work folder.
    EXPECT_TRUE(pump->child(0)->text(0).startsWith(QStringLiteral("(-) ")));
    EXPECT_TRUE(pump->child(1)->text(0).startsWith(QStringLiteral("(-) ")));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Не импортированы объекты прибора:\n" + Bare(pump->child(0)) +
                                        " — нет обработчика для приборов этого типа\n" +
                                        Bare(pump->child(1)) +
                                        " — нет обработчика для приборов этого типа\n"
                                        "Файлы этих объектов оставлены в папке " +
                                        dialog.WorkDir().string());
    EXPECT_EQ(FilesUnder(dialog.WorkDir()).size(), 2u);
}

// A run-up object read through the window becomes a run-up file of the target machine and a node under
// it, as the command line writes it; it is read "(+)" only then.
TEST_F(ImportWindowsTest, RunupObject_becomesARunupFileOfTheMachine) {
    link::VirtualClock clock;
    link::InProcessLine line;
    // A separate simulator with a pump demo store for device 70 is used, so the fixture's sim_
    // plays no part in this test.
    sim::InstrumentSim pumpSim(sim::DemoIdentity(201, 70), sim::PumpDemoStore(70));
    sim::AttachToLine(pumpSim, line, clock);
    const fs::path dir = machine_->InfPath().parent_path();
    // .vib files in the machine's folder are counted with a case-insensitive compare; the
    // comparison's bool adds 0 or 1.
    const auto runups = [&dir] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            n += QString::fromStdString(e.path().extension().string())
                     .compare(QStringLiteral(".vib"), Qt::CaseInsensitive) == 0;
        }
        return n;
    };
    const int before = runups();
    const int childrenBefore = Children(*machine_);
    ImportContext context;
    context.baseDir = home_.Base();
    context.ui = &ui_;
    context.engine = &session_->Engine();
    context.clock = &clock;
    context.streams = [&line](const link::LinkParams&, link::Waiter& w) { return line.MakeHostStream(w); };
    std::shared_ptr<bool> distributed;
    // ImportFromInstrument opens the import window modally and returns only after it closes, so
    // the whole window is driven from this handler. The distribution dialog it then opens is
    // rejected.
    auto imported = test::WhenModal<T_ImportDlg>([&](T_ImportDlg& d) {
        QTest::mouseClick(d.BtnTest(), Qt::LeftButton);
        ASSERT_TRUE(test::SpinUntil([&] { return !d.Busy(); }));
        QTreeWidgetItem* folder = d.TreeView()->topLevelItem(0)->child(0);
        ASSERT_EQ(folder->childCount(), 2);
        d.TreeView()->setCurrentItem(folder);
        QTest::mouseClick(d.BtnLoad(), Qt::LeftButton);
        ASSERT_TRUE(test::SpinUntil([&] { return !d.Busy(); }));
        EXPECT_TRUE(folder->child(0)->text(0).startsWith(QStringLiteral("(+) ")));
        EXPECT_TRUE(folder->child(1)->text(0).startsWith(QStringLiteral("(+) "))) << "the coast-down";
        EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front().text;
        EXPECT_TRUE(FilesUnder(d.WorkDir()).empty());
        distributed = test::WhenModal<TDlgImportRasklad>([](TDlgImportRasklad& r) { r.reject(); });
        QTest::mouseClick(d.BtnSave(), Qt::LeftButton);
    });
    // Even with the distribution dialog rejected, the call returns 1, and the machine gains one
    // run-up file and one child node.
    EXPECT_EQ(ImportFromInstrument(*machine_, context, false), 1);
    EXPECT_TRUE(*imported);
    EXPECT_EQ(runups(), before + 1) << "one run-up file under the machine";
    EXPECT_EQ(Children(*machine_), childrenBefore + 1) << "and its node";
}

// An instrument over Ethernet that refuses the connection, or takes it and never answers: the message says
// Ethernet and the address, not USB.
TEST_F(ImportWindowsTest, EthernetFailures_sayEthernetAndTheAddress) {
    for (const bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "connected, no answer" : "refused");
        // A port of this machine that nobody listens on, or one whose connections nobody answers.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        const int port = ntohs(a.sin_port);
        // When listening, connections are queued but never accepted or answered. Otherwise the
        // socket is closed, so nothing listens and the connection is refused.
        if (listening) {
            ASSERT_EQ(::listen(fd, 4), 0);
        } else {
            ::close(fd);
        }
        {
            // The scope ends the IniFile's life, and UpdateFile has already written the Main
            // settings to disk before the dialog reads them.
            common::IniFile ini(ImportLinkIni(home_.Base()));
            ini.WriteInteger("Main", "Status", 3);
            ini.WriteString("Main", "IP", "127.0.0.1");
            ini.WriteInteger("Main", "EthernetPort", port);
            ini.UpdateFile();
        }
        ImportDlgSetup setup = DialogSetup();
        setup.streams = {};  // the system's ports: a real socket to 127.0.0.1
        ui_.messages.clear();
        T_ImportDlg dialog(std::move(setup));
        dialog.show();
        Search(dialog);
        // The listening socket is closed only after the search ends, so the connection stayed open
        // for the whole time the search waited.
        if (listening) {
            ::close(fd);
        }
        ASSERT_EQ(ui_.messages.size(), 1u);
        const std::string address = "127.0.0.1:" + std::to_string(port);
        EXPECT_EQ(ui_.messages[0].text,
                  listening ? "Прибор не обнаружен по Ethernet (" + address +
                                  ") ! Проверьте адрес прибора, что прибор подключен к сети, включен и "
                                  "установлен в режим разгрузки данных"
                            : "Ошибка при подключении по Ethernet к " + address +
                                  " ! Прибор по этому адресу не принимает подключение");
    }
}

// Answers "Закончить работу со связью ?" only once the read under way has failed by itself, without
// letting the window handle anything meanwhile (as a question box may hold the window's events back).
class CloseQuestionUi final : public common::UiPort {
  public:
    std::function<void()> beforeAnswer;
    int answer = common::kResultYes;
    std::vector<std::string> texts;

    // Every text is recorded. Only the close question runs beforeAnswer and returns the chosen
    // answer; any other message gets Ok. The remaining overrides cancel editing, choose nothing,
    // and let progress continue.
    int MessageDialog(const std::string& text, common::DialogType, unsigned) override {
        texts.push_back(text);
        if (text == link::LinkTexts().Get("MainForm", "DialogClose")) {
            if (beforeAnswer) {
                beforeAnswer();
            }
            return answer;
        }
        return common::kResultOk;
    }
    bool EditText(const std::string&, const std::string&, std::string&) override { return false; }
    int ChooseFromList(const std::string&, const std::vector<std::string>&) override { return -1; }
    bool Progress(const std::string&, double) override { return true; }
};

TEST_F(ImportWindowsTest, ReadFailureWhileTheCloseQuestionIsOpen_isStillReported) {
    for (const int answer : {common::kResultYes, common::kResultNo}) {
        SCOPED_TRACE(answer == common::kResultYes ? "Yes" : "No");
        link::VirtualClock clock;
        link::InProcessLine line;
        sim::InstrumentSim sim(sim::DemoIdentity(201), sim::DemoStore());
        sim.Faults().readPayload = 256;
        sim.Faults().hangUpAtObjectBlock = 2;
        sim::AttachToLine(sim, line, clock);
        // Each virtual-clock tick stamps the wall-clock time. beforeAnswer then waits, for at most
        // about 20 s, until the simulator has hung up and no tick has come for over 300 ms.
        std::atomic<long long> lastTick{0};
        const auto now = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        clock.AddTicker([&] { lastTick = now(); });
        CloseQuestionUi ui;
        ui.answer = answer;
        ui.beforeAnswer = [&] {
            // The instrument drops the line; the link gives up after its attempts and the worker ends.
            for (int i = 0; i < 20000 && !(sim.HungUp() && now() - lastTick > 300); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        ImportDlgSetup setup = DialogSetup();
        setup.ui = &ui;
        setup.clock = &clock;
        setup.streams = [&line](const link::LinkParams&, link::Waiter& w) { return line.MakeHostStream(w); };
        auto dialog = std::make_unique<T_ImportDlg>(std::move(setup));
        dialog->show();
        Search(*dialog);
        ASSERT_TRUE(ui.texts.empty());
        dialog->TreeView()->setCurrentItem(dialog->TreeView()->topLevelItem(0)->child(0));
        QTest::mouseClick(dialog->BtnLoad(), Qt::LeftButton);
        // Close is requested right after Load, so the close question opens while the read is
        // running. beforeAnswer holds that question open until the worker has ended.
        dialog->close();
        ASSERT_TRUE(test::SpinUntil([&] { return !dialog->Busy(); }));
        QCoreApplication::processEvents();
        // Yes closes the window and No keeps it shown.
        EXPECT_EQ(dialog->isVisible(), answer == common::kResultNo);
        // Exactly two messages arrive: the close question first, then the read-failure text for
        // kDataRead, reported after the answer rather than lost.
        ASSERT_EQ(ui.texts.size(), 2u);
        EXPECT_EQ(ui.texts[0], link::LinkTexts().Get("MainForm", "DialogClose"));
        EXPECT_EQ(ui.texts[1], link::ResultText(link::LinkTexts(), link::code::kDataRead))
            << "after the answer";
    }
}

// The comment typed with the technological parameters goes into the file as Windows-1251: characters it
// cannot hold are named and the dialog stays open with what was typed; nothing is written meanwhile.
TEST_F(ImportWindowsTest, DistributionDialog_commentOutsideCp1251IsRefusedBeforeWriting) {
    import::DistributionModel model({&session_->Engine(), {}});
    // An empty record is enough here, because the comment is refused before any data is written.
    model.Add("Блок A", import::ImportRecord{});
    TDlgImportRasklad dialog(model, {&ui_, {}});
    dialog.SetMachine(machine_);
    dialog.show();
    const fs::path dir = machine_->InfPath().parent_path();
    const auto before = MeasurementFiles(dir);
    dialog.SrcList()->setCurrentRow(0);
    dialog.DstList()->setCurrentCell(0, 0);
    // Include All assigns the one block to a channel, so Write goes on to ask for the
    // technological parameters.
    QTest::mouseClick(dialog.BtnIncludeAll(), Qt::LeftButton);
    bool refusedAndOpen = false;
    // Accepting with characters outside cp1251 must leave the dialog open with the typed text kept
    // and no new file. The handler then rejects it so the modal loop ends.
    auto params = test::WhenModal<TTechParamDlg>([&](TTechParamDlg& p) {
        p.EditComment()->setText(QStringLiteral("Проба ✓ 漢"));
        p.accept();
        refusedAndOpen = p.isVisible() && p.EditComment()->text() == QStringLiteral("Проба ✓ 漢");
        EXPECT_EQ(MeasurementFiles(dir).size(), before.size());
        p.reject();
    });
    QTest::mouseClick(dialog.BtnWrite(), Qt::LeftButton);
    EXPECT_TRUE(*params);
    EXPECT_TRUE(refusedAndOpen);
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages[0].text, "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓ 漢");
    EXPECT_EQ(MeasurementFiles(dir).size(), before.size());
    // The block stays assigned after the refusal.
    EXPECT_EQ(model.AssignedCount(), 1);
}

TEST_F(ImportWindowsTest, DistributionDialog_filesTwoChannelsIntoTheMachine) {
    const fs::path dir = machine_->InfPath().parent_path();
    const auto before = MeasurementFiles(dir);
    const int childrenBefore = Children(*machine_);
    std::vector<int> channels;
    std::shared_ptr<bool> distributed;
    ImportContext context;
    context.baseDir = home_.Base();
    context.ui = &ui_;
    context.engine = &session_->Engine();
    context.clock = &clock_;
    context.streams = Streams();
    auto imported = test::WhenModal<T_ImportDlg>([&](T_ImportDlg& d) {
        QTest::mouseClick(d.BtnTest(), Qt::LeftButton);
        ASSERT_TRUE(test::SpinUntil([&] { return !d.Busy(); }));
        d.TreeView()->setCurrentItem(d.TreeView()->topLevelItem(0)->child(0));
        QTest::mouseClick(d.BtnLoad(), Qt::LeftButton);
        ASSERT_TRUE(test::SpinUntil([&] { return !d.Busy(); }));
        distributed = test::WhenModal<TDlgImportRasklad>([&](TDlgImportRasklad& r) {
            EXPECT_TRUE(r.windowTitle().endsWith(QStringLiteral(" [Н-1 питательный]")));
            ASSERT_EQ(r.SrcList()->count(), 2);
            ASSERT_GE(r.DstList()->rowCount(), 2);
            r.SrcList()->setCurrentRow(0);
            r.DstList()->setCurrentCell(0, 0);
            // After Include the next channel row is selected, so the second Include goes to row 1
            // without choosing it by hand.
            QTest::mouseClick(r.BtnInclude(), Qt::LeftButton);
            EXPECT_EQ(r.DstList()->currentRow(), 1) << "the next channel is selected";
            r.SrcList()->setCurrentRow(0);
            QTest::mouseClick(r.BtnInclude(), Qt::LeftButton);
            EXPECT_EQ(r.SrcList()->count(), 0);
            EXPECT_FALSE(r.DstList()->item(0, 1)->text().isEmpty());
            EXPECT_FALSE(r.DstList()->item(1, 1)->text().isEmpty());
            // The channel numbers of the two rows are kept so the written file can be checked
            // against them.
            channels = {r.Model().Rows()[0].channel, r.Model().Rows()[1].channel};
            Shot(r, "TDlgImportRasklad");
            auto params = test::WhenModal<TTechParamDlg>([](TTechParamDlg& p) { p.accept(); });
            QTest::mouseClick(r.BtnWrite(), Qt::LeftButton);
            EXPECT_TRUE(*params);
        });
        QTest::mouseClick(d.BtnSave(), Qt::LeftButton);
    });
    EXPECT_EQ(ImportFromInstrument(*machine_, context, false), 1);
    EXPECT_TRUE(*imported);
    ASSERT_TRUE(distributed && *distributed);

    const auto after = MeasurementFiles(dir);
    ASSERT_EQ(after.size(), before.size() + 1) << "one new measurement file";
    fs::path written;
    // The one new file is found as the name missing from the earlier list.
    for (const fs::path& f : after) {
        if (std::find(before.begin(), before.end(), f) == before.end()) {
            written = f;
        }
    }
    ASSERT_EQ(channels.size(), 2u);
    archive::TZamerFile file = archive::TZamerFile::OpenFile(written);
    file.OpenRead();
    int inUse = 0;
    // Channels are numbered from 1, and only those in use are checked; all of them must be among
    // the two assigned ones.
    for (int k = 1; k <= file.ChannelCount(); ++k) {
        const archive::TChannelRecord ch = file.GetChannel(k);
        if (!ch.IsInUse()) {
            continue;
        }
        ++inUse;
        EXPECT_TRUE(k == channels[0] || k == channels[1]) << k;
        EXPECT_EQ(ch.kind, 2) << "signals";
        EXPECT_EQ(ch.quantity, 2u) << "velocity";
        EXPECT_EQ(ch.count, 2048u);
        EXPECT_EQ(ch.year, 2026);
    }
    EXPECT_EQ(inUse, 2);
    EXPECT_EQ(Children(*machine_), childrenBefore + 1) << "the new measurement is in the tree";
}

import::ImportRecord SignalRecord(double frequency){import::ImportRecord r;
r.kind = 2;
r.quantity = 2;
r.xStep = 1.0 / 2048;
r.date = {5, 11, 2024, 14, 30, 7};
for (int i = 0; i < 1024; ++i) {
    r.values.push_back(std::sin(2 * M_PI * frequency * i * r.xStep));
    r.maxAbs = std::max(r.maxAbs, std::abs(r.values.back()));
}
// xEnd is the position of the last sample: (1024 - 1) / 2048.
r.xEnd = (r.Count() - 1) * r.xStep;
return r;
}  // namespace

TEST_F(ImportWindowsTest, DistributionDialog_aFailedWriteSaysSoAndKeepsTheBlocks) {
    import::DistributionModel model({&session_->Engine(), {}});
    model.Add("Блок A", SignalRecord(25));
    model.Add("Блок B", SignalRecord(50));
    TDlgImportRasklad dialog(model, {&ui_, {}});
    dialog.SetMachine(machine_);
    dialog.show();

    // Nothing assigned: said, and no parameter dialog.
    QTest::mouseClick(dialog.BtnWrite(), Qt::LeftButton);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Вы не выбрали ни одного блока !");

    dialog.SrcList()->setCurrentRow(0);
    dialog.DstList()->setCurrentCell(0, 0);
    QTest::mouseClick(dialog.BtnIncludeAll(), Qt::LeftButton);
    // With both blocks assigned, Include is disabled and Exclude All is enabled.
    ASSERT_EQ(model.AssignedCount(), 2);
    EXPECT_FALSE(dialog.BtnInclude()->isEnabled());
    EXPECT_TRUE(dialog.BtnExcludeAll()->isEnabled());

    // The machine's folder is gone for a moment: the file cannot be made.
    const fs::path dir = machine_->InfPath().parent_path();
    const fs::path away = dir.string() + ".away";
    // The folder is renamed away so the file cannot be created. It is renamed back straight after
    // the click, before any ASSERT, so a failed check cannot leave the archive broken for the
    // retry.
    fs::rename(dir, away);
    auto params = test::WhenModal<TTechParamDlg>([](TTechParamDlg& p) { p.accept(); });
    QTest::mouseClick(dialog.BtnWrite(), Qt::LeftButton);
    fs::rename(away, dir);
    EXPECT_TRUE(*params);
    ASSERT_EQ(ui_.messages.size(), 2u);
    // rfind with position 0 tests that the text starts with the given heading.
    EXPECT_EQ(ui_.messages[1].text.rfind("Ошибка при записи файла замера !\n", 0), 0u)
        << ui_.messages[1].text;
    EXPECT_NE(ui_.messages[1].text.find(dir.string()), std::string::npos) << "where it was to be written";
    EXPECT_EQ(model.AssignedCount(), 2) << "the blocks stay on their channels";
    EXPECT_EQ(dialog.DstList()->item(0, 1)->text(), QStringLiteral("Блок A"));
    // Result 0 means the dialog was not accepted and stays open with the blocks still assigned.
    EXPECT_EQ(dialog.result(), 0);

    // Once the folder is back the same blocks are written.
    params = test::WhenModal<TTechParamDlg>([](TTechParamDlg& p) { p.accept(); });
    QTest::mouseClick(dialog.BtnWrite(), Qt::LeftButton);
    EXPECT_TRUE(*params);
    // The retry is accepted, reports kWritten, leaves the file on disk, and clears every
    // assignment.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.LastWrite().outcome, import::WriteOutcome::kWritten);
    EXPECT_TRUE(fs::exists(dialog.LastWrite().file));
    EXPECT_EQ(model.AssignedCount(), 0);
}

TEST_F(ImportWindowsTest, SourceChoice_offersTheMachineSourcesAndStartsOnlyBuiltOnes) {
    TSelectPriborDlg dialog(SourcesFor(machine_->GetFlags()), 2, nullptr);
    dialog.show();
    QListWidget* list = dialog.SourceListBox();
    // The machine has seven sources. Row 0 is disabled and marked "недоступно". The stored row 2
    // cannot start, so row 3 with code 14 is chosen, and row 4 carries code 15.
    ASSERT_EQ(list->count(), 7);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Источник информации по сигналам"));
    EXPECT_EQ(list->currentRow(), 3) << "the stored row cannot start, the first that can is chosen";
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_EQ(dialog.Chosen()->code, 14);
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("недоступно")));
    list->setCurrentRow(4);
    EXPECT_EQ(dialog.Chosen()->code, 15);
    list->setCurrentRow(3);
    Shot(dialog, "TSelectPriborDlg");

    FrameRegistry registry;
    RegisterLink(registry);
    // RegisterLink alone is enough to register a window command for the import command.
    EXPECT_NE(registry.FindWindowCommand(archive::kCommandImport), nullptr);
}

}  // namespace velmar::ui
}  // namespace velmar::ui

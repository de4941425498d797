// The Vantor windows against the simulated collector on a pty pair, with the demo archive and its route:
// settings read on open and written on Start, an upload and a download run to the end, a close in the
// middle of a download, a port that cannot be opened, and the summary a partial run leaves on screen.

#include <gtest/gtest.h>

#include <fstream>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "archive/files/TechParams.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/io/IniFile.hpp"
#include "routes/DemoRoute.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RouteTestSupport.hpp"
#include "routes/collectors/VantorExchange.hpp"
#include "sim/collectors/VantorSim.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/routes/collectors/FormVantorExchange.hpp"
#include "ui/routes/collectors/VantorWindowModel.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;

// The error_code overload keeps a directory that cannot be made from throwing; the save then just
// fails.
void Shot(QWidget& widget, const std::string& name) {
    const fs::path dir = "/tmp/shots-vantor";
    std::error_code ec;
    fs::create_directories(dir, ec);
    widget.grab().save(QString::fromStdString((dir / name).string()));
}

class VantorWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Same route setup as the exchange-window test: write the demo route, reopen, find the
        // node by its file path.
        session_ = session::ProgramSession::Open(home_.Base(), std::nullopt, &ui_);
        const fs::path file = routes::WriteDemoRoute(session_->Root(), 46000);
        session_ = session::ProgramSession::Open(home_.Base(), std::nullopt, &ui_);
        session_->Root().EnsureChildren();
        for (int i = 0; i < session_->Root().ChildCount() && route_ == nullptr; ++i) {
            archive::TDBLevel* station = session_->Root().ChildAt(i);
            station->EnsureChildren();
            for (int j = 0; j < station->ChildCount(); ++j) {
                if (auto* r = dynamic_cast<routes::TRouteDBLevel*>(station->ChildAt(j));
                    r && r->GetPath() == file) {
                    route_ = r;
                }
            }
        }
        ASSERT_NE(route_, nullptr);
    }

    // Runs the window's Start and waits for the run to end.
    static bool RunToEnd(TFormVantorExchange& form, const std::string& device) {
        // The port box takes the device path as typed text.
        form.findChild<QComboBox*>(QStringLiteral("ComboBoxPort"))
            ->setEditText(QString::fromStdString(device));
        form.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
        // False when the run is still going after the wait runs out.
        const bool ended = test::SpinUntil([&] { return !form.Running(); }, 60000);
        return ended;
    }

    // Downloads ask the technological parameters of each machine: these answer OK with zeros.
    static void AnswerZeros(TFormVantorExchange& form) {
        form.SetTechParamAsker([](const import::DistributionModel&) {
            // std::in_place builds a default TechParamInput, so each machine is answered OK and
            // none is cancelled.
            return std::optional<import::TechParamInput>(std::in_place);
        });
    }

    test::TestHome home_;
    test::ScriptedUi ui_;
    std::unique_ptr<session::ProgramSession> session_;
    routes::TRouteDBLevel* route_ = nullptr;
};

TEST_F(VantorWindowsTest, UploadThenDownload_closeWithOkAndFileTheMeasurements) {
    // The simulated collector answers on a pty; Path() is the device name the window opens.
    sim::VantorPtyServer server(sim::DemoVantorSim());
    home_.EditMainIni([](common::IniFile& ini) {
        ini.WriteInteger("Import", "COMPort", 3);
        ini.WriteInteger("Import", "VantorSpeed", 0);
        ini.WriteString("Import", "VantorSens", "5,5");
    });
    {
        TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
        upload.show();
        // COMPort 3 in MAIN.INI gives combo index 2, and VantorSpeed 0 gives index 0.
        EXPECT_EQ(upload.findChild<QComboBox*>(QStringLiteral("ComboBoxPort"))->currentIndex(), 2);
        EXPECT_EQ(upload.findChild<QComboBox*>(QStringLiteral("ComboBoxSpeed"))->currentIndex(), 0);
        // The stored "5,5" is read with a decimal comma as 5.5.
        EXPECT_DOUBLE_EQ(upload.findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEditSens"))->value(), 5.5);
        // Stop is disabled while no run is going.
        EXPECT_FALSE(upload.findChild<QPushButton*>(QStringLiteral("ButtonStop"))->isEnabled());
        Shot(upload, "upload-idle.png");
        ASSERT_TRUE(RunToEnd(upload, server.Path()));
        EXPECT_EQ(upload.result(), QDialog::Accepted);
        EXPECT_TRUE(upload.LastSummary().Complete());
        EXPECT_EQ(upload.LastSummary().written.size(), 3u);
        // The settings of the run are kept: the typed port by its path, the numbered one unchanged.
        const common::IniFile ini(home_.MainIni());
        EXPECT_EQ(ini.ReadInteger("Import", "COMPort", 0), 3);
        // The typed path is stored under VantorPortPath while COMPort keeps 3, and the sensitivity
        // is written back with a point.
        EXPECT_EQ(ini.ReadString("Import", "VantorPortPath", ""), server.Path());
        EXPECT_EQ(ini.ReadString("Import", "VantorSens", ""), "5.5");
    }
    // The simulator holds 5 routes after the upload.
    server.WithSim([](sim::VantorSim& sim) { EXPECT_EQ(sim.Routes().size(), 5u); });

    TFormVantorRouteDownload download(*route_, home_.MainIni(), {}, ui_);
    AnswerZeros(download);
    download.show();
    // The download window opens on the path saved by the upload.
    EXPECT_EQ(download.findChild<QComboBox*>(QStringLiteral("ComboBoxPort"))->currentText(),
              QString::fromStdString(server.Path()));
    // The download window has no sensitivity spin box.
    EXPECT_EQ(download.findChild<QDoubleSpinBox*>(), nullptr);
    ASSERT_TRUE(RunToEnd(download, server.Path()));
    EXPECT_EQ(download.result(), QDialog::Accepted);
    const routes::collectors::RunSummary& summary = download.LastSummary();
    EXPECT_TRUE(summary.Complete());
    ASSERT_EQ(summary.written.size(), 3u);
    for (const auto& filed : summary.written) {
        EXPECT_TRUE(fs::exists(filed.file)) << filed.file;
    }
    // Neither run raised a message.
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(VantorWindowsTest, PartialDownload_staysOpenWithWhatWasNotFiled) {
    sim::VantorSim device;
    // Only the second machine of the route has a route on the collector.
    route_->LoadItems();
    const routes::collectors::CollectorRoute plan = routes::collectors::CollectRoute(*route_);
    ASSERT_EQ(plan.machines.size(), 3u);
    // The simulator gets a single route named after the second machine, so the first and third
    // find no route on the collector.
    sim::VantorSimRoute& only = device.AddRoute(4, plan.machines[1].machine.itemName, 1);
    sim::VantorSimBlock descriptor{};
    descriptor[60] = 1;
    descriptor[64] = 1;
    descriptor[65] = 2;
    descriptor[74] = 0xE8;
    descriptor[75] = 0x03;
    // A few descriptor bytes are set and MeasureFromDescriptor fills the only point of that route
    // from them.
    sim::VantorSim::MeasureFromDescriptor(descriptor, only.points[0]);
    // The simulator is moved into the server, which the test then talks to only through its pty.
    sim::VantorPtyServer server(std::move(device));
    TFormVantorRouteDownload download(*route_, home_.MainIni(), {}, ui_);
    AnswerZeros(download);
    download.show();
    ASSERT_TRUE(RunToEnd(download, server.Path()));
    // A partial download leaves the window open with the summary memo visible.
    EXPECT_TRUE(download.isVisible());
    auto* memo = download.findChild<QPlainTextEdit*>(QStringLiteral("MemoSummary"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());
    const QString text = memo->toPlainText();
    EXPECT_TRUE(text.contains(QString::fromStdString(plan.machines[0].machine.itemName)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("в приборе нет маршрута с таким именем"))) << text.toStdString();
    // Start is enabled again so the user can retry.
    EXPECT_TRUE(download.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->isEnabled());
    Shot(download, "download-partial.png");
}

TEST_F(VantorWindowsTest, CloseDuringDownload_stopsAndCloses) {
    sim::VantorPtyServer server(sim::DemoVantorSim());
    {
        // An upload first, so the simulator has routes for the download to read.
        TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
        upload.show();
        ASSERT_TRUE(RunToEnd(upload, server.Path()));
    }
    TFormVantorRouteDownload download(*route_, home_.MainIni(), {}, ui_);
    AnswerZeros(download);
    download.show();
    download.findChild<QComboBox*>(QStringLiteral("ComboBoxPort"))
        ->setEditText(QString::fromStdString(server.Path()));
    download.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
    // Waits until the progress bar has moved, so the close below lands in the middle of the run.
    ASSERT_TRUE(test::SpinUntil(
        [&] { return download.findChild<QProgressBar*>(QStringLiteral("ProgressBarImport"))->value() > 0; },
        30000));
    // While a run is going Cancel is disabled and Stop is enabled.
    EXPECT_FALSE(download.findChild<QPushButton*>(QStringLiteral("BitBtnCancel"))->isEnabled());
    EXPECT_TRUE(download.findChild<QPushButton*>(QStringLiteral("ButtonStop"))->isEnabled());
    Shot(download, "download-running.png");
    // close() stops the run first; the window is hidden only after the worker has ended, hence the
    // wait.
    download.close();
    ASSERT_TRUE(test::SpinUntil([&] { return !download.isVisible(); }, 10000));
    EXPECT_FALSE(download.Running());
    EXPECT_EQ(download.LastSummary().outcome, routes::collectors::RunOutcome::kStopped);
}

TEST_F(VantorWindowsTest, Failures_areToldWithTheirTexts) {
    // A port that does not exist, then one where nobody answers.
    TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
    upload.show();
    // A missing device ends the run at once with one message naming the path.
    ASSERT_TRUE(RunToEnd(upload, "/dev/no-such-port"));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Неверный номер порта /dev/no-such-port !");
    sim::VantorSim silent;
    // A silent simulator opens fine but never replies.
    silent.Faults().silent = true;
    sim::VantorPtyServer server(std::move(silent));
    ASSERT_TRUE(RunToEnd(upload, server.Path()));
    ASSERT_EQ(ui_.messages.size(), 2u);
    // The connection-failed text is built by VantorConnectionFailedText from the port path and
    // includes the hint about the data-unloading mode.
    EXPECT_EQ(ui_.messages[1].text, VantorConnectionFailedText(server.Path()));
    EXPECT_NE(ui_.messages[1].text.find("включен и установлен режим разгрузки данных"), std::string::npos);
    // Progress stays at 0 and the window stays open after a failed connection.
    EXPECT_EQ(upload.findChild<QProgressBar*>(QStringLiteral("ProgressBarImport"))->value(), 0);
    EXPECT_TRUE(upload.isVisible());
}

TEST_F(VantorWindowsTest, UnsendableChannel_isToldBeforeAnythingIsSent) {
    sim::VantorPtyServer server(sim::DemoVantorSim());
    ASSERT_TRUE(route_->LoadItems());
    // Channel 1 of machine 1, by the route's own item indexing.
    const int channel = route_->ChannelItemIndex(route_->MachineItemIndex(1), 1);
    route_->Items(channel)->fn = 40000;  // beyond the collector's 16-bit field
    // The message raised by Start is answered Cancel.
    ui_.answers = {common::kResultCancel};
    TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
    upload.show();
    upload.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
    // The run does not start: the check happens on Start, before any worker exists.
    EXPECT_FALSE(upload.Running());
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The message names the offending value.
    EXPECT_NE(ui_.messages[0].text.find("40000"), std::string::npos) << ui_.messages[0].text;
    // The simulator received no command at all.
    server.WithSim([](sim::VantorSim& sim) { EXPECT_TRUE(sim.Commands().empty()); });
}

TEST_F(VantorWindowsTest, EmptyRoute_isRefusedBeforeThePortIsOpened) {
    struct Case {
        const char* what;
        std::vector<routes::test::RecordLayout> records;
    };
    // Two ways a route can be empty: no records, or a machine without channels.
    const Case cases[] = {
        {"no machines", {}},
        {"a machine without channels", routes::test::MachineChain("Цех", "Насос 1", 0)},
    };
    for (const Case& c : cases) {
        {
            // trunc replaces the route file on disk with the case's records.
            std::ofstream out(route_->GetPath(), std::ios::binary | std::ios::trunc);
            out << routes::test::RouteBytes("Пустой обход", c.records);
        }
        // ClearItems drops the loaded items so the window reads the rewritten file.
        route_->ClearItems();
        ui_.messages.clear();
        TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
        bool opened = false;
        // The factory only records that it was called; a port opening would set opened.
        upload.SetStreamFactory([&opened](const std::string&, int, link::Waiter&) {
            opened = true;
            return std::unique_ptr<link::ByteStream>();
        });
        upload.show();
        upload.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
        EXPECT_FALSE(upload.Running()) << c.what;
        // Lets any queued start work run before opened is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(opened) << c.what;
        ASSERT_EQ(ui_.messages.size(), 1u) << c.what;
        // Exactly one message, the empty-route refusal, and the window stays open.
        EXPECT_EQ(ui_.messages[0].text, "Невозможно загрузить в прибор пустой маршрут") << c.what;
        EXPECT_TRUE(upload.isVisible()) << c.what;
    }
}

TEST(VantorWindowModelTest, Ports_listTheNumberedOnesThenUsbAdapters) {
    velmar::test::TempDir dev;
    // Files stand in for device nodes in a temporary directory; creation order does not decide
    // list order.
    for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS0", "null"}) {
        std::ofstream(dev / name).put('x');
    }
    velmar::test::TempDir ini;
    { std::ofstream(ini / "LINK.INI") << "[Main]\r\nComDevice2=/dev/ttyMXC1\r\n"; }
    const std::vector<VantorPortChoice> ports = VantorPorts(ini / "LINK.INI", dev.path());
    // Seven choices: numbered ports first, then USB adapters with ttyACM0 before ttyUSB0.
    ASSERT_EQ(ports.size(), 7u);
    EXPECT_EQ(ports[0].device, (dev / "ttyS0").string());
    EXPECT_EQ(ports[1].device, "/dev/ttyMXC1");
    // The LINK.INI entry keeps its number 2 as comIndex.
    EXPECT_EQ(ports[1].comIndex, 2);
    EXPECT_EQ(ports[4].device, (dev / "ttyACM0").string());
    EXPECT_EQ(ports[5].device, (dev / "ttyUSB0").string());
    // The last choice is an adapter and carries comIndex 0.
    EXPECT_EQ(ports[6].comIndex, 0);
    // Speed index 0 maps to 57600 and index 1 to 115200.
    EXPECT_EQ(VantorBaud(0), 57600);
    EXPECT_EQ(VantorBaud(1), 115200);
}

TEST(VantorWindowModelTest, Settings_outOfRangeFallBackToDefaults) {
    velmar::test::TempDir dir;
    const fs::path main = dir / "MAIN.INI";
    // All three stored values are out of range.
    std::ofstream(main) << "[Import]\r\nCOMPort=9\r\nVantorSpeed=7\r\nVantorSens=1000\r\n";
    const VantorWindowSettings s = ReadVantorSettings(main);
    // COMPort 9 falls back to 4, VantorSpeed 7 to index 1, and sensitivity 1000 leaves no value.
    EXPECT_EQ(s.comPort, 4);
    EXPECT_EQ(s.speedIndex, 1);
    EXPECT_FALSE(s.sensitivity);
    // With no ini path at all the port defaults to 2.
    EXPECT_EQ(ReadVantorSettings({}).comPort, 2);
}

// The technological parameters of a download: asked once per machine on the window's thread, written as
// answered, a cancelled machine left on the collector and named in the summary.
class VantorTechParamsTest : public VantorWindowsTest {
  protected:
    void SetUp() override {
        VantorWindowsTest::SetUp();
        // Returns when the base setup failed, so route_ is never used as null.
        if (HasFatalFailure()) {
            return;
        }
        // Held by pointer so the same simulator lives through the whole test after this upload has
        // filled it.
        server_ = std::make_unique<sim::VantorPtyServer>(sim::DemoVantorSim());
        TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
        upload.show();
        ASSERT_TRUE(RunToEnd(upload, server_->Path()));
        // The upload must have filled every machine before a download can be tested.
        ASSERT_TRUE(upload.LastSummary().Complete());
        ASSERT_TRUE(route_->LoadItems());
        // plan_ lists the machines in route order, which is the order the download asks in.
        plan_ = routes::collectors::CollectRoute(*route_);
        ASSERT_EQ(plan_.machines.size(), 3u);
    }

    const std::string& MachineName(std::size_t i) const { return plan_.machines[i].machine.itemName; }

    // Returns the first filed entry with that machine name, or nullptr when the machine was not
    // written.
    static const routes::collectors::FiledMachine* Written(const routes::collectors::RunSummary& summary,
                                                           const std::string& name) {
        for (const auto& filed : summary.written) {
            if (filed.machine == name) {
                return &filed;
            }
        }
        return nullptr;
    }

    std::unique_ptr<sim::VantorPtyServer> server_;
    routes::collectors::CollectorRoute plan_;
};

TEST_F(VantorTechParamsTest, Download_writesTheAnsweredParamsAndLeavesACancelledMachineOnTheCollector) {
    struct Answer {
        std::optional<import::TechParamInput> input;
    };
    auto values = [](std::initializer_list<double> list, std::string comment) {
        import::TechParamInput in;
        // Values are copied from the start of the array; parameters not listed keep their default.
        std::copy(list.begin(), list.end(), in.values.begin());
        in.comment = std::move(comment);
        return std::optional<import::TechParamInput>(std::move(in));
    };
    // Route order: OK with values, Cancel, OK with the first parameter only.
    const std::vector<Answer> answers = {
        {values({1480, 0, 3.25}, "R7")}, {std::nullopt}, {values({2950}, "")}};
    std::vector<std::string> asked;
    std::vector<bool> askedOnWindowThread;
    TFormVantorRouteDownload download(*route_, home_.MainIni(), {}, ui_);
    // Records the machine name and whether the call came on the window's thread, then answers from
    // the list by call number, or nullopt past its end.
    download.SetTechParamAsker([&](const import::DistributionModel& model) {
        askedOnWindowThread.push_back(QThread::currentThread() == download.thread());
        // An empty name is recorded when the model has no machine.
        asked.push_back(model.Machine() != nullptr ? model.Machine()->GetName() : std::string());
        return asked.size() <= answers.size() ? answers[asked.size() - 1].input : std::nullopt;
    });
    download.show();
    ASSERT_TRUE(RunToEnd(download, server_->Path()));

    EXPECT_EQ(asked, (std::vector<std::string>{MachineName(0), MachineName(1), MachineName(2)}));
    EXPECT_EQ(askedOnWindowThread, (std::vector<bool>{true, true, true}));
    const routes::collectors::RunSummary& summary = download.LastSummary();
    EXPECT_EQ(summary.outcome, routes::collectors::RunOutcome::kDone);
    // The run ended normally but the cancelled machine keeps the summary from being complete.
    EXPECT_FALSE(summary.Complete());
    ASSERT_EQ(summary.written.size(), 2u);
    EXPECT_EQ(Written(summary, MachineName(1)), nullptr);
    ASSERT_EQ(summary.notFiled.size(), 1u);
    EXPECT_EQ(summary.notFiled[0].machine, MachineName(1));
    // Cancelled by the user, as opposed to dropped by a stop.
    EXPECT_EQ(summary.notFiled[0].reason, routes::collectors::NotFiledReason::kTechParamsCancelled);
    EXPECT_EQ(routes::collectors::ReasonText(summary.notFiled[0].reason),
              "технологические параметры не введены");

    // What the files hold, read back from disk: the answered values, nothing for a zero.
    struct Expect {
        std::size_t machine;
        std::vector<std::optional<double>> params;  // parameters 1, 2, 3
        std::string comment;
    };
    const std::vector<Expect> expects = {{0, {1480.0, std::nullopt, 3.25}, "R7"},
                                         {2, {2950.0, std::nullopt, std::nullopt}, ""}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(MachineName(e.machine));
        const routes::collectors::FiledMachine* filed = Written(summary, MachineName(e.machine));
        ASSERT_NE(filed, nullptr);
        archive::TZamerFile file = archive::TZamerFile::OpenFile(filed->file);
        for (std::size_t n = 0; n < e.params.size(); ++n) {
            // Parameter ids count from 1, so index n reads parameter n+1; a zero answer reads back
            // as nullopt.
            EXPECT_EQ(file.GetTechParam(archive::TechParamId(static_cast<int>(n) + 1)), e.params[n])
                << "parameter " << n + 1;
        }
        EXPECT_EQ(file.GetDescription().Comment(), e.comment);
    }

    // The window stays open and says which machine was not filed and why, in the user's words.
    EXPECT_TRUE(download.isVisible());
    const QString memo = download.findChild<QPlainTextEdit*>(QStringLiteral("MemoSummary"))->toPlainText();
    EXPECT_TRUE(memo.contains(QString::fromStdString("Не записано: агрегат \"" + MachineName(1) +
                                                     "\" — ввод технологических параметров отменён")))
        << memo.toStdString();
    // The memo also says the collector keeps its measurements for another read.
    EXPECT_TRUE(memo.contains(QStringLiteral("Прибор не стирает замеры"))) << memo.toStdString();
}

TEST_F(VantorTechParamsTest, ParamDialog_okWritesTheShaftSpeedAndCloseWhileAskingStopsTheRun) {
    TFormVantorRouteDownload download(*route_, home_.MainIni(), {}, ui_);
    download.show();
    // The dialog runs its own loop over the window: a timer answers it from inside that loop.
    std::vector<QString> captions;
    QString firstSpeed;
    QStringList otherValues;
    // Polls every 20 ms for a visible parameter dialog; the first is read and accepted, the second
    // triggers the close.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QDialog* dialog = download.TechParamDialog();
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        captions.push_back(dialog->windowTitle());
        if (captions.size() == 1) {
            auto* grid = dialog->findChild<QTableWidget*>();
            // Row 0, column 1 of the grid holds the shaft speed; the other rows hold the remaining
            // parameters, each expected to show "0".
            firstSpeed = grid->item(0, 1)->text();
            for (int r = 1; r < grid->rowCount(); ++r) {
                otherValues << grid->item(r, 1)->text();
            }
            // The dialog over the download window, as the user sees it.
            const QPixmap under = download.grab();
            const QPixmap over = dialog->grab();
            // The canvas is large enough for the window and for the dialog offset by 40 px.
            QPixmap shot(std::max(under.width(), over.width() + 80),
                         std::max(under.height(), over.height() + 80));
            shot.fill(Qt::darkGray);
            QPainter painter(&shot);
            painter.drawPixmap(0, 0, under);
            painter.drawPixmap(40, 40, over);
            painter.end();
            std::error_code ec;
            fs::create_directories("/tmp/shots-vparams", ec);
            shot.save(QStringLiteral("/tmp/shots-vparams/download-tech-params.png"));
            dialog->grab().save(QStringLiteral("/tmp/shots-vparams/tech-params-dialog.png"));
            // Accepting the first dialog files the first machine with the values as shown.
            dialog->accept();
        } else {
            // Closing the window while the worker waits for the answer: the question goes as cancelled.
            answer.stop();
            download.close();
        }
    });
    answer.start();
    download.findChild<QComboBox*>(QStringLiteral("ComboBoxPort"))
        ->setEditText(QString::fromStdString(server_->Path()));
    download.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
    // Waits for both the end of the run and the hidden window.
    ASSERT_TRUE(test::SpinUntil([&] { return !download.Running() && !download.isVisible(); }, 60000));
    answer.stop();

    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0],
              QString::fromStdString("Ввод технологических параметров [" + MachineName(0) + "]"));
    EXPECT_EQ(captions[1],
              QString::fromStdString("Ввод технологических параметров [" + MachineName(1) + "]"));
    for (const QString& v : otherValues) {
        EXPECT_EQ(v, QStringLiteral("0"));
    }
    const routes::collectors::RunSummary& summary = download.LastSummary();
    EXPECT_EQ(summary.outcome, routes::collectors::RunOutcome::kStopped);
    ASSERT_EQ(summary.written.size(), 1u);
    EXPECT_EQ(summary.written[0].machine, MachineName(0));
    ASSERT_FALSE(summary.notFiled.empty());
    EXPECT_EQ(summary.notFiled[0].machine, MachineName(1));
    // Dropped by the stop, not refused by the user.
    EXPECT_EQ(summary.notFiled[0].reason, routes::collectors::NotFiledReason::kStopped);
    archive::TZamerFile file = archive::TZamerFile::OpenFile(summary.written[0].file);
    const std::optional<double> speed = file.GetTechParam(archive::TechParamId(1));
    bool parsed = false;
    const double shown = firstSpeed.toDouble(&parsed);
    ASSERT_TRUE(parsed) << firstSpeed.toStdString();
    EXPECT_GT(shown, 0.0);  // the demo machines have a shaft speed in their passports
    ASSERT_TRUE(speed.has_value());
    // The stored shaft speed equals the value the dialog showed, and an unchanged zero parameter
    // is not stored.
    EXPECT_DOUBLE_EQ(*speed, shown);
    EXPECT_EQ(file.GetTechParam(archive::TechParamId(2)), std::nullopt);
}

}  // namespace
}  // namespace velmar::ui

namespace velmar::ui {
namespace {

TEST(VantorWindowModelTest, Summary_saysWhatWasNotDoneInTheProgramsWords) {
    using routes::collectors::NotFiledReason;
    using routes::collectors::RunOutcome;
    using routes::collectors::RunSummary;
    RunSummary complete;
    complete.written.push_back({"Насос 1", "/a/Z0001.001", 2, 0});
    // A complete run gives no lines at all.
    EXPECT_TRUE(VantorSummaryLines(complete, false).empty());  // nothing to tell: the window closes with OK

    RunSummary failed;
    failed.outcome = RunOutcome::kFailed;
    failed.errorCode = routes::collectors::kVantorNoReply;
    failed.error = "no good reply from the collector";
    failed.notFiled.push_back({"Насос 1", NotFiledReason::kReadFailed, {}});
    const std::vector<std::string> lines = VantorSummaryLines(failed, false);
    ASSERT_EQ(lines.size(), 3u);
    // The first line is chosen by errorCode, not by the error string, which is not shown to the
    // user.
    EXPECT_EQ(lines[0], "Ошибка обмена с прибором: нет правильного ответа прибора");
    EXPECT_EQ(lines[1], "Не записано: агрегат \"Насос 1\" — замеры не удалось считать");
    // A failed download ends with the reminder that unfiled measurements can be read again.
    EXPECT_EQ(lines[2], "Прибор не стирает замеры: всё, что не записано, можно считать ещё раз.");

    RunSummary partial = complete;
    partial.notFiled.push_back({"Насос 2", NotFiledReason::kNoDeviceRoute, {}});
    partial.warnings.push_back({"route 9, the newest, was read", "считан маршрут 9"});
    const std::vector<std::string> told = VantorSummaryLines(partial, false);
    ASSERT_EQ(told.size(), 5u);
    EXPECT_EQ(told[0], "Обмен с прибором завершён.");
    // A written machine is told with the file's name only, without its directory, and with its
    // channel count.
    EXPECT_EQ(told[1], "Записано: агрегат \"Насос 1\", файл Z0001.001, каналов 2");
    EXPECT_EQ(told[2], "Не записано: агрегат \"Насос 2\" — в приборе нет маршрута с таким именем");
    // A warning is told by its second text, after "Внимание: ".
    EXPECT_EQ(told[3], "Внимание: считан маршрут 9");

    // An upload names what the collector did not take, and what exactly went wrong where the run knows it.
    RunSummary upload;
    upload.outcome = RunOutcome::kDone;
    upload.machinesFailed = 2;
    upload.notFiled.push_back({"Насос 3", NotFiledReason::kRouteNotCreated, "прибор отменил команду"});
    upload.notFiled.push_back({"Насос 4", NotFiledReason::kPointsNotSent, "не передано 1 из 2"});
    // true switches to upload wording: "Не загружено" with the reason, then the run's detail after
    // a colon.
    const std::vector<std::string> sent = VantorSummaryLines(upload, true);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1],
              "Не загружено: агрегат \"Насос 3\" — прибор не создал маршрут: прибор отменил команду");
    EXPECT_EQ(sent[2],
              "Не загружено: агрегат \"Насос 4\" — не все точки переданы в прибор: не передано 1 из 2");

    // A collector stuck on one reply block: the run failed, in the program's words.
    RunSummary repeating;
    repeating.outcome = RunOutcome::kFailed;
    repeating.errorCode = routes::collectors::kVantorRepeating;
    // The repeating-block code gets its own first-line text.
    EXPECT_EQ(
        VantorSummaryLines(repeating, true).at(0),
        "Ошибка обмена с прибором: прибор без конца повторяет один и тот же блок ответа (неисправен прибор "
        "или кабель возвращает отправленное)");
}

}  // namespace
}  // namespace velmar::ui

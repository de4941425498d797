// The Vantor windows against the simulated collector on a pty pair, with the demo archive and its route:
// settings read on open and written on Start, an upload and a download run to the end, a close in the
// middle of a download, a port that cannot be opened, and the summary a partial run leaves on screen.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "common/io/IniFile.hpp"
#include "routes/DemoRoute.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/collectors/VantorExchange.hpp"
#include "sim/collectors/VantorSim.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/routes/collectors/FormVantorExchange.hpp"
#include "ui/routes/collectors/VantorWindowModel.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;

void Shot(QWidget& widget, const std::string& name) {
    const fs::path dir = "/tmp/shots-vantor";
    std::error_code ec;
    fs::create_directories(dir, ec);
    widget.grab().save(QString::fromStdString((dir / name).string()));
}

class VantorWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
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
        form.findChild<QComboBox*>(QStringLiteral("ComboBoxPort"))
            ->setEditText(QString::fromStdString(device));
        form.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
        const bool ended = test::SpinUntil([&] { return !form.Running(); }, 60000);
        return ended;
    }

    test::TestHome home_;
    test::ScriptedUi ui_;
    std::unique_ptr<session::ProgramSession> session_;
    routes::TRouteDBLevel* route_ = nullptr;
};

TEST_F(VantorWindowsTest, UploadThenDownload_closeWithOkAndFileTheMeasurements) {
    sim::VantorPtyServer server(sim::DemoVantorSim());
    home_.EditMainIni([](common::IniFile& ini) {
        ini.WriteInteger("Import", "COMPort", 3);
        ini.WriteInteger("Import", "VantorSpeed", 0);
        ini.WriteString("Import", "VantorSens", "5,5");
    });
    {
        TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
        upload.show();
        EXPECT_EQ(upload.findChild<QComboBox*>(QStringLiteral("ComboBoxPort"))->currentIndex(), 2);
        EXPECT_EQ(upload.findChild<QComboBox*>(QStringLiteral("ComboBoxSpeed"))->currentIndex(), 0);
        EXPECT_DOUBLE_EQ(upload.findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEditSens"))->value(), 5.5);
        EXPECT_FALSE(upload.findChild<QPushButton*>(QStringLiteral("ButtonStop"))->isEnabled());
        Shot(upload, "upload-idle.png");
        ASSERT_TRUE(RunToEnd(upload, server.Path()));
        EXPECT_EQ(upload.result(), QDialog::Accepted);
        EXPECT_TRUE(upload.LastSummary().Complete());
        EXPECT_EQ(upload.LastSummary().written.size(), 3u);
        // The settings of the run are kept: the typed port by its path, the numbered one unchanged.
        const common::IniFile ini(home_.MainIni());
        EXPECT_EQ(ini.ReadInteger("Import", "COMPort", 0), 3);
        EXPECT_EQ(ini.ReadString("Import", "VantorPortPath", ""), server.Path());
        EXPECT_EQ(ini.ReadString("Import", "VantorSens", ""), "5.5");
    }
    server.WithSim([](sim::VantorSim& sim) { EXPECT_EQ(sim.Routes().size(), 5u); });

    TFormVantorRouteDownload download(*route_, home_.MainIni(), {}, ui_);
    download.show();
    EXPECT_EQ(download.findChild<QComboBox*>(QStringLiteral("ComboBoxPort"))->currentText(),
              QString::fromStdString(server.Path()));
    EXPECT_EQ(download.findChild<QDoubleSpinBox*>(), nullptr);
    ASSERT_TRUE(RunToEnd(download, server.Path()));
    EXPECT_EQ(download.result(), QDialog::Accepted);
    const routes::collectors::RunSummary& summary = download.LastSummary();
    EXPECT_TRUE(summary.Complete());
    ASSERT_EQ(summary.written.size(), 3u);
    for (const auto& filed : summary.written) {
        EXPECT_TRUE(fs::exists(filed.file)) << filed.file;
    }
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(VantorWindowsTest, PartialDownload_staysOpenWithWhatWasNotFiled) {
    sim::VantorSim device;
    // Only the second machine of the route has a route on the collector.
    route_->LoadItems();
    const routes::collectors::CollectorRoute plan = routes::collectors::CollectRoute(*route_);
    ASSERT_EQ(plan.machines.size(), 3u);
    sim::VantorSimRoute& only = device.AddRoute(4, plan.machines[1].machine.itemName, 1);
    sim::VantorSimBlock descriptor{};
    descriptor[60] = 1;
    descriptor[64] = 1;
    descriptor[65] = 2;
    descriptor[74] = 0xE8;
    descriptor[75] = 0x03;
    sim::VantorSim::MeasureFromDescriptor(descriptor, only.points[0]);
    sim::VantorPtyServer server(std::move(device));
    TFormVantorRouteDownload download(*route_, home_.MainIni(), {}, ui_);
    download.show();
    ASSERT_TRUE(RunToEnd(download, server.Path()));
    EXPECT_TRUE(download.isVisible());
    auto* memo = download.findChild<QPlainTextEdit*>(QStringLiteral("MemoSummary"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());
    const QString text = memo->toPlainText();
    EXPECT_TRUE(text.contains(QString::fromStdString(plan.machines[0].machine.itemName)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("в приборе нет маршрута с таким именем"))) << text.toStdString();
    EXPECT_TRUE(download.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->isEnabled());
    Shot(download, "download-partial.png");
}

TEST_F(VantorWindowsTest, CloseDuringDownload_stopsAndCloses) {
    sim::VantorPtyServer server(sim::DemoVantorSim());
    {
        TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
        upload.show();
        ASSERT_TRUE(RunToEnd(upload, server.Path()));
    }
    TFormVantorRouteDownload download(*route_, home_.MainIni(), {}, ui_);
    download.show();
    download.findChild<QComboBox*>(QStringLiteral("ComboBoxPort"))
        ->setEditText(QString::fromStdString(server.Path()));
    download.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
    ASSERT_TRUE(test::SpinUntil(
        [&] { return download.findChild<QProgressBar*>(QStringLiteral("ProgressBarImport"))->value() > 0; },
        30000));
    EXPECT_FALSE(download.findChild<QPushButton*>(QStringLiteral("BitBtnCancel"))->isEnabled());
    EXPECT_TRUE(download.findChild<QPushButton*>(QStringLiteral("ButtonStop"))->isEnabled());
    Shot(download, "download-running.png");
    download.close();
    ASSERT_TRUE(test::SpinUntil([&] { return !download.isVisible(); }, 10000));
    EXPECT_FALSE(download.Running());
    EXPECT_EQ(download.LastSummary().outcome, routes::collectors::RunOutcome::kStopped);
}

TEST_F(VantorWindowsTest, Failures_areToldWithTheirTexts) {
    // A port that does not exist, then one where nobody answers.
    TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
    upload.show();
    ASSERT_TRUE(RunToEnd(upload, "/dev/no-such-port"));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Неверный номер порта /dev/no-such-port !");
    sim::VantorSim silent;
    silent.Faults().silent = true;
    sim::VantorPtyServer server(std::move(silent));
    ASSERT_TRUE(RunToEnd(upload, server.Path()));
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[1].text, VantorConnectionFailedText(server.Path()));
    EXPECT_NE(ui_.messages[1].text.find("включен и установлен режим разгрузки данных"), std::string::npos);
    EXPECT_EQ(upload.findChild<QProgressBar*>(QStringLiteral("ProgressBarImport"))->value(), 0);
    EXPECT_TRUE(upload.isVisible());
}

TEST_F(VantorWindowsTest, UnsendableChannel_isToldBeforeAnythingIsSent) {
    sim::VantorPtyServer server(sim::DemoVantorSim());
    ASSERT_TRUE(route_->LoadItems());
    const int channel = route_->ChannelItemIndex(route_->MachineItemIndex(1), 1);
    route_->Items(channel)->fn = 40000;  // beyond the collector's 16-bit field
    ui_.answers = {common::kResultCancel};
    TFormVantorUpload upload(*route_, home_.MainIni(), {}, ui_);
    upload.show();
    upload.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
    EXPECT_FALSE(upload.Running());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].text.find("40000"), std::string::npos) << ui_.messages[0].text;
    server.WithSim([](sim::VantorSim& sim) { EXPECT_TRUE(sim.Commands().empty()); });
}

TEST(VantorWindowModelTest, Ports_listTheNumberedOnesThenUsbAdapters) {
    velmar::test::TempDir dev;
    for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS0", "null"}) {
        std::ofstream(dev / name).put('x');
    }
    velmar::test::TempDir ini;
    { std::ofstream(ini / "LINK.INI") << "[Main]\r\nComDevice2=/dev/ttyMXC1\r\n"; }
    const std::vector<VantorPortChoice> ports = VantorPorts(ini / "LINK.INI", dev.path());
    ASSERT_EQ(ports.size(), 7u);
    EXPECT_EQ(ports[0].device, (dev / "ttyS0").string());
    EXPECT_EQ(ports[1].device, "/dev/ttyMXC1");
    EXPECT_EQ(ports[1].comIndex, 2);
    EXPECT_EQ(ports[4].device, (dev / "ttyACM0").string());
    EXPECT_EQ(ports[5].device, (dev / "ttyUSB0").string());
    EXPECT_EQ(ports[6].comIndex, 0);
    EXPECT_EQ(VantorBaud(0), 57600);
    EXPECT_EQ(VantorBaud(1), 115200);
}

TEST(VantorWindowModelTest, Settings_outOfRangeFallBackToDefaults) {
    velmar::test::TempDir dir;
    const fs::path main = dir / "MAIN.INI";
    std::ofstream(main) << "[Import]\r\nCOMPort=9\r\nVantorSpeed=7\r\nVantorSens=1000\r\n";
    const VantorWindowSettings s = ReadVantorSettings(main);
    EXPECT_EQ(s.comPort, 4);
    EXPECT_EQ(s.speedIndex, 1);
    EXPECT_FALSE(s.sensitivity);
    EXPECT_EQ(ReadVantorSettings({}).comPort, 2);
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
    EXPECT_TRUE(VantorSummaryLines(complete, false).empty());  // nothing to tell: the window closes with OK

    RunSummary failed;
    failed.outcome = RunOutcome::kFailed;
    failed.errorCode = routes::collectors::kVantorNoReply;
    failed.error = "no good reply from the collector";
    failed.notFiled.push_back({"Насос 1", NotFiledReason::kReadFailed, {}});
    const std::vector<std::string> lines = VantorSummaryLines(failed, false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Ошибка обмена с прибором: нет правильного ответа прибора");
    EXPECT_EQ(lines[1], "Не записано: агрегат \"Насос 1\" — замеры не удалось считать");
    EXPECT_EQ(lines[2], "Прибор не стирает замеры: всё, что не записано, можно считать ещё раз.");

    RunSummary partial = complete;
    partial.notFiled.push_back({"Насос 2", NotFiledReason::kNoDeviceRoute, {}});
    partial.warnings.push_back({"route 9, the newest, was read", "считан маршрут 9"});
    const std::vector<std::string> told = VantorSummaryLines(partial, false);
    ASSERT_EQ(told.size(), 5u);
    EXPECT_EQ(told[0], "Обмен с прибором завершён.");
    EXPECT_EQ(told[1], "Записано: агрегат \"Насос 1\", файл Z0001.001, каналов 2");
    EXPECT_EQ(told[2], "Не записано: агрегат \"Насос 2\" — в приборе нет маршрута с таким именем");
    EXPECT_EQ(told[3], "Внимание: считан маршрут 9");

    // An upload names what the collector did not take in the program's words, not the run's English log.
    RunSummary upload;
    upload.outcome = RunOutcome::kDone;
    upload.machinesFailed = 2;
    upload.notFiled.push_back({"Насос 3", NotFiledReason::kRouteNotCreated, "route not created: error -3"});
    upload.notFiled.push_back({"Насос 4", NotFiledReason::kPointsNotSent, "1 of 2 points not sent"});
    const std::vector<std::string> sent = VantorSummaryLines(upload, true);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], "Не загружено: агрегат \"Насос 3\" — прибор не создал маршрут");
    EXPECT_EQ(sent[2], "Не загружено: агрегат \"Насос 4\" — не все точки переданы в прибор");
}

}  // namespace
}  // namespace velmar::ui

#include "ui/routes/collectors/FormVantorExchange.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ProgramContext.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RoutePlan.hpp"
#include "routes/collectors/CollectorTextIds.hpp"
#include "routes/collectors/VantorExchange.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/link/ImportTechParams.hpp"
#include "ui/routes/collectors/VantorWindowModel.hpp"

namespace velmar::ui {

namespace {

namespace ids = routes::collectors::text;
using routes::collectors::RunOutcome;
using routes::collectors::RunSummary;

// Texts the string table has held since the first collector windows.
constexpr int kSelectPort = 8502;
constexpr int kStart = 8506;
constexpr int kCancel = 8507;
constexpr int kBadPort = 8509;
constexpr int kStop = 5512;

// Files each machine's records on the window's thread, where the archive lives; the worker waits for it.
class WindowThreadSink final : public routes::collectors::DownloadSink {
  public:
    WindowThreadSink(QObject& window, routes::collectors::DownloadSink& inner, const link::StopFlag& stop)
        : window_(window), inner_(inner), stop_(stop) {}
    Filing File(const routes::collectors::CollectorMachine& machine,
                std::vector<import::CaptionedRecord> records) override {
        Filing filing;
        QMetaObject::invokeMethod(
            &window_, [&] { filing = inner_.File(machine, std::move(records)); },
            Qt::BlockingQueuedConnection);
        // Parameters dropped because the run was being stopped: the machine was stopped, not refused.
        if (!filing.written && filing.reason == routes::collectors::NotFiledReason::kTechParamsCancelled &&
            stop_) {
            filing.reason = routes::collectors::NotFiledReason::kStopped;
        }
        return filing;
    }

  private:
    QObject& window_;
    routes::collectors::DownloadSink& inner_;
    const link::StopFlag& stop_;
};

}  // namespace

TFormVantorExchange::TFormVantorExchange(routes::TRouteDBLevel& route, std::filesystem::path mainIni,
                                         std::filesystem::path linkIni, common::UiPort& ui, bool upload,
                                         QWidget* parent)
    : QDialog(parent), route_(route), mainIni_(std::move(mainIni)), ui_(ui), upload_(upload) {
    setObjectName(upload ? QStringLiteral("FormVantorUpload") : QStringLiteral("FormVantorRouteDownload"));
    setWindowTitle(Text(upload ? ids::kVantorUploadCaption : ids::kVantorDownloadCaption));
    streamFactory_ = [](const std::string& device, int baud, link::Waiter& waiter) {
        return routes::collectors::OpenVantorSerial(device, baud, waiter);
    };

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    Label1 = new QLabel(Text(kSelectPort), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBoxPort = new QComboBox(this);
    ComboBoxPort->setObjectName(QStringLiteral("ComboBoxPort"));
    // A port not in the list can be typed: a USB adapter plugged in later, a pty.
    ComboBoxPort->setEditable(true);
    ComboBoxPort->setMinimumWidth(260);
    for (const VantorPortChoice& port : VantorPorts(linkIni)) {
        ComboBoxPort->addItem(QStr(port.caption), QStr(port.device));
    }
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBoxPort, 0, 1);
    auto* speedLabel = new QLabel(Text(ids::kSpeedLabel), this);
    ComboBoxSpeed = new QComboBox(this);
    ComboBoxSpeed->setObjectName(QStringLiteral("ComboBoxSpeed"));
    ComboBoxSpeed->addItem(QStringLiteral("57600"));
    ComboBoxSpeed->addItem(QStringLiteral("115200"));
    grid->addWidget(speedLabel, 1, 0);
    grid->addWidget(ComboBoxSpeed, 1, 1);
    if (upload) {
        auto* sensLabel = new QLabel(Text(ids::kSensitivityLabel), this);
        RxSpinEditSens = new QDoubleSpinBox(this);
        RxSpinEditSens->setObjectName(QStringLiteral("RxSpinEditSens"));
        RxSpinEditSens->setRange(0.01, 999.99);
        RxSpinEditSens->setSingleStep(0.01);
        RxSpinEditSens->setDecimals(2);
        RxSpinEditSens->setValue(kDefaultVantorSensitivity);
        grid->addWidget(sensLabel, 2, 0);
        grid->addWidget(RxSpinEditSens, 2, 1);
    }
    layout->addLayout(grid);
    LabelRouteInfo = new QLabel(this);
    LabelRouteInfo->setObjectName(QStringLiteral("LabelRouteInfo"));
    LabelRouteInfo->setVisible(!upload);
    layout->addWidget(LabelRouteInfo);
    ProgressBarImport = new QProgressBar(this);
    ProgressBarImport->setObjectName(QStringLiteral("ProgressBarImport"));
    ProgressBarImport->setRange(0, 100);
    ProgressBarImport->setValue(0);
    layout->addWidget(ProgressBarImport);
    MemoSummary = new QPlainTextEdit(this);
    MemoSummary->setObjectName(QStringLiteral("MemoSummary"));
    MemoSummary->setReadOnly(true);
    MemoSummary->setVisible(false);
    MemoSummary->setMinimumHeight(120);
    layout->addWidget(MemoSummary);
    auto* buttons = new QHBoxLayout();
    ButtonStart = new QPushButton(Text(kStart), this);
    ButtonStart->setObjectName(QStringLiteral("ButtonStart"));
    ButtonStart->setDefault(true);
    ButtonStop = new QPushButton(Text(kStop), this);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    BitBtnCancel = new QPushButton(Text(kCancel), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    buttons->addStretch();
    buttons->addWidget(ButtonStart);
    buttons->addWidget(ButtonStop);
    buttons->addWidget(BitBtnCancel);
    layout->addLayout(buttons);
    connect(ButtonStart, &QPushButton::clicked, this, [this] { ButtonStartClick(); });
    connect(ButtonStop, &QPushButton::clicked, this, [this] { ButtonStopClick(); });
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The settings of the last run.
    const VantorWindowSettings settings = ReadVantorSettings(mainIni_);
    ComboBoxSpeed->setCurrentIndex(settings.speedIndex);
    if (!settings.portPath.empty()) {
        const int at = ComboBoxPort->findData(QStr(settings.portPath));
        if (at >= 0) {
            ComboBoxPort->setCurrentIndex(at);
        } else {
            ComboBoxPort->setEditText(QStr(settings.portPath));
        }
    } else {
        ComboBoxPort->setCurrentIndex(settings.comPort - 1);
    }
    if (RxSpinEditSens != nullptr && settings.sensitivity) {
        RxSpinEditSens->setValue(*settings.sensitivity);
    }
    setMinimumWidth(520);
    SetRunning(false);
}

TFormVantorExchange::~TFormVantorExchange() {
    RequestStop();
    // The worker may be waiting for a machine to be filed on this thread: serve it until it ends.
    while (!workerDone_) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::string TFormVantorExchange::ChosenDevice() const {
    const int index = ComboBoxPort->currentIndex();
    const QString text = ComboBoxPort->currentText();
    if (index >= 0 && ComboBoxPort->itemText(index) == text) {
        return StdStr(ComboBoxPort->itemData(index).toString());
    }
    return StdStr(text.trimmed());
}

void TFormVantorExchange::SetRunning(bool running) {
    running_ = running;
    ComboBoxPort->setEnabled(!running);
    ComboBoxSpeed->setEnabled(!running);
    if (RxSpinEditSens != nullptr) {
        RxSpinEditSens->setEnabled(!running);
    }
    ButtonStart->setEnabled(!running);
    BitBtnCancel->setEnabled(!running);
    ButtonStop->setEnabled(running);
    if (running) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}

void TFormVantorExchange::ButtonStartClick() {
    if (running_) {
        return;
    }
    const routes::collectors::CollectorRoute plan = routes::collectors::CollectRoute(route_);
    if (upload_ && routes::collectors::IsEmptyForUpload(plan)) {
        // Nothing to send: said before the port is opened.
        const common::ProgramContext* program = route_.Context().program;
        ui_.MessageDialog(routes::collectors::EmptyRouteUploadText(
                              program != nullptr ? program->iniDir : std::filesystem::path()),
                          common::DialogType::Error, common::kButtonOk);
        return;
    }
    if (upload_) {
        // Channels the collector cannot be given are said before anything is sent; the user may send the
        // rest.
        const std::vector<std::string> problems =
            routes::UnsendableChannels(route_, routes::BuildRoutePlan(route_), routes::Collector::kVantor);
        if (!problems.empty()) {
            std::string text;
            for (const std::string& problem : problems) {
                text += (text.empty() ? "" : "\n") + problem;
            }
            if (ui_.MessageDialog(text, common::DialogType::Warning,
                                  common::kButtonOk | common::kButtonCancel) != common::kResultOk) {
                return;
            }
        }
    }
    // Store the settings (a settings file that cannot be written must not stop the exchange).
    VantorWindowSettings settings;
    settings.speedIndex = ComboBoxSpeed->currentIndex();
    const int index = ComboBoxPort->currentIndex();
    const std::string device = ChosenDevice();
    const bool numbered =
        index >= 0 && index < 4 && ComboBoxPort->itemText(index) == ComboBoxPort->currentText();
    const VantorWindowSettings previous = ReadVantorSettings(mainIni_);
    settings.comPort = numbered ? index + 1 : previous.comPort;
    settings.portPath = numbered ? std::string() : device;
    if (RxSpinEditSens != nullptr) {
        settings.sensitivity = RxSpinEditSens->value();
    }
    WriteVantorSettings(mainIni_, settings, upload_);
    portCaption_ = numbered ? "COM" + std::to_string(index + 1) : device;

    MemoSummary->clear();
    MemoSummary->setVisible(false);
    ProgressBarImport->setValue(0);
    LabelRouteInfo->clear();
    stop_ = false;
    portFailed_ = false;
    workerDone_ = false;
    SetRunning(true);
    if (worker_.joinable()) {
        worker_.join();
    }
    const int baud = VantorBaud(settings.speedIndex);
    const float sensitivity = static_cast<float>(settings.sensitivity.value_or(kDefaultVantorSensitivity));
    worker_ = std::thread([this, plan, device, baud, sensitivity] {
        link::SteadyClock clock;
        link::Waiter waiter(clock, stop_);
        RunSummary summary;
        routes::collectors::CollectorProgress progress;
        progress.percent = [this](int p) {
            QMetaObject::invokeMethod(
                this, [this, p] { ProgressBarImport->setValue(p); }, Qt::QueuedConnection);
        };
        progress.info = [this](const std::string& text) {
            QMetaObject::invokeMethod(
                this, [this, text] { LabelRouteInfo->setText(QStr(text)); }, Qt::QueuedConnection);
        };
        std::unique_ptr<link::ByteStream> stream = streamFactory_(device, baud, waiter);
        if (!stream || !stream->IsOpen()) {
            summary.outcome = RunOutcome::kFailed;
            portFailed_ = true;
        } else {
            routes::collectors::VantorLink vantor(*stream, waiter);
            if (upload_) {
                summary = routes::collectors::VantorUpload(vantor, plan, {sensitivity}, progress, waiter);
            } else {
                routes::collectors::ArchiveDownloadSink archive(
                    route_, {},
                    [this](const import::DistributionModel& model) { return AskTechParams(model); });
                WindowThreadSink sink(*this, archive, stop_);
                summary = routes::collectors::VantorDownload(vantor, plan, sink, progress, waiter);
            }
            stream->Close();
        }
        summary_ = std::move(summary);
        workerDone_ = true;
        QMetaObject::invokeMethod(
            this, [this] { Finished(); }, Qt::QueuedConnection);
    });
}

void TFormVantorExchange::ButtonStopClick() {
    RequestStop();
}

void TFormVantorExchange::RequestStop() {
    stop_ = true;
    // The worker may be waiting for the parameters of a machine: the question goes, as cancelled.
    if (techParamDialog_) {
        techParamDialog_->reject();
    }
}

std::optional<import::TechParamInput> TFormVantorExchange::AskTechParams(
    const import::DistributionModel& model) {
    if (stop_) {
        return std::nullopt;
    }
    std::optional<import::TechParamInput> input;
    if (techParamAsker_) {
        input = techParamAsker_(model);
    } else {
        input = AskImportTechParams(model, ui_, this, [this](QDialog* dialog) { techParamDialog_ = dialog; });
        techParamDialog_ = nullptr;
    }
    // Values confirmed while a stop was asked for are not written: the user wanted the run to end.
    if (stop_) {
        return std::nullopt;
    }
    return input;
}

void TFormVantorExchange::Finished() {
    if (worker_.joinable()) {
        worker_.join();
    }
    SetRunning(false);
    if (closeAfterRun_) {
        QDialog::reject();
        return;
    }
    if (portFailed_) {
        ProgressBarImport->setValue(0);
        ui_.MessageDialog(UiText(kBadPort) + ChosenDevice() + " !", common::DialogType::Error,
                          common::kButtonOk);
        return;
    }
    if (summary_.connectionFailed) {
        ProgressBarImport->setValue(0);
        ui_.MessageDialog(VantorConnectionFailedText(portCaption_), common::DialogType::Error,
                          common::kButtonOk);
        return;
    }
    const std::vector<std::string> lines = VantorSummaryLines(summary_, upload_);
    if (lines.empty()) {
        accept();
        return;
    }
    if (summary_.outcome != RunOutcome::kDone) {
        ProgressBarImport->setValue(0);
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    MemoSummary->setPlainText(QStr(text));
    MemoSummary->setVisible(true);
}

void TFormVantorExchange::reject() {
    if (running_) {
        // Stop first; the window closes when the worker has ended.
        closeAfterRun_ = true;
        RequestStop();
        return;
    }
    QDialog::reject();
}

void TFormVantorExchange::closeEvent(QCloseEvent* event) {
    if (running_) {
        closeAfterRun_ = true;
        RequestStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace velmar::ui

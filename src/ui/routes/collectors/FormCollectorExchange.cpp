/*
 * A modal window that runs one collector exchange on a worker thread while the window stays
 * responsive. ButtonStartClick takes the route plan, gets the exchange from PrepareRun, and the
 * worker opens the serial stream and runs the exchange. Progress and info reach the window by
 * queued calls, while filing records and asking questions go to the window's thread by blocking
 * calls, because the archive and the dialogs live there. Stop, Cancel, closing and destruction all
 * go through RequestStop, which sets the shared stop flag and rejects any dialog the worker waits
 * on. When the worker ends it stores the summary, sets workerDone_ and queues Finished, which
 * joins it and shows the result.
 */
#include "ui/routes/collectors/FormCollectorExchange.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "link/transport/SerialStream.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/collectors/CollectorTextIds.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/link/ImportTechParams.hpp"

namespace velmar::ui {

namespace {

namespace ids = routes::collectors::text;
using routes::collectors::RunOutcome;
using routes::collectors::RunSummary;

// Texts the string table has held since the first collector windows.
constexpr int kSelectPort = 8502;
constexpr int kStart = 8506;
constexpr int kCancel = 8507;
constexpr int kStop = 5512;

// Files each machine's records on the window's thread, where the archive lives; the worker waits for it.
class WindowThreadSink final : public routes::collectors::DownloadSink {
  public:
    WindowThreadSink(QObject& window, routes::collectors::DownloadSink& inner, const link::StopFlag& stop)
        : window_(window), inner_(inner), stop_(stop) {}
    Filing File(const routes::collectors::CollectorMachine& machine,
                std::vector<import::CaptionedRecord> records) override {
        Filing filing;
        // BlockingQueuedConnection returns only after the window's thread has run the filing,
        // which is why the lambda may capture by reference; the window's thread must keep serving
        // events meanwhile, as the destructor does.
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

// The program's UI port as the worker reaches it: every question is put on the window's thread while the
// worker waits for the answer.
class WindowThreadUi final : public common::UiPort {
  public:
    using Forward = std::function<int(const std::function<int()>&)>;
    WindowThreadUi(common::UiPort& ui, Forward forward) : ui_(ui), forward_(std::move(forward)) {}

    int MessageDialog(const std::string& text, common::DialogType type, unsigned buttons) override {
        return forward_([&] { return ui_.MessageDialog(text, type, buttons); });
    }
    // Every question is wrapped as a function returning int so one forward routine serves all of
    // them; EditText's bool goes through as 1 or 0 and back.
    bool EditText(const std::string& caption, const std::string& prompt, std::string& text) override {
        return forward_([&] { return ui_.EditText(caption, prompt, text) ? 1 : 0; }) != 0;
    }
    int ChooseFromList(const std::string& caption, const std::vector<std::string>& items) override {
        return forward_([&] { return ui_.ChooseFromList(caption, items); });
    }
    // The window shows its own progress.
    bool Progress(const std::string&, double) override { return true; }

  private:
    common::UiPort& ui_;
    Forward forward_;
};

}  // namespace

TFormCollectorExchange::TFormCollectorExchange(routes::TRouteDBLevel& route, common::UiPort& ui, bool upload,
                                               QWidget* parent)
    : QDialog(parent), route_(route), ui_(ui), upload_(upload) {
    // The default opener: a serial port at the chosen device and baud, returned only when Open
    // reports 1, otherwise null, which makes the worker mark the port as failed.
    streamFactory_ = [](const std::string& device, int baud, link::Waiter& waiter) {
        link::SerialSettings settings;
        settings.device = device;
        settings.baud = baud;
        std::unique_ptr<link::ByteStream> stream = std::make_unique<link::SerialStream>(settings, waiter);
        return stream->Open() == 1 ? std::move(stream) : nullptr;
    };

    auto* layout = new QVBoxLayout(this);
    grid_ = new QGridLayout();
    Label1 = new QLabel(Text(kSelectPort), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBoxPort = new QComboBox(this);
    ComboBoxPort->setObjectName(QStringLiteral("ComboBoxPort"));
    // A port not in the list can be typed: a USB adapter plugged in later, a pty.
    ComboBoxPort->setEditable(true);
    ComboBoxPort->setMinimumWidth(260);
    grid_->addWidget(Label1, 0, 0);
    grid_->addWidget(ComboBoxPort, 0, 1);
    auto* speedLabel = new QLabel(Text(ids::kSpeedLabel), this);
    ComboBoxSpeed = new QComboBox(this);
    ComboBoxSpeed->setObjectName(QStringLiteral("ComboBoxSpeed"));
    grid_->addWidget(speedLabel, 1, 0);
    grid_->addWidget(ComboBoxSpeed, 1, 1);
    layout->addLayout(grid_);
    LabelRouteInfo = new QLabel(this);
    LabelRouteInfo->setObjectName(QStringLiteral("LabelRouteInfo"));
    // The route info line is shown only for a download.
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
    connect(ButtonStop, &QPushButton::clicked, this, [this] { RequestStop(); });
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(520);
    // Starts idle: Start and Cancel enabled, Stop disabled, no busy cursor.
    SetRunning(false);
}

TFormCollectorExchange::~TFormCollectorExchange() {
    // The stop flag is set first so a running exchange sees it through its waiter.
    RequestStop();
    // The worker may be waiting for a machine to be filed or a question to be answered on this thread:
    // serve it until it ends.
    while (!workerDone_) {
        // Serves events in slices of 10 ms; the join below happens only after workerDone_, so the
        // worker is not left blocked on a call to this thread while it is being joined.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

void TFormCollectorExchange::SetPorts(const std::vector<CollectorPortChoice>& ports) {
    ComboBoxPort->clear();
    for (const CollectorPortChoice& port : ports) {
        ComboBoxPort->addItem(QStr(port.caption), QStr(port.device));
    }
}

void TFormCollectorExchange::ChoosePort(int comNumber, const std::string& path) {
    if (!path.empty()) {
        // A remembered path is looked up among the item devices; one not listed becomes the edit
        // text, so ChosenDevice returns it as typed.
        const int at = ComboBoxPort->findData(QStr(path));
        if (at >= 0) {
            ComboBoxPort->setCurrentIndex(at);
        } else {
            ComboBoxPort->setEditText(QStr(path));
        }
        return;
    }
    // Without a path the COM number picks the row: COM1 is row 0, and 0 gives index -1, no row.
    ComboBoxPort->setCurrentIndex(comNumber - 1);
}

void TFormCollectorExchange::SetSpeeds(const std::vector<int>& speeds) {
    ComboBoxSpeed->clear();
    for (int speed : speeds) {
        ComboBoxSpeed->addItem(QString::number(speed), speed);
    }
}

std::string TFormCollectorExchange::ChosenDevice() const {
    const int index = ComboBoxPort->currentIndex();
    const QString text = ComboBoxPort->currentText();
    // The item's device is used only while the edit text still equals that item's caption; once
    // the user types something else the trimmed text is the device, so " /dev/pts/3 " opens
    // /dev/pts/3.
    if (index >= 0 && ComboBoxPort->itemText(index) == text) {
        return StdStr(ComboBoxPort->itemData(index).toString());
    }
    return StdStr(text.trimmed());
}

int TFormCollectorExchange::ChosenComNumber() const {
    const int index = ComboBoxPort->currentIndex();
    // Only the first four rows count as numbered ports, as CollectorPorts puts them first: row 1
    // unchanged gives 2, while a USB row or typed text gives 0.
    const bool numbered =
        index >= 0 && index < 4 && ComboBoxPort->itemText(index) == ComboBoxPort->currentText();
    return numbered ? index + 1 : 0;
}

int TFormCollectorExchange::ChosenBaud() const {
    // 0 when no speed is chosen.
    return ComboBoxSpeed->currentIndex() >= 0 ? ComboBoxSpeed->currentData().toInt() : 0;
}

void TFormCollectorExchange::SetRunning(bool running) {
    running_ = running;
    ComboBoxPort->setEnabled(!running);
    ComboBoxSpeed->setEnabled(!running);
    // Extra setting widgets kept in settingsControls_ lock together with the port and speed for
    // the length of a run.
    for (QWidget* control : settingsControls_) {
        control->setEnabled(!running);
    }
    ButtonStart->setEnabled(!running);
    BitBtnCancel->setEnabled(!running);
    ButtonStop->setEnabled(running);
    // The busy cursor is pushed once per run and popped only when one is set, so the constructor's
    // SetRunning(false) has nothing to pop.
    if (running) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}

void TFormCollectorExchange::ButtonStartClick() {
    // A second click during a run starts nothing.
    if (running_) {
        return;
    }
    // The plan is taken on the window's thread before the worker starts and is copied into it.
    const routes::collectors::CollectorRoute plan = routes::collectors::CollectRoute(route_);
    if (upload_ && routes::collectors::IsEmptyForUpload(plan)) {
        // Nothing to send: said before the port is opened.
        const common::ProgramContext* program = route_.Context().program;
        ui_.MessageDialog(routes::collectors::EmptyRouteUploadText(
                              program != nullptr ? program->iniDir : std::filesystem::path()),
                          common::DialogType::Error, common::kButtonOk);
        return;
    }
    // An empty exchange means PrepareRun refused the run; nothing has changed yet.
    Exchange exchange = PrepareRun(plan);
    if (!exchange) {
        return;
    }
    const std::string device = ChosenDevice();
    const int com = ChosenComNumber();
    // Messages name a numbered port as "COM2" rather than by its device, and any other port by its
    // path.
    portCaption_ = com > 0 ? "COM" + std::to_string(com) : device;

    MemoSummary->clear();
    MemoSummary->setVisible(false);
    ProgressBarImport->setValue(0);
    LabelRouteInfo->clear();
    // Every flag the worker and Finished read is reset before the worker starts.
    stop_ = false;
    portFailed_ = false;
    workerDone_ = false;
    SetRunning(true);
    // A previous worker is still joinable until Finished has joined it; assigning over a joinable
    // std::thread terminates the program, so it is joined first.
    if (worker_.joinable()) {
        worker_.join();
    }
    const int baud = ChosenBaud();
    // Plan, device, baud and exchange are captured by value; this is captured because the window
    // outlives the worker, since the destructor waits for it.
    worker_ = std::thread([this, plan, device, baud, exchange = std::move(exchange)] {
        link::SteadyClock clock;
        link::Waiter waiter(clock, stop_);
        RunSummary summary;
        routes::collectors::CollectorProgress progress;
        // Progress and info are queued without waiting, so the worker never blocks on a widget
        // update.
        progress.percent = [this](int p) {
            QMetaObject::invokeMethod(
                this, [this, p] { ProgressBarImport->setValue(p); }, Qt::QueuedConnection);
        };
        progress.info = [this](const std::string& text) {
            QMetaObject::invokeMethod(
                this, [this, text] { LabelRouteInfo->setText(QStr(text)); }, Qt::QueuedConnection);
        };
        WindowThreadUi questionsUi(
            ui_, [this](const std::function<int()>& ask) { return AskOnWindowThread(ask); });
        routes::collectors::CollectorQuestions questions(&questionsUi, waiter);
        routes::collectors::CollectorContext context{waiter, progress, questions};
        std::unique_ptr<link::ByteStream> stream = streamFactory_(device, baud, waiter);
        // A null or unopened stream fails the run without calling the exchange; portFailed_ makes
        // Finished show the bad-port text instead of a summary.
        if (!stream || !stream->IsOpen()) {
            summary.outcome = RunOutcome::kFailed;
            portFailed_ = true;
        } else {
            if (upload_) {
                // An upload has no sink; a download files each machine through the archive sink,
                // wrapped so the filing runs on the window's thread.
                summary = exchange(*stream, plan, context, nullptr);
            } else {
                routes::collectors::ArchiveDownloadSink archive(
                    route_, {},
                    [this](const import::DistributionModel& model) { return AskTechParams(model); });
                WindowThreadSink sink(*this, archive, stop_);
                summary = exchange(*stream, plan, context, &sink);
            }
            stream->Close();
        }
        // The summary is stored before workerDone_ is set and before Finished is queued, so both
        // find it complete.
        summary_ = std::move(summary);
        workerDone_ = true;
        QMetaObject::invokeMethod(
            this, [this] { Finished(); }, Qt::QueuedConnection);
    });
}

int TFormCollectorExchange::AskOnWindowThread(const std::function<int()>& ask) {
    // Cancel is the answer the worker gets when a stop skipped the question.
    int answer = common::kResultCancel;
    QMetaObject::invokeMethod(
        this,
        [&] {
            // A stop that came while the question was on its way: nothing is asked.
            if (stop_) {
                return;
            }
            // questionUp_ tells RequestStop that the active modal dialog is this question and may
            // be rejected.
            questionUp_ = true;
            answer = ask();
            questionUp_ = false;
        },
        Qt::BlockingQueuedConnection);
    return answer;
}

void TFormCollectorExchange::RequestStop() {
    stop_ = true;
    // The worker may be waiting for the parameters of a machine or the answer to a question: either goes,
    // as cancelled.
    if (techParamDialog_) {
        // Rejecting the open parameter dialog lets AskImportTechParams return, and AskTechParams
        // then gives nullopt because stop_ is set.
        techParamDialog_->reject();
    }
    if (questionUp_) {
        // The active modal dialog is rejected only when it is not this window itself, so the
        // blocked worker gets an answer and can see the stop.
        if (auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            question != nullptr && question != this) {
            question->reject();
        }
    }
}

std::optional<import::TechParamInput> TFormCollectorExchange::AskTechParams(
    const import::DistributionModel& model) {
    if (stop_) {
        return std::nullopt;
    }
    std::optional<import::TechParamInput> input;
    // A set techParamAsker_ replaces the dialog; otherwise the dialog is recorded while it is
    // shown, so RequestStop can reject it, and cleared once it is gone.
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

void TFormCollectorExchange::Finished() {
    // Runs on the window's thread after the worker has stored its summary, so the join only waits
    // for the thread to return.
    if (worker_.joinable()) {
        worker_.join();
    }
    SetRunning(false);
    // A Cancel or a close during the run set closeAfterRun_: the window now closes without any
    // message.
    if (closeAfterRun_) {
        QDialog::reject();
        return;
    }
    if (portFailed_) {
        ProgressBarImport->setValue(0);
        ui_.MessageDialog(CollectorBadPortText(ChosenDevice()), common::DialogType::Error, common::kButtonOk);
        return;
    }
    if (summary_.connectionFailed) {
        ProgressBarImport->setValue(0);
        ui_.MessageDialog(CollectorConnectionFailedText(portCaption_), common::DialogType::Error,
                          common::kButtonOk);
        return;
    }
    const std::vector<std::string> lines =
        CollectorSummaryLines(summary_, upload_, [this](int code) { return ResultText(code); });
    // No lines means everything was done with nothing to tell, so the window closes as accepted.
    if (lines.empty()) {
        accept();
        return;
    }
    // A run that did not end kDone clears the bar, so partial progress does not stay on screen.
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

void TFormCollectorExchange::reject() {
    if (running_) {
        // Stop first; the window closes when the worker has ended.
        closeAfterRun_ = true;
        RequestStop();
        return;
    }
    QDialog::reject();
}

void TFormCollectorExchange::closeEvent(QCloseEvent* event) {
    // Closing during a run becomes a stop: the close is ignored now and Finished rejects the
    // window once the worker ends.
    if (running_) {
        closeAfterRun_ = true;
        RequestStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace velmar::ui

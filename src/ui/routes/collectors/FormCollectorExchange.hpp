#pragma once
// The window every collector exchange runs in: the port and the speed, a line saying what is being done, the
// progress, Start, Stop and Cancel, and the summary a run ends with. A collector's window adds only its own
// controls and settings and says, when Start is pressed, how its exchange runs.
//
// The exchange runs on a worker thread with a stop flag; progress and the line of text come back as queued
// calls. Whatever must happen on the window's thread is handed over there while the worker waits: the filing
// of each machine's records (the archive lives on this thread), the technological parameters of a
// measurement, and the questions a collector asks in mid-run. A stop or a close while a question or the
// parameter dialog is up closes it as cancelled, so the worker is never left waiting for an answer nobody
// can give. Closing the window during a run stops it and closes once the worker has ended (within a wait
// step).
//
// A run that did everything closes the window with OK; any other end shows what was and was not done.

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/transport/ByteStream.hpp"
#include "routes/collectors/CollectorKit.hpp"
#include "routes/collectors/CollectorRun.hpp"
#include "ui/routes/collectors/CollectorWindowModel.hpp"

class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace velmar::common {
class UiPort;
}
namespace velmar::routes {
class TRouteDBLevel;
}

namespace velmar::ui {

class TFormCollectorExchange : public QDialog {
    Q_OBJECT

  public:
    // Opens the port a run talks through (a serial port by default); an open stream, or none.
    using StreamFactory = std::function<std::unique_ptr<link::ByteStream>(const std::string& device, int baud,
                                                                          link::Waiter& waiter)>;

    // Asks the technological parameters of one machine's measurement, on the window's thread: the values,
    // or nothing when cancelled. By default the parameter dialog over this window.
    using TechParamAsker = routes::collectors::ArchiveDownloadSink::AskParams;

    ~TFormCollectorExchange() override;

    void SetStreamFactory(StreamFactory factory) { streamFactory_ = std::move(factory); }
    void SetTechParamAsker(TechParamAsker asker) { techParamAsker_ = std::move(asker); }
    // The parameter dialog while it is up, else null.
    QDialog* TechParamDialog() const { return techParamDialog_; }
    bool Running() const { return running_; }
    bool Upload() const { return upload_; }
    const routes::collectors::RunSummary& LastSummary() const { return summary_; }
    // The device path the port control names.
    std::string ChosenDevice() const;
    // 1 .. 4 when one of the four numbered ports is chosen, else 0.
    int ChosenComNumber() const;
    // The speed chosen, in bits per second (0 for a window without speeds).
    int ChosenBaud() const;

    void reject() override;

  protected:
    // The exchange of one run, on the worker thread, over the open port. `sink` is set for downloads: the
    // records of each machine go there (to the archive, on the window's thread).
    using Exchange = std::function<routes::collectors::RunSummary(
        link::ByteStream& stream, const routes::collectors::CollectorRoute& route,
        routes::collectors::CollectorContext& context, routes::collectors::DownloadSink* sink)>;

    TFormCollectorExchange(routes::TRouteDBLevel& route, common::UiPort& ui, bool upload, QWidget* parent);

    // Called when Start is pressed, on the window's thread, after the route was found not empty for an
    // upload: checks what the collector needs, stores the settings and returns the exchange (with the
    // values of the window's controls taken in); nothing leaves the window idle.
    virtual Exchange PrepareRun(const routes::collectors::CollectorRoute& route) = 0;
    // The words of the exchange's result codes in the summary.
    virtual std::string ResultText(int code) const = 0;

    // For a collector window's constructor.
    void SetPorts(const std::vector<CollectorPortChoice>& ports);
    // Chooses a port by its number 1 .. 4, or by its path (typed in when it is not in the list).
    void ChoosePort(int comNumber, const std::string& path);
    void SetSpeeds(const std::vector<int>& speeds);
    QComboBox* SpeedBox() const { return ComboBoxSpeed; }
    // The grid of the settings: row 0 the port, row 1 the speed; a collector adds its rows from 2 on.
    QGridLayout* SettingsGrid() const { return grid_; }
    // Controls that are locked while a run goes, besides the port and the speed.
    void AddSettingsControl(QWidget* control) { settingsControls_.push_back(control); }
    routes::TRouteDBLevel& Route() const { return route_; }
    common::UiPort& Ui() const { return ui_; }

    void closeEvent(QCloseEvent* event) override;

  private:
    void ButtonStartClick();
    void SetRunning(bool running);
    void Finished();
    void RequestStop();
    std::optional<import::TechParamInput> AskTechParams(const import::DistributionModel& model);
    // A collector's question, on the window's thread.
    int AskOnWindowThread(const std::function<int()>& ask);

    routes::TRouteDBLevel& route_;
    common::UiPort& ui_;
    bool upload_;
    StreamFactory streamFactory_;
    TechParamAsker techParamAsker_;
    QPointer<QDialog> techParamDialog_;
    std::atomic<bool> questionUp_{false};

    QGridLayout* grid_ = nullptr;
    QComboBox* ComboBoxPort = nullptr;
    QComboBox* ComboBoxSpeed = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LabelRouteInfo = nullptr;
    QPushButton* ButtonStart = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QProgressBar* ProgressBarImport = nullptr;
    QPlainTextEdit* MemoSummary = nullptr;
    std::vector<QWidget*> settingsControls_;

    link::StopFlag stop_{true};
    std::atomic<bool> workerDone_{true};
    bool running_ = false;
    bool closeAfterRun_ = false;
    bool portFailed_ = false;  // written by the worker before it ends
    std::thread worker_;
    routes::collectors::RunSummary summary_;
    std::string portCaption_;
};

}  // namespace velmar::ui

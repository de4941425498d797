#pragma once
// The two Vantor windows: `TFormVantorUpload` sends a route into the collector, `TFormVantorRouteDownload`
// reads the measurements taken along it and files them under the route's machines. The exchange runs on a
// worker thread with a stop flag; progress and the route being read come back as queued calls, and the
// filing of each machine's records runs on the window's thread, where the archive lives. Closing the window
// during a run stops it and closes once the worker has ended (within a wait step).
//
// A download asks the technological parameters of each machine's measurement on the window's thread while
// the worker waits; Cancel leaves that machine on the collector, and a stop or a close while the question
// is up closes it as cancelled, so that the worker is never left waiting for an answer nobody can give.
//
// A run that did everything closes the window with OK; any other end shows what was and was not done.

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "link/transport/ByteStream.hpp"
#include "routes/collectors/CollectorRun.hpp"

class QComboBox;
class QDoubleSpinBox;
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

class TFormVantorExchange : public QDialog {
    Q_OBJECT

  public:
    // Opens the port a run talks through (a serial port by default); an open stream, or none.
    using StreamFactory = std::function<std::unique_ptr<link::ByteStream>(const std::string& device, int baud,
                                                                          link::Waiter& waiter)>;

    // Asks the technological parameters of one machine's measurement, on the window's thread: the values,
    // or nothing when cancelled. By default the parameter dialog over this window.
    using TechParamAsker = routes::collectors::ArchiveDownloadSink::AskParams;

    ~TFormVantorExchange() override;

    void SetStreamFactory(StreamFactory factory) { streamFactory_ = std::move(factory); }
    void SetTechParamAsker(TechParamAsker asker) { techParamAsker_ = std::move(asker); }
    // The parameter dialog while it is up, else null.
    QDialog* TechParamDialog() const { return techParamDialog_; }
    bool Running() const { return running_; }
    const routes::collectors::RunSummary& LastSummary() const { return summary_; }
    // The device path the port control names.
    std::string ChosenDevice() const;

    void reject() override;

  protected:
    TFormVantorExchange(routes::TRouteDBLevel& route, std::filesystem::path mainIni,
                        std::filesystem::path linkIni, common::UiPort& ui, bool upload, QWidget* parent);
    void closeEvent(QCloseEvent* event) override;

  private:
    void ButtonStartClick();
    void ButtonStopClick();
    void SetRunning(bool running);
    void Finished();
    void RequestStop();
    std::optional<import::TechParamInput> AskTechParams(const import::DistributionModel& model);

    routes::TRouteDBLevel& route_;
    std::filesystem::path mainIni_;
    common::UiPort& ui_;
    bool upload_;
    StreamFactory streamFactory_;
    TechParamAsker techParamAsker_;
    QPointer<QDialog> techParamDialog_;

    QComboBox* ComboBoxPort = nullptr;
    QComboBox* ComboBoxSpeed = nullptr;
    QDoubleSpinBox* RxSpinEditSens = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LabelRouteInfo = nullptr;
    QPushButton* ButtonStart = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QProgressBar* ProgressBarImport = nullptr;
    QPlainTextEdit* MemoSummary = nullptr;

    link::StopFlag stop_{true};
    std::atomic<bool> workerDone_{true};
    bool running_ = false;
    bool closeAfterRun_ = false;
    bool portFailed_ = false;  // written by the worker before it ends
    std::thread worker_;
    routes::collectors::RunSummary summary_;
    std::string portCaption_;
};

class TFormVantorUpload final : public TFormVantorExchange {
    Q_OBJECT
  public:
    TFormVantorUpload(routes::TRouteDBLevel& route, std::filesystem::path mainIni,
                      std::filesystem::path linkIni, common::UiPort& ui, QWidget* parent = nullptr)
        : TFormVantorExchange(route, std::move(mainIni), std::move(linkIni), ui, true, parent) {}
};

class TFormVantorRouteDownload final : public TFormVantorExchange {
    Q_OBJECT
  public:
    TFormVantorRouteDownload(routes::TRouteDBLevel& route, std::filesystem::path mainIni,
                             std::filesystem::path linkIni, common::UiPort& ui, QWidget* parent = nullptr)
        : TFormVantorExchange(route, std::move(mainIni), std::move(linkIni), ui, false, parent) {}
};

}  // namespace velmar::ui

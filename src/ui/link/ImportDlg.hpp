#pragma once
// The import window: find the instrument, read its list of objects into a tree, read the chosen objects
// into the work folder and hand each to the import handler, whose records go to the caller. "Сохранить
// замеры" closes it with 1, a confirmed settings change with 2.
//
// Every exchange runs on a worker thread: the window stays responsive, "Остановить считывание" sets the
// link's stop flag, and closing the window during a transfer stops it and waits for the worker before the
// window goes. The worker reports through queued calls; the tree and the records are touched only here.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>

#include "import/records/ImportRecord.hpp"
#include "link/LinkLog.hpp"
#include "link/LinkTexts.hpp"
#include "link/protocol/Link.hpp"
#include "ui/link/model/ImportLinkSession.hpp"
#include "ui/link/model/ImportTree.hpp"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

struct ImportDlgSetup {
    std::filesystem::path iniFile;  // LINK.INI
    std::filesystem::path baseDir;  // the program's base folder
    std::filesystem::path logDir;   // where the link log of this window goes; empty: kept in memory
    common::UiPort* ui = nullptr;
    link::LinkClock* clock = nullptr;  // null: the steady clock
    link::StreamFactory streams;       // empty: the system's ports
    std::vector<int> handlerDevices;
    ImportLinkSession::Handler handler;  // runs on the worker thread
    // The records of each object read, on the window's thread.
    std::function<void(import::ImportRecordList records)> deliver;
    // Writes a run-up object (which gives no records) under the target machine, on the window's thread;
    // without it run-up objects are not imported.
    std::function<import::ObjectReport(std::span<const std::uint8_t> object, int deviceType)> writeRunup;
    // The link settings dialog: 1 when changed.
    std::function<int(const std::filesystem::path& iniFile)> editSettings;
};

class T_ImportDlg final : public QDialog {
    Q_OBJECT

  public:
    explicit T_ImportDlg(ImportDlgSetup setup, QWidget* parent = nullptr);
    ~T_ImportDlg() override;

    QPushButton* BtnTest() const { return btnTest_; }
    QPushButton* BtnExit() const { return btnExit_; }
    QPushButton* BtnLoad() const { return btnLoad_; }
    QPushButton* BtnStop() const { return btnStop_; }
    QPushButton* BtnSave() const { return btnSave_; }
    QTreeWidget* TreeView() const { return tree_; }
    const ImportTree& Tree() const { return model_; }
    bool Busy() const { return busy_; }
    const std::filesystem::path& WorkDir() const { return workDir_; }
    link::LinkLog& Log() { return log_; }
    // The tree item of node `index`.
    QTreeWidgetItem* Item(int index) const;

    void done(int result) override;

  private:
    void BtnTestClick();
    void BtnLoadClick();
    void BtnStopClick();
    void BtnSaveClick();
    void ItemInterfaceSetupClick();

    void RunWorker(std::function<void()> work, std::function<void()> finished);
    void JoinWorker();
    void SetBusy(bool busy);
    void UpdateButtons();
    void UpdateCaption();
    void ShowDevice();
    void ShowSearchFailure(int result);
    void FillTree();
    void OnObjectDone(ObjectDone done);
    // What the last read did not import, and why; empty when everything went in.
    std::string ReadSummary() const;
    void SetTitle(const QString& title);
    void SetProgress(const QString& text, int position, int maximum);
    int SelectedNode() const;
    QString L(const char* key) const;

    ImportDlgSetup setup_;
    link::LinkTexts texts_;
    link::LinkLog log_;
    link::SteadyClock steady_;
    std::filesystem::path workDir_;
    std::unique_ptr<ImportLinkSession> session_;
    ImportTree model_;
    std::vector<QTreeWidgetItem*> items_;
    std::thread worker_;
    bool busy_ = false;
    bool closing_ = false;
    // "Закончить работу со связью ?" is open: what a transfer ending meanwhile has to say waits for the
    // answer.
    bool asking_ = false;
    std::function<void()> pendingReport_;
    // Objects of the last read that were not imported ("caption — reason"), records left out, and whether
    // the files of such objects stay in the work folder.
    std::vector<std::string> notImported_;
    std::vector<std::string> leftOut_;
    bool filesKept_ = false;
    std::chrono::steady_clock::time_point started_;

    QPushButton* btnTest_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    QPushButton* btnLoad_ = nullptr;
    QPushButton* btnStop_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPlainTextEdit* memoParam_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

}  // namespace velmar::ui

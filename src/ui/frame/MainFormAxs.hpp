#pragma once
// The program's frame: a multiple-document window holding the archive browser and the signal windows, the
// two-row toolbar, the menus, the keys and the status panel. It opens the archive at start, holds MAIN.INI
// and the program-wide settings for everybody, and closes everything in order at the end. What the families
// of windows add comes through the FrameRegistry, the archive browser included.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include "common/io/IniFile.hpp"
#include "ui/browser/ArchiveBrowser.hpp"
#include "ui/frame/FrameButtons.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/FrameSettings.hpp"
#include "ui/kit/NestingCounter.hpp"
#include "ui/signal/SignalWindow.hpp"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;

namespace velmar::analysis {
class TransformTable;
}

namespace velmar::archive {
class ITransformEngine;
class TProgDBLevel;
}  // namespace velmar::archive

namespace velmar::common {
class UiPort;
struct ProgramContext;
}  // namespace velmar::common

namespace velmar::session {
class ProgramSession;
}

namespace velmar::ui {

class FrameToolbar;
class IconStore;
class QtUiPort;
class SignalWindowSet;
class TVelmarAboutBox;

struct MainFormSetup {
    std::filesystem::path baseDir;       // holds INI/MAIN.INI
    std::vector<std::string> arguments;  // the command line without the program name
    common::UiPort* ui = nullptr;        // answers to the user's questions; the program's dialogs when none
    // What the families of windows installed; it outlives the frame. None: nothing beyond the frame itself.
    const FrameRegistry* registry = nullptr;
    archive::ITransformEngine* transformEngine = nullptr;  // none: the engine of the shipped table
    bool splash = true;                                    // the about box while the archive opens
    // The manual's first page; none: the installed copy's, else the build tree's (common::ManualIndex).
    std::optional<std::filesystem::path> helpFile;
    // Opens the manual's address; false when it could not. None: the desktop's browser.
    std::function<bool(const QUrl&)> openUrl;
};

class TMainFormAxs final : public QMainWindow, public IBrowserHost, public ISignalWindowHost, public IFrame {
    Q_OBJECT

  public:
    static constexpr int kMinimumWidth = 924;
    static constexpr int kMinimumHeight = 400;
    static constexpr const char* kPlacementSection = "MainFormAxs";

    // Runs the start-up: MAIN.INI, the splash window, the texts, the command switches, the transform table,
    // the settings, then the archive and the browser. An archive folder that is not there (an unmounted disk,
    // a Path naming a file) or cannot be read is reported with its path and the frame runs without an
    // archive, so that the user can choose another folder; nothing is created in its place.
    explicit TMainFormAxs(MainFormSetup setup);
    ~TMainFormAxs() override;

    // Shows the window where it stood last time (normal or maximised).
    void ShowAsPlaced();
    // Closes without the confirmation (the end of a session, a measuring run of the start-up).
    void CloseWithoutAsking();

    // ---- What the frame holds for everybody ------------------------------------------------------------
    common::ProgramContext& Program();
    bool HasArchive() const noexcept;
    // Valid while HasArchive().
    archive::TProgDBLevel& ArchiveRoot() override;
    const common::IniFile& MainIni() const noexcept override { return mainIni_; }
    // Re-reads MAIN.INI, applies the change and writes it at once; the held copy follows. False (and the
    // user told) when it cannot be written.
    bool UpdateMainIni(const std::function<void(common::IniFile&)>& change) override;
    const FrameSettings& Settings() const override { return settings_; }
    const SignalPlayerFactory* PlayerFactory() const override { return registry_.PlayerFactory(); }
    const analysis::TransformTable& TransformTable() const noexcept;
    const analysis::TransformTable& Conversions() const override { return TransformTable(); }
    bool CalibrationMode() const;
    IconStore& Icons() noexcept override { return *icons_; }
    common::UiPort& Ui() override { return *ui_; }
    QWidget* FrameWidget() override { return this; }
    const FrameRegistry& Registry() const noexcept { return registry_; }

    // ---- Windows ------------------------------------------------------------------------------------------
    IArchiveBrowser* Browser() const noexcept { return browser_; }
    QMdiSubWindow* BrowserWindow() const noexcept { return browserSub_; }
    QMdiArea* MdiArea() const noexcept { return mdi_; }
    // Signal windows still open, in creation order.
    std::vector<QMdiSubWindow*> SignalSubWindows() const;
    std::vector<ISignalWindow*> SignalWindows() const override;
    ISignalWindow* ActiveSignalWindow() const override;
    QAction* Action(FrameButton button) const;
    QToolButton* ToolButton(FrameButton button) const;
    QLabel* StantionPanel() const noexcept { return stantionPanel_; }
    QAction* NewestFirstAction() const noexcept { return newestFirstAction_; }
    QAction* AmplitudeModeAction() const noexcept { return amplitudeAction_; }
    QMenu* FramePopupMenu() const noexcept { return framePopup_; }

    // Opens a signal window on the node; none when it could not. The new window copies the view of the
    // previously active one while windows are synchronised.
    QMdiSubWindow* OpenSignalWindowOn(archive::TDBLevel& node, bool show);
    bool OpenSignalWindow(archive::TDBLevel& node, bool show) override;
    void Tile() override;
    void Cascade();
    // Closes every signal window once the current event is over.
    void CloseAllSignalWindows();
    void CloseAllSignalWindowsNow();
    void ShowBrowser();
    // Asks for a folder and opens the archive there (OpenArchiveFolder).
    void ChooseArchiveFolder();
    // Makes MAIN.INI [Main] Path name the folder and opens the archive there in place of the open one.
    // False, with the user told and MAIN.INI unchanged, when the folder is not there or its path cannot be
    // written in the INI file's code page.
    bool OpenArchiveFolder(const std::filesystem::path& directory);

    // ---- Commands ---------------------------------------------------------------------------------------
    void SetLinkMode(int mode);
    int LinkMode() const noexcept { return linkMode_; }
    void SetWindowsSynchronised(bool on);
    bool WindowsSynchronised() const noexcept;
    void RunAmplitudeModeDialog();
    void SetNewestMeasurementsFirst(bool on);
    // The toolbar, the menus and the status panel from the active child window.
    void UpdateToolbar();
    ActiveWindowState CurrentWindowState() const;
    // A key of the frame or of a signal window; true when it was handled.
    bool HandleFrameKey(int key, Qt::KeyboardModifiers modifiers) override;

    // ---- Holding -----------------------------------------------------------------------------------------
    void HoldUpdates() override;
    void ReleaseUpdates() override;
    void HoldColumns();
    void ReleaseColumns();
    bool UpdatesHeld() const override { return updates_.Held(); }
    bool ColumnsHeld() const override { return columns_.Held(); }
    int UpdateHoldDepth() const noexcept { return updates_.Depth(); }
    bool ShuttingDown() const override { return shuttingDown_; }

    // ---- Transform records of the active window ---------------------------------------------------------
    bool ApplyToActiveWindow(archive::TransformParams& params) override;
    archive::TransformParams ActiveWindowParameters() const override;
    void ApplyToAllWindows(const archive::TransformParams& params) override;
    bool OpenInNewWindow(archive::TransformParams& params) override;
    std::pair<double, double> ActiveTimeRange() const override;

    // The help in the desktop browser: its search, or the topic of the dialog in front (the dialog's
    // "Помощь" button), else its contents.
    void OpenHelp(bool search) override;
    // The manual at a topic (an anchor of help/index.html); a missing manual is reported with its path.
    void OpenHelpTopic(std::string_view topic);
    // What F1 opens: the topic of the dialog in front, else of the active child window, else the contents.
    std::string_view ContextHelpTopic() const;
    // Where the help is looked for; while it is not there, Help and Search are disabled.
    const std::filesystem::path& HelpFile() const noexcept { return helpFile_; }
    static std::filesystem::path DefaultHelpFile();

  signals:
    void StartupFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // IBrowserHost
    void TileWindows() override { Tile(); }
    bool NewestMeasurementsFirst() const override { return settings_.newestMeasurementsFirst; }
    void BrowserBuilt() override;
    // ISignalWindowHost
    void SignalWindowChanged(ISignalWindow& window) override;
    void ShiftViews(ISignalWindow& window, double shift) override;

    void BuildShortcuts();
    void BuildMenus();
    void BuildFramePopup();
    void BuildBrowser();
    // The archive MAIN.INI names and the browser on it; false (the user told) when there is none to open.
    bool OpenArchiveAndBrowser();
    // Closes the signal windows, the browser and the archive, for another archive to come.
    void CloseArchiveAndBrowser();
    void RestorePlacement();
    // Gives the browser the left part of the area the first time the frame is shown with it.
    void PlaceBrowser();
    void SavePlacement();
    void OnFrameAction(FrameButton button, bool checked);
    // The registered action of that name, when there is one.
    void RunRegisteredAction(std::string_view name);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void ShowAboutBox();
    void Arrange(bool tile);

    MainFormSetup setup_;
    FrameRegistry noRegistry_;
    const FrameRegistry& registry_;
    std::unique_ptr<IconStore> icons_;
    std::unique_ptr<QtUiPort> ownUi_;
    common::UiPort* ui_ = nullptr;
    common::IniFile mainIni_;
    std::filesystem::path placementFile_;
    // Settings, conversion table and archive; made before the splash window, which reads MAIN.INI.
    std::unique_ptr<session::ProgramSession> session_;
    std::unique_ptr<RegistryArchiveDialogs> dialogs_;
    FrameSettings settings_;

    QMdiArea* mdi_ = nullptr;
    QMdiSubWindow* browserSub_ = nullptr;
    IArchiveBrowser* browser_ = nullptr;
    QPointer<TVelmarAboutBox> splash_;
    QLabel* stantionPanel_ = nullptr;
    std::unique_ptr<FrameToolbar> toolbar_;
    std::unique_ptr<SignalWindowSet> signalWindows_;
    QAction* amplitudeAction_ = nullptr;
    QAction* archiveFolderAction_ = nullptr;
    QAction* printMenuAction_ = nullptr;
    QAction* soundSettingsAction_ = nullptr;
    QAction* linkSettingsAction_ = nullptr;
    QAction* newestFirstAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* tileMenuAction_ = nullptr;
    QAction* cascadeMenuAction_ = nullptr;
    QAction* closeAllMenuAction_ = nullptr;
    QAction* showTreeMenuAction_ = nullptr;
    QAction* controlMenuAction_ = nullptr;
    QAction* harmonicsMenuAction_ = nullptr;
    QMenu* framePopup_ = nullptr;
    QAction* popupPrint_ = nullptr;
    QAction* popupTile_ = nullptr;
    QAction* popupCascade_ = nullptr;
    QAction* popupControl_ = nullptr;

    NestingCounter updates_;
    NestingCounter columns_;
    QPointer<QMdiSubWindow> lastActive_;
    int linkMode_ = 0;
    bool shuttingDown_ = false;
    bool closeWithoutAsking_ = false;
    bool placedBrowser_ = false;
    bool closeAllPending_ = false;
    std::filesystem::path helpFile_;
    bool helpBuilt_ = false;
    bool playbackBuilt_ = false;
    QAction* helpContentsAction_ = nullptr;
    QAction* helpSearchAction_ = nullptr;
    QAction* popupHelpContents_ = nullptr;
    QAction* popupHelpOnHelp_ = nullptr;
};

}  // namespace velmar::ui

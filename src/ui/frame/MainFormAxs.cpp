// The main window: its start-up on the archive, its placement, its shut-down and the settings it keeps.

#include "ui/frame/MainFormAxs.hpp"

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/Paths.hpp"
#include "session/ProgramSession.hpp"
#include "ui/frame/FrameToolbar.hpp"
#include "ui/frame/HelpTopics.hpp"
#include "ui/frame/SignalWindowSet.hpp"
#include "ui/frame/start/AboutBox.hpp"
#include "ui/kit/FormSpectrMode.hpp"
#include "ui/kit/IconStore.hpp"
#include "ui/kit/QtUiPort.hpp"
#include "ui/kit/WindowPlacement.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

// The status bar is fixed at this pixel height.
constexpr int kStatusPanelHeight = 24;

// The characters of a UTF-8 text that Windows-1251 cannot hold, each once, in order of appearance.
std::string Cp1251Unencodable(const std::string& text) {
    // Splits the text by UTF-8 lead byte: below 0x80 one byte, 0xC0 two, 0xE0 three, 0xF0 four,
    // and a stray continuation byte counts as one. Each character is converted alone and kept only
    // if the conversion reports loss. substr clamps at the end, so a cut-off last sequence is
    // tested as the bytes that remain.
    std::string refused;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 1;
        const std::string character = text.substr(i, length);
        bool lossy = false;
        common::Utf8ToCp1251(character, &lossy);
        // The find keeps each refused character once, so the message lists it a single time
        // however often it occurs.
        if (lossy && refused.find(character) == std::string::npos) {
            refused += character;
        }
        i += length;
    }
    return refused;
}

}  // namespace

// ---- Start-up
// ------------------------------------------------------------------------------------------------

TMainFormAxs::TMainFormAxs(MainFormSetup setup)
    : QMainWindow(nullptr),
      setup_(std::move(setup)),
      registry_(setup_.registry != nullptr ? *setup_.registry : noRegistry_) {
    setObjectName(QStringLiteral("MainFormAxs"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    icons_ = std::make_unique<IconStore>();
    setWindowIcon(icons_->ActionIcon("LOGO"));
    // ui_ points to the caller's port when one is given, otherwise to one this window owns in
    // ownUi_.
    if (setup_.ui != nullptr) {
        ui_ = setup_.ui;
    } else {
        ownUi_ = std::make_unique<QtUiPort>(this);
        ui_ = ownUi_.get();
    }

    // MAIN.INI first: everything after reads it.
    session_ = std::make_unique<session::ProgramSession>(
        session::ProgramSessionOptions{setup_.baseDir, std::nullopt, ui_, setup_.transformEngine});
    const common::ProgramContext& paths = session_->Program();
    mainIni_ = common::IniFile(paths.mainIni);
    // The placement file is looked up without regard to case; if there is none, the plain name in
    // the ini folder is where it will be written.
    placementFile_ =
        common::FindEntryNoCase(paths.iniDir, "QXMain.ini").value_or(paths.iniDir / "QXMain.ini");

    // The splash is not modal and deletes itself on close. processEvents lets it paint before the
    // slow start-up, and leaves user input out so no click reaches the half-built window.
    if (setup_.splash) {
        splash_ = new TVelmarAboutBox(mainIni_, *icons_, this);
        splash_->setAttribute(Qt::WA_DeleteOnClose);
        splash_->setModal(false);
        splash_->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // On any exception the parts already built are torn down and the exception is rethrown, so
    // construction fails as a whole.
    try {
        std::error_code ec;
        mdi_ = new QMdiArea(this);
        mdi_->setObjectName(QStringLiteral("MdiArea"));
        mdi_->setBackground(QColor(0x8a, 0x98, 0xa8));
        setCentralWidget(mdi_);
        toolbar_ = std::make_unique<FrameToolbar>(
            *this, *icons_, [this](FrameButton button, bool checked) { OnFrameAction(button, checked); });
        // What is not built yet stays disabled and says so, instead of a button that does nothing.
        helpFile_ = setup_.helpFile ? *setup_.helpFile : DefaultHelpFile();
        // The error_code overload makes an unreadable path count as a missing help file instead of
        // throwing.
        helpBuilt_ = std::filesystem::exists(helpFile_, ec);
        playbackBuilt_ = registry_.HasFrameAction(frame_action::kPlayback);
        toolbar_->MarkNotBuilt(FrameButton::Help, !helpBuilt_);
        toolbar_->MarkNotBuilt(FrameButton::Search, !helpBuilt_);
        toolbar_->MarkNotBuilt(FrameButton::PlaySound, !playbackBuilt_);
        toolbar_->MarkNotBuilt(FrameButton::StopSound, !playbackBuilt_);
        BuildShortcuts();
        // The set calls back into UpdateToolbar, so the toolbar follows changes to the signal
        // windows.
        signalWindows_ = std::make_unique<SignalWindowSet>(*mdi_, *this, *icons_, registry_.SignalWindows(),
                                                           [this] { UpdateToolbar(); });
        BuildMenus();
        BuildFramePopup();
        stantionPanel_ = new QLabel(this);
        stantionPanel_->setObjectName(QStringLiteral("StantionPanel"));
        statusBar()->addWidget(stantionPanel_, 1);
        statusBar()->setFixedHeight(kStatusPanelHeight);

        // Made before OpenArchiveAndBrowser, which hands dialogs_.get() to the archive root.
        dialogs_ = std::make_unique<RegistryArchiveDialogs>(registry_, *this);

        // A missing table file only warns; start-up goes on.
        if (!session_->TableFile().found) {
            ui_->MessageDialog(UiFormat(text::kFileNotFound, {session_->TableFile().path.string()}),
                               common::DialogType::Warning, common::kButtonOk);
        }

        linkMode_ = 0;
        settings_ = ReadFrameSettings(mainIni_);
        session_->Program().view = settings_.view;
        // newestFirstAction_ is created in BuildMenus, so this must follow that call.
        newestFirstAction_->setChecked(settings_.newestMeasurementsFirst);
        setWindowTitle(QStringLiteral("Velmar"));
        session_->Program().calibrationMode = common::IsCalibrationArgument(setup_.arguments);

        // The result is ignored: the frame comes up even when no archive could be opened.
        OpenArchiveAndBrowser();
        // Sets geometry and the maximized state only; showing is left to ShowAsPlaced.
        RestorePlacement();
        connect(mdi_, &QMdiArea::subWindowActivated, this,
                [this](QMdiSubWindow* window) { OnSubWindowActivated(window); });
        // When the session manager asks the application to save its data, the exit question is
        // skipped so it cannot hold up the logout.
        connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { closeWithoutAsking_ = true; });
        UpdateToolbar();
    } catch (...) {
        if (splash_) {
            splash_->close();
        }
        // The signal windows are released before the MDI area they are placed in, and the pointers
        // into that area are cleared with it.
        signalWindows_.reset();
        delete mdi_;
        mdi_ = nullptr;
        browser_ = nullptr;
        browserSub_ = nullptr;
        dialogs_.reset();
        session_.reset();
        throw;
    }
    // Emitted only when the whole start-up succeeded.
    emit StartupFinished();
}

TMainFormAxs::~TMainFormAxs() {
    // Set first so eventFilter lets the browser's sub-window really close instead of minimizing
    // it.
    shuttingDown_ = true;
    SavePlacement();
    // Windows first: they hold nodes of the archive, which goes next.
    if (mdi_ != nullptr) {
        for (QMdiSubWindow* window : mdi_->subWindowList()) {
            // The browser's sub-window is skipped here and goes with mdi_ below.
            if (window != browserSub_) {
                delete window;
            }
        }
        delete mdi_;
        mdi_ = nullptr;
        browser_ = nullptr;
        browserSub_ = nullptr;
    }
    // The root's links to dialogs, icon loader and browser are cut while the dialogs and icons
    // still exist; session_ then goes before dialogs_.
    if (session_ && session_->HasArchive()) {
        session_->Root().SetDialogs(nullptr);
        session_->Root().SetIconLoader({});
        session_->Context().browser = nullptr;
    }
    session_.reset();
    dialogs_.reset();
}

common::ProgramContext& TMainFormAxs::Program() {
    // Dereferences session_ without a check; the constructor always creates it or throws.
    return session_->Program();
}

bool TMainFormAxs::HasArchive() const noexcept {
    return session_ && session_->HasArchive();
}

archive::TProgDBLevel& TMainFormAxs::ArchiveRoot() {
    return session_->Root();
}

const analysis::TransformTable& TMainFormAxs::TransformTable() const noexcept {
    return session_->TransformTable();
}

bool TMainFormAxs::CalibrationMode() const {
    // False before a session exists.
    return session_ && session_->Program().calibrationMode;
}

void TMainFormAxs::BuildShortcuts() {
    // F3 to F6 work wherever the focus is in the frame; the other keys come through HandleFrameKey.
    for (const int key : {int(Qt::Key_F3), int(Qt::Key_F4), int(Qt::Key_F5), int(Qt::Key_F6)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, key] { HandleFrameKey(key, Qt::NoModifier); });
    }
    // F1: the manual at what the user is looking at.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("HelpShortcut"));
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] { OpenHelpTopic(ContextHelpTopic()); });
}

QAction* TMainFormAxs::Action(FrameButton button) const {
    return toolbar_->Action(button);
}

QToolButton* TMainFormAxs::ToolButton(FrameButton button) const {
    return toolbar_->ToolButton(button);
}

void TMainFormAxs::BuildBrowser() {
    const ArchiveBrowserFactory& factory = registry_.BrowserFactory();
    // An empty factory, or one that returns null, leaves the frame without a browser.
    browser_ = factory ? factory(session_->Root(), *this, mainIni_, *icons_, *ui_) : nullptr;
    if (browser_ == nullptr) {
        // Nobody installed a browser: the archive is open all the same, and the splash has nothing to wait
        // for.
        BrowserBuilt();
        return;
    }
    browserSub_ = mdi_->addSubWindow(browser_->Widget());
    signalWindows_->SetBrowserWindow(browserSub_);
    // This object name is in the help topic table, so F1 on the browser opens the browser chapter.
    browserSub_->setObjectName(QStringLiteral("BrowserWindow"));
    browserSub_->setWindowIcon(icons_->ActionIcon("TB_TREE"));
    // The browser lives as long as the frame: closing it only puts it aside (F4 brings it back).
    browserSub_->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                                Qt::WindowSystemMenuHint);
    // The filter turns the browser's close into a minimize; see eventFilter.
    browserSub_->installEventFilter(this);
    browserSub_->resize(520, 600);
    browserSub_->show();
    // Rebuild runs after the sub-window is shown.
    browser_->Rebuild();
}

bool TMainFormAxs::OpenArchiveAndBrowser() {
    const std::filesystem::path directory = session_->ArchiveDirectory();
    std::error_code ec;
    // Only an existing folder is opened: a missing one may be a disk not mounted yet, and whatever were
    // made in its place would hide the real archive once the disk is back.
    if (!std::filesystem::is_directory(directory, ec)) {
        if (splash_) {
            splash_->close();
        }
        ui_->MessageDialog(UiFormat(text::kArchiveNotFound, {directory.string()}),
                           common::DialogType::Warning, common::kButtonOk);
        return false;
    }
    try {
        // OpenArchive may throw; the catch then closes the half-opened archive before reporting.
        archive::TProgDBLevel& root = session_->OpenArchive();
        root.SetOwnerWindow(this);
        IconStore* icons = icons_.get();
        // The loader keeps a raw IconStore pointer, so both shut-down paths clear it from the root
        // before the store is gone.
        root.SetIconLoader([icons](const std::string& name) { return icons->HandleOf(name); });
        root.SetDialogs(dialogs_.get());
        setWindowTitle(QStr(root.GetName()));
    } catch (const std::exception& error) {
        session_->CloseArchive();
        if (splash_) {
            splash_->close();
        }
        ui_->MessageDialog(UiFormat(text::kCannotOpenArchive, {directory.string(), error.what()}),
                           common::DialogType::Error, common::kButtonOk);
        return false;
    }
    // The browser is built only for an archive that opened.
    BuildBrowser();
    return true;
}

void TMainFormAxs::CloseArchiveAndBrowser() {
    if (!HasArchive()) {
        return;
    }
    // Updates are held for the whole teardown and released after it.
    HoldUpdates();
    // Signal windows go first: they hold nodes of the archive closed below.
    for (QMdiSubWindow* window : SignalSubWindows()) {
        delete window;
    }
    signalWindows_->SetBrowserWindow(nullptr);
    delete browserSub_;
    browserSub_ = nullptr;
    browser_ = nullptr;
    // Cleared so the next browser is placed again by PlaceBrowser.
    placedBrowser_ = false;
    session_->Root().SetDialogs(nullptr);
    session_->Root().SetIconLoader({});
    session_->Context().browser = nullptr;
    session_->CloseArchive();
    setWindowTitle(QStringLiteral("Velmar"));
    ReleaseUpdates();
}

void TMainFormAxs::ChooseArchiveFolder() {
    // The dialog title is the menu text with its "..." removed, and the dialog starts in the
    // parent of the current archive folder.
    const QString chosen = QFileDialog::getExistingDirectory(
        this, Text(text::kChooseArchiveFolder).remove(QStringLiteral("...")),
        QStr(session_->ArchiveDirectory().parent_path().string()));
    if (!chosen.isEmpty()) {
        OpenArchiveFolder(std::filesystem::path(chosen.toStdString()));
    }
}

bool TMainFormAxs::OpenArchiveFolder(const std::filesystem::path& directory) {
    // The absolute, normalized path is what the messages show and what is stored in MAIN.INI.
    const std::string text = std::filesystem::absolute(directory).lexically_normal().string();
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        ui_->MessageDialog(UiFormat(text::kArchiveNotFound, {text}), common::DialogType::Warning,
                           common::kButtonOk);
        return false;
    }
    // MAIN.INI is Windows-1251: a path it cannot hold would be stored with "?" and name another folder.
    if (const std::string refused = Cp1251Unencodable(text); !refused.empty()) {
        ui_->MessageDialog(UiFormat(text::kArchivePathNotStorable, {text, refused}),
                           common::DialogType::Error, common::kButtonOk);
        return false;
    }
    // The new path is stored before anything is closed: if the write fails, the old archive stays
    // open. If the new archive then fails to open, the old one is already closed and false is
    // returned.
    if (!UpdateMainIni([&text](common::IniFile& ini) { ini.WriteString("Main", "Path", text); })) {
        return false;
    }
    CloseArchiveAndBrowser();
    const bool opened = OpenArchiveAndBrowser();
    // When hidden, placement waits for showEvent.
    if (opened && isVisible()) {
        PlaceBrowser();
    }
    UpdateToolbar();
    return opened;
}

void TMainFormAxs::RestorePlacement() {
    const common::IniFile ini(placementFile_);
    std::optional<WindowPlacement> placement = ReadWindowPlacement(ini, kPlacementSection);
    // Without a primary screen, a 1280 × 800 area is assumed.
    QRect available(0, 0, 1280, 800);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        available = screen->availableGeometry();
    }
    // Without a saved placement: 90 % of the area, at least the minimum, centred. For 1920 × 1040
    // at (0, 0): 1728 × 936 at (96, 52).
    if (!placement) {
        WindowPlacement proposed;
        const int width = std::max(kMinimumWidth, available.width() * 9 / 10);
        const int height = std::max(kMinimumHeight, available.height() * 9 / 10);
        proposed.normal = {available.left() + (available.width() - width) / 2,
                           available.top() + (available.height() - height) / 2, width, height};
        placement = proposed;
    }
    // Saved or proposed, the placement is fitted to the screen area and kept at least the minimum
    // size.
    const WindowPlacement fitted =
        FitPlacement(*placement, {available.left(), available.top(), available.width(), available.height()},
                     kMinimumWidth, kMinimumHeight);
    setGeometry(fitted.normal.left, fitted.normal.top, fitted.normal.width, fitted.normal.height);
    // Only the maximized state is restored; a saved minimized state opens as normal.
    if (fitted.state == PlacementState::Maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TMainFormAxs::SavePlacement() {
    if (placementFile_.empty()) {
        return;
    }
    WindowPlacement placement;
    // While maximized or minimized, normalGeometry() gives the size the window returns to, which
    // is what gets saved.
    const QRect normal = (isMaximized() || isMinimized()) ? normalGeometry() : geometry();
    if (!normal.isValid()) {
        return;
    }
    placement.normal = {normal.left(), normal.top(), normal.width(), normal.height()};
    placement.state = isMaximized()   ? PlacementState::Maximized
                      : isMinimized() ? PlacementState::Minimized
                                      : PlacementState::Normal;
    try {
        common::IniFile ini(placementFile_);
        WriteWindowPlacement(ini, kPlacementSection, placement);
        ini.UpdateFile();
    } catch (const std::exception& error) {
        // Only the next start's window position is lost.
        std::fprintf(stderr, "velmar: %s\n", error.what());
    }
}

void TMainFormAxs::ShowAsPlaced() {
    if (windowState() & Qt::WindowMaximized) {
        showMaximized();
    } else {
        show();
    }
}

void TMainFormAxs::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    PlaceBrowser();
}

void TMainFormAxs::PlaceBrowser() {
    if (!placedBrowser_ && browserSub_ != nullptr) {
        placedBrowser_ = true;
        const QSize area = mdi_->viewport()->size();
        // 45 % of the viewport width, at least 480: 1600 gives 720, and 900 gives 405, which
        // becomes 480. The upper bound max(480, width) keeps clamp's low ≤ high. The height is at
        // least 300.
        const int width = std::clamp(area.width() * 9 / 20, 480, std::max(480, area.width()));
        browserSub_->setGeometry(0, 0, width, std::max(300, area.height()));
    }
}

bool TMainFormAxs::eventFilter(QObject* watched, QEvent* event) {
    // Except during shut-down, closing the browser only minimizes it, so the same browser and its
    // state remain.
    if (watched == browserSub_ && event->type() == QEvent::Close && !shuttingDown_) {
        event->ignore();
        browserSub_->showMinimized();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Closes the splash; called directly when no browser was built.
void TMainFormAxs::BrowserBuilt() {
    if (splash_) {
        splash_->close();
    }
}

// ---- Shut-down
// ---------------------------------------------------------------------------------------------

void TMainFormAxs::CloseWithoutAsking() {
    // The flag makes closeEvent skip the exit question.
    closeWithoutAsking_ = true;
    close();
}

void TMainFormAxs::closeEvent(QCloseEvent* event) {
    if (!closeWithoutAsking_) {
        const int answer = ui_->MessageDialog(UiText(text::kExitQuestion), common::DialogType::Confirmation,
                                              common::kButtonYes | common::kButtonNo);
        // Any answer other than Yes keeps the window open.
        if (answer != common::kResultYes) {
            event->ignore();
            return;
        }
    }
    // Set before accepting, so the browser's sub-window may close as the frame goes.
    shuttingDown_ = true;
    event->accept();
}

// The file is re-read fresh, changed and written, and only then replaces mainIni_. If reading or
// writing throws, the change is applied to the in-memory copy so this session still sees it, an
// error is shown and false is returned.
bool TMainFormAxs::UpdateMainIni(const std::function<void(common::IniFile&)>& change) {
    const std::filesystem::path path = mainIni_.Path();
    try {
        common::IniFile fresh(path);
        change(fresh);
        fresh.UpdateFile();
        mainIni_ = std::move(fresh);
        return true;
    } catch (const std::exception&) {
        change(mainIni_);
        ui_->MessageDialog(UiFormat(text::kCannotWriteSettings, {path.string()}), common::DialogType::Error,
                           common::kButtonOk);
        return false;
    }
}

}  // namespace velmar::ui

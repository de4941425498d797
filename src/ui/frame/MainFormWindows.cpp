// The signal windows the main window holds: opening, arranging and closing them, holding their updates, and
// the transform records of the active one.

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

using archive::TDBLevel;

// ---- Signal windows
// -------------------------------------------------------------------------------------------

std::vector<QMdiSubWindow*> TMainFormAxs::SignalSubWindows() const {
    return signalWindows_ ? signalWindows_->SubWindows() : std::vector<QMdiSubWindow*>{};
}

std::vector<ISignalWindow*> TMainFormAxs::SignalWindows() const {
    return signalWindows_ ? signalWindows_->Windows() : std::vector<ISignalWindow*>{};
}

ISignalWindow* TMainFormAxs::ActiveSignalWindow() const {
    return signalWindows_ ? signalWindows_->Active() : nullptr;
}

bool TMainFormAxs::OpenSignalWindow(TDBLevel& node, bool show) {
    return OpenSignalWindowOn(node, show) != nullptr;
}

QMdiSubWindow* TMainFormAxs::OpenSignalWindowOn(TDBLevel& node, bool show) {
    QMdiSubWindow* sub = signalWindows_->Open(node, show);
    if (sub != nullptr) {
        UpdateToolbar();
    }
    return sub;
}

void TMainFormAxs::OnSubWindowActivated(QMdiSubWindow* window) {
    if (window == nullptr) {
        return;
    }
    if (ISignalWindow* signal = SignalWindowSet::WindowOf(window)) {
        lastActive_ = window;
        SetLinkMode(signal->Status().linkMode);
    }
    UpdateToolbar();
}

void TMainFormAxs::SignalWindowChanged(ISignalWindow&) {
    UpdateToolbar();
}

void TMainFormAxs::ShiftViews(ISignalWindow& window, double shift) {
    signalWindows_->ShiftViews(window, shift);
}

void TMainFormAxs::Arrange(bool tile) {
    HoldUpdates();
    HoldColumns();
    // Minimising the browser may activate another window: the one to bring forward is chosen now.
    const QPointer<QMdiSubWindow> last = lastActive_;
    QMdiSubWindow* browser = browserSub_;
    const bool browserMinimized = browser != nullptr && browser->isMinimized();
    const bool browserMaximized = browser != nullptr && browser->isMaximized();
    // The area maximises whatever it activates while the active window is maximised: a maximised browser
    // would hand its state to a signal window as it is minimised, and take it back from the one brought
    // forward at the end, leaving that window over the tiled others. The browser alone keeps its state.
    const bool keepStateOnActivation = mdi_->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    // The arrangement leaves a minimised window out: the browser keeps its own place.
    if (browser != nullptr && !browserMinimized) {
        browser->showMinimized();
    }
    if (tile) {
        mdi_->tileSubWindows();
    } else {
        signalWindows_->Cascade(mdi_->viewport()->size(),
                                mdi_->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    }
    if (browser != nullptr) {
        if (browserMaximized) {
            browser->showMaximized();
        } else if (!browserMinimized) {
            browser->showNormal();
        }
        browser->lower();
    }
    if (last && !last->isHidden()) {
        mdi_->setActiveSubWindow(last);
        last->raise();
    }
    mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, keepStateOnActivation);
    ReleaseColumns();
    ReleaseUpdates();
    // Restoring a minimised window finishes in posted events that raise it again: the browser goes behind
    // the arranged windows once those are done.
    QTimer::singleShot(0, this, [this, last] {
        if (browserSub_ == nullptr) {
            return;
        }
        browserSub_->lower();
        if (last && !last->isHidden()) {
            last->raise();
        }
    });
}

void TMainFormAxs::Tile() {
    Arrange(true);
}

void TMainFormAxs::Cascade() {
    Arrange(false);
}

void TMainFormAxs::CloseAllSignalWindows() {
    if (closeAllPending_) {
        return;
    }
    closeAllPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { CloseAllSignalWindowsNow(); }, Qt::QueuedConnection);
}

void TMainFormAxs::CloseAllSignalWindowsNow() {
    closeAllPending_ = false;
    HoldUpdates();
    try {
        // A window may refuse to close; it is asked a few times, not for ever.
        signalWindows_->CloseAll();
    } catch (const std::exception&) {
        // What could not be closed stays open; the rest below still happens.
    }
    if (browserSub_ != nullptr) {
        browserSub_->showNormal();
    }
    SetLinkMode(0);
    linkMode_ = 0;
    SetWindowsSynchronised(false);
    ReleaseUpdates();
}

void TMainFormAxs::ShowBrowser() {
    if (browserSub_ == nullptr) {
        return;
    }
    browserSub_->show();
    browserSub_->showNormal();
    mdi_->setActiveSubWindow(browserSub_);
}

// ---- Holding
// ----------------------------------------------------------------------------------------------------

void TMainFormAxs::HoldUpdates() {
    if (updates_.Hold()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        setUpdatesEnabled(false);
    }
}

void TMainFormAxs::ReleaseUpdates() {
    const NestingCounter::Release release = updates_.Unhold();
    if (release == NestingCounter::Release::Ignored) {
        return;
    }
    if (release == NestingCounter::Release::Outermost) {
        setUpdatesEnabled(true);
        QGuiApplication::restoreOverrideCursor();
    }
    UpdateToolbar();
    update();
}

void TMainFormAxs::HoldColumns() {
    columns_.Hold();
}

void TMainFormAxs::ReleaseColumns() {
    if (columns_.Unhold() == NestingCounter::Release::Ignored) {
        return;
    }
    for (ISignalWindow* window : SignalWindows()) {
        window->RebuildColumns();
    }
}

// ---- Transform records
// --------------------------------------------------------------------------------------

bool TMainFormAxs::ApplyToActiveWindow(archive::TransformParams& params) {
    ISignalWindow* window = ActiveSignalWindow();
    return window != nullptr && window->ApplyParams(params);
}

archive::TransformParams TMainFormAxs::ActiveWindowParameters() const {
    const ISignalWindow* window = ActiveSignalWindow();
    return window != nullptr ? window->Params() : archive::TransformParams{};
}

void TMainFormAxs::ApplyToAllWindows(const archive::TransformParams& params) {
    if (ActiveSignalWindow() == nullptr) {
        return;
    }
    HoldUpdates();
    HoldColumns();
    signalWindows_->ApplyToAll(params);
    ReleaseColumns();
    ReleaseUpdates();
}

bool TMainFormAxs::OpenInNewWindow(archive::TransformParams& params) {
    ISignalWindow* active = ActiveSignalWindow();
    if (active == nullptr || active->SourceNode() == nullptr) {
        return false;
    }
    HoldUpdates();
    bool applied = false;
    try {
        if (QMdiSubWindow* sub = OpenSignalWindowOn(*active->SourceNode(), false)) {
            archive::TransformParams copy = params;
            ISignalWindow* window = SignalWindowSet::WindowOf(sub);
            applied = window != nullptr && window->ApplyParams(copy);
            if (applied) {
                params = copy;
                sub->show();
            } else {
                delete sub;
            }
        }
    } catch (...) {
        ReleaseUpdates();
        throw;
    }
    ReleaseUpdates();
    return applied;
}

std::pair<double, double> TMainFormAxs::ActiveTimeRange() const {
    const ISignalWindow* window = ActiveSignalWindow();
    return window != nullptr ? window->TimeRange() : std::pair<double, double>{0.0, 0.0};
}

}  // namespace velmar::ui

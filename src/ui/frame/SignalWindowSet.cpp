/*
 * Keeps the frame's signal windows apart from the browser's child window in a shared MDI area and
 * routes work to them. Open builds a window through the factory, wraps it in a self-deleting
 * sub-window and, while synchronised, lets it copy the previously active view. Windows, Cascade
 * and CloseAll all go through SubWindows, so hidden, closing and non-signal sub-windows are
 * skipped by them. The synchronised flag decides whether commands and shifts reach one window or
 * all of them. The changed callback fires after a window's destruction unless the host is shutting
 * down.
 */
#include "ui/frame/SignalWindowSet.hpp"

#include <algorithm>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "ui/kit/IconStore.hpp"

namespace velmar::ui {

namespace {

// Windows that refuse to close are asked this many times at most.
constexpr int kCloseAllPasses = 3;

}  // namespace

std::vector<QRect> CascadeGeometry(QSize area, int count, int step) {
    std::vector<QRect> places;
    if (count <= 0 || area.isEmpty()) {
        return places;
    }
    // A step below 1 becomes 1, which keeps the divisions below from dividing by zero.
    step = std::max(step, 1);
    // Each side shrinks by one step per further window but stays between two thirds of the area
    // and all of it. Example: an 800×600 area, 10 windows, step 30: 800-270=530 is raised to 533,
    // and 600-270=330 is raised to 400.
    const auto side = [count, step](int length) {
        return std::clamp(length - (count - 1) * step, length * 2 / 3, length);
    };
    const int width = side(area.width());
    const int height = side(area.height());
    // The number of offsets that fit before a window would leave the area, limited by the tighter
    // side; placement then wraps back to the corner. Continuing the example: 1+min(267/30, 200/30)
    // = 1+min(8, 6) = 7, so windows 0–6 sit at offsets 0–180 and window 7 starts again at 0.
    const int run = 1 + std::min((area.width() - width) / step, (area.height() - height) / step);
    for (int i = 0; i < count; ++i) {
        const int offset = (i % run) * step;
        places.emplace_back(offset, offset, width, height);
    }
    return places;
}

SignalWindowSet::SignalWindowSet(QMdiArea& area, ISignalWindowHost& host, IconStore& icons,
                                 SignalWindowFactory factory, std::function<void()> changed)
    : area_(area), host_(host), icons_(icons), factory_(std::move(factory)), changed_(std::move(changed)) {}

ISignalWindow* SignalWindowSet::WindowOf(QMdiSubWindow* window) {
    return window != nullptr ? dynamic_cast<ISignalWindow*>(window->widget()) : nullptr;
}

std::vector<QMdiSubWindow*> SignalWindowSet::SubWindows() const {
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area_.subWindowList(QMdiArea::CreationOrder)) {
        // A closed window waits for its deletion: it is gone for every purpose.
        if (window != browser_ && WindowOf(window) != nullptr && !window->isHidden()) {
            windows.push_back(window);
        }
    }
    return windows;
}

std::vector<ISignalWindow*> SignalWindowSet::Windows() const {
    std::vector<ISignalWindow*> windows;
    for (QMdiSubWindow* window : SubWindows()) {
        windows.push_back(WindowOf(window));
    }
    return windows;
}

QMdiSubWindow* SignalWindowSet::ActiveSubWindow() const {
    QMdiSubWindow* current = area_.currentSubWindow();
    return current != nullptr && !current->isHidden() && WindowOf(current) != nullptr ? current : nullptr;
}

QMdiSubWindow* SignalWindowSet::Open(archive::TDBLevel& node, bool show) {
    if (!factory_) {
        return nullptr;
    }
    // Taken before the new window is added and shown, so it names the window the user was on.
    ISignalWindow* previous = Active();
    QWidget* widget = factory_(host_);
    auto* window = dynamic_cast<ISignalWindow*>(widget);
    // A factory widget that is not a signal window is dropped, and the caller gets the same null
    // as for nothing to show.
    if (window == nullptr) {
        delete widget;
        return nullptr;
    }
    auto* sub = new QMdiSubWindow();
    sub->setWidget(widget);
    // Closing deletes the sub-window and its widget, which is what fires the destroyed handler
    // below.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(icons_.NodeIcon(node.GetIconKey()));
    area_.addSubWindow(sub);
    bool opened = false;
    // Deleting the sub-window also deletes the widget it holds, both on failure and on exception,
    // so no half-opened window stays in the area.
    try {
        opened = window->OpenNode(node);
    } catch (...) {
        delete sub;
        throw;
    }
    if (!opened) {
        delete sub;
        return nullptr;
    }
    if (synchronised_ && previous != nullptr) {
        window->CopyViewFrom(*previous);
    }
    // The change callback is deferred to a later event-loop pass, so it runs after the closing
    // event is over, and it is skipped while the host shuts down; the area is the connection's
    // context, so the connection ends with the area.
    QObject::connect(sub, &QObject::destroyed, &area_, [this] {
        if (!host_.ShuttingDown()) {
            QTimer::singleShot(0, &area_, [this] { changed_(); });
        }
    });
    // Only a window that is not yet visible is shown and made active.
    if (show && !sub->isVisible()) {
        sub->show();
        area_.setActiveSubWindow(sub);
    }
    return sub;
}

void SignalWindowSet::SetSynchronised(bool on) {
    synchronised_ = on;
    ISignalWindow* active = Active();
    if (!on || active == nullptr) {
        return;
    }
    // The active window first brings its own scales in line, then every other window copies its
    // view.
    active->SynchroniseScales();
    for (ISignalWindow* window : Windows()) {
        if (window != active) {
            window->CopyViewFrom(*active);
        }
    }
}

void SignalWindowSet::RunCommand(SignalCommand command, bool down) {
    if (GoesToSynchronisedWindows(command) && synchronised_) {
        for (ISignalWindow* window : Windows()) {
            window->RunCommand(command, down);
        }
        return;
    }
    if (ISignalWindow* window = Active()) {
        window->RunCommand(command, down);
    }
}

bool SignalWindowSet::SetLinkMode(int mode) {
    ISignalWindow* active = Active();
    if (active == nullptr) {
        return false;
    }
    // The active window is passed to every window, itself included, and afterwards announces its
    // cursor.
    for (ISignalWindow* window : Windows()) {
        window->SetLinkMode(mode, *active);
    }
    active->AnnounceCursor();
    return true;
}

void SignalWindowSet::ShiftViews(ISignalWindow& window, double shift) {
    if (synchronised_) {
        for (ISignalWindow* each : Windows()) {
            each->ShiftView(shift);
        }
    } else {
        window.ShiftView(shift);
    }
}

void SignalWindowSet::CloseAll() {
    // Each pass reads the list again: closed windows are hidden and drop out, and those that
    // refused are asked again. Any window still refusing after three passes stays open.
    for (int pass = 0; pass < kCloseAllPasses; ++pass) {
        const std::vector<QMdiSubWindow*> windows = SubWindows();
        if (windows.empty()) {
            break;
        }
        for (QMdiSubWindow* window : windows) {
            // The guarded pointer becomes null if the window was destroyed while earlier ones
            // closed, so a deleted window is never asked.
            QPointer<QMdiSubWindow> guard(window);
            if (guard) {
                guard->close();
            }
        }
    }
}

void SignalWindowSet::ApplyToAll(const archive::TransformParams& params) {
    for (ISignalWindow* window : Windows()) {
        // Each window gets a fresh copy, because ApplyParams takes a non-const reference and can
        // change the record before the next window sees it.
        archive::TransformParams copy = params;
        try {
            window->ApplyParams(copy);
        } catch (const std::exception&) {
            // One window that cannot show the record does not stop the others.
        }
    }
}

void SignalWindowSet::Cascade(QSize area, int step) {
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : SubWindows()) {
        if (!window->isMinimized()) {
            windows.push_back(window);
        }
    }
    QMdiSubWindow* active = ActiveSubWindow();
    const std::vector<QRect> places = CascadeGeometry(area, static_cast<int>(windows.size()), step);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // A maximised window is restored first, so the geometry set next applies to its normal
        // state.
        if (windows[i]->isMaximized()) {
            windows[i]->showNormal();
        }
        windows[i]->setGeometry(places[i]);
        // Raising in creation order leaves the newest window on top; the active window is then
        // raised above all of them.
        windows[i]->raise();
    }
    if (active != nullptr && !active->isMinimized()) {
        active->raise();
    }
}

}  // namespace velmar::ui

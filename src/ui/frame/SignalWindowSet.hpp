#pragma once
// The signal windows open in the frame: their creation through the registered factory, the active one, the
// commands that reach one window or, while windows are synchronised, all of them, and closing them all. The
// browser's child window shares the area but is never one of them.

#include <functional>
#include <vector>

#include <QPointer>
#include <QRect>

#include "ui/signal/SignalWindow.hpp"

class QMdiArea;
class QMdiSubWindow;

namespace velmar::ui {

class IconStore;

// Places of `count` cascaded windows in an area: each window keeps most of the area (at least two thirds
// of each side), the next one a title bar lower and to the right, starting again at the corner when the
// next step would leave the area. Qt's own cascade sizes windows by their size hints, which a plot does not
// have, and shrinks them to a title bar.
std::vector<QRect> CascadeGeometry(QSize area, int count, int step);

class SignalWindowSet {
  public:
    // `changed` runs once the event that closed a window is over, unless the frame is going.
    SignalWindowSet(QMdiArea& area, ISignalWindowHost& host, IconStore& icons, SignalWindowFactory factory,
                    std::function<void()> changed);

    void SetBrowserWindow(QMdiSubWindow* browser) { browser_ = browser; }

    static ISignalWindow* WindowOf(QMdiSubWindow* window);
    // Windows still open, in creation order.
    std::vector<QMdiSubWindow*> SubWindows() const;
    std::vector<ISignalWindow*> Windows() const;
    QMdiSubWindow* ActiveSubWindow() const;
    ISignalWindow* Active() const { return WindowOf(ActiveSubWindow()); }

    // A new window on the node; none when there is no factory or nothing to show. The new window copies the
    // view of the previously active one while windows are synchronised.
    QMdiSubWindow* Open(archive::TDBLevel& node, bool show);

    bool Synchronised() const noexcept { return synchronised_; }
    // Synchronising brings every window to the active one's view.
    void SetSynchronised(bool on);
    // Zoom and switch commands go to every window while synchronised, the rest to the active one.
    void RunCommand(SignalCommand command, bool down);
    // Every window takes the link mode of the active one; false without an active window.
    bool SetLinkMode(int mode);
    void ShiftViews(ISignalWindow& window, double shift);
    // Every window takes its own copy of the transform record.
    void ApplyToAll(const archive::TransformParams& params);
    // Cascades the windows that are not minimised over an area of that size, `step` apart (CascadeGeometry),
    // the active one on top.
    void Cascade(QSize area, int step);
    // Asks every window to close, a few times at most for windows that refuse.
    void CloseAll();

  private:
    QMdiArea& area_;
    ISignalWindowHost& host_;
    IconStore& icons_;
    SignalWindowFactory factory_;
    std::function<void()> changed_;
    QMdiSubWindow* browser_ = nullptr;
    bool synchronised_ = false;
};

}  // namespace velmar::ui

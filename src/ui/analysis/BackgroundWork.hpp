#pragma once
// Long work of a window (converting a whole channel, a list of them) off the window's thread. The window's
// thread keeps painting and shows a busy cursor and, when the work lasts, a progress window with "Стоп";
// the call returns once the work has ended, so the caller goes on as after a plain call.
//
// The work must touch only what it was handed (copies of node data, the transform engine): the archive's
// nodes belong to the window's thread. It is asked to stop when the user presses "Стоп" or the owning
// dialog is closed while it runs; whatever it throws is caught here and never reaches the event loop.

#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace velmar::ui {

// Reports the fraction done (0 .. 1); false when the work is to stop.
using WorkReport = std::function<bool(double fraction)>;

struct WorkOutcome {
    bool stopped = false;  // the user or the owner's closing asked it to stop
    bool failed = false;   // it threw
    std::string error;     // what it threw, for the log; never shown as it is
};

WorkOutcome RunOffThread(QWidget* owner, const QString& label,
                         const std::function<void(const WorkReport&)>& work);

}  // namespace velmar::ui

#pragma once
// The pieces a collector exchange is built from besides its own protocol and what CollectorRun already holds
// (the route as walked, the summary, the download sink and walk): what one run hands its exchange (the
// waits with their stop, the progress, the questions), a Yes/No question in the middle of a run, the walk of
// an upload, and the switch of an open line to another speed.
//
// A collector file keeps only its protocol: it reads or writes one machine at a time and leaves the walking,
// the counting and the asking to these pieces, so that no two collectors carry copies of them.

#include <cstddef>
#include <functional>
#include <string>

#include "link/transport/ByteStream.hpp"
#include "routes/collectors/CollectorRun.hpp"

namespace velmar::common {
class UiPort;
}

namespace velmar::routes::collectors {

// A Yes/No question a collector asks in the middle of a run (a collector that offers to erase what was read,
// to go on after a point it cannot take, ...), through the program's UI port; in the program the windows
// hand it to their own thread, in tests the port answers from a script.
//
// A run that is being stopped asks nothing, and an answer given while a stop came in does not count: the
// user wanted the run to end, not whatever the question offered.
class CollectorQuestions {
  public:
    enum class Answer { kYes, kNo, kStopped };

    // Without a port (the command line, batch runs) every question is answered No: a collector is never
    // made to do by default what a question asks.
    CollectorQuestions(common::UiPort* ui, const link::Waiter& waiter) : ui_(ui), waiter_(waiter) {}

    Answer YesNo(const std::string& text);
    // Questions put to the user so far (the ones a stop or a missing port answered not included).
    int Asked() const { return asked_; }

  private:
    common::UiPort* ui_;
    const link::Waiter& waiter_;
    int asked_ = 0;
};

// What one run hands its exchange. The stop is the waiter's: every wait of the line sees it within a step,
// and the walks look at it between machines.
struct CollectorContext {
    link::Waiter& waiter;
    const CollectorProgress& progress;
    CollectorQuestions& questions;

    bool StopRequested() const { return waiter.StopRequested(); }
};

// What a collector's writer says about one machine of an upload.
struct MachineSent {
    enum class Status {
        kSent,        // the machine's route is on the collector; `pointsFailed` of its points are not
        kNotCreated,  // the collector did not take the machine's route; the run goes on with the next
        kStopped,     // the user stopped the run during this machine
        kFailed,      // the connection or the device failed: the run ends here
    };
    Status status = Status::kSent;
    int pointsSent = 0;
    int pointsFailed = 0;
    int deviceRoute = 0;  // the collector's number of the route, where it has one
    std::string detail;   // why the route or some points did not go (kNotCreated, points failed)
    // kStopped and kFailed: the exchange's result code and its text, for the summary.
    int errorCode = 0;
    std::string error;
};

// The walk of an upload: for each machine in route order, `send` writes it (its own protocol), and the walk
// counts what went and what did not, says which machine is being sent and moves the progress after each.
// A stop between machines, or one that `send` reports, ends the walk as stopped; a failure ends it as failed.
// Points sent before either still count as sent, since the collector has them.
RunSummary RunUploadWalk(
    const CollectorRoute& route,
    const std::function<MachineSent(const CollectorMachine& machine, std::size_t index)>& send,
    const CollectorProgress& progress, const std::function<bool()>& stopRequested);

// The summary of a run that ended before its walk began: the collector did not answer, its list of routes
// could not be read, or the user stopped it. `connectionFailed` when the collector did not answer at the
// start (nothing was exchanged). A download names every machine of the route as not read (or stopped), so
// that no machine goes untold; an upload names none, since nothing was sent.
RunSummary EndedBeforeWalk(const CollectorRoute& route, bool download, bool stopped, int errorCode,
                           std::string error, bool connectionFailed);

// Switches an open line to `bitsPerSecond` once what was written has left, then waits `settleMs` for the far
// end to switch as well (a collector answers its speed command at the old speed and changes after). False
// when the port has no speed or refused it, or a stop came during the wait.
bool SwitchLineSpeed(link::ByteStream& stream, link::Waiter& waiter, int bitsPerSecond, long settleMs = 0);

// The percentage of `done` out of `total`, rounded; 100 for an empty total.
int PercentOf(std::size_t done, std::size_t total);

}  // namespace velmar::routes::collectors

/*
 * Collects shared pieces of the collector exchanges: a yes/no question that gives way to a stop
 * request, a rounded percentage, a walk that sends each machine of a route and gathers the answers
 * into one RunSummary, the summary of a run that ended before its walk, and a change of line
 * speed. RunUploadWalk leaves the sending to the caller's `send`; it only counts and files what
 * `send` answers.
 */
#include "routes/collectors/CollectorKit.hpp"

#include <cmath>

#include "common/UiPort.hpp"

namespace velmar::routes::collectors {

CollectorQuestions::Answer CollectorQuestions::YesNo(const std::string& text) {
    // The stop is checked before and again after the dialog, so a stop requested while the dialog
    // was open wins over the user's answer. Without a ui the answer is No, and nothing is counted.
    if (waiter_.StopRequested()) {
        return Answer::kStopped;
    }
    if (ui_ == nullptr) {
        return Answer::kNo;
    }
    ++asked_;
    const int result =
        ui_->MessageDialog(text, common::DialogType::Confirmation, common::kButtonYes | common::kButtonNo);
    if (waiter_.StopRequested()) {
        return Answer::kStopped;
    }
    return result == common::kResultYes ? Answer::kYes : Answer::kNo;
}

int PercentOf(std::size_t done, std::size_t total) {
    // nearbyint rounds in the current mode, which by default is to nearest: 1 of 3 gives 33 and 2
    // of 3 gives 67. A total of 0 counts as done.
    return total == 0 ? 100
                      : static_cast<int>(
                            std::nearbyint(100.0 * static_cast<double>(done) / static_cast<double>(total)));
}

RunSummary RunUploadWalk(
    const CollectorRoute& route,
    const std::function<MachineSent(const CollectorMachine& machine, std::size_t index)>& send,
    const CollectorProgress& progress, const std::function<bool()>& stopRequested) {
    RunSummary summary;
    const std::size_t count = route.machines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const CollectorMachine& machine = route.machines[i];
        const std::string& name = machine.machine.itemName;
        MachineSent sent;
        // The stop is checked before each machine. Once a stop is seen, the walk ends at that
        // machine, and the machines after it appear in no list.
        if (stopRequested && stopRequested()) {
            sent.status = MachineSent::Status::kStopped;
        } else {
            progress.Info(name);
            sent = send(machine, i);
        }
        // Points are added before the status is looked at, so the points a machine sent before it
        // failed or stopped still count.
        summary.pointsDone += sent.pointsSent;
        switch (sent.status) {
            case MachineSent::Status::kStopped:
            case MachineSent::Status::kFailed:
                summary.outcome =
                    sent.status == MachineSent::Status::kStopped ? RunOutcome::kStopped : RunOutcome::kFailed;
                summary.errorCode = sent.errorCode;
                summary.error = sent.error;
                return summary;
            case MachineSent::Status::kNotCreated:
                ++summary.machinesFailed;
                summary.notFiled.push_back({name, NotFiledReason::kRouteNotCreated, sent.detail});
                break;
            case MachineSent::Status::kSent:
                summary.pointsFailed += sent.pointsFailed;
                // A machine with any failed point is counted as failed and not as written, though
                // the points it did send count as done.
                if (sent.pointsFailed > 0) {
                    ++summary.machinesFailed;
                    summary.notFiled.push_back({name, NotFiledReason::kPointsNotSent, sent.detail});
                } else {
                    ++summary.machinesDone;
                    summary.written.push_back({name, {}, sent.pointsSent, sent.deviceRoute});
                }
                break;
        }
        // Four machines give 25, 50, 75 and 100. This line is not reached when the walk returns
        // early.
        progress.Percent(PercentOf(i + 1, count));
    }
    return summary;
}

RunSummary EndedBeforeWalk(const CollectorRoute& route, bool download, bool stopped, int errorCode,
                           std::string error, bool connectionFailed) {
    RunSummary summary;
    summary.outcome = stopped ? RunOutcome::kStopped : RunOutcome::kFailed;
    summary.errorCode = errorCode;
    summary.error = std::move(error);
    // A stopped run never reports a connection failure. An upload lists no machines.
    summary.connectionFailed = connectionFailed && !stopped;
    if (download) {
        for (const CollectorMachine& machine : route.machines) {
            summary.notFiled.push_back({machine.machine.itemName,
                                        stopped ? NotFiledReason::kStopped : NotFiledReason::kReadFailed,
                                        {}});
        }
    }
    return summary;
}

bool SwitchLineSpeed(link::ByteStream& stream, link::Waiter& waiter, int bitsPerSecond, long settleMs) {
    if (!stream.ChangeSpeed(bitsPerSecond)) {
        return false;
    }
    if (settleMs > 0) {
        waiter.Pause(settleMs);
    }
    // Returns false also when the speed was changed but a stop came during the pause.
    return !waiter.StopRequested();
}

}  // namespace velmar::routes::collectors

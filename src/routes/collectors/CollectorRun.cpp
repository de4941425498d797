#include "routes/collectors/CollectorRun.hpp"

#include <exception>

#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RoutePlan.hpp"

namespace velmar::routes::collectors {

int CollectorRoute::ChannelCount() const {
    int count = 0;
    for (const CollectorMachine& machine : machines) {
        count += static_cast<int>(machine.channels.size());
    }
    return count;
}

CollectorRoute CollectRoute(TRouteDBLevel& route) {
    CollectorRoute result;
    const RoutePlan plan = BuildRoutePlan(route);
    for (const PlanMachine& planned : plan.machines) {
        const TRouteItem* item = route.Items(planned.itemIndex);
        if (item == nullptr) {
            continue;
        }
        CollectorMachine machine;
        machine.itemIndex = planned.itemIndex;
        machine.machine = *item;
        for (int index : planned.channelIndexes) {
            if (const TRouteItem* channel = route.Items(index)) {
                machine.channels.push_back(*channel);
            }
        }
        result.machines.push_back(std::move(machine));
    }
    return result;
}

std::string ReasonText(NotFiledReason reason) {
    switch (reason) {
        case NotFiledReason::kNoDeviceRoute:
            return "no device route of that name";
        case NotFiledReason::kNothingMeasured:
            return "nothing measured";
        case NotFiledReason::kReadFailed:
            return "measurements could not be read";
        case NotFiledReason::kNoArchiveMachine:
            return "the machine is not in the archive";
        case NotFiledReason::kNotAssigned:
            return "no channel of the machine matches the measurements";
        case NotFiledReason::kWriteFailed:
            return "the measurement file could not be written";
        case NotFiledReason::kStopped:
            return "stopped";
        case NotFiledReason::kRouteNotCreated:
            return "the collector did not create the route";
        case NotFiledReason::kPointsNotSent:
            return "some points were not sent";
        case NotFiledReason::kTechParamsCancelled:
            return "the technological parameters were cancelled";
    }
    return "unknown";
}

bool RunSummary::HasFilingFailure() const {
    for (const NotFiledMachine& machine : notFiled) {
        switch (machine.reason) {
            case NotFiledReason::kReadFailed:
            case NotFiledReason::kNoArchiveMachine:
            case NotFiledReason::kNotAssigned:
            case NotFiledReason::kWriteFailed:
                return true;
            default:
                break;
        }
    }
    return false;
}

ArchiveDownloadSink::ArchiveDownloadSink(TRouteDBLevel& route, import::DistributionOptions options,
                                         AskParams ask)
    : route_(route), options_(std::move(options)), ask_(std::move(ask)) {}

DownloadSink::Filing ArchiveDownloadSink::File(const CollectorMachine& machine,
                                               std::vector<import::CaptionedRecord> records) {
    Filing filing;
    auto* target = dynamic_cast<archive::TAgregatDBLevel*>(route_.FindArchiveLevel(machine.itemIndex));
    if (target == nullptr || !IsArchiveMachine(target)) {
        filing.reason = NotFiledReason::kNoArchiveMachine;
        filing.notAssigned = static_cast<int>(records.size());
        return filing;
    }
    // The distribution's automatic path, step by step, so that the written file and the cause of a failure
    // are known; the model is cleared at the end in every case, as the automatic path does.
    import::DistributionModel model(options_);
    const int total = static_cast<int>(records.size());
    for (import::CaptionedRecord& record : records) {
        model.Add(std::move(record.caption), std::move(record.record));
    }
    try {
        model.SetMachine(target);
        model.Distribute();
        const int assigned = model.AssignedCount();
        filing.notAssigned = total - assigned;
        if (assigned == 0) {
            filing.reason = NotFiledReason::kNotAssigned;
            model.Clear();
            return filing;
        }
        model.EstimateShaft();
        std::optional<import::TechParamInput> params = ask_ ? ask_(model) : import::TechParamInput{};
        if (!params) {
            filing.reason = NotFiledReason::kTechParamsCancelled;
            filing.notAssigned = total;
            model.Clear();
            return filing;
        }
        const import::WriteResult result = model.WriteMeasurement(*params);
        if (result.outcome == import::WriteOutcome::kWritten) {
            filing.written = true;
            filing.file = result.file;
            filing.channels = result.channelsWritten;
            filing.reason = NotFiledReason::kNotAssigned;  // for the records left over, if any
        } else {
            filing.reason = NotFiledReason::kWriteFailed;
            filing.detail = result.error;
            filing.notAssigned = total;
        }
    } catch (const std::exception& e) {
        filing.written = false;
        filing.reason = NotFiledReason::kWriteFailed;
        filing.detail = e.what();
        filing.notAssigned = total;
    }
    model.Clear();
    return filing;
}

RunSummary RunDownloadWalk(const CollectorRoute& route,
                           const std::function<MachineRead(const CollectorMachine&)>& read,
                           DownloadSink& sink, const std::function<bool()>& stopRequested) {
    RunSummary summary;
    for (std::size_t i = 0; i < route.machines.size(); ++i) {
        const CollectorMachine& machine = route.machines[i];
        const std::string& name = machine.machine.itemName;
        if (stopRequested && stopRequested()) {
            summary.outcome = RunOutcome::kStopped;
        }
        MachineRead got;
        if (summary.outcome == RunOutcome::kDone) {
            got = read(machine);
        } else {
            got.status = MachineRead::Status::kStopped;
        }
        summary.pointsDone += got.pointsRead;
        summary.pointsFailed += got.pointsFailed;
        if (got.status == MachineRead::Status::kStopped) {
            summary.outcome = RunOutcome::kStopped;
            summary.notFiled.push_back({name, NotFiledReason::kStopped, {}});
            continue;
        }
        if (got.status == MachineRead::Status::kFailed) {
            // The connection is gone: this machine and every one after it stay on the collector.
            summary.outcome = RunOutcome::kFailed;
            summary.error = got.detail;
            ++summary.machinesFailed;
            for (std::size_t j = i; j < route.machines.size(); ++j) {
                summary.notFiled.push_back({route.machines[j].machine.itemName, NotFiledReason::kReadFailed,
                                            j == i ? got.detail : std::string()});
            }
            break;
        }
        if (got.status == MachineRead::Status::kNoDeviceRoute) {
            summary.notFiled.push_back({name, NotFiledReason::kNoDeviceRoute, {}});
            continue;
        }
        if (got.pointsFailed > 0) {
            ++summary.machinesFailed;
        } else {
            ++summary.machinesDone;
        }
        const int count = static_cast<int>(got.records.size());
        summary.recordsRead += count;
        if (count == 0) {
            summary.notFiled.push_back(
                {name, got.pointsFailed > 0 ? NotFiledReason::kReadFailed : NotFiledReason::kNothingMeasured,
                 got.detail});
            continue;
        }
        DownloadSink::Filing filing = sink.File(machine, std::move(got.records));
        if (filing.written) {
            summary.recordsFiled += filing.channels;
            summary.written.push_back({name, filing.file, filing.channels});
            if (filing.notAssigned > 0) {
                summary.notFiled.push_back(
                    {name, NotFiledReason::kNotAssigned,
                     std::to_string(filing.notAssigned) + " of " + std::to_string(count) + " measurements"});
            }
        } else {
            summary.notFiled.push_back({name, filing.reason, filing.detail});
        }
        if (got.pointsFailed > 0) {
            summary.notFiled.push_back({name, NotFiledReason::kReadFailed, got.detail});
        }
    }
    return summary;
}

}  // namespace velmar::routes::collectors

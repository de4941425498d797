/*
 * Builds the collector's view of a route from its plan, turns not-filed reasons into string-table
 * texts, files downloaded records into the archive through the distribution model, and walks a
 * download machine by machine. CollectRoute produces the CollectorRoute that RunDownloadWalk goes
 * through in order. For each machine the walk calls the collector's read and hands any records to
 * a DownloadSink such as ArchiveDownloadSink. Each machine's outcome goes into the summary's
 * counts and into its written list, its notFiled list or both, so a caller can tell a partial run
 * from a complete one.
 */
#include "routes/collectors/CollectorRun.hpp"

#include <exception>

#include "common/StringTable.hpp"
#include "link/LinkTexts.hpp"

#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RoutePlan.hpp"
#include "routes/collectors/CollectorTextIds.hpp"

namespace velmar::routes::collectors {

// Sums the channel records of all machines. A route whose machines carry no channels counts 0,
// which IsEmptyForUpload treats as empty.
int CollectorRoute::ChannelCount() const {
    int count = 0;
    for (const CollectorMachine& machine : machines) {
        count += static_cast<int>(machine.channels.size());
    }
    return count;
}

CollectorRoute CollectRoute(TRouteDBLevel& route) {
    CollectorRoute result;
    // The plan decides which records are machines and which channel indexes belong to each. The
    // route's records are then fetched only through Items.
    const RoutePlan plan = BuildRoutePlan(route);
    for (const PlanMachine& planned : plan.machines) {
        const TRouteItem* item = route.Items(planned.itemIndex);
        // A planned machine whose record cannot be fetched is left out entirely. A channel record
        // that cannot be fetched is skipped the same way, so the result may hold fewer machines
        // and channels than the plan.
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

int ReasonTextId(NotFiledReason reason) {
    switch (reason) {
        case NotFiledReason::kNoDeviceRoute:
            return text::kReasonNoDeviceRoute;
        case NotFiledReason::kNothingMeasured:
            return text::kReasonNothingMeasured;
        case NotFiledReason::kReadFailed:
            return text::kReasonReadFailed;
        case NotFiledReason::kNoArchiveMachine:
            return text::kReasonNoArchiveMachine;
        case NotFiledReason::kNotAssigned:
            return text::kReasonNotAssigned;
        case NotFiledReason::kWriteFailed:
            return text::kReasonWriteFailed;
        case NotFiledReason::kStopped:
            return text::kReasonStopped;
        case NotFiledReason::kRouteNotCreated:
            return text::kReasonRouteNotCreated;
        case NotFiledReason::kPointsNotSent:
            return text::kReasonPointsNotSent;
        case NotFiledReason::kTechParamsCancelled:
            return text::kReasonTechParamsCancelled;
    }
    // Reached only for a value outside the enumerators, which then reads as a failed read.
    return text::kReasonReadFailed;
}

bool IsEmptyForUpload(const CollectorRoute& route) {
    return route.ChannelCount() == 0;
}

std::string EmptyRouteUploadText(const std::filesystem::path& iniDir) {
    // An empty directory uses the built-in texts and loads no file.
    const link::LinkTexts texts = iniDir.empty() ? link::LinkTexts() : link::LinkTexts::Load(iniDir);
    return texts.Get("RouteUpload", "RouteUploadErrorLoadEmptyRoute");
}

std::string ReasonText(NotFiledReason reason) {
    return common::LoadText(ReasonTextId(reason));
}

// Only these four reasons make a run incomplete by this test. kNoDeviceRoute, kNothingMeasured,
// kStopped, the two upload reasons and a cancelled parameter dialog do not.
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
    // The archive level is looked up by the machine's record index. A level that is not an
    // aggregate, or not an archive machine, files nothing and counts every record as not assigned.
    if (target == nullptr || !IsArchiveMachine(target)) {
        filing.reason = NotFiledReason::kNoArchiveMachine;
        filing.notAssigned = static_cast<int>(records.size());
        return filing;
    }
    // The distribution's automatic path, step by step, so that the written file and the cause of a failure
    // are known; the model is cleared at the end in every case, as the automatic path does.
    import::DistributionModel model(options_);
    // Taken before the loop because the records are moved into the model and the vector's entries
    // are left moved-from.
    const int total = static_cast<int>(records.size());
    for (import::CaptionedRecord& record : records) {
        model.Add(std::move(record.caption), std::move(record.record));
    }
    try {
        model.SetMachine(target);
        model.Distribute();
        // A tachometer-marker record gives the channels their phase; it is no channel of its own, and
        // markers alone make no measurement.
        int channelsAssigned = 0;
        for (const import::DistributionRow& row : model.Rows()) {
            channelsAssigned += row.assigned ? 1 : 0;
        }
        int markersAssigned = 0;
        for (const import::DistributionRow& row : model.MarkerRows()) {
            markersAssigned += row.assigned ? 1 : 0;
        }
        // Example: 5 records, of which 3 are assigned to channels and 1 is an assigned marker,
        // leave 1 not assigned.
        filing.notAssigned = total - channelsAssigned - markersAssigned;
        // Markers alone do not count. With no channel assigned, every record, markers included, is
        // reported not assigned, and the model is cleared before the early return.
        if (channelsAssigned == 0) {
            filing.notAssigned = total;
            filing.reason = NotFiledReason::kNotAssigned;
            model.Clear();
            return filing;
        }
        model.EstimateShaft();
        // Without an ask callback, a default-constructed TechParamInput is written. A callback
        // that returns nullopt cancels this machine and counts all its records not assigned.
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
            filing.markers = markersAssigned;
            // The walk reads this reason only when notAssigned is above 0.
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
        // The check only sets the outcome. Once it is kStopped, every later machine is skipped
        // from reading but still recorded as stopped, so none goes untold.
        if (stopRequested && stopRequested()) {
            summary.outcome = RunOutcome::kStopped;
        }
        MachineRead got;
        if (summary.outcome == RunOutcome::kDone) {
            // Read is called only while the outcome is still kDone. After a stop or a stopped
            // read, each remaining machine gets an empty stopped result instead.
            got = read(machine);
        } else {
            got.status = MachineRead::Status::kStopped;
        }
        // Points are added before the status is looked at, so points read before a stop or a
        // failure still count.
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
            // Example: with 5 machines and a failure at i = 2, machines 2, 3 and 4 are listed as
            // kReadFailed, and only the first of them carries the detail.
            for (std::size_t j = i; j < route.machines.size(); ++j) {
                summary.notFiled.push_back({route.machines[j].machine.itemName, NotFiledReason::kReadFailed,
                                            j == i ? got.detail : std::string()});
            }
            break;
        }
        // Counted neither as done nor as failed.
        if (got.status == MachineRead::Status::kNoDeviceRoute) {
            summary.notFiled.push_back({name, NotFiledReason::kNoDeviceRoute, {}});
            continue;
        }
        // A machine with any failed point counts as failed, even when its records are read and
        // filed.
        if (got.pointsFailed > 0) {
            ++summary.machinesFailed;
        } else {
            ++summary.machinesDone;
        }
        const int count = static_cast<int>(got.records.size());
        summary.recordsRead += count;
        // With no records, the reason is kReadFailed when points failed and kNothingMeasured
        // otherwise.
        if (count == 0) {
            summary.notFiled.push_back(
                {name, got.pointsFailed > 0 ? NotFiledReason::kReadFailed : NotFiledReason::kNothingMeasured,
                 got.detail});
            continue;
        }
        DownloadSink::Filing filing = sink.File(machine, std::move(got.records));
        if (filing.written) {
            // Channels and markers together, as recordsRead counts every record, so that Complete
            // can compare the two.
            summary.recordsFiled += filing.channels + filing.markers;
            summary.written.push_back({name, filing.file, filing.channels});
            // A written file with records left over still gets a kNotAssigned entry saying how
            // many of the machine's records were not used.
            if (filing.notAssigned > 0) {
                summary.notFiled.push_back(
                    {name, NotFiledReason::kNotAssigned,
                     common::FormatText(text::kNotAssignedCount,
                                        {std::to_string(filing.notAssigned), std::to_string(count)})});
            }
        } else {
            summary.notFiled.push_back({name, filing.reason, filing.detail});
        }
        // Failed points are told separately, so a machine can appear both in written and in
        // notFiled.
        if (got.pointsFailed > 0) {
            summary.notFiled.push_back({name, NotFiledReason::kReadFailed, got.detail});
        }
    }
    return summary;
}

}  // namespace velmar::routes::collectors

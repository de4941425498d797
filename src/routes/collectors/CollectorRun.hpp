#pragma once
// What every collector exchange shares around its own protocol: the route as the exchange walks it (each
// machine with its channel records), the progress and stop of a run, where downloaded records go, and the
// summary a run ends with. The summary says, machine by machine, what was filed and what was not and why,
// so that a window or the command line never reports a partial failure as success.
//
// Nothing here talks to a device; the per-collector code reads or writes one machine at a time and this
// skeleton does the walking, the filing and the counting.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/distribution/Distribution.hpp"
#include "import/records/ImportRecord.hpp"
#include "link/transport/LinkClock.hpp"
#include "routes/RouteItem.hpp"

namespace velmar::routes {
class TRouteDBLevel;
}

namespace velmar::routes::collectors {

// One machine of the route with its channel records, in route order.
struct CollectorMachine {
    int itemIndex = 0;  // of the machine record in the route, from 1
    TRouteItem machine;
    std::vector<TRouteItem> channels;
};

struct CollectorRoute {
    std::vector<CollectorMachine> machines;
    int ChannelCount() const;
};

// The route's machines and channels (its records loaded first); empty when they cannot be read.
CollectorRoute CollectRoute(TRouteDBLevel& route);

// Nothing to put into a collector: no machine, or no channel on any machine. An upload refuses such a
// route before the port is opened, with this text (link.lng in `iniDir` may reword it).
bool IsEmptyForUpload(const CollectorRoute& route);
std::string EmptyRouteUploadText(const std::filesystem::path& iniDir = {});

enum class RunOutcome {
    kDone,     // the exchange went through (single machines or points may still have failed: see counts)
    kStopped,  // the user stopped it
    kFailed,   // the connection or the device failed; `error` says how
};

enum class NotFiledReason {
    kNoDeviceRoute,        // the collector holds no route of the machine's name
    kNothingMeasured,      // the device route has no measurement
    kReadFailed,           // some or all measurements could not be read or were damaged
    kNoArchiveMachine,     // the machine is not in the archive
    kNotAssigned,          // records matched no channel of the machine
    kWriteFailed,          // the measurement file could not be written
    kStopped,              // the run was stopped before the machine was done
    kRouteNotCreated,      // upload: the collector did not create the machine's route
    kPointsNotSent,        // upload: some points of the machine did not reach the collector
    kTechParamsCancelled,  // the user cancelled the technological parameters of the machine's measurement
};

// The reason in the user's words (the windows and the command line alike), and its string-table id.
std::string ReasonText(NotFiledReason reason);
int ReasonTextId(NotFiledReason reason);

struct FiledMachine {
    std::string machine;
    std::filesystem::path file;  // the measurement file written (downloads)
    int channels = 0;            // channels filed (downloads) or points sent (uploads)
    int deviceRoute = 0;         // the collector's route number, where it has one
};

struct NotFiledMachine {
    std::string machine;
    NotFiledReason reason = NotFiledReason::kNothingMeasured;
    std::string detail;  // what exactly went wrong, for logs and the command line
};

// Something worth telling that lost no data: as the command line prints it and as the windows show it.
struct RunWarning {
    std::string text;
    std::string shown;
};

struct RunSummary {
    RunOutcome outcome = RunOutcome::kDone;
    std::string error;              // why a failed run failed
    bool connectionFailed = false;  // the collector did not answer at the start (nothing was exchanged)
    int errorCode = 0;              // the exchange's (negative) result code of a failed run

    std::vector<FiledMachine> written;
    std::vector<NotFiledMachine> notFiled;
    std::vector<RunWarning> warnings;

    int machinesDone = 0;  // machines sent (upload) or read (download) completely
    int machinesFailed = 0;
    int pointsDone = 0;
    int pointsFailed = 0;
    int recordsRead = 0;
    int recordsFiled = 0;
    // The collector still holds every measurement it had (nothing it sent is erased on its side), so a
    // record that could not be filed can be downloaded again.
    bool dataKeptOnDevice = true;

    // Everything read was filed and nothing failed on the way.
    bool Complete() const {
        return outcome == RunOutcome::kDone && machinesFailed == 0 && pointsFailed == 0 &&
               recordsFiled == recordsRead && !HasFilingFailure();
    }
    // A machine whose records were read but not filed.
    bool HasFilingFailure() const;
};

// Progress of a run: a percentage for the bar and a line saying what is being done.
struct CollectorProgress {
    std::function<void(int percent)> percent;
    std::function<void(const std::string& text)> info;

    void Percent(int value) const {
        if (percent) {
            percent(value);
        }
    }
    void Info(const std::string& text) const {
        if (info) {
            info(text);
        }
    }
};

// Where the records of one machine go.
class DownloadSink {
  public:
    struct Filing {
        bool written = false;
        std::filesystem::path file;
        int channels = 0;     // channel records filed
        int markers = 0;      // tachometer-marker records used for the phase of the filed channels
        int notAssigned = 0;  // records that matched no channel
        NotFiledReason reason = NotFiledReason::kWriteFailed;
        std::string detail;
    };
    virtual ~DownloadSink() = default;
    virtual Filing File(const CollectorMachine& machine, std::vector<import::CaptionedRecord> records) = 0;
};

// Files into the archive through the distribution model, under the machine the route's record names: the
// records are matched to the machine's channels by caption and written as one new measurement file.
//
// `ask` is asked for the technological parameters once per machine that has records to write; nothing from
// it leaves the machine not filed (kTechParamsCancelled), its records still on the collector. Without `ask`
// the parameters are written as zeros (the command line's way).
class ArchiveDownloadSink final : public DownloadSink {
  public:
    using AskParams =
        std::function<std::optional<import::TechParamInput>(const import::DistributionModel& model)>;
    ArchiveDownloadSink(TRouteDBLevel& route, import::DistributionOptions options = {}, AskParams ask = {});
    Filing File(const CollectorMachine& machine, std::vector<import::CaptionedRecord> records) override;

  private:
    TRouteDBLevel& route_;
    import::DistributionOptions options_;
    AskParams ask_;
};

// What a collector's reader says about one machine of a download.
struct MachineRead {
    enum class Status { kRead, kNoDeviceRoute, kStopped, kFailed };
    Status status = Status::kRead;
    std::vector<import::CaptionedRecord> records;
    int pointsRead = 0;
    int pointsFailed = 0;
    std::string detail;  // for kFailed, and for points that failed
};

// The walk of a download: for each machine, `read` asks the collector (its own protocol), then the records
// go to `sink`. Progress lines and percentages come from `read`; the walk adds what it files.
RunSummary RunDownloadWalk(const CollectorRoute& route,
                           const std::function<MachineRead(const CollectorMachine&)>& read,
                           DownloadSink& sink, const std::function<bool()>& stopRequested);

}  // namespace velmar::routes::collectors

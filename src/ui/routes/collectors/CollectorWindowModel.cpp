/*
 * Screen-free helpers shared by the collector windows: the port list, the texts of a port that
 * does not open and of a collector that does not answer, and the lines summing up a run. Ports
 * come from LINK.INI with fixed fallbacks, followed by a scan of the device directory. Summary
 * lines are built from a RunSummary, worded differently for upload and download, with each
 * not-filed reason mapped to its string id.
 */
#include "ui/routes/collectors/CollectorWindowModel.hpp"

#include <algorithm>
#include <optional>
#include <system_error>

#include "common/StringTable.hpp"
#include "common/io/IniFile.hpp"
#include "routes/collectors/CollectorTextIds.hpp"
#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

namespace {

namespace fs = std::filesystem;
namespace ids = routes::collectors::text;

// Texts the string table has held since the first collector windows.
constexpr int kBadPort = 8509;
constexpr int kReadFailed = 8510;
constexpr int kCheckConnected = 8511;
constexpr int kCheckMode = 8512;

// Each reason maps to the string id the summary shows for it; a value outside the enum falls back
// to the read-failed text.
int ReasonId(routes::collectors::NotFiledReason reason) {
    using R = routes::collectors::NotFiledReason;
    switch (reason) {
        case R::kNoDeviceRoute:
            return ids::kReasonNoDeviceRoute;
        case R::kNothingMeasured:
            return ids::kReasonNothingMeasured;
        case R::kReadFailed:
            return ids::kReasonReadFailed;
        case R::kNoArchiveMachine:
            return ids::kReasonNoArchiveMachine;
        case R::kNotAssigned:
            return ids::kReasonNotAssigned;
        case R::kWriteFailed:
            return ids::kReasonWriteFailed;
        case R::kStopped:
            return ids::kReasonStopped;
        case R::kRouteNotCreated:
            return ids::kReasonRouteNotCreated;
        case R::kPointsNotSent:
            return ids::kReasonPointsNotSent;
        case R::kTechParamsCancelled:
            // Only a window asks the parameters, so the text is the window layer's.
            return text::kReasonTechParamsCancelled;
    }
    return ids::kReasonReadFailed;
}

}  // namespace

std::vector<CollectorPortChoice> CollectorPorts(const fs::path& linkIni, const fs::path& devDir) {
    std::vector<CollectorPortChoice> ports;
    std::optional<common::IniFile> ini;
    // Without LINK.INI every numbered port takes its fallback device.
    if (!linkIni.empty()) {
        ini.emplace(linkIni);
    }
    for (int n = 1; n <= 4; ++n) {
        // COMn falls back to ttyS(n-1) under devDir: COM2 gets /dev/ttyS1, shown as "COM2
        // (/dev/ttyS1)" with comIndex 2.
        const std::string fallback = (devDir / ("ttyS" + std::to_string(n - 1))).string();
        const std::string device =
            ini ? ini->ReadString("Main", "ComDevice" + std::to_string(n), fallback) : fallback;
        ports.push_back({"COM" + std::to_string(n) + " (" + device + ")", device, n});
    }
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code overloads make a missing or unreadable directory, or a failed step, end the
    // scan quietly, leaving only the four numbered ports.
    for (fs::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) {
            found.push_back(it->path().string());
        }
    }
    // Sorted so the order does not follow the directory's; these ports show their path as caption
    // and carry comIndex 0.
    std::sort(found.begin(), found.end());
    for (const std::string& device : found) {
        ports.push_back({device, device, 0});
    }
    return ports;
}

std::string CollectorBadPortText(const std::string& device) {
    return common::LoadText(kBadPort) + device + " !";
}

std::string CollectorConnectionFailedText(const std::string& portCaption) {
    // The failure, then the check of the connection with the port caption appended, then the check
    // of the mode, each on its own line.
    return common::LoadText(kReadFailed) + "\n" + common::LoadText(kCheckConnected) + portCaption + ",\n" +
           common::LoadText(kCheckMode);
}

std::vector<std::string> CollectorSummaryLines(const routes::collectors::RunSummary& summary, bool upload,
                                               const ResultTextFn& resultText) {
    using routes::collectors::RunOutcome;
    std::vector<std::string> lines;
    // Only a failed, stopped, incomplete or eventful run gets a heading; a complete run with
    // nothing unfiled and no warnings returns an empty list, which the window takes as plain
    // success.
    if (summary.outcome == RunOutcome::kFailed) {
        // The exchange's own words for its failure; the run's detail for a failure without a code.
        lines.push_back(common::FormatText(
            ids::kSummaryFailed, {summary.errorCode < 0 ? resultText(summary.errorCode) : summary.error}));
    } else if (summary.outcome == RunOutcome::kStopped) {
        lines.push_back(common::LoadText(ids::kSummaryStopped));
    } else if (!summary.Complete() || !summary.notFiled.empty() || !summary.warnings.empty()) {
        lines.push_back(common::LoadText(ids::kSummaryDone));
    }
    if (lines.empty()) {
        return lines;
    }
    for (const routes::collectors::FiledMachine& m : summary.written) {
        // An upload line names the machine and its channel count; a download line adds the name of
        // the file its records went to.
        lines.push_back(
            upload ? common::FormatText(ids::kSummaryUploaded, {m.machine, std::to_string(m.channels)})
                   : common::FormatText(ids::kSummaryWritten,
                                        {m.machine, m.file.filename().string(), std::to_string(m.channels)}));
    }
    for (const routes::collectors::NotFiledMachine& m : summary.notFiled) {
        // The reason, and what exactly went wrong where the run knows it (points not read, a device error).
        std::string why = common::LoadText(ReasonId(m.reason));
        if (!m.detail.empty()) {
            why += ": " + m.detail;
        }
        lines.push_back(
            common::FormatText(upload ? ids::kSummaryNotUploaded : ids::kSummaryNotFiled, {m.machine, why}));
    }
    for (const routes::collectors::RunWarning& w : summary.warnings) {
        lines.push_back(common::FormatText(ids::kSummaryWarning, {w.shown}));
    }
    // Only a download that left machines unfiled or did not end kDone says the data is still on
    // the device, and only when the run reports that it kept it there.
    if (!upload && summary.dataKeptOnDevice &&
        (!summary.notFiled.empty() || summary.outcome != RunOutcome::kDone)) {
        lines.push_back(common::LoadText(ids::kSummaryKeptOnDevice));
    }
    return lines;
}

}  // namespace velmar::ui

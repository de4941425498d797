/*
 * Drives one import session over the link: TestPribor identifies the instrument and loads its
 * accepted data types from LINK.INI, ReadList searches again and reads the object list, and
 * ReadObjects opens the port once and downloads each job through Download. The accepted types sit
 * in the link's params, and ReadObjects uses the identification the last search left. Progress
 * goes through the optional title and step callbacks, and each downloaded file is passed to the
 * handler when one serves the device type.
 */
#include "ui/link/model/ImportLinkSession.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>

#include "common/io/FileGateway.hpp"
#include "common/io/IniFile.hpp"
#include "link/LinkVocabulary.hpp"
#include "link/protocol/ObjectFiles.hpp"

namespace velmar::ui {

namespace {

// Accepted types of a device without a Types key: none.
const std::string kNoTypes = "\xFF";

// Replaces each marker, left to right, with the next value, taking a marker as two characters.
// With fewer markers than values the extra values are dropped; with more markers the remaining
// ones stay. The search resumes after the inserted value, so a value containing the marker is not
// itself replaced.
std::string FillPlaceholders(const std::string& format, const char* marker,
                             std::initializer_list<std::string> values) {
    std::string out = format;
    std::size_t from = 0;
    for (const std::string& v : values) {
        const std::size_t at = out.find(marker, from);
        if (at == std::string::npos) {
            break;
        }
        out.replace(at, 2, v);
        from = at + v.size();
    }
    return out;
}

}  // namespace

bool DeviceHasList(std::int64_t t) {
    // A fixed list looked up by value; any device type outside it has no readable list.
    static constexpr int kWithList[] = {10,  11,  12,  20,  30,  40,  50,  51,  60,  61,  70,  71,  90,  100,
                                        110, 111, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 240};
    return std::find(std::begin(kWithList), std::end(kWithList), t) != std::end(kWithList);
}

std::string FormatCounts(const std::string& format, int first, int second) {
    // E.g. "%d of %d" with 3 and 10 gives "3 of 10".
    return FillPlaceholders(format, "%d", {std::to_string(first), std::to_string(second)});
}

std::string FormatLinkText(const std::string& format, const std::string& first, const std::string& second) {
    return FillPlaceholders(format, "%s", {first, second});
}

ImportLinkSession::ImportLinkSession(link::LinkParams params, link::LinkClock& clock,
                                     link::StreamFactory streams, link::LinkLog& log, link::LinkTexts texts)
    : texts_(std::move(texts)),
      waiter_(clock, stop_),
      log_(log),
      link_(std::move(params), waiter_, std::move(streams), log) {}

void ImportLinkSession::SetHandler(std::vector<int> devices, Handler handler) {
    handlerDevices_ = std::move(devices);
    handler_ = std::move(handler);
}

bool ImportLinkSession::HasHandler(std::int64_t deviceType) const {
    // Both a non-empty handler and a listed device type are needed; an empty handler counts as
    // none whatever the list holds.
    return handler_ &&
           std::find(handlerDevices_.begin(), handlerDevices_.end(), deviceType) != handlerDevices_.end();
}

void ImportLinkSession::Title(const std::string& t) const {
    // Each progress callback is optional; an unset one makes the report do nothing.
    if (progress_.title) {
        progress_.title(t);
    }
}

void ImportLinkSession::Step(const std::string& t, int position, int maximum) const {
    if (progress_.step) {
        progress_.step(t, position, maximum);
    }
}

int ImportLinkSession::TestPribor() {
    log_.Write("TestPribor ");
    // Kept before the search so that a failed search leaves the speed choice as it was.
    const int baud = link_.Params().baudCode;
    const int r = link_.SearchPribor();
    if (r == 1) {
        const common::IniFile ini(link_.Params().iniFile);
        link_.Params().types =
            ini.ReadString(link::DeviceName(texts_, link_.Ident().deviceType), "Types", kNoTypes);
        // An empty stored value is treated like a missing one.
        if (link_.Params().types.empty()) {
            link_.Params().types = kNoTypes;
        }
    } else {
        link_.Params().types = kNoTypes;
        link_.Params().baudCode = baud;
    }
    return r;
}

ImportLinkSession::ListResult ImportLinkSession::ReadList() {
    ListResult out;
    log_.Write("Btn Start ");
    // Checked before any search: types that accept the empty-slot type end the list read with
    // kListTypeUnknown.
    if (link::TypeAccepted(link_.Params().types, link::kEmptySlotType)) {
        out.result = import_code::kListTypeUnknown;
        return out;
    }
    Title(texts_.Get("LoadDlg", "ReadingZamerList"));
    Step(FormatCounts(texts_.Get("LoadDlg", "LoadDlgCaptionLoading"), 0, 0), 0, 0);
    // The list read always searches the instrument again, which also reloads the accepted types.
    if (const int r = TestPribor(); r != 1) {
        out.result = r;
        return out;
    }
    if (!DeviceHasList(link_.Ident().deviceType)) {
        out.result = import_code::kNoListForDevice;
        return out;
    }
    if (const int r = link_.OpenPort(); r != 1) {
        out.result = r;
        return out;
    }
    const std::string& types = link_.Params().types;
    const bool any = link::TypeAccepted(types, link::kAnyType);
    // The port is closed right after the list read, whatever its result.
    out.result = link_.ReadList(out.entries, {});
    link_.ClosePort();
    // An empty object from the instrument is not an error: the result becomes 1 and whatever
    // entries were read are returned.
    if (out.result == link::code::kEmptyObject) {
        out.result = 1;
    }
    for (link::ListEntry& e : out.entries) {
        e.date = link::NormalizeDate(e.date);
        // accepted runs parallel to entries: entry i is accepted when the types accept any type or
        // its own type code.
        out.accepted.push_back(any || link::TypeAccepted(types, e.TypeCode()));
    }
    Step(texts_.Get("LoadDlg", "LoadDlgLabelListOk"), 0, 0);
    waiter_.Pause(100);
    return out;
}

int ImportLinkSession::ReadObjects(const std::vector<ObjectJob>& jobs, ReadMode mode,
                                   const std::function<void(ObjectDone)>& done) {
    log_.Write("Btn ReadData ");
    // The port is opened once for all jobs; if that fails no job runs and done is never called.
    if (const int r = link_.OpenPort(); r != 1) {
        return r;
    }
    Title(texts_.Get("LoadDlg", "LoadDlgLabelWiat"));
    // With no jobs the result stays 0.
    int result = 0;
    for (const ObjectJob& job : jobs) {
        ObjectDone out;
        out.node = job.node;
        out.file = job.file;
        try {
            result = Download(job, out);
        } catch (const std::exception& e) {
            log_.Write(std::string("DownloadCurrentNode ") + e.what());
            result = link::code::kDataRead;
        } catch (...) {
            // Nothing may leave the worker thread: it would end the program.
            log_.Write("DownloadCurrentNode");
            result = link::code::kDataRead;
        }
        out.result = result;
        // done sees every job, failed ones included, before the run decides whether to go on.
        if (done) {
            done(std::move(out));
        }
        // ReadGoesOn decides by mode and result; a set stop flag ends the run after the current
        // object in any mode.
        if (!ReadGoesOn(mode, result) || stop_.load()) {
            break;
        }
    }
    link_.ClosePort();
    log_.Write("Btn ReadData End ");
    return result;
}

int ImportLinkSession::Download(const ObjectJob& job, ObjectDone& out) {
    const int type = job.entry.TypeCode();
    // An unreadable type is refused before any folder or file is made.
    if (!link::IsReadableDataType(type)) {
        log_.Write("ErrorFunctionReading");
        return import_code::kNotReadable;
    }
    log_.Write("ReadTo " + job.file.string());
    std::error_code ec;
    std::filesystem::create_directories(job.file.parent_path(), ec);
    // A create error, or a path that is still not a folder, both end with kCreateTempDir.
    if (ec || !std::filesystem::is_directory(job.file.parent_path(), ec)) {
        log_.Write("ErrorCreateTempDir");
        return import_code::kCreateTempDir;
    }
    std::optional<common::PendingNewFile> file;
    try {
        file.emplace(job.file);
    } catch (const std::exception&) {
        log_.Write("ErrorCreateTempFile");
        return import_code::kCreateTempFile;
    }
    const std::string loading = texts_.Get("LoadDlg", "LoadDlgCaptionLoading");
    const std::string typeName = link::DataTypeName(texts_, type, link_.Ident().deviceType);
    int blocks = 0;
    bool writeFailed = false;
    link::ReadCallbacks rc;
    rc.start = [&](const link::HeaderAnswer& h) {
        // The header's block count is the maximum of the progress from here on.
        blocks = h.n;
        Step(texts_.Get("LoadDlg", "LoadDlgLabelWiat"), 0, blocks);
        return 1;
    };
    rc.block = [&](std::span<const std::uint8_t> payload, int block) {
        try {
            file->Write(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
        } catch (const std::exception&) {
            writeFailed = true;
            // writeFailed records the failure so that it is reported as kCreateTempFile after
            // StartRead returns, whatever code the link gives.
            return import_code::kCreateTempFile;
        }
        if (block == 1) {
            std::string title = typeName;
            // Only data types 0, 12 and 3 get the object's number in the title, e.g. shownNumber 7
            // gives " №007".
            if (type == 0 || type == 12 || type == 3) {
                char number[16];
                std::snprintf(number, sizeof number, " №%03u", job.entry.shownNumber);
                title += number;
            }
            Title(title);
        }
        // E.g. block 3 of 10 shows the loading text with 3 and 10 filled in.
        Step(FormatCounts(loading, block, blocks), block, blocks);
        return 1;
    };
    rc.finish = [](int) { return 1; };
    const int r = link_.StartRead(2, static_cast<std::uint16_t>(type), job.entry.Number(), rc);
    log_.Write("DownloadCurrentNode FileClose");
    // The checks run in this order: a stop goes before a write failure, which goes before the
    // link's own result.
    if (stop_.load()) {
        // Only the unfinished file goes: the objects read before this one are kept.
        file.reset();
        log_.Write("DownloadCurrentNode ErrorReadBreakUser");
        return import_code::kStoppedByUser;
    }
    if (writeFailed) {
        return import_code::kCreateTempFile;
    }
    // This result is passed through as it is instead of being folded into kDataRead.
    if (r == link::code::kObjectTooLarge) {
        log_.Write("DownloadCurrentNode ErrorObjectTooLarge");
        return r;
    }
    // A result of 1 is not enough; the link must also report the object complete.
    if (r != 1 || !link_.Complete()) {
        log_.Write("DownloadCurrentNode ErrorDataRead");
        return link::code::kDataRead;
    }
    try {
        // The final path may differ from job.file when that name is taken, and out.file is set to
        // it.
        out.file = link::PublishUnderFreeName(*file, job.file);
    } catch (const std::exception&) {
        return import_code::kCreateTempFile;
    }
    // Without a handler the read counts as done and the file stays in the work folder.
    if (!HasHandler(link_.Ident().deviceType)) {
        log_.Write("DownloadCurrentNode LinkParams.Import==nil");
        return 1;
    }
    log_.Write("DownloadCurrentNode LinkParams.Import");
    try {
        // The handler fills out.records; handled is set only once it has returned.
        out.report = handler_(out.file, static_cast<int>(link_.Ident().deviceType), out.records);
        out.handled = true;
    } catch (...) {
        // The handler never got to delete the file; no one else will read it.
        std::filesystem::remove(out.file, ec);
        log_.Write("DownloadCurrentNode ErrorProcessingData");
        return import_code::kProcessingData;
    }
    log_.Write("DownloadCurrentNode Ok");
    return 1;
}

}  // namespace velmar::ui

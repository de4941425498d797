#pragma once
// The instrument side of the import window, without Qt: search the instrument, read its object list, read
// chosen objects into files of the work folder and hand each finished file to the import handler of the
// device type. The window runs these calls on a worker thread; they wait only on the link's clock, look at
// the stop flag at every step, and report through callbacks that may be called from that thread.
//
// A stopped read deletes only the file of the object that was being read: objects read before it stay
// read and their records stay delivered. Each object gets a file of its own in the work folder: one whose
// name is taken (another object of the same type and second, a file left by an earlier reading) is kept,
// and the object takes the next free variant of the name. An object announced larger than the link reads
// is refused before anything of it is written.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "import/formats/ObjectFamilies.hpp"
#include "import/records/ImportRecord.hpp"
#include "link/LinkLog.hpp"
#include "link/LinkParams.hpp"
#include "link/LinkTexts.hpp"
#include "link/protocol/Link.hpp"
#include "ui/link/model/ImportTree.hpp"

namespace velmar::ui {

// Codes of the import window beyond the link's own.
namespace import_code {
inline constexpr int kStoppedByUser = -74;
inline constexpr int kCreateTempDir = -76;
inline constexpr int kCreateTempFile = -78;
inline constexpr int kProcessingData = -79;
inline constexpr int kNotReadable = -80;
inline constexpr int kAlreadyRead = -81;
// The device's accepted types say its list cannot be read.
inline constexpr int kListTypeUnknown = -1001;
// The device type has no list to read.
inline constexpr int kNoListForDevice = -1002;
}  // namespace import_code

// Whether a device type keeps an object list the link can read.
bool DeviceHasList(std::int64_t deviceType);

// What a transfer shows while it runs; either may be empty. Called on the thread that runs the session.
struct ImportProgress {
    std::function<void(const std::string& title)> title;
    std::function<void(const std::string& text, int position, int maximum)> step;
};

struct ObjectJob {
    int node = 0;
    link::ListEntry entry;
    std::filesystem::path file;
};

struct ObjectDone {
    int node = 0;
    int result = 0;
    std::filesystem::path file;        // where the object was saved (its name may differ from the job's)
    import::ImportRecordList records;  // what the handler built from the object
    bool handled = false;              // a handler took the file
    import::ObjectReport report;       // what the handler made of it (when handled)
};

class ImportLinkSession {
  public:
    // (file, device type, sink) → what became of the object; it may throw, which counts as a processing
    // error.
    using Handler =
        std::function<import::ObjectReport(const std::filesystem::path&, int, import::ImportSink&)>;

    ImportLinkSession(link::LinkParams params, link::LinkClock& clock, link::StreamFactory streams,
                      link::LinkLog& log, link::LinkTexts texts);

    link::StopFlag& Stop() { return stop_; }
    void SetProgress(ImportProgress progress) { progress_ = std::move(progress); }
    // The handler and the device types it serves.
    void SetHandler(std::vector<int> devices, Handler handler);
    bool HasHandler(std::int64_t deviceType) const;

    // Identifies the instrument; on success its accepted types are read from LINK.INI. On failure the
    // accepted types say "none" and the speed choice is restored.
    int TestPribor();
    bool Identified() const { return link_.Identified(); }
    const link::Identification& Ident() const { return link_.Ident(); }
    const link::LinkParams& Params() const { return link_.Params(); }
    void Pause(long ms) { waiter_.Pause(ms); }

    struct ListResult {
        int result = 0;
        std::vector<link::ListEntry> entries;  // the instrument's whole list, dates normalised
        std::vector<bool> accepted;            // per entry: whether its data type is accepted
    };
    // Searches again, then reads the list.
    ListResult ReadList();

    // Reads the objects one by one on one opened port: a run stops at the first result other than 1, a
    // folder read goes on after 1 and -81. `done` is called after each object. The last result.
    int ReadObjects(const std::vector<ObjectJob>& jobs, ReadMode mode,
                    const std::function<void(ObjectDone)>& done);

  private:
    int Download(const ObjectJob& job, ObjectDone& out);
    void Title(const std::string& t) const;
    void Step(const std::string& t, int position, int maximum) const;

    link::StopFlag stop_{false};
    link::LinkTexts texts_;
    link::Waiter waiter_;
    link::LinkLog& log_;
    link::TLink link_;
    ImportProgress progress_;
    std::vector<int> handlerDevices_;
    Handler handler_;
};

// "%d" placeholders filled in order; "%s" likewise for FormatLinkText.
std::string FormatCounts(const std::string& format, int first, int second);
std::string FormatLinkText(const std::string& format, const std::string& first,
                           const std::string& second = {});

}  // namespace velmar::ui

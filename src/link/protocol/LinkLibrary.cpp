/*
 * Carries out each library call as one whole session. Enter reads the settings file and fills the
 * import table. A Waiter is then built on the environment's clock or the library's steady one,
 * together with the shared stop_ flag, and a fresh TLink identifies the instrument and opens the
 * port for each action. StopLink sets stop_, which every Waiter built here watches, and the next
 * Enter clears it. Reading by name chains the steps: a request object is written with command 10,
 * the matching list entry is read back with command 10, the object is read with command 2 into a
 * file in the work folder, and that file goes to the device's import handler.
 */
#include "link/protocol/LinkLibrary.hpp"

#include <system_error>

#include "common/io/FileGateway.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"
#include "link/LinkVocabulary.hpp"
#include "link/protocol/ObjectFiles.hpp"

namespace velmar::link {

// The log falls back to the library's own when the environment gives none, the texts come from the
// INI folder found without regard to case, and without a stream factory the real ports are used.
LinkLibrary::LinkLibrary(LinkEnvironment env)
    : env_(std::move(env)),
      log_(env_.log != nullptr ? env_.log : &ownLog_),
      texts_(LinkTexts::Load(common::FindEntryNoCase(env_.baseDir, "INI").value_or(env_.baseDir / "INI"))) {
    if (!env_.streams) {
        env_.streams = SystemStreams();
    }
}

// Each level is looked up without regard to case and falls back to the exact name, so a path is
// returned even when no file exists; Enter then reports code::kIniMissing.
std::filesystem::path LinkLibrary::DefaultIni() const {
    const std::filesystem::path iniDir =
        common::FindEntryNoCase(env_.baseDir, "INI").value_or(env_.baseDir / "INI");
    return common::FindEntryNoCase(iniDir, "LINK.INI").value_or(iniDir / "LINK.INI");
}

int LinkLibrary::Enter(const std::filesystem::path& iniFile, std::span<const HandlerEntry> handlers,
                       LinkParams& params) {
    // An empty path means the default settings file.
    const std::filesystem::path ini = iniFile.empty() ? DefaultIni() : iniFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ini, ec)) {
        return code::kIniMissing;
    }
    log_->Write("SetDefaultLinkParams LinkParams.Import:=nil");
    params = ReadLinkIni(ini, env_.baseDir);
    for (const HandlerEntry& h : handlers) {
        // The table has a slot per one-byte device type; anything larger has no handler.
        if (h.deviceType >= 0 && h.deviceType < static_cast<int>(params.importTable.size())) {
            params.importTable[static_cast<std::size_t>(h.deviceType)] = h.handler;
        }
    }
    // The stop flag is cleared on every entry, so a StopLink from an earlier call does not cancel
    // this one; a stop meant for a call takes effect only if it comes after that call's Enter.
    stop_ = false;
    return 1;
}

int LinkLibrary::SetDeviceTypes(const std::filesystem::path& iniFile, int deviceType,
                                std::span<const int> types) {
    LinkParams params;
    if (const int r = Enter(iniFile, {}, params); r != 1) {
        return r;
    }
    try {
        // The section is named from the device type through the loaded texts; any exception while
        // reading or writing the file becomes code::kIniIo.
        common::IniFile ini(params.iniFile);
        ini.WriteString(DeviceName(texts_, deviceType), "Types", TypesValue({types.begin(), types.end()}));
        ini.UpdateFile();
    } catch (const std::exception&) {
        return code::kIniIo;
    }
    return 1;
}

int LinkLibrary::WriteObjectToDevice(const std::filesystem::path& iniFile, std::uint8_t command,
                                     std::uint32_t id, const WriteCallbacks& callbacks,
                                     std::span<const std::uint8_t> data) {
    LinkParams params;
    if (const int r = Enter(iniFile, {}, params); r != 1) {
        return r;
    }
    Waiter waiter(env_.clock != nullptr ? *env_.clock : steady_, stop_);
    TLink link(std::move(params), waiter, env_.streams, *log_);
    // A new link is never identified, so CheckPribor always searches, and the search closes the
    // port; the write therefore opens it again.
    if (const int r = link.CheckPribor(); r != 1) {
        return r;
    }
    if (const int r = link.OpenPort(); r != 1) {
        return r;
    }
    const int r = link.WriteObject(command, id, data, callbacks);
    link.ClosePort();
    return r;
}

int LinkLibrary::RequestEntry(TLink& link, std::string_view name, int failCode, ListEntry& entry) {
    // The request and the answer use two separate port sessions; the write sends the 45-byte
    // request object with command 10 and id 0, and every callback accepts.
    if (link.OpenPort() != 1) {
        return code::kPortInit;
    }
    const auto request = BuildRequestObject(name);
    WriteCallbacks wc;
    wc.start = [](const HeaderAnswer&) { return 1; };
    wc.block = [](std::span<const std::uint8_t>, int) { return 1; };
    wc.finish = [](int) { return 1; };
    const int w = link.WriteObject(10, 0, request, wc);
    link.ClosePort();
    // Failures other than a stop become the caller's failCode.
    if (w != 1) {
        return w == code::kStopped ? code::kStopped : failCode;
    }
    if (link.OpenPort() != 1) {
        return code::kPortInit;
    }
    std::array<std::uint8_t, kListBlockSize> answer{};
    // Command 10 with all words 0 returns the found entry as one 71-byte block frame, whose 64
    // payload bytes from offset 5 are parsed.
    const int q = link.SendCommandRepeat(answer, 10, 0, 0, 0, 0);
    link.ClosePort();
    if (q != 1) {
        return q == code::kStopped ? code::kStopped : failCode;
    }
    entry = *ParseListEntry(std::span<const std::uint8_t>(answer).subspan(5, kListEntrySize));
    return 1;
}

int LinkLibrary::ReadByRequest(const std::filesystem::path& iniFile, std::string_view name,
                               std::span<const HandlerEntry> handlers) {
    LinkParams params;
    if (const int r = Enter(iniFile, handlers, params); r != 1) {
        return r;
    }
    Waiter waiter(env_.clock != nullptr ? *env_.clock : steady_, stop_);
    TLink link(std::move(params), waiter, env_.streams, *log_);
    // Any search failure, a stop included, is reported as code::kDeviceNotFound.
    if (link.SearchPribor() != 1) {
        return code::kDeviceNotFound;
    }
    ListEntry entry;
    if (const int r = RequestEntry(link, name, code::kDataRead, entry); r != 1) {
        return r;
    }
    // Routes are not read by this call.
    if (entry.TypeCode() == kRouteType) {
        return code::kNoRouteReader;
    }
    // The work folder, not the current directory: the program never depends on where it was started.
    std::error_code ec;
    // A failure to create the folder is ignored here; it shows up when the file is created.
    std::filesystem::create_directories(link.Params().workDir, ec);
    std::filesystem::path target = link.Params().workDir / ObjectFileName(entry);
    try {
        // The file is published only after the whole read succeeded, under the name
        // PublishUnderFreeName picks, which may differ from target.
        common::PendingNewFile file(target);
        if (link.OpenPort() != 1) {
            return code::kPortInit;
        }
        ReadCallbacks rc;
        rc.start = [](const HeaderAnswer&) { return 1; };
        // A failed write to the file gives code::kCreateTempFile from the block callback; when the
        // read returns that code, it is passed on unchanged.
        rc.block = [&](std::span<const std::uint8_t> payload, int) {
            try {
                file.Write(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
            } catch (const std::exception&) {
                return code::kCreateTempFile;
            }
            return 1;
        };
        rc.finish = [](int) { return 1; };
        const std::uint32_t number = entry.Number();
        // The read uses command 2, the entry's type byte as kind, and the full number including
        // its high part.
        const int result = link.StartRead(2, static_cast<std::uint16_t>(entry.TypeCode()), number, rc);
        link.ClosePort();
        if (result == code::kObjectTooLarge || result == code::kCreateTempFile) {
            return result;
        }
        if (result != 1) {
            return code::kDataRead;
        }
        // A file of the same name (another object of that second, or one an earlier reading left) stays.
        target = PublishUnderFreeName(file, target);
    } catch (const std::exception&) {
        return code::kCreateTempFile;
    }
    // The handler gets the published path and the device type; an exception it throws is logged
    // and becomes code::kProcessingData.
    const ImportHandler handler = link.HandlerForDevice();
    if (!handler) {
        log_->Write("LinkParams.Import==nil 3 " + std::to_string(link.Ident().deviceType));
        return code::kNoImportHandler;
    }
    try {
        return handler(target, static_cast<int>(link.Ident().deviceType));
    } catch (const std::exception& e) {
        log_->Write(std::string("ReadByRequest ErrorProcessingData ") + e.what());
    } catch (...) {
        log_->Write("ReadByRequest ErrorProcessingData");
    }
    return code::kProcessingData;
}

// Only confirms that the name is a route: a route that is found still ends in
// code::kNoRouteReader, while a non-route gives code::kRouteNotFound.
int LinkLibrary::ReadRouteByName(const std::filesystem::path& iniFile, std::string_view name,
                                 std::span<const HandlerEntry> handlers) {
    LinkParams params;
    if (const int r = Enter(iniFile, handlers, params); r != 1) {
        return r;
    }
    Waiter waiter(env_.clock != nullptr ? *env_.clock : steady_, stop_);
    TLink link(std::move(params), waiter, env_.streams, *log_);
    if (link.CheckPribor() != 1) {
        return code::kDeviceNotFound;
    }
    ListEntry entry;
    if (const int r = RequestEntry(link, name, code::kRouteNotFound, entry); r != 1) {
        return r;
    }
    if (entry.TypeCode() != kRouteType) {
        return code::kRouteNotFound;
    }
    return code::kNoRouteReader;
}

int LinkLibrary::IdentifyDevice(const std::filesystem::path& iniFile,
                                std::array<std::uint8_t, kIdentSize>& out) {
    LinkParams params;
    if (const int r = Enter(iniFile, {}, params); r != 1) {
        return r;
    }
    Waiter waiter(env_.clock != nullptr ? *env_.clock : steady_, stop_);
    TLink link(std::move(params), waiter, env_.streams, *log_);
    const int r = link.SearchPribor();
    if (r == 1) {
        // The raw identification block is copied out only on success.
        out = link.IdentBlock();
    }
    return r;
}

int LinkLibrary::DeleteDeviceObject(const std::filesystem::path& iniFile, std::uint32_t number) {
    LinkParams params;
    if (const int r = Enter(iniFile, {}, params); r != 1) {
        return r;
    }
    Waiter waiter(env_.clock != nullptr ? *env_.clock : steady_, stop_);
    TLink link(std::move(params), waiter, env_.streams, *log_);
    if (link.CheckPribor() != 1) {
        return code::kDeviceNotFound;
    }
    if (link.OpenPort() != 1) {
        return code::kPortInit;
    }
    // DeleteObject answers 1 or 0 unless stopped, so any other code from this call comes from the
    // settings, the search or the port.
    const int r = link.DeleteObject(number);
    link.ClosePort();
    if (r == 1) {
        // The instrument needs a moment before it answers again after a delete.
        waiter.Pause(1000);
    }
    return r;
}

int LinkLibrary::StopLink() {
    // Takes effect through the Waiters of a call in progress; the next Enter clears it.
    stop_ = true;
    return 1;
}

int LinkLibrary::EditLinkSettings(const std::filesystem::path& iniFile, int left, int top) {
    // Without a settings editor in the environment nothing is shown and 0 is returned.
    if (!env_.settingsEditor) {
        return 0;
    }
    return env_.settingsEditor(iniFile.empty() ? DefaultIni() : iniFile, left, top);
}

}  // namespace velmar::link

#pragma once
// What the rest of the program asks of the instrument link: name the accepted data types of a device,
// write an object, read an object by its name, identify the device, delete an object, stop, edit the
// settings. Each call reads LINK.INI afresh, opens the port only for its own duration and answers a result
// code; none of them shows a window (the settings editor is installed by the window layer).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "link/LinkLog.hpp"
#include "link/LinkParams.hpp"
#include "link/LinkTexts.hpp"
#include "link/protocol/Link.hpp"

namespace velmar::link {

struct HandlerEntry {
    int deviceType = 0;
    ImportHandler handler;
};

struct LinkEnvironment {
    // The program's base directory: INI/LINK.INI is the default settings file, Temp the default work folder.
    std::filesystem::path baseDir;
    // Null: the steady clock.
    LinkClock* clock = nullptr;
    // Empty: the system's ports.
    StreamFactory streams;
    // Null: a log that keeps its lines in memory.
    LinkLog* log = nullptr;
    // Opens the settings dialog: 1 when confirmed and written, else 0.
    std::function<int(const std::filesystem::path& iniFile, int left, int top)> settingsEditor;
};

class LinkLibrary {
  public:
    explicit LinkLibrary(LinkEnvironment env);

    int SetDeviceTypes(const std::filesystem::path& iniFile, int deviceType, std::span<const int> types);
    int WriteObjectToDevice(const std::filesystem::path& iniFile, std::uint8_t command, std::uint32_t id,
                            const WriteCallbacks& callbacks, std::span<const std::uint8_t> data);
    // Asks the instrument for the object of that name, reads it into the work folder and hands the file to
    // the device's import handler: the handler's result, or -60, -61, -62, -63, -85 (the object announced
    // is too large; nothing was written), -203, and -79 when the handler throws (it never leaves here). A
    // file of the same name in the work folder is kept: the object gets the next free variant of it.
    int ReadByRequest(const std::filesystem::path& iniFile, std::string_view name,
                      std::span<const HandlerEntry> handlers);
    // The same for a route; the route readers are not part of this program yet: -202 once the route is
    // found.
    int ReadRouteByName(const std::filesystem::path& iniFile, std::string_view name,
                        std::span<const HandlerEntry> handlers);
    int IdentifyDevice(const std::filesystem::path& iniFile, std::array<std::uint8_t, kIdentSize>& out);
    int DeleteDeviceObject(const std::filesystem::path& iniFile, std::uint32_t number);
    int StopLink();
    int EditLinkSettings(const std::filesystem::path& iniFile, int left, int top);

    StopFlag& Stop() { return stop_; }
    const LinkTexts& Texts() const { return texts_; }
    LinkLog& Log() { return *log_; }
    // BASE/INI/LINK.INI, found whatever the case of its names.
    std::filesystem::path DefaultIni() const;

  private:
    // Reads the settings and installs the handlers; -66 when the file is not there.
    int Enter(const std::filesystem::path& iniFile, std::span<const HandlerEntry> handlers,
              LinkParams& params);
    int RequestEntry(TLink& link, std::string_view name, int failCode, ListEntry& entry);

    LinkEnvironment env_;
    SteadyClock steady_;
    LinkLog ownLog_;
    LinkLog* log_;
    LinkTexts texts_;
    StopFlag stop_{false};
};

}  // namespace velmar::link

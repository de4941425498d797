#pragma once
// The instrument link as the commands that talk to an instrument open it: the port LINK.INI of the base
// directory selects, or --port tcp:HOST[:PORT] | serial:DEVICE with --baud, the link texts, and the log when
// the user keeps the program's files somewhere. Shared by `link` and `import instrument`, so that both take
// the same port strings.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/Cli.hpp"
#include "common/io/Paths.hpp"
#include "link/LinkLog.hpp"
#include "link/LinkParams.hpp"
#include "link/LinkTexts.hpp"
#include "link/LinkVocabulary.hpp"
#include "link/protocol/Link.hpp"

namespace velmar::cli {

// Set by an interrupt: the transfer under way stops.
inline link::StopFlag gLinkStop{false};
// SIGINT and SIGTERM set gLinkStop.
void InstallLinkInterrupt();

// The port options, for the usage texts.
inline constexpr const char* kLinkPortUsage =
    "PORT: --home BASE (LINK.INI of BASE/INI selects the port), or\n"
    "      --port tcp:HOST[:PORT] | --port serial:DEVICE [--baud N] (no --baud: the automatic search)\n";

// A link failure: the code and its text, exit 2.
struct LinkFailure {
    int code;
};

// An instrument whose protocol version the link does not speak.
struct VersionFailure {
    std::string text;
};

class LinkSession {
  public:
    explicit LinkSession(const Arguments& args) : waiter_(clock_, gLinkStop) {
        const std::optional<std::string_view> home = args.Get("--home");
        const char* env = std::getenv("VELMAR_HOME");
        const std::filesystem::path base = SettingsBase(home);
        // The shipped settings keep their folder as "ini": names are found whatever their case.
        const std::filesystem::path iniDir = common::FindEntryNoCase(base, "INI").value_or(base / "INI");
        texts_ = link::LinkTexts::Load(iniDir);
        link::LinkParams params = link::ReadLinkIni(
            common::FindEntryNoCase(iniDir, "LINK.INI").value_or(iniDir / "LINK.INI"), base);
        if (const auto port = args.Get("--port")) {
            ApplyPort(params, *port);
        }
        if (const auto baud = args.Get("--baud")) {
            const int code = link::CodeOfBaud(static_cast<int>(ParseCount("--baud", *baud, 1, 10000000)));
            if (code < 0) {
                throw UsageError("--baud: not a speed of the list: " + std::string(*baud));
            }
            params.baudCode = code;
        }
        // The log goes where the user keeps the program's files, never into the shipped settings.
        if (home || (env != nullptr && *env != '\0')) {
            log_ = link::LinkLog::OpenIn(base / "log");
        }
        link_ = std::make_unique<link::TLink>(std::move(params), waiter_, link::SystemStreams(), log_);
    }

    link::TLink& Link() { return *link_; }
    const link::LinkTexts& Texts() const { return texts_; }

    void Check(int code) {
        if (code != 1) {
            throw LinkFailure{code};
        }
    }
    void Identify() { Check(link_->SearchPribor()); }
    // Lists and objects are read only in the protocol versions the link speaks.
    void RequireKnownProtocol() {
        const std::uint32_t v = link_->Ident().protocolVersion;
        if (!link::IsKnownProtocol(v)) {
            std::string text = texts_.Get("MainForm", v < 106 ? "ErrorVersionDown" : "ErrorVersionUp");
            if (const auto at = text.find("%s"); at != std::string::npos) {
                text.replace(at, 2, link::VersionText(v));
            }
            throw VersionFailure{text};
        }
    }
    void Open() { Check(link_->OpenPort()); }

    // Reads object `entry` (its data type from the list), handing each block to `write`; the bytes read.
    // A `write` that throws fails the read as a temporary file that cannot be written would. Throws
    // LinkFailure.
    std::uint64_t ReadObject(const link::ListEntry& entry,
                             const std::function<void(std::string_view)>& write) {
        std::uint64_t bytes = 0;
        link::ReadCallbacks cb;
        cb.start = [](const link::HeaderAnswer&) { return 1; };
        cb.block = [&](std::span<const std::uint8_t> payload, int) {
            try {
                write(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
            } catch (const std::exception&) {
                return link::code::kCreateTempFile;
            }
            bytes += payload.size();
            return 1;
        };
        cb.finish = [](int) { return 1; };
        const int r = link_->StartRead(2, static_cast<std::uint16_t>(entry.TypeCode()), entry.Number(), cb);
        if (r != 1 && r != link::code::kEmptyObject) {
            throw LinkFailure{r};
        }
        return bytes;
    }

    std::vector<link::ListEntry> List() {
        std::vector<link::ListEntry> entries;
        const int r = link_->ReadList(entries, {});
        if (r != 1 && r != link::code::kEmptyObject) {
            throw LinkFailure{r};
        }
        return entries;
    }

  private:
    static void ApplyPort(link::LinkParams& params, std::string_view port) {
        if (port.starts_with("tcp:")) {
            std::string_view rest = port.substr(4);
            params.portKind = link::PortKind::kEthernet;
            params.ethernetPort = link::kDefaultEthernetPort;
            // HOST, HOST:PORT, [V6]:PORT
            std::string host(rest);
            if (const auto close = rest.rfind(']');
                rest.starts_with("[") && close != std::string_view::npos) {
                host = std::string(rest.substr(1, close - 1));
                if (close + 1 < rest.size() && rest[close + 1] == ':') {
                    params.ethernetPort =
                        static_cast<int>(ParseCount("--port", rest.substr(close + 2), 1, 65535));
                }
            } else if (const auto colon = rest.rfind(':');
                       colon != std::string_view::npos && rest.find(':') == colon) {
                host = std::string(rest.substr(0, colon));
                params.ethernetPort =
                    static_cast<int>(ParseCount("--port", rest.substr(colon + 1), 1, 65535));
            }
            if (host.empty()) {
                throw UsageError("--port: no host in " + std::string(port));
            }
            params.ip = host;
        } else if (port.starts_with("serial:") && port.size() > 7) {
            params.portKind = link::PortKind::kCom;
            params.comPort = 1;
            params.comDevices[0] = std::string(port.substr(7));
            params.baudCode = 0;
        } else {
            throw UsageError("--port: expected tcp:HOST[:PORT] or serial:DEVICE, not " + std::string(port));
        }
    }

    link::SteadyClock clock_;
    link::Waiter waiter_;
    link::LinkTexts texts_;
    link::LinkLog log_;
    std::unique_ptr<link::TLink> link_;
};

}  // namespace velmar::cli

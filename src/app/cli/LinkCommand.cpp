// velmar-cli link identify|list|read|delete: the instrument from the command line, through the same link
// the program uses. The port is the one LINK.INI of the base directory selects, or --port. A failure of the
// link ends with exit code 2 and the link's result code and text on stderr.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"
#include "link/LinkLog.hpp"
#include "link/LinkParams.hpp"
#include "link/LinkTexts.hpp"
#include "link/LinkVocabulary.hpp"
#include "link/protocol/Link.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

// Shared by the signal handler and the Waiter that each LinkSession builds from it.
link::StopFlag gStop{false};

// C linkage, as std::signal expects of a handler. It does nothing but set gStop; the link, through
// its Waiter, is what ends the transfer.
extern "C" void OnInterrupt(int) {
    gStop = true;
}

// Printed to stdout with exit 0 for --help, and to stderr with exit 1 when no subcommand is given
// or the command line is wrong.
void PrintLinkUsage(std::FILE* out) {
    std::fputs(
        "usage:\n"
        "  velmar-cli link identify [PORT]\n"
        "  velmar-cli link list [PORT]\n"
        "  velmar-cli link read N [N ...] --out DIR [PORT]\n"
        "  velmar-cli link delete N [PORT]\n"
        "PORT: --home BASE (LINK.INI of BASE/INI selects the port), or\n"
        "      --port tcp:HOST[:PORT] | --port serial:DEVICE [--baud N] (no --baud: the automatic search)\n"
        "an interrupt stops the transfer; a failed read leaves no file\n",
        out);
}

// A link failure: the code and its text, exit 2.
struct LinkFailure {
    // Thrown with the link's result code by Check, List and Read; RunLinkCommand closes the port
    // and prints the code with its ResultText.
    int code;
};

// An instrument whose protocol version the link does not speak.
struct VersionFailure {
    // The message is already worded from the MainForm texts; it is printed with code 0, since no
    // link code applies.
    std::string text;
};

// Builds the TLink a subcommand works through, from the base directory's LINK.INI and from --port
// and --baud. Members are initialised in declaration order, so clock_ exists before waiter_ takes
// it, and log_ is opened before link_ is made with it.
class LinkSession {
  public:
    // Settings are read before the port options, so --port and --baud override what LINK.INI
    // chose; a UsageError from either leaves no link made.
    LinkSession(const Arguments& args) : waiter_(clock_, gStop) {
        const std::optional<std::string_view> home = args.Get("--home");
        const char* env = std::getenv("VELMAR_HOME");
        const fs::path base = SettingsBase(home);
        // The shipped settings keep their folder as "ini": names are found whatever their case.
        const fs::path iniDir = common::FindEntryNoCase(base, "INI").value_or(base / "INI");
        texts_ = link::LinkTexts::Load(iniDir);
        // The base directory is passed too; when no LINK.INI is found under any case, the
        // upper-case name is used.
        link::LinkParams params = link::ReadLinkIni(
            common::FindEntryNoCase(iniDir, "LINK.INI").value_or(iniDir / "LINK.INI"), base);
        if (const auto port = args.Get("--port")) {
            ApplyPort(params, *port);
        }
        if (const auto baud = args.Get("--baud")) {
            // A speed in 1 to 10000000 that CodeOfBaud does not list gives a negative code and a
            // UsageError. This runs after ApplyPort, so it replaces the 0 that serial:DEVICE sets.
            const int code = link::CodeOfBaud(static_cast<int>(ParseCount("--baud", *baud, 1, 10000000)));
            if (code < 0) {
                throw UsageError("--baud: not a speed of the list: " + std::string(*baud));
            }
            params.baudCode = code;
        }
        // The log goes where the user keeps the program's files, never into the shipped settings.
        if (home || (env != nullptr && *env != '\0')) {
            // Only when the base came from --home or a non-empty $VELMAR_HOME, the same cases in
            // which SettingsBase does not fall back to the shipped settings; otherwise log_ stays
            // default-constructed.
            log_ = link::LinkLog::OpenIn(base / "log");
        }
        link_ = std::make_unique<link::TLink>(std::move(params), waiter_, link::SystemStreams(), log_);
    }

    link::TLink& Link() { return *link_; }
    const link::LinkTexts& Texts() const { return texts_; }

    // 1 is the link's success code; every other code is thrown as a LinkFailure.
    void Check(int code) {
        if (code != 1) {
            throw LinkFailure{code};
        }
    }
    // SearchPribor fills Ident(), which RequireKnownProtocol and the identify output read, so
    // every subcommand calls this first.
    void Identify() { Check(link_->SearchPribor()); }
    // Lists and objects are read only in the protocol versions the link speaks.
    void RequireKnownProtocol() {
        const std::uint32_t v = link_->Ident().protocolVersion;
        if (!link::IsKnownProtocol(v)) {
            // Versions below 106 get the ErrorVersionDown text and all others ErrorVersionUp; only
            // the first %s takes the version text.
            std::string text = texts_.Get("MainForm", v < 106 ? "ErrorVersionDown" : "ErrorVersionUp");
            if (const auto at = text.find("%s"); at != std::string::npos) {
                text.replace(at, 2, link::VersionText(v));
            }
            throw VersionFailure{text};
        }
    }
    void Open() { Check(link_->OpenPort()); }

    std::vector<link::ListEntry> List() {
        std::vector<link::ListEntry> entries;
        // kEmptyObject is accepted, and the list returned may then be empty.
        const int r = link_->ReadList(entries, {});
        if (r != 1 && r != link::code::kEmptyObject) {
            throw LinkFailure{r};
        }
        return entries;
    }

  private:
    // tcp:host keeps kDefaultEthernetPort; tcp:host:5000 gives port 5000; tcp:[::1]:5000 gives
    // host ::1 and port 5000; tcp:fe80::1, with several colons and no brackets, is all host with
    // the default port; tcp::80 has no host and is a UsageError.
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

std::uint32_t ParseObjectNumber(std::string_view text) {
    return static_cast<std::uint32_t>(ParseCount("object number", text, 0, 0xFFFFFFFFL));
}

// This only identifies: there is no protocol check and no OpenPort, so it also answers for an
// instrument whose protocol the link does not speak.
int Identify(LinkSession& s) {
    s.Identify();
    const link::Identification& id = s.Link().Ident();
    JsonWriter json;
    json.BeginObject();
    json.Field("device_type", id.deviceType);
    json.Field("device_name", link::DeviceName(s.Texts(), id.deviceType));
    json.Field("serial", id.serial);
    json.Field("program_version", link::VersionText(id.programVersion));
    json.Field("protocol_version", link::VersionText(id.protocolVersion));
    json.Field("protocol", id.protocolVersion);
    json.Field("flash", id.flash);
    json.Field("eeprom", id.eeprom);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

// The order is required: Identify, RequireKnownProtocol, Open, then List. The port is closed
// before the JSON is printed; if List throws, the LinkFailure handler closes it.
int List(LinkSession& s) {
    s.Identify();
    s.RequireKnownProtocol();
    s.Open();
    const std::vector<link::ListEntry> entries = s.List();
    s.Link().ClosePort();
    JsonWriter json;
    json.BeginArray();
    for (const link::ListEntry& e : entries) {
        json.BeginObject(true);
        json.Field("number", e.Number());
        json.Field("shown_number", e.shownNumber);
        json.Field("data_type", e.dataType);
        json.Field("date", link::DateText(link::NormalizeDate(e.date)));
        json.Field("parent", e.parent);
        json.Field("name", ValidUtf8(e.name));
        json.EndObject();
    }
    json.EndArray();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

int Read(LinkSession& s, const Arguments& args) {
    const auto out = args.Get("--out");
    if (!out || args.plain.size() < 2) {
        throw UsageError("link read needs object numbers and --out DIR");
    }
    std::vector<std::uint32_t> numbers;
    // All numbers are parsed and the directory is made before the instrument is searched, so a bad
    // number is a usage error and the instrument is never reached.
    for (std::size_t i = 1; i < args.plain.size(); ++i) {
        numbers.push_back(ParseObjectNumber(args.plain[i]));
    }
    const fs::path dir{std::string(*out)};
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The error from create_directories is not looked at; only whether a directory exists
    // afterwards counts, so an existing DIR is accepted.
    if (!fs::is_directory(dir, ec)) {
        throw CommandError("cannot create the directory " + dir.string());
    }
    s.Identify();
    s.RequireKnownProtocol();
    s.Open();
    // The list gives each object's data type, which the instrument wants with the read.
    const std::vector<link::ListEntry> entries = s.List();
    JsonWriter json;
    json.BeginArray();
    for (const std::uint32_t number : numbers) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const link::ListEntry& e) { return e.Number() == number; });
        // A number missing from the list ends the command with exit 2; files for numbers earlier
        // on the line have already been published and stay.
        if (it == entries.end()) {
            throw CommandError("the instrument has no object " + std::to_string(number));
        }
        const fs::path target = dir / link::ObjectFileName(*it);
        // The object is built under a hidden name and appears only when complete.
        common::PendingNewFile file(target);
        std::uint64_t bytes = 0;
        link::ReadCallbacks cb;
        cb.start = [](const link::HeaderAnswer&) { return 1; };
        // A failed write goes back to the link as kCreateTempFile, which ends the read with that
        // code; bytes counts only payload that was written.
        cb.block = [&](std::span<const std::uint8_t> payload, int) {
            try {
                file.Write(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
            } catch (const std::exception&) {
                return link::code::kCreateTempFile;
            }
            bytes += payload.size();
            return 1;
        };
        cb.finish = [](int) { return 1; };
        const int r = s.Link().StartRead(2, static_cast<std::uint16_t>(it->TypeCode()), number, cb);
        // kEmptyObject counts as success here, so the loop goes on to TryPublish just as it does
        // for a full object.
        if (r != 1 && r != link::code::kEmptyObject) {
            throw LinkFailure{r};
        }
        // A false result is reported as the target already existing, with exit 2.
        if (!file.TryPublish(target)) {
            throw CommandError("the file " + target.string() + " exists already");
        }
        json.BeginObject(true);
        json.Field("number", number);
        json.Field("path", ValidUtf8(target.string()));
        json.Field("bytes", bytes);
        json.EndObject();
    }
    s.Link().ClosePort();
    json.EndArray();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

// Unlike list and read, there is no protocol check. The port is closed before the result is
// checked, so a failed delete leaves it closed as well.
int Delete(LinkSession& s, const Arguments& args) {
    if (args.plain.size() != 2) {
        throw UsageError("link delete needs one object number");
    }
    const std::uint32_t number = ParseObjectNumber(args.plain[1]);
    s.Identify();
    s.Open();
    const int r = s.Link().DeleteObject(number);
    s.Link().ClosePort();
    s.Check(r);
    JsonWriter json;
    json.BeginObject();
    json.Field("number", number);
    json.Field("deleted", 1);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

}  // namespace

// All subcommands share one option table, so --out is accepted by each but used only by read;
// plain[0] names the subcommand.
int RunLinkCommand(std::span<const std::string_view> argv) {
    static constexpr std::string_view kWithValue[] = {"--home", "--port", "--baud", "--out"};
    static constexpr std::string_view kFlags[] = {"--help"};
    try {
        const Arguments args = SplitArguments(argv, kWithValue, kFlags);
        if (args.Has("--help") || args.plain.empty()) {
            PrintLinkUsage(args.Has("--help") ? stdout : stderr);
            return args.Has("--help") ? kExitOk : kExitUsage;
        }
        const std::string_view what = args.plain[0];
        if (what != "identify" && what != "list" && what != "read" && what != "delete") {
            throw UsageError("unknown link command: " + std::string(what));
        }
        if ((what == "identify" || what == "list") && args.plain.size() != 1) {
            throw UsageError("link " + std::string(what) + " takes no arguments");
        }
        // Installed before the session is built, so an interrupt during the search already sets
        // gStop.
        std::signal(SIGINT, OnInterrupt);
        std::signal(SIGTERM, OnInterrupt);
        LinkSession session(args);
        // The inner try keeps `session` in scope for the LinkFailure handler, which closes its
        // port; UsageError and CommandError pass through to the outer handlers.
        try {
            if (what == "identify") {
                return Identify(session);
            }
            if (what == "list") {
                return List(session);
            }
            if (what == "read") {
                return Read(session, args);
            }
            return Delete(session, args);
        } catch (const VersionFailure& f) {
            // The text may span lines; the error stays on one.
            std::string text = f.text;
            // Line breaks become spaces and \r is dropped, so the message stays a single line on
            // stderr.
            std::replace(text.begin(), text.end(), '\n', ' ');
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            std::fprintf(stderr, "velmar-cli link %.*s: 0 %s\n", static_cast<int>(what.size()), what.data(),
                         text.c_str());
            return kExitFailure;
        } catch (const LinkFailure& f) {
            session.Link().ClosePort();
            const std::string text = link::ResultText(session.Texts(), f.code);
            std::fprintf(stderr, "velmar-cli link %.*s: %d %s\n", static_cast<int>(what.size()), what.data(),
                         f.code, text.c_str());
            return kExitFailure;
        }
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli link: %s\n", e.what());
        PrintLinkUsage(stderr);
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli link: %s\n", e.what());
        return kExitFailure;
    }
}

}  // namespace velmar::cli

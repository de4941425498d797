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
#include "app/cli/LinkSession.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"
#include "link/LinkLog.hpp"
#include "link/LinkParams.hpp"
#include "link/LinkTexts.hpp"
#include "link/LinkVocabulary.hpp"
#include "link/protocol/Link.hpp"
#include "link/protocol/ObjectFiles.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

// Printed to stdout for --help and to stderr for usage errors, followed by the shared port
// options.
void PrintLinkUsage(std::FILE* out) {
    std::fputs(
        "usage:\n"
        "  velmar-cli link identify [PORT]\n"
        "  velmar-cli link list [PORT]\n"
        "  velmar-cli link read N [N ...] --out DIR [PORT]\n"
        "  velmar-cli link delete N [PORT]\n",
        out);
    std::fputs(kLinkPortUsage, out);
    std::fputs("an interrupt stops the transfer; a failed read leaves no file\n", out);
}

// Object numbers may take the full unsigned 32-bit range, 0 to 0xFFFFFFFF.
std::uint32_t ParseObjectNumber(std::string_view text) {
    return static_cast<std::uint32_t>(ParseCount("object number", text, 0, 0xFFFFFFFFL));
}

// Runs only the identification exchange, without Open, and prints what the link reports, with the
// device name and version texts resolved.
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

// Order of calls: identify, refuse an unknown protocol, open, then list. The port is closed before
// the JSON is printed.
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

// Checks the arguments, every object number and the output directory before the instrument is
// touched. A bad argument therefore fails without any transfer.
int Read(LinkSession& s, const Arguments& args) {
    const auto out = args.Get("--out");
    if (!out || args.plain.size() < 2) {
        throw UsageError("link read needs object numbers and --out DIR");
    }
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 1; i < args.plain.size(); ++i) {
        numbers.push_back(ParseObjectNumber(args.plain[i]));
    }
    const fs::path dir{std::string(*out)};
    std::error_code ec;
    // An existing directory is fine. Errors go into ec, and only the is_directory result decides.
    fs::create_directories(dir, ec);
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
    // All numbers are looked up in one listing. A number that is not on the instrument throws when
    // the loop reaches it, and files already published for earlier numbers stay.
    for (const std::uint32_t number : numbers) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const link::ListEntry& e) { return e.Number() == number; });
        if (it == entries.end()) {
            throw CommandError("the instrument has no object " + std::to_string(number));
        }
        // The object is built under a hidden name and appears only when complete; a file of the same name
        // (another object of that type and second, or an earlier read) stays, and the object takes the next
        // free variant of the name.
        common::PendingNewFile file(dir / link::ObjectFileName(*it));
        // ReadObject hands each block it receives to the pending file as it arrives and returns
        // the total byte count.
        const std::uint64_t bytes = s.ReadObject(*it, [&](std::string_view block) { file.Write(block); });
        // The published path can differ from file.Target() when that name is already taken, so the
        // path actually used is the one reported.
        const fs::path target = link::PublishUnderFreeName(file, file.Target());
        json.BeginObject(true);
        json.Field("number", number);
        json.Field("path", ValidUtf8(target.string()));
        json.Field("bytes", bytes);
        json.EndObject();
    }
    // The port is closed once, after the last object. A LinkFailure part-way is closed in
    // RunLinkCommand.
    s.Link().ClosePort();
    json.EndArray();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

// Unlike list and read, this makes no protocol check before Open.
int Delete(LinkSession& s, const Arguments& args) {
    if (args.plain.size() != 2) {
        throw UsageError("link delete needs one object number");
    }
    const std::uint32_t number = ParseObjectNumber(args.plain[1]);
    s.Identify();
    s.Open();
    const int r = s.Link().DeleteObject(number);
    s.Link().ClosePort();
    // The result is checked only after ClosePort, so the port is closed whatever the delete
    // returned.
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
        // Argument counts for read and delete are checked inside those functions, after the
        // session is created.
        if ((what == "identify" || what == "list") && args.plain.size() != 1) {
            throw UsageError("link " + std::string(what) + " takes no arguments");
        }
        // The interrupt handler is installed before the session is built, so the whole transfer
        // can be stopped.
        InstallLinkInterrupt();
        // A failure while the session is built is outside the inner try. It ends in the outer
        // catches, not with a link result code.
        LinkSession session(args);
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
            // Newlines become spaces and carriage returns are removed, so "a\r\nb" prints as "a
            // b". A version failure is printed with code 0.
            std::replace(text.begin(), text.end(), '\n', ' ');
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            std::fprintf(stderr, "velmar-cli link %.*s: 0 %s\n", static_cast<int>(what.size()), what.data(),
                         text.c_str());
            return kExitFailure;
        } catch (const LinkFailure& f) {
            // The port may have been opened before the failure, so it is closed before the result
            // text is printed.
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

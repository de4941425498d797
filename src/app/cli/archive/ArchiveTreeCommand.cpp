// velmar-cli archive tree: loads a directory as an archive root, with the expert-system slots of the
// program's MAIN.INI, and prints the tree the browser would show, as indented text or nested JSON.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "app/cli/Cli.hpp"
#include "app/cli/CliTexts.hpp"
#include "app/cli/Commands.hpp"
#include "archive/ArchiveTree.hpp"
#include "common/StringTable.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;

// Prints the help for all three archive subcommands; RunArchiveCommand sends it to stderr with the
// usage exit code when no arguments are given, and to stdout with success for "help" or "--help".
void PrintArchiveUsage(std::FILE* out) {
    std::fputs(
        "usage:\n"
        "  velmar-cli archive tree DIR [--json] [--depth N] [--home BASE]\n"
        "  velmar-cli archive pack NODE OUT.7z\n"
        "    NODE    a measurement file, a machine, a station or the archive directory; machines bring\n"
        "            their passports and name sets; OUT is never replaced\n"
        "    DIR     the archive directory (it replaces MAIN.INI Path)\n"
        "    --home  the program's base directory (its INI/MAIN.INI names the expert systems); default\n"
        "            $VELMAR_HOME, else the shipped settings\n"
        "  velmar-cli archive trend MACHINE_DIR --channel N [--csv] [--band LOW:HIGH] [--home BASE]\n"
        "    the RMS value and colour state of channel N in every measurement of the machine, oldest\n"
        "    first, as a JSON array (or CSV); --band adds the velocity power in that band (Hz)\n",
        out);
}

// Options gathered by ParseTreeArguments; depth stays -1 unless --depth gives a value of 0 or
// more, and home stays empty unless --home is given, in which case SettingsBase receives it.
struct TreeOptions {
    fs::path directory;
    bool json = false;
    int depth = -1;
    std::optional<std::string_view> home;
};

// Options may come in any order, but exactly one plain argument, the archive directory, is
// accepted. A word of more than two characters starting with "--" that is not a known option is
// refused, while "--" itself, being only two characters, is taken as the directory.
TreeOptions ParseTreeArguments(std::span<const std::string_view> args) {
    TreeOptions options;
    bool haveDirectory = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Moves i past the option's value so the value is not read again as an argument; an option
        // given as the last word has no value and is refused.
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= args.size()) {
                throw UsageError(common::FormatText(text::kNeedsAValue, {arg}));
            }
            return args[++i];
        };
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--depth") {
            const std::string_view text = value();
            int depth = 0;
            // The whole text must be digits: "12" gives 12, "12x" fails the end-pointer check,
            // "+3" is not accepted by from_chars, and "-1" parses but is refused by the sign
            // check.
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), depth);
            if (ec != std::errc() || ptr != text.data() + text.size() || depth < 0) {
                throw UsageError(common::FormatText(text::kDepthNumber, {text}));
            }
            options.depth = depth;
        } else if (arg == "--home") {
            options.home = value();
        } else if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            throw UsageError(common::FormatText(text::kPackUnknownOption, {arg}));
        } else if (!haveDirectory) {
            options.directory = fs::path(std::string(arg));
            haveDirectory = true;
        } else {
            throw UsageError(common::LoadText(text::kOneArchiveDir));
        }
    }
    if (!haveDirectory) {
        throw UsageError(common::LoadText(text::kNoArchiveDir));
    }
    return options;
}

// JSON is built by hand with two spaces per indent level. A child sits inside the "children" array
// one level deeper than inner, so it is called with indent + 2: for the root (indent 0), a child
// starts after four spaces and gets pad of four, so its closing brace lines up with its opening
// one.
void AppendJson(std::string& out, const archive::ArchiveTreeEntry& entry, int indent) {
    const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    const std::string inner(static_cast<std::size_t>(indent + 1) * 2, ' ');
    out += "{\n";
    out += inner + "\"level\": " + std::to_string(entry.level) + ",\n";
    out += inner + "\"kind\": ";
    // Kind, name and path go through ValidUtf8 before being quoted; level, state and channel are
    // written as bare numbers.
    AppendJsonString(out, ValidUtf8(entry.kind));
    out += ",\n" + inner + "\"name\": ";
    AppendJsonString(out, ValidUtf8(entry.name));
    out += ",\n" + inner + "\"path\": ";
    AppendJsonString(out, ValidUtf8(entry.path));
    out += ",\n" + inner + "\"state\": " + std::to_string(entry.state) + ",\n";
    out += inner + "\"enabled\": " + (entry.enabled ? "true" : "false") + ",\n";
    // The "channel" key appears only for entries that carry a channel, so readers must treat it as
    // optional.
    if (entry.channel) {
        out += inner + "\"channel\": " + std::to_string(*entry.channel) + ",\n";
    }
    out += inner + "\"children\": [";
    for (std::size_t i = 0; i < entry.children.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        out += inner + "  ";
        AppendJson(out, entry.children[i], indent + 2);
    }
    // A node with no children closes as "[]" on the same line; otherwise the bracket goes on its
    // own line at inner's indent.
    out += entry.children.empty() ? "]\n" : "\n" + inner + "]\n";
    out += pad + "}";
}

// Writes one line per entry, depth first, each level indented by two more spaces than its parent;
// the name is quoted and the path is not.
void AppendText(std::string& out, const archive::ArchiveTreeEntry& entry, int indent) {
    out.append(static_cast<std::size_t>(indent) * 2, ' ');
    out += std::to_string(entry.level) + " " + entry.kind + " \"" + ValidUtf8(entry.name) + "\" " +
           ValidUtf8(entry.path) + " state=" + std::to_string(entry.state) +
           (entry.enabled ? " enabled" : " disabled");
    if (entry.channel) {
        out += " channel=" + std::to_string(*entry.channel);
    }
    out += '\n';
    for (const archive::ArchiveTreeEntry& child : entry.children) {
        AppendText(out, child, indent + 1);
    }
}

// Steps run in order: parse, check the directory, open a session on the settings base with this
// directory as the archive, check that the base has MAIN.INI, load the tree, then print it.
int RunTree(std::span<const std::string_view> args) {
    const TreeOptions options = ParseTreeArguments(args);
    std::error_code ec;
    if (!fs::is_directory(options.directory, ec)) {
        // A plain runtime_error, so RunArchiveCommand reports it with the failure code, not the
        // usage code.
        throw std::runtime_error("not a directory: " + options.directory.string());
    }
    // The settings only name the expert systems here; no conversion is asked for.
    const fs::path base = fs::absolute(SettingsBase(options.home));
    session::ProgramSessionOptions sessionOptions;
    sessionOptions.baseDir = base;
    sessionOptions.archiveDirectory = options.directory;
    session::ProgramSession session(std::move(sessionOptions));
    // Checked after the session is built, because the MAIN.INI path comes from session.Program().
    if (!fs::is_regular_file(session.Program().mainIni, ec)) {
        throw std::runtime_error("no INI/MAIN.INI in " + base.string());
    }
    archive::TProgDBLevel& root = session.OpenArchive();
    // Listing changes nothing on disk, not even a machine's stored colour state.
    root.SetStatesWritten(false);
    const archive::ArchiveTreeEntry tree = archive::DescribeTree(root, options.depth);
    std::string out;
    if (options.json) {
        AppendJson(out, tree, 0);
        out += '\n';
    } else {
        AppendText(out, tree, 0);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // A failed flush, for example on a closed pipe, turns an otherwise complete listing into the
    // failure exit code.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace

// Dispatches on the first word and turns exceptions into exit codes: UsageError gives the usage
// code with a hint to read the help, and any other std::exception gives the failure code with the
// subcommand named.
int RunArchiveCommand(std::span<const std::string_view> args) {
    if (args.empty() || args.front() == "help" || args.front() == "--help") {
        PrintArchiveUsage(args.empty() ? stderr : stdout);
        return args.empty() ? kExitUsage : kExitOk;
    }
    const std::string_view sub = args.front();
    try {
        if (sub == "tree") {
            // subspan(1) drops the subcommand word, so each subcommand sees only its own
            // arguments.
            return RunTree(args.subspan(1));
        }
        if (sub == "pack") {
            return RunArchivePack(args.subspan(1));
        }
        if (sub == "trend") {
            return RunArchiveTrend(args.subspan(1));
        }
        throw UsageError(common::FormatText(text::kUnknownArchiveCommand, {sub}));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "velmar-cli archive: %s (см. velmar-cli archive help)\n", error.what());
        return kExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmar-cli archive %.*s: %s\n", static_cast<int>(sub.size()), sub.data(),
                     error.what());
        return kExitFailure;
    }
}

}  // namespace velmar::cli

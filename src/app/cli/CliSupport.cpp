// The helpers every velmar-cli command shares (Cli.hpp): numbers, arguments, settings and the JSON writer.

#include "app/cli/Cli.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "app/cli/CliTexts.hpp"
#include "common/ProgramContext.hpp"
#include "common/StringTable.hpp"

namespace velmar::cli {

namespace fs = std::filesystem;

namespace {

// The program's own directory, read through the /proc/self/exe link; if that link cannot be read,
// the current directory is used, and if that fails too, an empty path.
fs::path ExecutableDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

}  // namespace

// With no format given, std::to_chars writes the shortest form that reads back exactly, in the C
// locale: 0.1 gives "0.1" and 1e21 gives "1e+21"; 64 bytes is more than any double needs.
std::string Real(double v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::optional<double> ParseNumber(std::string_view text) {
    // std::from_chars accepts neither leading blanks nor a "+", so both are stripped first; a
    // trailing \r from a CRLF line goes too, so " +2.5\r" reads as 2.5.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // An empty text, trailing junk such as "2.5x", a value out of range, and the "inf" and "nan"
    // that from_chars accepts all give nothing.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// Unlike ParseNumber, nothing is trimmed and no "+" is allowed: " 3" or "3x" is a UsageError, as
// is any value outside [low, high] or beyond long.
long ParseCount(std::string_view option, std::string_view text, long low, long high) {
    long v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || v < low || v > high) {
        throw UsageError(common::FormatText(text::kNotAValidNumber, {option, text}));
    }
    return v;
}

// If an option is repeated, the first pair wins; a flag's value is empty, and Has is still true
// for it.
std::optional<std::string_view> Arguments::Get(std::string_view name) const {
    for (const auto& [key, value] : options) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

Arguments SplitArguments(std::span<const std::string_view> args, std::span<const std::string_view> withValue,
                         std::span<const std::string_view> flags) {
    Arguments result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Only words longer than "--" count as options, so a lone "--" or "-x" stays plain. A
        // value option takes the next argument whatever it is: "--out --json" sets --out to
        // "--json".
        if (a.size() > 2 && a.substr(0, 2) == "--") {
            if (std::find(withValue.begin(), withValue.end(), a) != withValue.end()) {
                if (i + 1 >= args.size()) {
                    throw UsageError(common::FormatText(text::kNeedsAValue, {a}));
                }
                result.options.emplace_back(a, args[++i]);
            } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
                result.options.emplace_back(a, "");
            } else {
                throw UsageError(common::FormatText(text::kPackUnknownOption, {a}));
            }
        } else {
            result.plain.push_back(a);
        }
    }
    return result;
}

fs::path SettingsBase(std::optional<std::string_view> home) {
    if (home) {
        return fs::path(std::string(*home));
    }
    // An empty $VELMAR_HOME counts as unset.
    if (const char* env = std::getenv("VELMAR_HOME"); env != nullptr && *env != '\0') {
        return fs::path(env);
    }
    return common::ResourceDirectory(ExecutableDirectory());
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The length the lead byte announces; 0xC0, 0xC1, 0xF5 and above, and stray continuation
        // bytes 0x80 to 0xBF give 0 and are replaced.
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // These are the UTF-8 bytes of U+FFFD. Only the lead byte is consumed, so a cut
            // sequence E2 82 at the end of the text becomes two U+FFFD, one per byte.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Bytes from 0x80 up pass unchanged, so the output is valid JSON only if `text` is valid UTF-8;
// the commands here pass texts from disk and the instrument through ValidUtf8 first.
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void JsonWriter::Key(std::string_view key) {
    Separate();
    AppendJsonString(out_, key);
    out_ += ": ";
    // Set so that the value which follows adds neither a comma nor a line break after the ": ".
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
    Separate();
    AppendJsonString(out_, text);
}

void JsonWriter::Integer(std::int64_t v) {
    Separate();
    out_ += std::to_string(v);
}

void JsonWriter::Number(double v) {
    Separate();
    out_ += std::isfinite(v) ? Real(v) : "null";
}

// Runs before every key, value and opened container. The first item of a level gets no comma, and
// each item of an indented level starts its own line at that level's depth.
void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) {
        return;
    }
    Level& level = levels_.back();
    if (!level.empty) {
        out_ += level.compact ? ", " : ",";
    }
    level.empty = false;
    if (!level.compact) {
        Newline();
    }
}

void JsonWriter::Open(char c, bool compact) {
    Separate();
    out_ += c;
    // Compactness is inherited, so containers inside a compact row stay on its line; Separate ran
    // before the push, which places the bracket as an item of the parent.
    levels_.push_back({true, compact || (!levels_.empty() && levels_.back().compact)});
}

void JsonWriter::Close(char c) {
    const Level level = levels_.back();
    // Popped before Newline, so the closing bracket sits one step left of the items; an empty
    // container comes out as {} or [] with no line break inside.
    levels_.pop_back();
    if (!level.empty && !level.compact) {
        Newline();
    }
    out_ += c;
}

void JsonWriter::Newline() {
    out_ += '\n';
    out_.append(2 * levels_.size(), ' ');
}

}  // namespace velmar::cli

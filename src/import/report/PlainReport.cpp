/*
 * Writes a report as Windows-1251 bytes and reads such bytes back as preview lines.
 * PlainReportBytes converts each document line and gives it a terminator, and WritePlainReport
 * puts the result at the given path. PreviewLines splits a file's bytes into lines and runs each
 * kept line through ConvertPseudoGraphics. Only after that does it convert to UTF-8, since the
 * pseudo-graphics rules compare Windows-1251 byte codes.
 */
#include "import/report/PlainReport.hpp"

#include <optional>
#include <system_error>

#include "common/codec/Codepage.hpp"
#include "common/io/FileGateway.hpp"

namespace velmar::import::report {

namespace {

// The Windows-1251 byte values that ConvertPseudoGraphics compares against and writes.
constexpr char kEmDash = '\x97';
constexpr char kBrokenBar = '\xA6';
constexpr char kNotSign = '\xAC';

bool IsRuleChar(char c) {
    return c == '-' || c == '+' || c == kNotSign;
}

// Letters and digits of Windows-1251: ASCII ones, Cyrillic (0xC0 .. 0xFF) and Ё/ё.
bool IsWordChar(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 ||
           c == 0xA8 || c == 0xB8;
}

}  // namespace

std::string PlainReportBytes(const ReportDocument& document) {
    std::string bytes;
    for (const std::string& line : document.Lines()) {
        bytes += common::Utf8ToCp1251(line);
        bytes += "\x0A\x0D";
    }
    // The open text, the line not yet ended, is appended with no terminator.
    bytes += common::Utf8ToCp1251(document.OpenText());
    return bytes;
}

std::filesystem::path PlainReportPath(const std::filesystem::path& baseDirectory) {
    return baseDirectory / "BASE" / "report.txt";
}

void WritePlainReport(const std::filesystem::path& path, const ReportDocument& document) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        throw std::system_error(ec, path.string());
    }
    // The parent directory is created first so that the replacement has a directory to write into.
    common::ReplaceFileAtomic(path, PlainReportBytes(document));
}

std::string ConvertPseudoGraphics(std::string_view in) {
    const std::size_t n = in.size();
    // at returns nullopt past the end, so a look-ahead from the last byte compares unequal to
    // every character.
    auto at = [&](std::size_t i) -> std::optional<char> {
        return i < n ? std::optional<char>(in[i]) : std::nullopt;
    };
    // A dash belongs to a rule when a rule character stands beside it.
    auto ruleDash = [&](std::size_t i) {
        if (at(i) != '-') {
            return false;
        }
        const auto next = at(i + 1);
        return (next && IsRuleChar(*next)) || (i > 0 && IsRuleChar(in[i - 1]));
    };
    // Tests read the original `in`, except in the '+' case, which looks at out[i-1], the previous
    // byte after conversion.
    std::string out(in);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = in[i];
        const std::optional<char> next = at(i + 1);
        switch (c) {
            case '-':
                if (ruleDash(i)) {
                    out[i] = kEmDash;
                }
                break;
            case kNotSign:
                out[i] = kEmDash;
                break;
            case kBrokenBar:
                out[i] = '|';
                break;
            // Example "L--": at position 0 the next byte is '-', and ruleDash(1) holds because
            // another '-' follows, so the L becomes an em dash.
            case 'L':
            case 'T':
                // A corner starts a rule; inside a word ("TL-2") it is a letter.
                if (next == '-' && ruleDash(i + 1) && (i == 0 || !IsWordChar(in[i - 1]))) {
                    out[i] = kEmDash;
                }
                break;
            // Traces: in "--+--" the plus follows a converted dash and becomes an em dash; "+--"
            // at the line start becomes '|'; a plus before a blank or at the line end becomes '|';
            // "+5" stays.
            case '+':
                if (next && IsWordChar(*next)) {
                    break;  // a sign ("+5") or a plus inside a text
                }
                if (next != '-') {
                    out[i] = '|';
                } else if (i == 0 || out[i - 1] == ' ') {
                    out[i] = '|';
                } else if (out[i - 1] == kEmDash) {
                    out[i] = kEmDash;
                }
                break;
            default:
                break;
        }
    }
    return out;
}

// A CR LF pair ends one line and leaves an empty slice between the two bytes, which is dropped
// like any empty line.
std::vector<std::string> PreviewLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The `<=` lets a last line without a terminator be read; after a trailing terminator start
    // equals the size, the slice is empty, and the loop breaks.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        // The cut counts bytes, which in Windows-1251 are characters, and is done before
        // conversion to UTF-8 can lengthen the line.
        if (!line.empty() && line.front() != '\x0C') {
            line = line.substr(0, kMaxPreviewLine);
            lines.push_back("   " + common::Cp1251ToUtf8(ConvertPseudoGraphics(line)));
        }
        if (end == bytes.size()) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace velmar::import::report

#pragma once
// What every velmar-cli subcommand shares: exit codes, the two kinds of failure, option parsing, number
// formatting, the JSON writer, and where the program's settings are looked for.
//
// A subcommand takes the arguments after its own name and returns the exit code: 0 done, 1 wrong usage,
// 2 a file that cannot be read or written (one line on stderr says why).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmar::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitFailure = 2;

// A wrong command line: exit code 1.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A failure that ends the command with a one-line message and exit code 2.
class CommandError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// ---- numbers ----

// The shortest text that reads back as exactly `v` (exports keep full precision), never locale-dependent.
std::string Real(double v);

// A decimal number, surrounding blanks and a leading "+" allowed; nothing for anything else, infinities and
// NaN included.
std::optional<double> ParseNumber(std::string_view text);

// A whole number in [low, high]; UsageError naming `option` otherwise.
long ParseCount(std::string_view option, std::string_view text, long low, long high);

// ---- arguments ----

// Options ("--name value" or flags) and the remaining plain arguments.
struct Arguments {
    std::vector<std::string_view> plain;
    std::vector<std::pair<std::string_view, std::string_view>> options;

    std::optional<std::string_view> Get(std::string_view name) const;
    bool Has(std::string_view name) const { return Get(name).has_value(); }
};

// Splits `args` by the options a command knows; any other "--word" is a UsageError, as is a value option at
// the end of the line.
Arguments SplitArguments(std::span<const std::string_view> args, std::span<const std::string_view> withValue,
                         std::span<const std::string_view> flags);

// ---- settings ----

// The program's base directory for a command: `home` (its --home) as given, else $VELMAR_HOME, else the
// settings shipped with the program. Never created nor seeded: the command line only reads settings.
std::filesystem::path SettingsBase(std::optional<std::string_view> home);

// ---- JSON ----

// Texts from the disk may hold bytes that are not UTF-8 (a directory name copied from another system):
// each such byte becomes U+FFFD, so that the output stays valid.
std::string ValidUtf8(std::string_view text);

// `text` as a quoted JSON string; control characters escaped, other bytes copied as they are.
void AppendJsonString(std::string& out, std::string_view text);

// Indented JSON; a container opened as compact (a table row) stays on one line.
class JsonWriter {
  public:
    void BeginObject(bool compact = false) { Open('{', compact); }
    void EndObject() { Close('}'); }
    void BeginArray(bool compact = false) { Open('[', compact); }
    void EndArray() { Close(']'); }

    void Key(std::string_view key);
    void String(std::string_view text);
    void Integer(std::int64_t v);
    // JSON has no NaN or infinity; a damaged file may hold them, and they are written as null.
    void Number(double v);

    template <typename T>
    void Field(std::string_view key, T value) {
        Key(key);
        if constexpr (std::is_floating_point_v<T>) {
            Number(value);
        } else if constexpr (std::is_integral_v<T>) {
            Integer(static_cast<std::int64_t>(value));
        } else {
            String(value);
        }
    }

    const std::string& Text() const { return out_; }

  private:
    struct Level {
        bool empty = true;
        bool compact = false;
    };

    void Separate();
    void Open(char c, bool compact);
    void Close(char c);
    void Newline();

    std::string out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

}  // namespace velmar::cli

#pragma once
// The technological parameters of a measurement as a person edits them: up to 50 values named by the
// machine's passport (parameter n is the file's table entry 69 + n), and the measurement's comment.
//
// The file's table has 50 entries for every identifier, not only these: imports keep values of their own
// there. Writing therefore touches only the parameters that were edited, never evicts an entry it does not
// own, and refuses the whole write, saying which parameters did not fit, when the table has no room left.

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::archive {

inline constexpr int kTechParamsShown = 50;
// The file's table identifier of parameter n (1 .. 50).
inline constexpr int TechParamId(int n) {
    return 69 + n;
}
// The longest comment, in cp1251 bytes.
inline constexpr std::size_t kMaxCommentBytes = 50;

using TechParamValues = std::array<std::optional<double>, kTechParamsShown>;

struct TechParamSheet {
    std::vector<std::string> names;  // from the passport: parameter n is names[n - 1]
    TechParamValues values;          // recorded values of parameters 1 .. 50
    std::string comment;
    bool readOnly = false;  // the read-only attribute, or a file of the old version
};

// The recorded values and comment of `file` under the passport's `names`. Nothing when the file cannot be
// opened or its table and description cannot be read.
std::optional<TechParamSheet> ReadTechParamSheet(const std::filesystem::path& file,
                                                 std::vector<std::string> names);

// One change to the table: a value for the entry `id`, or its removal.
struct TechParamEdit {
    int id = 0;
    std::optional<double> value;
    bool operator==(const TechParamEdit&) const = default;
};

// What a dialog showing `before` writes when the user leaves `after`: a value that differs from the
// recorded one (or has none recorded), and the removal of a value the user cleared. Unchanged rows and
// rows the user left empty are not written, so nothing fills the table with zeros.
std::vector<TechParamEdit> TechParamChanges(const TechParamValues& before, const TechParamValues& after);

enum class TechParamStatus {
    kDone,
    kReadOnly,   // nothing written
    kTableFull,  // nothing written; notStored lists the identifiers that found no free entry
    kMisfits,    // the comment has characters cp1251 cannot hold (detail); nothing written
    kTooLong,    // the comment is longer than kMaxCommentBytes; nothing written
    kBadValue,   // a value that is not a finite number; nothing written
    kFailed,     // cannot be read or written: detail says why
};

struct TechParamResult {
    TechParamStatus status = TechParamStatus::kDone;
    std::string detail;
    std::vector<int> notStored;
    bool Ok() const { return status == TechParamStatus::kDone; }
};

// Applies `edits` to the table in one write, then the comment (when given and different) to the
// description. Every check is made before anything is written.
TechParamResult WriteTechParamEdits(const std::filesystem::path& file, std::span<const TechParamEdit> edits,
                                    const std::optional<std::string>& comment);

}  // namespace velmar::archive

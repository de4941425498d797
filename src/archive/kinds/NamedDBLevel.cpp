/*
 * Gives archive nodes a name kept in memory and cut to kMaxNameLength, and orders them by that
 * name ignoring case, with Ё after Е. Rename runs an edit dialog through UiPort. It loops until
 * the user cancels, keeps the text, or enters a name that fits cp1251, is not blank and is free
 * among the siblings. SetName then stores the name through StoreName before changing memory and
 * sending Renamed; the base StoreName accepts every name. While the dialog runs, the parent's
 * child filter is narrowed to this node's kind, and it is restored afterwards, also when an
 * exception escapes.
 */
#include "archive/kinds/NamedDBLevel.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "archive/TextIds.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/UiPort.hpp"
#include "common/codec/Codepage.hpp"

namespace velmar::archive {

namespace {

// Code points of UTF-8 text; a byte that starts no valid sequence stands for itself.
std::vector<std::uint32_t> CodePoints(std::string_view text) {
    std::vector<std::uint32_t> points;
    points.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte decides the length: 110xxxxx means two bytes, 1110xxxx three and 11110xxx
        // four. A continuation byte, a byte of F8 or above, or a sequence running past the end is
        // taken as one code point equal to that byte.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        if (length == 0 || i + length > text.size()) {
            points.push_back(c);
            ++i;
            continue;
        }
        // Example: "Д" is D0 94. 0xD0 & 0x1F = 0x10, shifted by 6 and joined with 0x94 & 0x3F =
        // 0x14, gives 0x414.
        std::uint32_t cp = length == 1   ? c
                           : length == 2 ? (c & 0x1Fu)
                           : length == 3 ? (c & 0x0Fu)
                                         : (c & 0x07u);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3Fu);
        }
        // On a bad continuation byte only the lead byte is used up, and the next byte is decoded
        // afresh.
        if (!valid) {
            points.push_back(c);
            ++i;
            continue;
        }
        points.push_back(cp);
        i += length;
    }
    return points;
}

// Alphabetical weight: Ё (U+0401) sorts right after Е (U+0415), everything else by code point.
std::uint64_t Weight(std::uint32_t cp) {
    constexpr std::uint32_t kYo = 0x0401;
    constexpr std::uint32_t kYe = 0x0415;
    // Doubling leaves the odd weights free: Е weighs 0x82A, Ё 0x82B and Ж 0x82C. So Ё falls
    // between Е and Ж instead of before А, which its code point 0x401 would give.
    return cp == kYo ? std::uint64_t{kYe} * 2 + 1 : std::uint64_t{cp} * 2;
}

void ShowError(common::UiPort* ui, int textId) {
    if (ui != nullptr) {
        ui->MessageDialog(common::LoadText(textId), common::DialogType::Error, common::kButtonOk);
    }
}

}  // namespace

CompareResult CompareNamesNoCase(std::string_view a, std::string_view b) {
    // Both names are upper-cased first and then compared by code point, not by byte.
    const std::vector<std::uint32_t> pa = CodePoints(common::UpperCase(a));
    const std::vector<std::uint32_t> pb = CodePoints(common::UpperCase(b));
    const std::size_t n = std::min(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t wa = Weight(pa[i]);
        const std::uint64_t wb = Weight(pb[i]);
        if (wa != wb) {
            return wa < wb ? CompareResult::Less : CompareResult::Greater;
        }
    }
    // A name that is a prefix of the other sorts first: "АБ" comes before "АБВ".
    if (pa.size() == pb.size()) {
        return CompareResult::Equal;
    }
    return pa.size() < pb.size() ? CompareResult::Less : CompareResult::Greater;
}

// Names are cut to kMaxNameLength on every way in: construction, AssignName and SetName.
TNamedDBLevel::TNamedDBLevel(ArchiveContext& context, TDBLevel* parent, std::string_view name)
    : TDBLevel(context, parent), name_(common::Utf8Prefix(name, kMaxNameLength)) {
    SetFlags(kDefaultFlags);
}

std::string TNamedDBLevel::GetName() const {
    return name_;
}

bool TNamedDBLevel::HasName(std::string_view name) const {
    return name_ == name;
}

// The base accepts every name without storing it.
bool TNamedDBLevel::StoreName(const std::string&) {
    return true;
}

// Changes memory only: nothing is stored and no Renamed event is sent, unlike SetName.
void TNamedDBLevel::AssignName(std::string_view name) {
    name_ = common::Utf8Prefix(name, kMaxNameLength);
}

bool TNamedDBLevel::SetName(std::string_view name) {
    std::string newName = common::Utf8Prefix(name, kMaxNameLength);
    // Compared after the cut, so a longer text with the same prefix counts as unchanged and stores
    // nothing.
    if (newName == name_) {
        return true;
    }
    // Stored first: when the file cannot take the name, memory and disk must not disagree.
    if (!StoreName(newName)) {
        return false;
    }
    name_ = newName;
    Notify(NodeEvent::Renamed, newName);
    return true;
}

bool TNamedDBLevel::IsAcceptableName(std::string_view name) {
    const std::string trimmed = common::TrimSpaces(name);
    // Judged after trimming: blank text, "?" and text with any character outside cp1251 are
    // refused.
    return !trimmed.empty() && trimmed != "?" && common::Cp1251Misfits(trimmed).empty();
}

bool TNamedDBLevel::RefuseUnstorableName(std::string_view name) const {
    const std::string misfits = common::Cp1251Misfits(name);
    if (misfits.empty()) {
        return false;
    }
    // Without a UiPort the name is still refused, only silently.
    if (common::UiPort* ui = Context().ui) {
        ui->MessageDialog(common::FormatText(common::text::kCharactersNotInCp1251, {misfits}),
                          common::DialogType::Error, common::kButtonOk);
    }
    return true;
}

RenameResult TNamedDBLevel::Rename() {
    RenameResult result = RenameResult::NotRenamed;
    TDBLevel* parent = Parent();
    std::uint16_t savedFilter = 0;
    if (parent != nullptr) {
        const int kind = GetLevelKind();
        // Only kinds 0 to 15 have a bit in the 16-bit filter; any other kind gets an empty filter.
        const std::uint16_t ownKind = kind >= 0 && kind <= 15 ? static_cast<std::uint16_t>(1u << kind) : 0;
        // The previous filter is kept so that both the normal path and the exception path can put
        // it back.
        savedFilter = parent->SetChildFilter(ownKind);
    }
    try {
        std::string offered = GetName();
        for (;;) {
            std::string text = offered;
            const int maxLength = MaxTextLength(kPromptRename);
            if (!EditText(GetPromptText(kPromptRename), text, HelpContext(kPromptRename), maxLength,
                          maxLength)) {
                break;
            }
            // Names are read back trimmed from the files; keep what will be read.
            text = common::TrimSpaces(text);
            // Text equal to what was offered (the current name at first, later the last rejected
            // entry) ends the loop without a rename.
            if (text == offered) {
                break;
            }
            // A character the INF file cannot hold would be stored as "?": a name of only such characters
            // reads back as "no name" and the node with everything below it vanishes.
            if (RefuseUnstorableName(text)) {
                // The rejected text is offered again so it can be corrected rather than retyped.
                offered = text;
                continue;
            }
            if (!IsAcceptableName(text)) {
                ShowError(Context().ui, text::kNameEmpty);
                offered = text;
                continue;
            }
            // A node without a parent skips the clash check.
            if (parent == nullptr || parent->FindNameOrPathClash(this, text, {}) == Clash::None) {
                if (SetName(text)) {
                    result = RenameResult::Renamed;
                }
                // The loop ends even when SetName fails, and the result stays NotRenamed.
                break;
            }
            ShowError(Context().ui, text::kNameExists);
            offered = text;
        }
    } catch (...) {
        if (parent != nullptr) {
            parent->SetChildFilter(savedFilter);
        }
        throw;
    }
    if (parent != nullptr) {
        parent->SetChildFilter(savedFilter);
    }
    return result;
}

bool TNamedDBLevel::EditText(const std::string& prompt, std::string& text, int, int maxLength,
                             int resultLength) {
    common::UiPort* ui = Context().ui;
    if (ui == nullptr) {
        return false;
    }
    // Text is cut to maxLength before it is offered and again after editing, then cut to
    // resultLength.
    std::string edited = maxLength > 0 ? common::Utf8Prefix(text, static_cast<std::size_t>(maxLength)) : text;
    // A cancelled dialog, like a missing UiPort, returns false and leaves text as it was.
    if (!ui->EditText(std::string(), prompt, edited)) {
        return false;
    }
    if (maxLength > 0) {
        edited = common::Utf8Prefix(edited, static_cast<std::size_t>(maxLength));
    }
    if (resultLength > 0) {
        edited = common::Utf8Prefix(edited, static_cast<std::size_t>(resultLength));
    }
    text = std::move(edited);
    return true;
}

int TNamedDBLevel::MaxTextLength(int prompt) const {
    // Both name prompts use the name limit; any other prompt falls back to the base limit.
    if (prompt == kPromptRename || prompt == kPromptName) {
        return kMaxNameLength;
    }
    return TDBLevel::MaxTextLength(prompt);
}

CompareResult TNamedDBLevel::Compare(const TDBLevel* other) const {
    const CompareResult byLevel = CompareLevelKind(other);
    if (byLevel != CompareResult::Equal || other == nullptr) {
        return byLevel;
    }
    // Within the same level kind, nodes are ordered by name as CompareNamesNoCase gives.
    return CompareNamesNoCase(GetName(), other->GetName());
}

bool TNamedDBLevel::DiffersFrom(const TDBLevel& other) const {
    return !common::EqualsNoCase(GetName(), other.GetName());
}

}  // namespace velmar::archive

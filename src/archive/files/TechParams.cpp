/*
 * Loads a measurement file's technological parameter table and comment for editing, works out
 * which rows changed, and writes those changes back. ReadTechParamSheet takes the first table
 * entry of each of the 50 identifiers, in passport order. TechParamChanges compares two value
 * arrays row by row and turns the rows that differ into edits. WriteTechParamEdits checks every
 * edit and the comment before it opens the file. It then applies the edits to a copy of the table,
 * removals first, and stores the table and the description together while it holds the file open.
 */
#include "archive/files/TechParams.hpp"

#include <algorithm>
#include <cmath>

#include "archive/TextIds.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

// Only EFailOpenFile becomes an empty result; any other exception leaves this function.
std::optional<TechParamSheet> ReadTechParamSheet(const fs::path& file, std::vector<std::string> names) {
    try {
        TZamerFile zamer = TZamerFile::OpenFile(file);
        TechParamSheet sheet;
        sheet.names = std::move(names);
        // Names beyond the 50 shown parameters are dropped; a shorter list is kept as it is.
        if (sheet.names.size() > static_cast<std::size_t>(kTechParamsShown)) {
            sheet.names.resize(kTechParamsShown);
        }
        const ZamerTechParams table = zamer.GetTechParams();
        for (int n = 1; n <= kTechParamsShown; ++n) {
            // The first entry of an identifier counts, as every reader of the table takes it.
            const auto it = std::find_if(table.begin(), table.end(),
                                         [&](const ZamerTechParam& e) { return e.id == TechParamId(n); });
            if (it != table.end()) {
                // Parameter n lands in slot n - 1: n = 1 is identifier 70 in values[0]. An
                // identifier missing from the table leaves its slot empty.
                sheet.values[static_cast<std::size_t>(n - 1)] = it->value;
            }
        }
        sheet.comment = zamer.GetDescription().Comment();
        sheet.readOnly = zamer.IsReadOnly() || zamer.Version() != TZamerFile::kVersion301;
        return sheet;
    } catch (const EFailOpenFile&) {
        return std::nullopt;
    }
}

std::vector<TechParamEdit> TechParamChanges(const TechParamValues& before, const TechParamValues& after) {
    std::vector<TechParamEdit> edits;
    for (int n = 1; n <= kTechParamsShown; ++n) {
        const auto& old = before[static_cast<std::size_t>(n - 1)];
        const auto& now = after[static_cast<std::size_t>(n - 1)];
        // Compared as stored: a value typed again as it was is no change.
        const bool same = old.has_value() == now.has_value() && (!old || *old == *now);
        if (!same) {
            edits.push_back({TechParamId(n), now});
        }
    }
    return edits;
}

TechParamResult WriteTechParamEdits(const fs::path& file, std::span<const TechParamEdit> edits,
                                    const std::optional<std::string>& comment) {
    for (const TechParamEdit& edit : edits) {
        // Identifier 0 marks a free entry and so can never be edited, and entries store
        // identifiers as int16, so only nonzero values in the int16 range pass.
        if (edit.id == 0 || edit.id < -32768 || edit.id > 32767) {
            return {TechParamStatus::kBadValue, common::FormatText(text::kTechParamBadValue, {edit.id}), {}};
        }
        if (edit.value && !std::isfinite(*edit.value)) {
            return {TechParamStatus::kBadValue, common::FormatText(text::kTechParamBadValue, {edit.id}), {}};
        }
    }
    if (comment) {
        // The detail of a kMisfits result is the text that cp1251 cannot hold.
        if (std::string misfits = common::Cp1251Misfits(*comment); !misfits.empty()) {
            return {TechParamStatus::kMisfits, std::move(misfits), {}};
        }
        // The limit is measured after conversion: a Cyrillic letter is two bytes in UTF-8 but one
        // in cp1251.
        if (common::Utf8ToCp1251(*comment).size() > kMaxCommentBytes) {
            return {TechParamStatus::kTooLong, std::to_string(kMaxCommentBytes), {}};
        }
    }
    try {
        TZamerFile zamer = TZamerFile::OpenFile(file);
        if (zamer.IsReadOnly() || zamer.Version() != TZamerFile::kVersion301) {
            return {TechParamStatus::kReadOnly, file.string(), {}};
        }
        // One handle stays open across the table read and the write; if an exception leaves early,
        // the file object's destructor closes it.
        zamer.Hold();
        ZamerTechParams table = zamer.GetTechParams();
        std::vector<int> notStored;
        // Removals first, so that their entries can take new values.
        for (const TechParamEdit& edit : edits) {
            if (!edit.value) {
                // Every entry with the identifier is cleared, duplicates included, so the value
                // search below cannot find a stale copy.
                for (ZamerTechParam& entry : table) {
                    if (entry.id == edit.id) {
                        entry = {};
                    }
                }
            }
        }
        for (const TechParamEdit& edit : edits) {
            if (!edit.value) {
                continue;
            }
            auto it =
                std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.id == edit.id; });
            // An existing entry is updated in place; only a new identifier takes the first free
            // entry.
            if (it == table.end()) {
                it = std::find_if(table.begin(), table.end(), [](const auto& e) { return e.id == 0; });
            }
            if (it == table.end()) {
                // The loop goes on, so that every identifier that did not fit is reported at once.
                notStored.push_back(edit.id);
                continue;
            }
            *it = {static_cast<std::int16_t>(edit.id), *edit.value};
        }
        if (!notStored.empty()) {
            // Only the copy of the table has changed, so the file is left as it was.
            return {TechParamStatus::kTableFull, {}, std::move(notStored)};
        }
        ZamerDescription description = zamer.GetDescription();
        // An absent comment means that the stored one is kept.
        const bool commentChanged = comment && *comment != description.Comment();
        if (commentChanged) {
            description.SetComment(*comment);
        }
        // One write for both, so that a failure cannot leave the values stored and the comment not.
        if (!edits.empty() || commentChanged) {
            zamer.SetTechParamsAndDescription(table, description);
        }
        zamer.Release();
        return {};
    } catch (const EAbort&) {
        return {TechParamStatus::kReadOnly, file.string(), {}};
    } catch (const std::exception& error) {
        return {TechParamStatus::kFailed, error.what(), {}};
    }
}

}  // namespace velmar::archive

/*
 * Keeps the parameter values as loaded (before_) and as last accepted (after_), and the comment in
 * both states. Take moves the user's texts into the accepted state, while Edits and CommentEdit
 * derive what differs between the two. TechParamsReport turns a model and the grid's texts into
 * report rows.
 */
#include "ui/editors/details/TechParamModel.hpp"

#include <cmath>

#include "common/codec/Codepage.hpp"
#include "common/codec/Numbers.hpp"

namespace velmar::ui {

TechParamModel::TechParamModel(std::vector<std::string> names, const archive::TechParamValues& values,
                               std::string comment)
    : names_(std::move(names)), before_(values), after_(values), comment_(comment), newComment_(comment) {
    // Names past kTechParamsShown are dropped, so RowCount never exceeds it.
    if (names_.size() > static_cast<std::size_t>(archive::kTechParamsShown)) {
        names_.resize(archive::kTechParamsShown);
    }
}

std::string TechParamModel::ValueText(int row) const {
    const auto& value = before_[static_cast<std::size_t>(row)];
    return value ? common::FormatRealExact(*value) : std::string();
}

std::optional<TechParamModel::BadCell> TechParamModel::Take(const std::vector<std::string>& cells,
                                                            const std::string& comment) {
    // Parsing works on a copy, so a bad cell returns before after_ and newComment_ change.
    archive::TechParamValues after = before_;
    // Cells beyond RowCount are ignored, and rows without a cell keep their loaded value.
    for (int row = 0; row < RowCount() && row < static_cast<int>(cells.size()); ++row) {
        const std::string text = common::TrimSpaces(cells[static_cast<std::size_t>(row)]);
        auto& value = after[static_cast<std::size_t>(row)];
        if (text.empty()) {
            value.reset();
            continue;
        }
        double parsed = 0;
        if (!common::ParseReal(text, parsed) || !std::isfinite(parsed)) {
            return BadCell{row, text};
        }
        // A value shown and left as it was is kept bit for bit, not as its text reads back.
        if (!(before_[static_cast<std::size_t>(row)] && ValueText(row) == text)) {
            value = parsed;
        }
    }
    after_ = after;
    newComment_ = comment;
    return std::nullopt;
}

std::vector<archive::TechParamEdit> TechParamModel::Edits() const {
    return archive::TechParamChanges(before_, after_);
}

std::optional<std::string> TechParamModel::CommentEdit() const {
    // An unchanged comment yields nothing, so no comment change is passed on.
    if (newComment_ == comment_) {
        return std::nullopt;
    }
    return newComment_;
}

import::report::TechParamsDocument TechParamsReport(const TechParamModel& model,
                                                    const std::vector<std::string>& valueTexts){
    import::report::TechParamsDocument params;
params.rows.push_back({"", "", ""});
for (int row = 0; row < model.RowCount(); ++row) {
    const auto at = static_cast<std::size_t>(row);
    params.rows.push_back(
        {model.Name(row), " = ",
         common::TrimSpaces(at < valueTexts.size() ? valueTexts[at] : model.ValueText(row))});
}
return params;
}  // namespace velmar::ui

}  // namespace velmar::ui

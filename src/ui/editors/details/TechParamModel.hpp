#pragma once
// What the technological-parameter dialog decides, without Qt: the rows (one per parameter the passport
// names), the texts they start with, the parsing of what the user typed, and the edits that go to the file.
// The dialog takes its inputs only through this model, so that the import's distribution dialog can fill
// one from its own records and show the same window.

#include <optional>
#include <string>
#include <vector>

#include "archive/files/TechParams.hpp"
#include "import/report/Printouts.hpp"

namespace velmar::ui {

class TechParamModel {
  public:
    TechParamModel(std::vector<std::string> names, const archive::TechParamValues& values,
                   std::string comment);

    int RowCount() const { return static_cast<int>(names_.size()); }
    const std::string& Name(int row) const { return names_[static_cast<std::size_t>(row)]; }
    // The value as first shown: exact (it reads back as the stored number), empty when none is recorded.
    std::string ValueText(int row) const;
    const std::string& Comment() const { return comment_; }

    struct BadCell {
        int row = 0;
        std::string text;
    };
    // Takes the texts the user left in the value cells (one per row; blank clears the value; "," or "." as
    // the decimal sign) and the comment. The first cell that is no finite number, when there is one; the
    // model then stays as it was.
    std::optional<BadCell> Take(const std::vector<std::string>& cells, const std::string& comment);

    // The changes to write after Take: edited and cleared values only.
    std::vector<archive::TechParamEdit> Edits() const;
    // The new comment, when it differs from the one shown.
    std::optional<std::string> CommentEdit() const;

  private:
    std::vector<std::string> names_;
    archive::TechParamValues before_;
    archive::TechParamValues after_;
    std::string comment_;
    std::string newComment_;
};

// The parameters as the reports print them: per row of the model its name, " = " and the value text as the
// dialog's grid holds it (`valueTexts`, one per row; a missing one is the model's own text). Row 0 is the
// header row the printout leaves out. The dialog and velmar-cli both print from this.
import::report::TechParamsDocument TechParamsReport(const TechParamModel& model,
                                                    const std::vector<std::string>& valueTexts);

}  // namespace velmar::ui

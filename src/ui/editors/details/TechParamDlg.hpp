#pragma once
// The technological parameters and the comment of a measurement. The window shows a TechParamModel and
// hands what the user confirmed to a store function; it knows no file. "Запись" keeps the window open, with
// the reason shown, when a value is no number or the store refuses.

#include <functional>
#include <optional>
#include <string>

#include <QDialog>

#include "archive/files/TechParams.hpp"
#include "import/report/Printouts.hpp"
#include "ui/editors/details/TechParamModel.hpp"

class QLineEdit;
class QTableWidget;

namespace velmar::common {
class UiPort;
}

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::ui {

class TTechParamDlg final : public QDialog {
    Q_OBJECT

  public:
    using Store = std::function<archive::TechParamResult(const std::vector<archive::TechParamEdit>& edits,
                                                         const std::optional<std::string>& comment)>;
    // Prints the table through the reports; without one "Печать" prints the table on a printer directly.
    using ReportPrinter = std::function<void(const import::report::TechParamsDocument& params)>;

    TTechParamDlg(TechParamModel model, Store store, common::UiPort& ui, QWidget* parent = nullptr);

    QTableWidget* ParamStringGrid() const noexcept { return grid_; }
    QLineEdit* EditComment() const noexcept { return comment_; }
    const TechParamModel& Model() const noexcept { return model_; }
    void SetHelpHandler(std::function<void()> help) { help_ = std::move(help); }
    void SetReportPrinter(ReportPrinter printer) { reportPrinter_ = std::move(printer); }

    // The table as the reports print it, values as they stand in the grid (edited or not). The
    // measurement's name is the caller's to add.
    import::report::TechParamsDocument ReportDocument() const;

    void accept() override;
    // The table as HTML, for printing.
    QString TableHtml() const;

  private:
    void Print();

    TechParamModel model_;
    Store store_;
    common::UiPort& ui_;
    QTableWidget* grid_ = nullptr;
    QLineEdit* comment_ = nullptr;
    std::function<void()> help_;
    ReportPrinter reportPrinter_;
};

// Commands 10 and 219 of a measurement: the passport's parameter names, the file's values, the dialog.
// `print` prints the parameters' report; without it the dialog prints on a printer directly.
void EditTechParams(archive::TDBLevel& node, common::UiPort& ui, QWidget* parent, std::function<void()> help,
                    TTechParamDlg::ReportPrinter print = {});

}  // namespace velmar::ui

/*
 * Asks the technological parameters before a distribution: the dialog is built from the model's
 * parameter names with empty values, its apply callback turns the edits into a TechParamInput, and
 * the result is returned only when the dialog was accepted and the callback stored an input.
 */
#include "ui/link/ImportTechParams.hpp"

#include <QTableWidget>

#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/Numbers.hpp"
#include "ui/editors/details/TechParamDlg.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

std::optional<import::TechParamInput> AskImportTechParams(const import::DistributionModel& model,
                                                          common::UiPort& ui, QWidget* parent,
                                                          const std::function<void(QDialog*)>& opened) {
    const std::vector<std::string> names = model.TechParamNames();
    TechParamModel params(names, archive::TechParamValues{}, std::string());
    std::optional<import::TechParamInput> input;
    TTechParamDlg dialog(
        std::move(params),
        [&input](const std::vector<archive::TechParamEdit>& edits,
                 const std::optional<std::string>& comment) {
            import::TechParamInput in;
            for (const archive::TechParamEdit& e : edits) {
                // Parameter ids start at 1, so id 1 fills values[0]. Ids outside the array are
                // skipped, and a parameter left empty becomes 0.0.
                const int n = e.id - archive::TechParamId(1);
                if (n >= 0 && n < static_cast<int>(in.values.size())) {
                    in.values[static_cast<std::size_t>(n)] = e.value.value_or(0.0);
                }
            }
            in.comment = comment.value_or(std::string());
            // The comment goes into the file as Windows-1251: what it cannot hold is refused here, and the
            // dialog stays open with what was typed.
            if (std::string misfits = common::Cp1251Misfits(in.comment); !misfits.empty()) {
                // Here `input` stays unset. A refused attempt followed by a cancel therefore
                // returns nothing.
                return archive::TechParamResult{archive::TechParamStatus::kMisfits, std::move(misfits), {}};
            }
            // `input` is set only on an accepted apply, and that is what exec's result is checked
            // against below.
            input = std::move(in);
            return archive::TechParamResult{};
        },
        ui, parent);
    QString caption = Text(text::kImportTechParamsCaption);
    if (model.Machine() != nullptr) {
        caption += QStringLiteral(" [") + QStr(model.Machine()->GetName()) + QStringLiteral("]");
    }
    dialog.setWindowTitle(caption);
    // The shaft speed as the passport or the marker gives it; every other value starts at 0.
    QTableWidget* grid = dialog.ParamStringGrid();
    for (int r = 0; r < grid->rowCount(); ++r) {
        // Row 0 takes the shaft frequency multiplied by 60, e.g. 25 gives 1500. The formatted text
        // is trimmed of padding.
        const QString value = r == 0
                                  ? QStr(common::FormatCompact(10, model.ShaftFrequency() * 60.0)).trimmed()
                                  : QStringLiteral("0");
        // A row may lack a value cell; one is then created so that every row shows its starting
        // value.
        if (QTableWidgetItem* item = grid->item(r, 1)) {
            item->setText(value);
        } else {
            grid->setItem(r, 1, new QTableWidgetItem(value));
        }
    }
    if (opened) {
        opened(&dialog);
    }
    // A dialog that was accepted but never went through a successful apply, or that was closed
    // from outside through `opened`, yields nothing.
    if (dialog.exec() != QDialog::Accepted || !input) {
        return std::nullopt;
    }
    return input;
}

}  // namespace velmar::ui

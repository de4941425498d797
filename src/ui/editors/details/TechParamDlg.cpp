/*
 * Shows a TechParamModel as an editable two-column grid with a comment line, and turns a confirmed
 * edit into a call of the store function. Each refusal is reported and the window stays open.
 * accept reads every value cell back, lets the model parse the cells, then passes the model's
 * edits and comment change to the store. Printing goes through the report printer when one is set;
 * otherwise it renders TableHtml on a printer chosen in a dialog. EditTechParams gathers the
 * names, values and file of a measurement node and runs the dialog modally.
 */
#include "ui/editors/details/TechParamDlg.hpp"

#include <exception>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "archive/TextIds.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/TextIds.hpp"
#include "common/UiPort.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

TTechParamDlg::TTechParamDlg(TechParamModel model, Store store, common::UiPort& ui, QWidget* parent)
    : QDialog(parent), model_(std::move(model)), store_(std::move(store)), ui_(ui) {
    setObjectName(QStringLiteral("TechParamDlg"));
    setWindowTitle(Text(text::kTechParamsCaption));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(model_.RowCount(), 2, this);
    grid_->setObjectName(QStringLiteral("ParamStringGrid"));
    grid_->setHorizontalHeaderLabels({Text(text::kTechParamName), Text(text::kTechParamValue)});
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    for (int row = 0; row < model_.RowCount(); ++row) {
        auto* name = new QTableWidgetItem(QStr(model_.Name(row)));
        // Name cells get only ItemIsEnabled, so they can be neither edited nor selected. Value
        // cells keep the default flags and stay editable.
        name->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(row, 0, name);
        grid_->setItem(row, 1, new QTableWidgetItem(QStr(model_.ValueText(row))));
    }
    grid_->setColumnWidth(1, 140);
    layout->addWidget(grid_);

    auto* form = new QFormLayout();
    comment_ = new QLineEdit(QStr(model_.Comment()), this);
    comment_->setObjectName(QStringLiteral("EditComment"));
    comment_->setMaxLength(static_cast<int>(archive::kMaxCommentBytes));
    form->addRow(Text(text::kComment), comment_);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* record = buttons->addButton(Text(text::kRecord), QDialogButtonBox::AcceptRole);
    record->setObjectName(QStringLiteral("RecordButton"));
    record->setDefault(true);
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    QPushButton* print = buttons->addButton(Text(text::kPrint), QDialogButtonBox::ActionRole);
    print->setObjectName(QStringLiteral("PrintButton"));
    buttons->addButton(Text(text::kHelp), QDialogButtonBox::HelpRole)
        ->setObjectName(QStringLiteral("HelpButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TTechParamDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, &TTechParamDlg::Print);
    // help_ is read at click time, so SetHelpHandler may be called after construction. With no
    // handler set, Help does nothing.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (help_) {
            help_();
        }
    });
    layout->addWidget(buttons);
    resize(560, 480);
}

void TTechParamDlg::accept() {
    std::vector<std::string> cells;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const QTableWidgetItem* item = grid_->item(row, 1);
        // A cell with no item counts as blank, which Take treats as clearing that row's value.
        cells.push_back(item != nullptr ? StdStr(item->text()) : std::string());
    }
    // On a bad cell the model stays unchanged and nothing is stored. The user sees the row's name
    // and the text, the cursor moves to that value cell, and the dialog stays open.
    if (const auto bad = model_.Take(cells, StdStr(comment_->text()))) {
        ui_.MessageDialog(UiFormat(text::kBadParamValue, {model_.Name(bad->row), bad->text}),
                          common::DialogType::Error, common::kButtonOk);
        grid_->setCurrentCell(bad->row, 1);
        return;
    }
    // Only kDone closes the dialog. Every other status ends in the error message below and leaves
    // the grid as typed, so the user can correct it and record again.
    const archive::TechParamResult result = store_(model_.Edits(), model_.CommentEdit());
    std::string message;
    switch (result.status) {
        case archive::TechParamStatus::kDone:
            QDialog::accept();
            return;
        case archive::TechParamStatus::kReadOnly:
            message = UiText(archive::text::kCantWriteReadOnly);
            break;
        case archive::TechParamStatus::kTableFull: {
            std::string names;
            for (const int id : result.notStored) {
                // notStored holds parameter ids. Subtracting the first parameter's id gives the
                // row, so an id equal to TechParamId(1) names row 0; an id outside the grid is
                // shown as its number.
                const int row = id - archive::TechParamId(1);
                names += names.empty() ? "" : ", ";
                names += row >= 0 && row < model_.RowCount() ? model_.Name(row) : std::to_string(id);
            }
            message = UiFormat(text::kTechParamTableFull, {names});
            break;
        }
        case archive::TechParamStatus::kMisfits:
            message = common::FormatText(common::text::kCharactersNotInCp1251, {result.detail});
            break;
        case archive::TechParamStatus::kTooLong:
            message = UiFormat(text::kCommentTooLong, {result.detail});
            break;
        case archive::TechParamStatus::kBadValue:
        // Both statuses share one message that carries the store's detail text.
        case archive::TechParamStatus::kFailed:
            message = UiFormat(text::kParamsNotWritten, {result.detail});
            break;
    }
    ui_.MessageDialog(message, common::DialogType::Error, common::kButtonOk);
}

// Reads the texts now in the grid, so edits not yet recorded are printed too. Every text is
// HTML-escaped before it goes into the markup.
QString TTechParamDlg::TableHtml() const {
    QString html = QStringLiteral("<h3>%1</h3><table border=1 cellspacing=0 cellpadding=4>")
                       .arg(windowTitle().toHtmlEscaped());
    html += QStringLiteral("<tr><th>%1</th><th>%2</th></tr>")
                .arg(Text(text::kTechParamName).toHtmlEscaped(), Text(text::kTechParamValue).toHtmlEscaped());
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const QTableWidgetItem* value = grid_->item(row, 1);
        html += QStringLiteral("<tr><td>%1</td><td align=right>%2</td></tr>")
                    .arg(grid_->item(row, 0)->text().toHtmlEscaped(),
                         value != nullptr ? value->text().toHtmlEscaped() : QString());
    }
    html += QStringLiteral("</table><p>%1: %2</p>")
                .arg(Text(text::kComment).toHtmlEscaped(), comment_->text().toHtmlEscaped());
    return html;
}

import::report::TechParamsDocument TTechParamDlg::ReportDocument() const {std::vector<std::string> values;
// A missing value item becomes an empty text. TechParamsReport then trims each text and puts the
// header row first.
for (int row = 0; row < grid_->rowCount(); ++row) {
    const QTableWidgetItem* value = grid_->item(row, 1);
    values.push_back(value != nullptr ? StdStr(value->text()) : std::string());
}
return TechParamsReport(model_, values);
}  // namespace velmar::ui

void TTechParamDlg::Print() {
    if (reportPrinter_) {
        try {
            // This path leaves the measurement fields to the printer function, which
            // EditTechParams wraps to fill them in.
            reportPrinter_(ReportDocument());
        } catch (const std::exception&) {
            // The report facility tells the user itself what went wrong; the dialog and its edits stay.
        }
        return;
    }
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Cancelling the print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    QTextDocument document;
    document.setHtml(TableHtml());
    document.print(&printer);
}

void EditTechParams(archive::TDBLevel& node, common::UiPort& ui, QWidget* parent, std::function<void()> help,
                    TTechParamDlg::ReportPrinter print) {
    // Only measurement nodes are handled; any other node returns without a message.
    auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(&node);
    if (measurement == nullptr) {
        return;
    }
    const archive::TAgregatDBLevel* machine = measurement->Machine();
    std::vector<std::string> names;
    // Names come from the passport of the measurement's machine. If there is no machine, no
    // passport or no name, the user is told and no file is read.
    if (machine != nullptr && machine->Passport() != nullptr) {
        names = machine->Passport()->TechParamNames();
    }
    if (names.empty()) {
        ui.MessageDialog(UiText(text::kNoPassportNames), common::DialogType::Information, common::kButtonOk);
        return;
    }
    const std::filesystem::path file = measurement->GetPath();
    const std::optional<archive::TechParamSheet> sheet = archive::ReadTechParamSheet(file, names);
    if (!sheet) {
        ui.MessageDialog(UiText(text::kParamsNotRead), common::DialogType::Error, common::kButtonOk);
        return;
    }
    // A read-only sheet is refused before the dialog opens, so the user types no edits only to
    // meet the same refusal from the store.
    if (sheet->readOnly) {
        ui.MessageDialog(UiText(archive::text::kCantWriteReadOnly), common::DialogType::Error,
                         common::kButtonOk);
        return;
    }
    TTechParamDlg dialog(
        TechParamModel(sheet->names, sheet->values, sheet->comment),
        [file](const std::vector<archive::TechParamEdit>& edits, const std::optional<std::string>& comment) {
            return archive::WriteTechParamEdits(file, edits, comment);
        },
        ui, parent);
    dialog.SetHelpHandler(std::move(help));
    if (print) {
        dialog.SetReportPrinter(
            [print = std::move(print), name = measurement->GetLevelName(archive::kLevelMeasurement)](
                import::report::TechParamsDocument params) {
                params.ofMeasurement = true;
                params.measurementName = name;
                print(params);
            });
    }
    dialog.exec();
}

}  // namespace velmar::ui

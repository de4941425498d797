/*
 * For a measurement, shows the expert-system slots on the left and, for the selected slot, a table
 * comparing that slot's requirements with the measurement's parameters. Below come a total
 * verdict, the measurement's path and the pack button. Selecting a list row calls ShowSlot, which
 * rebuilds the table from RequirementRows and the total from Sufficient.
 */
#include "ui/editors/details/ViewZamParamDlg.hpp"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "common/MeasurementParams.hpp"
#include "ui/editors/details/RequirementRows.hpp"
#include "ui/editors/details/ViewProgDlg.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

const QColor kYesColour(0, 128, 0);
const QColor kNoColour(200, 0, 0);

// Cells carry only ItemIsEnabled, so the table can be neither edited nor selected cell by cell.
QTableWidgetItem* Cell(const std::string& text) {
    auto* item = new QTableWidgetItem(QStr(text));
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The verdict text is centred and drawn in kYesColour or kNoColour, matching the total label below
// the table.
QTableWidgetItem* Verdict(bool yes) {
    QTableWidgetItem* item = Cell(UiText(yes ? text::kYes : text::kNo));
    item->setForeground(yes ? kYesColour : kNoColour);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

}  // namespace

TViewZamParamDlg::TViewZamParamDlg(archive::TZamerDBLevel& measurement, common::UiPort& ui, QWidget* parent,
                                   ChoosePackFile choose)
    : QDialog(parent), measurement_(measurement) {
    setObjectName(QStringLiteral("ViewZamParamDlg"));
    setWindowTitle(Text(text::kMeasurementSystemsCaption));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ProgCheckListBox"));
    FillExpertSystems(*list_, measurement);
    list_->setMaximumWidth(240);
    top->addWidget(list_);

    auto* group = new QGroupBox(Text(text::kParamsInMeasurement), this);
    auto* groupLayout = new QVBoxLayout(group);
    // The table starts with no rows; ShowSlot sets the row count each time a slot is chosen.
    grid_ = new QTableWidget(0, 3, group);
    grid_->setObjectName(QStringLiteral("ParamGrid"));
    grid_->setHorizontalHeaderLabels(
        {Text(text::kRequired), Text(text::kInMeasurement), Text(text::kMatches)});
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    groupLayout->addWidget(grid_);
    total_ = new QLabel(group);
    total_->setObjectName(QStringLiteral("TotalLabel"));
    groupLayout->addWidget(total_);
    top->addWidget(group, 1);
    layout->addLayout(top);

    path_ = new QPlainTextEdit(this);
    path_->setObjectName(QStringLiteral("MemoPath"));
    path_->setReadOnly(true);
    path_->setMaximumHeight(50);
    path_->setPlainText(QStr(measurement.GetPath().string()));
    layout->addWidget(path_);

    auto* buttons = new QDialogButtonBox(this);
    pack_ = buttons->addButton(Text(text::kToArchive), QDialogButtonBox::ActionRole);
    pack_->setObjectName(QStringLiteral("ToArchiveButton"));
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The handler packs through the stored measurement_ reference. ui is held by reference, so it
    // has to outlive the dialog.
    connect(pack_, &QPushButton::clicked, this,
            [this, &ui, choose = std::move(choose)] { PackNode(measurement_, ui, this, choose); });
    layout->addWidget(buttons);

    // The guard skips row -1, which the list reports when it has no current row.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            ShowSlot(list_->item(row)->data(Qt::UserRole).toInt());
        }
    });
    // Connecting before selecting row 0 makes the first slot's table appear when the dialog opens.
    // With no named slots, the table stays empty and the total label blank.
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    resize(760, 600);
}

void TViewZamParamDlg::ShowSlot(int slot) {
    const std::vector<RequirementRow> rows =
        RequirementRows(common::SlotRequirements(slot), measurement_.Params());
    // setRowCount replaces the previous slot's rows, and setItem gives each new cell to the table,
    // which deletes any item it replaces.
    grid_->setRowCount(static_cast<int>(rows.size()));
    QStringList labels;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const RequirementRow& row = rows[static_cast<std::size_t>(i)];
        labels << Text(row.labelId);
        grid_->setItem(i, 0, Cell(row.required));
        grid_->setItem(i, 1, Cell(row.measured));
        grid_->setItem(i, 2, Verdict(row.matches));
    }
    // Row names go in the vertical header, taken from each row's labelId.
    grid_->setVerticalHeaderLabels(labels);
    const bool sufficient = Sufficient(rows);
    total_->setText(Text(text::kSufficient) + QStringLiteral(": ") +
                    Text(sufficient ? text::kYes : text::kNo));
    // The total's colour is set through the text role of the label's palette.
    QPalette palette = total_->palette();
    palette.setColor(QPalette::WindowText, sufficient ? kYesColour : kNoColour);
    total_->setPalette(palette);
}

}  // namespace velmar::ui

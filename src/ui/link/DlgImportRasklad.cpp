/*
 * Builds and drives the dialog that assigns source blocks to a machine's channels. The widgets
 * only mirror the DistributionModel. Each button handler calls one model operation, Refresh
 * rebuilds both lists from Sources() and Rows() and re-selects rows by index, and UpdateButtons
 * works out which buttons are enabled from the model. Confirm checks that at least one row is
 * assigned, has the model estimate the shaft, asks for the technological parameters and writes.
 * The result is kept in lastWrite_ and decides between accept and an error message.
 */
#include "ui/link/DlgImportRasklad.hpp"

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/UiPort.hpp"
#include "import/ImportTexts.hpp"
#include "import/TextIds.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/link/ImportTechParams.hpp"

namespace velmar::ui {

namespace {

// setAutoDefault(false) keeps Enter from pressing whichever button has focus. Only write_ is made
// the default button, in the constructor.
QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TDlgImportRasklad::TDlgImportRasklad(import::DistributionModel& model, RaskladSetup setup, QWidget* parent)
    : QDialog(parent), model_(model), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("TDlgImportRasklad"));
    setWindowTitle(Text(text::kRaskladCaption));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(Text(text::kRaskladSources), this));
    src_ = new QListWidget(this);
    src_->setObjectName(QStringLiteral("SrcList"));
    src_->setMinimumWidth(330);
    // The filter lets Space on the source list act as include; eventFilter handles it.
    src_->installEventFilter(this);
    left->addWidget(src_, 1);
    lists->addLayout(left, 1);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    include_ = MakeButton(QStringLiteral(">"), "BtnInclude", this);
    includeAll_ = MakeButton(QStringLiteral(">>"), "BtnIncludeAll", this);
    exclude_ = MakeButton(QStringLiteral("<"), "BtnExclude", this);
    excludeAll_ = MakeButton(QStringLiteral("<<"), "BtnExcludeAll", this);
    for (QPushButton* b : {include_, includeAll_, exclude_, excludeAll_}) {
        b->setFixedWidth(48);
        middle->addWidget(b);
    }
    middle->addStretch(1);
    lists->addLayout(middle);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(Text(text::kRaskladPoints), this));
    dst_ = new QTableWidget(0, 2, this);
    dst_->setObjectName(QStringLiteral("DstList"));
    dst_->setHorizontalHeaderLabels({Text(text::kRaskladColumnChannel), Text(text::kRaskladColumnBlock)});
    dst_->horizontalHeader()->setStretchLastSection(true);
    dst_->verticalHeader()->hide();
    dst_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dst_->setSelectionMode(QAbstractItemView::SingleSelection);
    dst_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dst_->setMinimumWidth(420);
    right->addWidget(dst_, 1);
    lists->addLayout(right, 1);
    layout->addLayout(lists, 1);

    auto* bottom = new QHBoxLayout;
    machine_ = MakeButton(Text(text::kWaterfallChooseMachine), "BtnMachine", this);
    bottom->addWidget(machine_);
    bottom->addStretch(1);
    write_ = MakeButton(Text(text::kRaskladWrite), "BtnWrite", this);
    write_->setDefault(true);
    cancel_ = MakeButton(Text(text::kRaskladCancel), "BtnCancel", this);
    bottom->addWidget(write_);
    bottom->addWidget(cancel_);
    layout->addLayout(bottom);

    connect(include_, &QPushButton::clicked, this, &TDlgImportRasklad::IncludeClick);
    connect(includeAll_, &QPushButton::clicked, this, &TDlgImportRasklad::IncludeAllClick);
    connect(exclude_, &QPushButton::clicked, this, &TDlgImportRasklad::ExcludeClick);
    connect(excludeAll_, &QPushButton::clicked, this, &TDlgImportRasklad::ExcludeAllClick);
    connect(machine_, &QPushButton::clicked, this, &TDlgImportRasklad::ChooseMachineClick);
    connect(write_, &QPushButton::clicked, this, &TDlgImportRasklad::Confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a source includes it onto the current channel. Double-clicking the table
    // excludes the current channel row.
    connect(src_, &QListWidget::itemDoubleClicked, this, [this] { IncludeClick(); });
    connect(dst_, &QTableWidget::cellDoubleClicked, this, [this] { ExcludeClick(); });
    connect(src_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(dst_, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
    resize(900, 480);
    // Refresh(0) puts the channel cursor on the first row, if there is one, and sets the initial
    // button states.
    Refresh(0);
}

bool TDlgImportRasklad::eventFilter(QObject* watched, QEvent* event) {
    // Space on the source list is consumed by returning true, so the list itself does not also
    // handle it. Every other event goes to the base filter.
    if (watched == src_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        IncludeClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The model gets the machine first. The title then gains the machine's name in brackets when one
// is given, and the channel table is rebuilt from the model with its cursor back on the first row.
void TDlgImportRasklad::SetMachine(archive::TAgregatDBLevel* machine) {
    model_.SetMachine(machine);
    QString caption = Text(text::kRaskladCaption);
    if (machine != nullptr) {
        caption += QStringLiteral(" [") + QStr(machine->GetName()) + QStringLiteral("]");
    }
    setWindowTitle(caption);
    Refresh(0);
    if (src_->count() > 0) {
        src_->setCurrentRow(0);
    }
}

void TDlgImportRasklad::Refresh(int row) {
    // Both cursors are read before clear() loses them. A row of -1 keeps the current channel row.
    // Both cursors are then clamped into the new ranges; for example, source row 5 with only 3
    // sources left becomes row 2.
    const int source = src_->currentRow();
    const int keepRow = row >= 0 ? row : dst_->currentRow();
    src_->clear();
    for (const import::CaptionedRecord& s : model_.Sources()) {
        src_->addItem(QStr(s.caption));
    }
    const auto& rows = model_.Rows();
    dst_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const import::DistributionRow& d = rows[static_cast<std::size_t>(r)];
        dst_->setItem(r, 0, new QTableWidgetItem(QStr(d.name)));
        // Column 1 shows the assigned block's caption, or stays empty when the row's assigned
        // optional has no value.
        dst_->setItem(r, 1, new QTableWidgetItem(d.assigned ? QStr(d.assigned->caption) : QString()));
    }
    dst_->resizeColumnToContents(0);
    if (src_->count() > 0) {
        src_->setCurrentRow(std::clamp(source, 0, src_->count() - 1));
    }
    if (dst_->rowCount() > 0) {
        dst_->setCurrentCell(std::clamp(keepRow, 0, dst_->rowCount() - 1), 0);
    }
    UpdateButtons();
}

void TDlgImportRasklad::UpdateButtons() {
    const bool sources = src_->count() > 0;
    // Both include buttons need at least one source and one channel row. Exclude needs a current
    // row inside Rows() that has an assignment. Exclude-all needs AssignedCount() above zero.
    include_->setEnabled(sources && dst_->rowCount() > 0);
    includeAll_->setEnabled(sources && dst_->rowCount() > 0);
    const int row = dst_->currentRow();
    exclude_->setEnabled(row >= 0 && row < static_cast<int>(model_.Rows().size()) &&
                         model_.Rows()[static_cast<std::size_t>(row)].assigned.has_value());
    excludeAll_->setEnabled(model_.AssignedCount() > 0);
}

void TDlgImportRasklad::IncludeClick() {
    const int source = src_->currentRow();
    const int row = dst_->currentRow();
    if (source < 0 || row < 0) {
        return;
    }
    // When Include returns true, the channel cursor moves to the next row, so repeated clicks fill
    // consecutive channels; Refresh clamps row + 1 past the end back to the last row. The source
    // cursor then goes back to the same index, or to the last source if the list got shorter.
    const bool next = model_.Include(static_cast<std::size_t>(source), static_cast<std::size_t>(row));
    Refresh(next ? row + 1 : row);
    if (src_->count() > 0) {
        src_->setCurrentRow(std::min(source, src_->count() - 1));
    }
}

void TDlgImportRasklad::IncludeAllClick() {
    // With nothing selected, currentRow() is -1, so IncludeAll starts from the first source and
    // the first channel.
    const int source = std::max(src_->currentRow(), 0);
    const int row = std::max(dst_->currentRow(), 0);
    model_.IncludeAll(static_cast<std::size_t>(source), static_cast<std::size_t>(row));
    // Refresh() without an argument keeps the current channel row.
    Refresh();
    if (src_->count() > 0) {
        src_->setCurrentRow(std::min(source, src_->count() - 1));
    }
}

void TDlgImportRasklad::ExcludeClick() {
    const int row = dst_->currentRow();
    if (row < 0) {
        return;
    }
    model_.Exclude(static_cast<std::size_t>(row));
    // After a row is freed, the cursor moves to the next row, capped at the last one. rowCount is
    // read here, before Refresh. For example, freeing row 4 of 5 rows leaves the cursor on row 4.
    Refresh(std::min(row + 1, dst_->rowCount() - 1));
}

void TDlgImportRasklad::ExcludeAllClick() {
    model_.ExcludeAll();
    Refresh(0);
}

void TDlgImportRasklad::ChooseMachineClick() {
    // Without a picker in the setup, the button does nothing.
    if (!setup_.chooseMachine) {
        return;
    }
    if (archive::TAgregatDBLevel* chosen = setup_.chooseMachine(model_.Machine())) {
        // Assignments are cleared only when the picker returns a machine. A null result leaves the
        // model and the dialog as they were.
        model_.ExcludeAll();
        SetMachine(chosen);
    }
}

void TDlgImportRasklad::Confirm() {
    // Marker blocks alone make no measurement: say so before asking for any parameter.
    const bool anyChannel =
        std::any_of(model_.Rows().begin(), model_.Rows().end(),
                    [](const import::DistributionRow& r) { return r.assigned.has_value(); });
    if (!anyChannel) {
        setup_.ui->MessageDialog(UiText(import::text::kNoBlocksChosen), common::DialogType::Error,
                                 common::kButtonOk);
        return;
    }
    // EstimateShaft is called on the model before AskImportTechParams, which is given the same
    // model.
    model_.EstimateShaft();
    const std::optional<import::TechParamInput> input = AskImportTechParams(model_, *setup_.ui, this);
    // An empty optional from AskImportTechParams ends Confirm without a write or any message.
    if (!input) {
        return;
    }
    lastWrite_ = model_.WriteMeasurement(*input);
    if (lastWrite_.outcome == import::WriteOutcome::kWritten) {
        // Each left-out record caption becomes its own line under the kRecordsLeftOut header in a
        // single warning. The dialog accepts after that warning, or at once if nothing was left
        // out.
        if (!lastWrite_.leftOut.empty()) {
            std::string message = import::ImportText(import::text::kRecordsLeftOut);
            for (const std::string& caption : lastWrite_.leftOut) {
                message += "\n" + import::ImportFormat(import::text::kRecordNoValues, {caption});
            }
            setup_.ui->MessageDialog(message, common::DialogType::Warning, common::kButtonOk);
        }
        accept();
        return;
    }
    // The blocks stay where they were: the user may free some space and write again.
    std::string message = UiText(import::text::kMeasurementWriteFailed);
    if (!lastWrite_.error.empty()) {
        message += "\n" + lastWrite_.error;
    }
    setup_.ui->MessageDialog(message, common::DialogType::Error, common::kButtonOk);
    // Refresh() redraws from the model and keeps the current channel row.
    Refresh();
}

}  // namespace velmar::ui

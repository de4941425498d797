/*
 * Builds the selection dialog. Three check lists (measurements, points, directions) each carry
 * check-all and clear-all buttons and sit above the list of waterfall entries, with the action
 * buttons in a column on the right. The widgets only mirror the WaterfallSelection: LoadMachine
 * and Fill copy its lines into the lists, Harvest copies the check marks back before Add, and
 * RefreshList rebuilds the entry list after each change. UpdateButtons runs after each of these,
 * so Remove and Remove all depend on there being entries, and Add depends on there being
 * measurements.
 */
#include "ui/history/waterfall/FormWaterfallData.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

// Sets every item, including items the user never touched. Used by the + and - buttons and by
// keypad Plus and Minus.
void SetAll(QListWidget* list, bool checked) {
    for (int i = 0; i < list->count(); ++i) {
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// A check list with its check-all and clear-all buttons below it.
QWidget* CheckListBox(QWidget* parent, QListWidget*& list) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // The list is handed back through the reference parameter, so the caller keeps it as a member
    // while only the box goes into the layout.
    list = new QListWidget(box);
    column->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    auto* all = new QPushButton("+", box);
    all->setToolTip(Text(text::kWaterfallCheckAll));
    auto* none = new QPushButton("-", box);
    none->setToolTip(Text(text::kWaterfallClearAll));
    // The lambdas capture a copy of the pointer, so they no longer depend on the reference
    // parameter once the function returns.
    QListWidget* target = list;
    // The box is the context object, so these connections end when the box is destroyed.
    QObject::connect(all, &QPushButton::clicked, box, [target] { SetAll(target, true); });
    QObject::connect(none, &QPushButton::clicked, box, [target] { SetAll(target, false); });
    row->addWidget(all);
    row->addWidget(none);
    column->addLayout(row);
    return box;
}

}  // namespace

TFormWaterfallData::TFormWaterfallData(MachineChooser chooser, QWidget* parent)
    : QDialog(parent), chooser_(std::move(chooser)) {
    setWindowTitle(Text(text::kWaterfallDataCaption));
    auto* layout = new QGridLayout(this);
    layout->addWidget(CheckListBox(this, measurements_), 0, 0);
    layout->addWidget(CheckListBox(this, points_), 0, 1);
    // The direction box is kept as a member so LoadMachine can hide the whole column when the
    // selection shows no directions.
    directionBox_ = CheckListBox(this, directions_);
    layout->addWidget(directionBox_, 0, 2);

    auto* buttons = new QVBoxLayout;
    auto* choose = new QPushButton(Text(text::kWaterfallChooseMachine), this);
    add_ = new QPushButton(Text(text::kWaterfallAdd), this);
    remove_ = new QPushButton(Text(text::kWaterfallRemove), this);
    removeAll_ = new QPushButton(Text(text::kWaterfallRemoveAll), this);
    auto* show = new QPushButton(Text(text::kWaterfallShow), this);
    auto* cancel = new QPushButton(Text(text::kCancel), this);
    show->setDefault(true);
    for (QPushButton* b : {choose, add_, remove_, removeAll_, show, cancel}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    // The buttons take column 3 across both rows, and the entry list spans the three check-list
    // columns below.
    layout->addLayout(buttons, 0, 3, 2, 1);
    list_ = new QListWidget(this);
    // Extended selection lets Remove take several entries at once.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list_, 1, 0, 1, 3);

    connect(choose, &QPushButton::clicked, this, [this] {
        // If there is no chooser, or it returns no machine, nothing is loaded.
        if (chooser_) {
            if (archive::TAgregatDBLevel* machine = chooser_()) {
                LoadMachine(*machine);
            }
        }
    });
    connect(add_, &QPushButton::clicked, this, [this] { AddChecked(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(removeAll_, &QPushButton::clicked, this, [this] {
        selection_.RemoveAll();
        // After clearing there is no row to select, hence -1.
        RefreshList(-1);
    });
    connect(show, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 520);
    // At this point no measurements are loaded, so Add starts disabled, and the remove buttons
    // follow whether the selection already holds entries.
    UpdateButtons();
}

// Each list is cleared and refilled from the selection after Load, so the widgets show exactly the
// selection's lines, never those of a machine loaded earlier.
bool TFormWaterfallData::LoadMachine(archive::TAgregatDBLevel& machine) {
    const bool any = selection_.Load(machine);
    Fill(measurements_, selection_.Measurements());
    Fill(points_, selection_.Points());
    Fill(directions_, selection_.Directions());
    directionBox_->setVisible(selection_.DirectionsShown());
    UpdateButtons();
    return any;
}

// Items are made checkable with the selection's check state. The first row becomes current so
// keyboard work starts at the top.
void TFormWaterfallData::Fill(QListWidget* list, const std::vector<CheckLine>& lines) {
    list->clear();
    for (const CheckLine& line : lines) {
        auto* item = new QListWidgetItem(QStr(line.text), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(line.checked ? Qt::Checked : Qt::Unchecked);
    }
    if (list->count() > 0) {
        list->setCurrentRow(0);
    }
}

// Copies check marks by row index, which relies on the rows matching the lines Fill put there. Any
// extra rows or lines on either side are ignored.
void TFormWaterfallData::Harvest(QListWidget* list, std::vector<CheckLine>& lines) {
    for (int i = 0; i < list->count() && i < static_cast<int>(lines.size()); ++i) {
        lines[static_cast<std::size_t>(i)].checked = list->item(i)->checkState() == Qt::Checked;
    }
}

// The three Harvest calls must come first, so the current marks are in the selection before Add
// runs. Afterwards the last entry is selected; with no entries the index is -1 and nothing is
// selected.
void TFormWaterfallData::AddChecked() {
    Harvest(measurements_, selection_.Measurements());
    Harvest(points_, selection_.Points());
    Harvest(directions_, selection_.Directions());
    selection_.Add();
    RefreshList(static_cast<int>(selection_.Entries().size()) - 1);
}

// Collects the row numbers of the selected items. The selection's Remove returns the row that
// RefreshList then selects.
void TFormWaterfallData::RemoveSelected() {
    std::vector<int> rows;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        rows.push_back(list_->row(item));
    }
    RefreshList(selection_.Remove(rows));
}

// Rebuilds the list from scratch. A select outside the rows, such as -1, leaves no current row.
void TFormWaterfallData::RefreshList(int select) {
    list_->clear();
    for (const WaterfallEntry& e : selection_.Entries()) {
        list_->addItem(QStr(e.text));
    }
    if (select >= 0 && select < list_->count()) {
        list_->setCurrentRow(select);
    }
    UpdateButtons();
}

void TFormWaterfallData::UpdateButtons() {
    const bool any = !selection_.Entries().empty();
    remove_->setEnabled(any);
    removeAll_->setEnabled(any);
    // Add needs only rows in the measurement list, not any checked ones.
    add_->setEnabled(measurements_->count() > 0);
}

void TFormWaterfallData::keyPressEvent(QKeyEvent* event) {
    // Gray+ and Gray− check and clear the focused check list.
    if ((event->modifiers() & Qt::KeypadModifier) != 0 &&
        (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        // If none of the three check lists has focus, the loop ends and the keypad key goes on to
        // QDialog.
        for (QListWidget* list : {measurements_, points_, directions_}) {
            if (list->hasFocus()) {
                SetAll(list, event->key() == Qt::Key_Plus);
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace velmar::ui

/*
 * Holds two dialogs: a small one that edits one entry's full and short names (and optionally its
 * kind), and the name-set editor, which keeps a NameSetModel, shows it as a tree and writes it.
 * The tree is rebuilt from the model after every change. Each item stores its point, direction and
 * free-channel indices in three item roles, -1 where one does not apply, and those indices are the
 * only link from a selection back to the model. The entry dialog calls a check callback on OK and
 * stays open while the check returns false. Writing validates with CheckSave, writes with
 * WriteInto, and accepts only on success.
 */
#include "ui/editors/NameSetupDlg.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "archive/TextIds.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/UiPort.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

// Point index, on point items and on their direction items alike; -1 on free channels.
constexpr int kPointRole = Qt::UserRole;
// Index of the direction within its point; -1 on point items and free channels.
constexpr int kDirectionRole = Qt::UserRole + 1;
// Index into freeChannels; -1 on point and direction items.
constexpr int kFreeRole = Qt::UserRole + 2;

}  // namespace

// ---- TDlgEditNames ---------------------------------------------------------------------------------------

TDlgEditNames::TDlgEditNames(const NameEntry& entry, bool chooseKind, Kind kind, bool directionPossible,
                             Check check, QWidget* parent)
    : QDialog(parent), kind_(kind), check_(std::move(check)) {
    setObjectName(QStringLiteral("DlgEditNames"));
    setWindowTitle(Text(text::kEditNamesCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    if (chooseKind) {
        kindBox_ = new QComboBox(this);
        kindBox_->setObjectName(QStringLiteral("KindBox"));
        kindBox_->addItem(Text(text::kEntryPoint), static_cast<int>(Kind::Point));
        kindBox_->addItem(Text(text::kEntryDirection), static_cast<int>(Kind::Direction));
        kindBox_->addItem(Text(text::kEntryFreeChannel), static_cast<int>(Kind::FreeChannel));
        // Disabling the item and calling setCurrentIndex both rely on the kind's value equalling
        // its position in the combo, since the items are added in the order Point, Direction,
        // FreeChannel.
        if (!directionPossible) {
            // A direction belongs to a point; none is selected.
            if (auto* model = qobject_cast<QStandardItemModel*>(kindBox_->model())) {
                if (QStandardItem* item = model->item(static_cast<int>(Kind::Direction))) {
                    item->setEnabled(false);
                }
            }
        }
        kindBox_->setCurrentIndex(static_cast<int>(kind));
        form->addRow(Text(text::kEntryKind), kindBox_);
    }
    editFull_ = new QLineEdit(QStr(entry.fullName), this);
    editFull_->setObjectName(QStringLiteral("EditFull"));
    // The field stops input at the lengths that Normalized keeps, so a typed name is not cut short
    // later without warning.
    editFull_->setMaxLength(NameSetModel::kMaxFullNameLength);
    editShort_ = new QLineEdit(QStr(entry.shortName), this);
    editShort_->setObjectName(QStringLiteral("EditShort"));
    editShort_->setMaxLength(NameSetModel::kMaxShortNameLength);
    form->addRow(Text(text::kFullName), editFull_);
    form->addRow(Text(text::kShortName), editShort_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDlgEditNames::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

NameEntry TDlgEditNames::Entry() const {
    return NameEntry{StdStr(editFull_->text()), StdStr(editShort_->text())};
}

TDlgEditNames::Kind TDlgEditNames::ChosenKind() const {
    // Without the combo, the kind passed to the constructor stands. EditEntry passes Point there,
    // and its check ignores the kind.
    return kindBox_ != nullptr ? static_cast<Kind>(kindBox_->currentData().toInt()) : kind_;
}

void TDlgEditNames::accept() {
    // When the check fails, accept returns early and the dialog stays open; the check is expected
    // to show its own message.
    if (check_ && !check_(Entry(), ChosenKind())) {
        return;
    }
    QDialog::accept();
}

// ---- TNameSetupDlg ---------------------------------------------------------------------------------------

TNameSetupDlg::TNameSetupDlg(archive::TProgDBLevel& root, common::UiPort& ui, QWidget* parent)
    : QDialog(parent), root_(root), ui_(ui) {
    setObjectName(QStringLiteral("NameSetupDlg"));
    setWindowTitle(Text(text::kNameSetCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    editNaim_ = new QLineEdit(this);
    editNaim_->setObjectName(QStringLiteral("EditNaim"));
    editNaim_->setMaxLength(NameSetModel::kMaxFullNameLength);
    editFileName_ = new QLineEdit(this);
    editFileName_->setObjectName(QStringLiteral("EditFileName"));
    form->addRow(Text(text::kNameSetName), editNaim_);
    form->addRow(Text(text::kNameSetFile), editFileName_);
    layout->addLayout(form);

    auto* middle = new QHBoxLayout();
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeNames"));
    tree_->setHeaderHidden(true);
    middle->addWidget(tree_, 1);
    auto* side = new QVBoxLayout();
    addButton_ = new QPushButton(Text(text::kAdd), this);
    editButton_ = new QPushButton(Text(text::kEdit), this);
    deleteButton_ = new QPushButton(Text(text::kDelete), this);
    side->addWidget(addButton_);
    side->addWidget(editButton_);
    side->addWidget(deleteButton_);
    side->addSpacing(12);
    fullNames_ = new QCheckBox(Text(text::kShowFullNames), this);
    shortNames_ = new QCheckBox(Text(text::kShowShortNames), this);
    // Full names are shown by default; short names are off until the user ticks them.
    fullNames_->setChecked(true);
    side->addWidget(fullNames_);
    side->addWidget(shortNames_);
    side->addStretch(1);
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    auto* buttons = new QDialogButtonBox(this);
    writeButton_ = buttons->addButton(Text(text::kWrite), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    // OK goes through WriteSet, which calls accept itself only after a successful write. The box's
    // accepted signal is not tied to accept directly, so a failed write keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { WriteSet(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(addButton_, &QPushButton::clicked, this, [this] { AddEntry(); });
    connect(editButton_, &QPushButton::clicked, this, [this] { EditEntry(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { DeleteEntry(); });
    // Toggling either box only changes the labels, so the tree is rebuilt and the selection is
    // restored by index.
    connect(fullNames_, &QCheckBox::toggled, this, [this] { RefreshTree(); });
    connect(shortNames_, &QCheckBox::toggled, this, [this] { RefreshTree(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { EditEntry(); });
    resize(620, 460);
}

bool TNameSetupDlg::Complain(int textId) {
    return Complain(UiText(textId));
}

bool TNameSetupDlg::Complain(const std::string& message) {
    // Always returns false, so a check can end with `ok || Complain(...)` and pass its result
    // straight back.
    ui_.MessageDialog(message, common::DialogType::Warning, common::kButtonOk);
    return false;
}

QString TNameSetupDlg::Label(const NameEntry& entry) const {
    const bool full = fullNames_->isChecked();
    const bool brief = shortNames_->isChecked();
    // With both boxes ticked the label reads "Full  (Short)". With only short ticked it shows the
    // short name; in every other case, including neither box ticked, it shows the full name.
    if (full && brief) {
        return QStr(entry.fullName) + QStringLiteral("  (") + QStr(entry.shortName) + QStringLiteral(")");
    }
    return QStr(brief ? entry.shortName : entry.fullName);
}

void TNameSetupDlg::RefreshTree() {
    // The selection is read before clear(), which destroys the items, and is then found again by
    // matching indices against the rebuilt items.
    const Position selected = SelectedPosition();
    tree_->clear();
    QTreeWidgetItem* current = nullptr;
    for (std::size_t p = 0; p < model_.points.size(); ++p) {
        auto* pointItem = new QTreeWidgetItem(tree_, QStringList{Label(model_.points[p].entry)});
        pointItem->setData(0, kPointRole, static_cast<int>(p));
        pointItem->setData(0, kDirectionRole, -1);
        pointItem->setData(0, kFreeRole, -1);
        QFont bold = pointItem->font(0);
        bold.setBold(true);
        pointItem->setFont(0, bold);
        // A point item matches only when the selection was the point itself (direction < 0). A
        // selected free channel has point -1, so it never matches here.
        if (selected.point == static_cast<int>(p) && selected.direction < 0) {
            current = pointItem;
        }
        const std::vector<NameEntry>& directions = model_.points[p].directions;
        for (std::size_t d = 0; d < directions.size(); ++d) {
            auto* item = new QTreeWidgetItem(pointItem, QStringList{Label(directions[d])});
            item->setData(0, kPointRole, static_cast<int>(p));
            item->setData(0, kDirectionRole, static_cast<int>(d));
            item->setData(0, kFreeRole, -1);
            if (selected.point == static_cast<int>(p) && selected.direction == static_cast<int>(d)) {
                current = item;
            }
        }
        // Every point is expanded on each rebuild, so its directions are always visible.
        pointItem->setExpanded(true);
    }
    for (std::size_t c = 0; c < model_.freeChannels.size(); ++c) {
        auto* item = new QTreeWidgetItem(tree_, QStringList{Label(model_.freeChannels[c])});
        item->setData(0, kPointRole, -1);
        item->setData(0, kDirectionRole, -1);
        item->setData(0, kFreeRole, static_cast<int>(c));
        QFont italic = item->font(0);
        italic.setItalic(true);
        item->setFont(0, italic);
        if (selected.freeChannel == static_cast<int>(c)) {
            current = item;
        }
    }
    if (current != nullptr) {
        tree_->setCurrentItem(current);
    }
}

TNameSetupDlg::Position TNameSetupDlg::PositionOf(const QTreeWidgetItem* item) const {
    Position position;
    // A null item gives the default Position, which callers treat as nothing selected.
    if (item != nullptr) {
        position.point = item->data(0, kPointRole).toInt();
        position.direction = item->data(0, kDirectionRole).toInt();
        position.freeChannel = item->data(0, kFreeRole).toInt();
    }
    return position;
}

TNameSetupDlg::Position TNameSetupDlg::SelectedPosition() const {
    return PositionOf(tree_->currentItem());
}

void TNameSetupDlg::AddEntry() {
    const Position at = SelectedPosition();
    // With a point, or one of its directions, selected, the new entry is offered as a direction of
    // that point; otherwise as a point.
    const bool directionPossible = at.point >= 0;
    const auto kind = directionPossible ? TDlgEditNames::Kind::Direction : TDlgEditNames::Kind::Point;
    // The check captures the selection as it was when the dialog opened. The kind chosen in the
    // combo decides which list the new entry must be unique within.
    const auto check = [this, at](const NameEntry& entry, TDlgEditNames::Kind chosen) {
        std::vector<NameEntry> siblings;
        switch (chosen) {
            case TDlgEditNames::Kind::Point:
                siblings = model_.PointEntries();
                break;
            case TDlgEditNames::Kind::Direction:
                // Guards the case where Direction is the chosen kind but no point is selected; the
                // entry is refused with a message.
                if (at.point < 0) {
                    return Complain(text::kEntryNeedsPoint);
                }
                siblings = model_.points[static_cast<std::size_t>(at.point)].directions;
                break;
            case TDlgEditNames::Kind::FreeChannel:
                siblings = model_.freeChannels;
                break;
        }
        // skip is -1 because the new entry is not yet among its siblings.
        const EntryProblem problem = NameSetModel::CheckEntry(siblings, entry, -1);
        return problem == EntryProblem::None || Complain(NameSetModel::MessageOf(problem, entry));
    };
    TDlgEditNames dialog(NameEntry{}, true, kind, directionPossible, check, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The entry is stored normalized, as it was when checked.
    const NameEntry entry = NameSetModel::Normalized(dialog.Entry());
    Position added;
    switch (dialog.ChosenKind()) {
        case TDlgEditNames::Kind::Point:
            model_.points.push_back(NamePoint{entry, {}});
            added.point = static_cast<int>(model_.points.size()) - 1;
            break;
        case TDlgEditNames::Kind::Direction: {
            // at.point is a valid index here, because the check refused Direction whenever no
            // point was selected.
            std::vector<NameEntry>& directions = model_.points[static_cast<std::size_t>(at.point)].directions;
            directions.push_back(entry);
            added.point = at.point;
            added.direction = static_cast<int>(directions.size()) - 1;
            break;
        }
        case TDlgEditNames::Kind::FreeChannel:
            model_.freeChannels.push_back(entry);
            added.freeChannel = static_cast<int>(model_.freeChannels.size()) - 1;
            break;
    }
    // Clearing the current item first means RefreshTree restores nothing. The loop below then
    // selects the new item by its indices. For example, a third direction added to point 1 matches
    // the item whose roles are (1, 2, -1).
    tree_->setCurrentItem(nullptr);
    RefreshTree();
    // Select what was added.
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        const Position p = PositionOf(*it);
        if (p.point == added.point && p.direction == added.direction && p.freeChannel == added.freeChannel) {
            tree_->setCurrentItem(*it);
            break;
        }
    }
}

void TNameSetupDlg::EditEntry() {
    const Position at = SelectedPosition();
    std::vector<NameEntry>* siblings = nullptr;
    int index = -1;
    // A free channel is tested first, then a direction (both point and direction set), then a
    // point alone; with nothing selected, nothing happens.
    if (at.freeChannel >= 0) {
        siblings = &model_.freeChannels;
        index = at.freeChannel;
    } else if (at.point >= 0 && at.direction >= 0) {
        siblings = &model_.points[static_cast<std::size_t>(at.point)].directions;
        index = at.direction;
    } else if (at.point >= 0) {
        index = at.point;
    } else {
        return;
    }
    // Points have no sibling vector to point into, so for them the check builds the list with
    // PointEntries on each call.
    const bool isPoint = siblings == nullptr;
    const NameEntry current = isPoint ? model_.points[static_cast<std::size_t>(index)].entry
                                      : (*siblings)[static_cast<std::size_t>(index)];
    // The entry's own index is passed as skip, so an unchanged name does not clash with itself.
    const auto check = [this, siblings, index, isPoint](const NameEntry& entry, TDlgEditNames::Kind) {
        const EntryProblem problem =
            NameSetModel::CheckEntry(isPoint ? model_.PointEntries() : *siblings, entry, index);
        return problem == EntryProblem::None || Complain(NameSetModel::MessageOf(problem, entry));
    };
    // No kind combo is shown: editing keeps the entry's kind, and the Point value passed here is
    // never read.
    TDlgEditNames dialog(current, false, TDlgEditNames::Kind::Point, false, check, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const NameEntry entry = NameSetModel::Normalized(dialog.Entry());
    if (isPoint) {
        model_.points[static_cast<std::size_t>(index)].entry = entry;
    } else {
        (*siblings)[static_cast<std::size_t>(index)] = entry;
    }
    RefreshTree();
}

void TNameSetupDlg::DeleteEntry() {
    const Position at = SelectedPosition();
    // Only a point, a direction or a free channel can be deleted. Deleting a point also removes
    // its directions, since they are stored in its NamePoint.
    if (at.point < 0 && at.freeChannel < 0) {
        return;
    }
    if (ui_.MessageDialog(UiText(text::kDeleteNameQuestion), common::DialogType::Confirmation,
                          common::kButtonYes | common::kButtonNo) != common::kResultYes) {
        return;
    }
    // The indices come from the item's roles; the branch order matches EditEntry's, with free
    // channels first.
    if (at.freeChannel >= 0) {
        model_.freeChannels.erase(model_.freeChannels.begin() + at.freeChannel);
    } else if (at.direction >= 0) {
        auto& directions = model_.points[static_cast<std::size_t>(at.point)].directions;
        directions.erase(directions.begin() + at.direction);
    } else {
        model_.points.erase(model_.points.begin() + at.point);
    }
    // Indices after the erased entry have shifted, so the selection is cleared rather than
    // restored.
    tree_->setCurrentItem(nullptr);
    RefreshTree();
}

bool TNameSetupDlg::WriteSet() {
    const std::string name = StdStr(editNaim_->text());
    const std::string fileName = StdStr(editFileName_->text());
    // Each save problem shows its own warning and returns false, which keeps the editor open for
    // correction.
    switch (NameSetModel::CheckSave(name, fileName, root_.PassportDirectory())) {
        case SaveProblem::EmptyName:
            return Complain(archive::text::kNameEmpty);
        case SaveProblem::EmptyFileName:
            return Complain(archive::text::kFileNameEmpty);
        case SaveProblem::BadFileName:
            return Complain(text::kBadFileName);
        case SaveProblem::UnstorableCharacters:
            return Complain(
                UiFormat(common::text::kCharactersNotInCp1251, {NameSetModel::SaveMisfits(name, fileName)}));
        case SaveProblem::FileExists:
            // The message names the normalized file name, so the user sees the ".NAM" that was
            // added.
            ui_.MessageDialog(
                common::FormatText(text::kFileNameExists, {NameSetModel::NormalizedFileName(fileName)}),
                common::DialogType::Warning, common::kButtonOk);
            return false;
        case SaveProblem::None:
            break;
    }
    try {
        // WriteInto can still throw, for example when a matching file appears after CheckSave or
        // the node cannot be added; any exception becomes one error message naming the file.
        written_ = model_.WriteInto(root_, name, fileName);
    } catch (const std::exception&) {
        ui_.MessageDialog(UiFormat(text::kCannotWriteFile, {NameSetModel::NormalizedFileName(fileName)}),
                          common::DialogType::Error, common::kButtonOk);
        return false;
    }
    // accept runs only after written_ is set, so the caller finds the new set through Written().
    accept();
    return true;
}

}  // namespace velmar::ui

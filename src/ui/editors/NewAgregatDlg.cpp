/*
 * Builds the machine-creation dialog from a request. Choosing a group refills the brand list with
 * that group's passports, and choosing a brand proposes a name and directory unless the user has
 * already typed a name. The nameEdited_ flag is the state that stops those proposals from
 * overwriting typed text; the constructor raises it briefly so that selecting the offered passport
 * keeps the offered name. The add button runs the injected name-set editor and appends whatever it
 * returns. Answers reads the widgets back and maps the current brand item to a passport file name
 * through the index stored in that item.
 */
#include "ui/editors/NewAgregatDlg.hpp"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/kinds/plant/StantionDBLevel.hpp"
#include "ui/editors/MachineChoices.hpp"
#include "ui/kit/IconStore.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

// Each brand item stores the index of its passport in request_.passports under this role.
// OnPassportChosen and Answers use it to find the passport again after the list has been refilled.
constexpr int kPassportRole = Qt::UserRole;

// Group and brand names are shown with leading and trailing whitespace removed.
QString Trimmed(const std::string& text) {
    return QStr(text).trimmed();
}

}  // namespace

TNewAgregatDlg::TNewAgregatDlg(const archive::MachineDialogRequest& request,
                               const archive::MachineAnswers& offered, IconStore& icons,
                               AddNameSet addNameSet, QWidget* parent)
    : QDialog(parent), request_(request), addNameSet_(std::move(addNameSet)) {
    setObjectName(QStringLiteral("NewAgregatDlg"));
    // An empty caption in the request falls back to the stock caption.
    setWindowTitle(request.caption.empty() ? Text(text::kNewMachineCaption) : QStr(request.caption));

    auto* layout = new QVBoxLayout(this);
    auto* lists = new QGridLayout();
    lists->addWidget(new QLabel(Text(text::kEquipmentGroups), this), 0, 0);
    lists->addWidget(new QLabel(Text(text::kMachineBrand), this), 0, 1);
    groupList_ = new QListWidget(this);
    groupList_->setObjectName(QStringLiteral("GroupListBox"));
    markList_ = new QListWidget(this);
    markList_->setObjectName(QStringLiteral("MarkListBox"));
    lists->addWidget(groupList_, 1, 0);
    lists->addWidget(markList_, 1, 1);

    auto* passportBox = new QGroupBox(Text(text::kPassport), this);
    auto* passportLayout = new QVBoxLayout(passportBox);
    pspImage_ = new QLabel(passportBox);
    pspImage_->setObjectName(QStringLiteral("PspImage"));
    pspImage_->setAlignment(Qt::AlignCenter);
    pspImage_->setMinimumSize(120, 96);
    pspImage_->setPixmap(icons.Picture("AGR", 72));
    pspImage_->setToolTip(Text(text::kPassportPicture));
    auto* editPassport = new QPushButton(Text(text::kEdit), passportBox);
    // The passport editor is not part of this program yet.
    editPassport->setEnabled(false);
    passportLayout->addWidget(pspImage_, 1);
    passportLayout->addWidget(editPassport);
    lists->addWidget(passportBox, 0, 2, 2, 1);
    lists->setColumnStretch(0, 2);
    lists->setColumnStretch(1, 3);
    layout->addLayout(lists, 1);

    auto* form = new QFormLayout();
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("NameEdit"));
    // A limit of zero or less leaves the line edit's default maximum length.
    if (request.maxNameLength > 0) {
        nameEdit_->setMaxLength(request.maxNameLength);
    }
    dirEdit_ = new QLineEdit(this);
    dirEdit_->setObjectName(QStringLiteral("DirEdit"));
    form->addRow(Text(text::kTechIndex), nameEdit_);
    form->addRow(Text(text::kMachineDirectory), dirEdit_);
    layout->addLayout(form);

    auto* nameSetBox = new QGroupBox(Text(text::kSignalNames), this);
    auto* nameSetLayout = new QHBoxLayout(nameSetBox);
    nameFileCombo_ = new QComboBox(nameSetBox);
    nameFileCombo_->setObjectName(QStringLiteral("ComboBoxNameFile"));
    // The first row carries a null string as its data, so choosing it makes Answers return an
    // empty nameSet.
    nameFileCombo_->addItem(Text(text::kNoNameSet), QString());
    for (const archive::NameSetChoice& set : request.nameSets) {
        nameFileCombo_->addItem(QStr(set.name), QStr(set.fileName));
    }
    addNameButton_ = new QPushButton(Text(text::kAdd), nameSetBox);
    addNameButton_->setObjectName(QStringLiteral("BitBtnAddName"));
    // Without an editor function the button is disabled, and AddNameSetClicked checks for the
    // function again.
    addNameButton_->setEnabled(static_cast<bool>(addNameSet_));
    nameSetLayout->addWidget(nameFileCombo_, 1);
    nameSetLayout->addWidget(addNameButton_);
    layout->addWidget(nameSetBox);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    for (const common::EquipmentGroup& group : request.groups) {
        groupList_->addItem(Trimmed(group.name));
    }
    // Setting a group row refills the brand list. The clear inside OnGroupChosen also emits
    // currentRowChanged(-1) on the brand list, which OnPassportChosen ignores because there is no
    // current item.
    connect(groupList_, &QListWidget::currentRowChanged, this, [this](int row) { OnGroupChosen(row); });
    connect(markList_, &QListWidget::currentRowChanged, this, [this](int) { OnPassportChosen(); });
    // textEdited fires only for typing, not for setText, so proposals made by the code never count
    // as edits. Every keystroke replaces the directory, for example typing "T1" gives "_T1", even
    // if a directory had been entered by hand.
    connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString& name) {
        nameEdited_ = true;
        dirEdit_->setText(QStringLiteral("_") + name);
    });
    connect(addNameButton_, &QPushButton::clicked, this, [this] { AddNameSetClicked(); });

    // Offered answers: the last ones the station refused, or the proposal for a new machine.
    nameEdit_->setText(QStr(offered.name));
    // An empty offered directory falls back to the directory the request proposes.
    dirEdit_->setText(QStr(offered.directory.empty() ? request.proposedDirectory : offered.directory));
    // A non-empty offered name counts as typed, so choosing another brand later will not replace
    // it.
    nameEdited_ = !offered.name.empty();
    // A negative group means the offered passport was not matched, and the first group is selected
    // instead when there is one.
    const int group = GroupOfPassport(request_, offered.passport);
    if (group >= 0) {
        groupList_->setCurrentRow(group);
        for (int row = 0; row < markList_->count(); ++row) {
            const auto index = markList_->item(row)->data(kPassportRole).toULongLong();
            if (index < request_.passports.size() && request_.passports[index].fileName == offered.passport) {
                // The flag is raised only around setCurrentRow, so OnPassportChosen keeps the
                // offered name and directory. It is then restored, so later brand choices still
                // propose a name when none was offered.
                const bool edited = nameEdited_;
                nameEdited_ = true;  // the offered name stays
                markList_->setCurrentRow(row);
                nameEdited_ = edited;
            }
        }
    } else if (groupList_->count() > 0) {
        groupList_->setCurrentRow(0);
    }
    // An offered name set that is not in the combo falls back to row 0, which means no name set.
    const int setRow = nameFileCombo_->findData(QStr(offered.nameSet));
    nameFileCombo_->setCurrentIndex(setRow >= 0 ? setRow : 0);
    resize(720, 480);
}

// The list is cleared first, so a row of -1 or one past the groups leaves the brand list empty.
void TNewAgregatDlg::OnGroupChosen(int row) {
    markList_->clear();
    if (row < 0 || static_cast<std::size_t>(row) >= request_.groups.size()) {
        return;
    }
    for (const std::size_t index :
         PassportsOfGroup(request_, request_.groups[static_cast<std::size_t>(row)])) {
        const archive::PassportChoice& passport = request_.passports[index];
        auto* item = new QListWidgetItem(Trimmed(passport.name), markList_);
        item->setData(kPassportRole, static_cast<qulonglong>(index));
        item->setToolTip(QStr(passport.fileName));
        // A disabled passport is still listed and shows its file name as a tooltip, but it cannot
        // be selected.
        if (!passport.enabled) {
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
    }
}

void TNewAgregatDlg::OnPassportChosen() {
    const QListWidgetItem* item = markList_->currentItem();
    // A name the user typed or was offered is never overwritten by a proposal.
    if (item == nullptr || nameEdited_) {
        return;
    }
    const auto index = item->data(kPassportRole).toULongLong();
    if (index >= request_.passports.size()) {
        return;
    }
    // The directory is derived from the proposed name by the station's rule, not from the text
    // field.
    const std::string name = ProposedMachineName(request_.passports[index]);
    nameEdit_->setText(QStr(name));
    dirEdit_->setText(QStr(archive::TStantionDBLevel::ProposedDirectoryFor(name)));
}

void TNewAgregatDlg::AddNameSetClicked() {
    if (!addNameSet_) {
        return;
    }
    // An empty result means the editor closed without writing a set, and nothing changes.
    const std::optional<archive::NameSetChoice> added = addNameSet_();
    if (!added) {
        return;
    }
    // The set is also appended to request_ so that request_.nameSets stays in step with the combo,
    // whose row equals the set's index plus one.
    request_.nameSets.push_back(*added);
    nameFileCombo_->addItem(QStr(added->name), QStr(added->fileName));
    // The newly added set becomes the selection, so OK uses it unless the user picks another.
    nameFileCombo_->setCurrentIndex(nameFileCombo_->count() - 1);
}

archive::MachineAnswers TNewAgregatDlg::Answers() const {
    archive::MachineAnswers answers;
    answers.name = StdStr(nameEdit_->text());
    answers.directory = StdStr(dirEdit_->text());
    // With no current brand, or an index out of range, answers.passport keeps its default value.
    if (const QListWidgetItem* item = markList_->currentItem()) {
        const auto index = item->data(kPassportRole).toULongLong();
        if (index < request_.passports.size()) {
            answers.passport = request_.passports[index].fileName;
        }
    }
    answers.nameSet = StdStr(nameFileCombo_->currentData().toString());
    return answers;
}

}  // namespace velmar::ui

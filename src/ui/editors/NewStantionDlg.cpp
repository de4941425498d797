/*
 * Builds the station dialog with its captions taken from the request and the offered answers as
 * the starting text. Help runs the handler installed after construction, if any, and Answers
 * returns both fields exactly as typed.
 */
#include "ui/editors/NewStantionDlg.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {}  // namespace

TNewStantionDlg::TNewStantionDlg(const archive::StationDialogRequest& request,
                                 const archive::StationAnswers& offered, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("NewStantionDlg"));
    setWindowTitle(QStr(request.caption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    nameEdit_ = new QLineEdit(QStr(offered.name), this);
    nameEdit_->setObjectName(QStringLiteral("NameEdit"));
    // A limit of zero or less leaves the line edit's default maximum length.
    if (request.maxNameLength > 0) {
        nameEdit_->setMaxLength(request.maxNameLength);
    }
    dirEdit_ = new QLineEdit(QStr(offered.directory), this);
    dirEdit_->setObjectName(QStringLiteral("DirEdit"));
    form->addRow(QStr(request.nameLabel), nameEdit_);
    form->addRow(QStr(request.directoryLabel), dirEdit_);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    buttons->addButton(Text(text::kHelp), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The handler is read when Help is clicked, so SetHelpHandler can be called after the
    // constructor. An empty handler makes Help do nothing.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (help_) {
            help_();
        }
    });
    layout->addWidget(buttons);

    // Only typing, not setText, triggers this. Each change replaces the directory with "_" plus
    // the name, for example "North" gives "_North", so a directory entered first is lost once the
    // name is edited.
    connect(nameEdit_, &QLineEdit::textEdited, this,
            [this](const QString& name) { dirEdit_->setText(QStringLiteral("_") + name); });
    // The offered name is selected so that the first keystroke replaces it.
    nameEdit_->selectAll();
    setMinimumWidth(440);
}

archive::StationAnswers TNewStantionDlg::Answers() const {
    return archive::StationAnswers{StdStr(nameEdit_->text()), StdStr(dirEdit_->text())};
}

}  // namespace velmar::ui

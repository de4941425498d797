/*
 * A modal dialog for renaming the second of two route machines that the collector would not tell
 * apart. The first name is shown read-only, and the proposed name is editable, limited to the
 * collector's name length, and preselected. Before closing, the override of accept passes both
 * names to CorrectionProblem; the caller reads the result with NewName.
 */
#include "ui/routes/FormCorrectRouteItem.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/UiPort.hpp"
#include "routes/NameCheck.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/routes/RouteTextIds.hpp"

namespace velmar::ui {

TFormCorrectRouteItem::TFormCorrectRouteItem(routes::Collector collector, const std::string& existing,
                                             const std::string& proposed, common::UiPort& ui, QWidget* parent)
    : QDialog(parent), collector_(collector), ui_(ui) {
    setObjectName(QStringLiteral("FormCorrectRouteItem"));
    setWindowTitle(Text(text::kCorrectCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    name1_ = new QLineEdit(QStr(existing), this);
    name1_->setObjectName(QStringLiteral("EditName1"));
    name1_->setReadOnly(true);
    name2_ = new QLineEdit(QStr(proposed), this);
    name2_->setObjectName(QStringLiteral("EditName2"));
    // The limit comes from the collector's own name length, so the user cannot type a name longer
    // than the collector allows.
    name2_->setMaxLength(static_cast<int>(routes::CollectorOf(collector).nameLength));
    form->addRow(Text(text::kCorrectExistingLabel), name1_);
    form->addRow(Text(text::kCorrectNewLabel), name2_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Selecting the proposed text means the first key typed replaces it.
    name2_->selectAll();
    name2_->setFocus();
    setMinimumWidth(380);
}

std::string TFormCorrectRouteItem::NewName() const {
    return StdStr(name2_->text());
}

// Any non-empty string from CorrectionProblem is shown as an error and the dialog stays open. Only
// an empty result closes it as accepted. The OK button reaches this override too, because the
// connection to QDialog::accept dispatches virtually.
void TFormCorrectRouteItem::accept() {
    const std::string problem = routes::CorrectionProblem(collector_, StdStr(name1_->text()), NewName());
    if (!problem.empty()) {
        ui_.MessageDialog(problem, common::DialogType::Error, common::kButtonOk);
        return;
    }
    QDialog::accept();
}

}  // namespace velmar::ui

/*
 * Shows the import sources as a list, greys out those not built, and keeps OK enabled only while a
 * startable row is current. The preselection starts from the stored index, falls back to row 0
 * when that is out of range, and moves to the first built row when the chosen one is not built.
 */
#include "ui/link/SelectPriborDlg.hpp"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/text/QtText.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/routes/RouteTextIds.hpp"

namespace velmar::ui {

TSelectPriborDlg::TSelectPriborDlg(std::vector<SourceRow> rows, long storedIndex, QWidget* parent)
    : QDialog(parent), rows_(std::move(rows)) {
    setObjectName(QStringLiteral("TSelectPriborDlg"));
    // The same caption as the route's device choice: the string table holds it once.
    setWindowTitle(Text(text::kDeviceChoiceCaption));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("SourceListBox"));
    for (const SourceRow& r : rows_) {
        auto* item = new QListWidgetItem(
            r.built ? Text(r.textId) : QStr(UiFormat(text::kSourceNotBuilt, {UiText(r.textId)})), list_);
        if (!r.built) {
            // Without these flags the item can be neither selected nor clicked.
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        }
    }
    list_->setMinimumSize(720, 200);
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("BtnOk"));
    ok_->setDefault(true);
    QPushButton* cancel = buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each change of the current row recomputes whether OK can be pressed.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateOk(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        // A double click on a row that cannot be started does nothing.
        if (Chosen()) {
            accept();
        }
    });
    layout->addWidget(buttons);

    int row = PreselectedSource(storedIndex, rows_.size());
    if (row < static_cast<int>(rows_.size()) && !rows_[static_cast<std::size_t>(row)].built) {
        // A stored choice that cannot be started: the first one that can.
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].built) {
                row = static_cast<int>(i);
                break;
            }
        }
    }
    // With no rows PreselectedSource gives 0, which is out of range, so no row is made current.
    if (!rows_.empty()) {
        list_->setCurrentRow(row);
    }
    // Sets OK for the starting state, including when there are no rows.
    UpdateOk();
}

int TSelectPriborDlg::ChosenIndex() const {
    // Unlike Chosen, this gives the current row even when its source is not built, and -1 when no
    // row is current.
    return list_->currentRow();
}

std::optional<SourceRow> TSelectPriborDlg::Chosen() const {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !rows_[static_cast<std::size_t>(row)].built) {
        return std::nullopt;
    }
    return rows_[static_cast<std::size_t>(row)];
}

void TSelectPriborDlg::UpdateOk() {
    ok_->setEnabled(Chosen().has_value());
}

}  // namespace velmar::ui

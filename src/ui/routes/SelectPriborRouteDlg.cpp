/*
 * A list dialog with one row per collector in Collectors() order, each row carrying its collector
 * id as user data; a collector whose exchange is not built still appears, with a tooltip saying
 * so. The row chosen last is read from the settings file at construction and written back in
 * accept, so OK and a double-click on a row both pass through the same remembering.
 */
#include "ui/routes/SelectPriborRouteDlg.hpp"

#include <algorithm>
#include <system_error>

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/StringTable.hpp"
#include "common/io/IniFile.hpp"
#include "routes/TextIds.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/routes/RouteTextIds.hpp"

namespace velmar::ui {

namespace {

constexpr const char* kSection = "Import";
constexpr const char* kKey = "RouteDevice";

}  // namespace

TSelectPriborRouteDlg::TSelectPriborRouteDlg(std::filesystem::path mainIni, QWidget* parent)
    : QDialog(parent), mainIni_(std::move(mainIni)) {
    setObjectName(QStringLiteral("SelectPriborRouteDlg"));
    setWindowTitle(Text(text::kDeviceChoiceCaption));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("SourceListBox"));
    for (const routes::CollectorInfo& info : routes::Collectors()) {
        auto* item = new QListWidgetItem(Text(info.captionId), list_);
        item->setData(Qt::UserRole, static_cast<int>(info.id));
        if (!info.exchangeBuilt) {
            item->setToolTip(
                QStr(common::FormatText(routes::text::kCollectorNotBuilt, {UiText(info.captionId)})));
        }
    }
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    buttons->addButton(Text(text::kHelp), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (help_) {
            help_();
        }
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);

    // A missing key reads as 0, the first row.
    long row = 0;
    if (!mainIni_.empty()) {
        const common::IniFile ini(mainIni_);
        row = ini.ReadInteger(kSection, kKey, 0);
    }
    // A stored row outside the list is clamped: 9 with seven rows selects row 6, and a negative
    // one selects row 0.
    list_->setCurrentRow(static_cast<int>(std::clamp<long>(row, 0, list_->count() - 1)));
    setMinimumWidth(560);
}

routes::Collector TSelectPriborRouteDlg::Chosen() const {
    const QListWidgetItem* item = list_->currentItem();
    // With no current item the value 1 is cast to a collector.
    return static_cast<routes::Collector>(item != nullptr ? item->data(Qt::UserRole).toInt() : 1);
}

void TSelectPriborRouteDlg::accept() {
    // No row selected: the dialog stays open instead of returning without a choice.
    if (list_->currentRow() < 0) {
        return;
    }
    if (!mainIni_.empty()) {
        // Remembering the row is a convenience; a settings file that cannot be written must not stop the
        // exchange.
        try {
            common::IniFile ini(mainIni_);
            ini.WriteInteger(kSection, kKey, list_->currentRow());
            ini.UpdateFile();
        } catch (const std::exception&) {
        }
    }
    QDialog::accept();
}

}  // namespace velmar::ui

/*
 * Lists the installation's named expert-system slots, checked by a node's program set. Also builds
 * the dialog that shows this list, the node's path and a button that packs the node into an
 * archive. The measurement dialog fills its own list through FillExpertSystems as well.
 */
#include "ui/editors/details/ViewProgDlg.hpp"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/kinds/PathDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "common/ExpertSystem.hpp"
#include "common/ProgramContext.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

void FillExpertSystems(QListWidget& list, const archive::TDBLevel& node) {
    // Clearing first lets the same list be refilled. Without a program context the list stays
    // empty.
    list.clear();
    const common::ProgramContext* program = node.Context().program;
    if (program == nullptr) {
        return;
    }
    // Slots run from 1 to kExpertSystemSlots inclusive, and slot N is tested as bit N of the
    // program set, so bit 0 is never shown.
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        const std::string& name = program->registry.Entry(slot).name;
        if (name.empty()) {
            continue;
        }
        auto* item = new QListWidgetItem(QStr(name), &list);
        item->setData(Qt::UserRole, slot);
        // Shown, not edited: the program set follows from the node's INF file and the requirements.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(node.Programs().test(static_cast<std::size_t>(slot)) ? Qt::Checked
                                                                                 : Qt::Unchecked);
    }
}

TViewProgDlg::TViewProgDlg(archive::TDBLevel& node, common::UiPort& ui, QWidget* parent,
                           ChoosePackFile choose)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ViewProgDlg"));
    setWindowTitle(Text(text::kExpertSystemsCaption));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ProgCheckListBox"));
    FillExpertSystems(*list_, node);
    layout->addWidget(list_);
    path_ = new QPlainTextEdit(this);
    path_->setObjectName(QStringLiteral("MemoPath"));
    path_->setReadOnly(true);
    path_->setMaximumHeight(60);
    // The path box is filled only for path-level nodes; for any other node it stays empty.
    if (const auto* pathNode = dynamic_cast<const archive::TPathDBLevel*>(&node)) {
        path_->setPlainText(QStr(pathNode->GetPath().string()));
    }
    layout->addWidget(path_);
    auto* buttons = new QDialogButtonBox(this);
    pack_ = buttons->addButton(Text(text::kToArchive), QDialogButtonBox::ActionRole);
    pack_->setObjectName(QStringLiteral("ToArchiveButton"));
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The handler holds node and ui by reference, so both have to outlive the dialog. The pack
    // file dialog opens with this dialog as its parent.
    connect(pack_, &QPushButton::clicked, this,
            [this, &node, &ui, choose = std::move(choose)] { PackNode(node, ui, this, choose); });
    layout->addWidget(buttons);
    resize(440, 360);
}

}  // namespace velmar::ui

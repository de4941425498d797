/*
 * Edits a route held by a RouteTreeModel. A tree widget mirrors the model's nodes, and a side
 * panel shows the channel parameters of the selected node; Add, Delete, Apply and Revert change
 * the model or the panel. Each tree item stores its node's address under Qt::UserRole. After every
 * model change the whole tree is rebuilt and the affected node is selected again by that address.
 * Panel input goes through routes::ReadPanel before any change to the model. Save runs the model's
 * SaveProblem check and closes only when it returns an empty string.
 */
#include "ui/routes/RouteDialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "archive/node/DBLevel.hpp"
#include "common/UiPort.hpp"
#include "common/Vocabulary.hpp"
#include "routes/TextIds.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/routes/RouteTextIds.hpp"

namespace velmar::ui {

namespace {

constexpr int kMaxEditedName = 40;
// Five characters is enough for the longest listed value, such as "51200" or "10000".
constexpr int kMaxPanelNumber = 5;

// Selects the row holding `code`; the first row when none does.
void SelectCode(QComboBox* box, int code) {
    // Index −1, meaning no selection, is used only when the box is empty.
    const int row = box->findData(code);
    box->setCurrentIndex(row >= 0 ? row : (box->count() > 0 ? 0 : -1));
}

// Returns nothing while no row is selected; otherwise the integer code stored with the row, not
// its shown text.
std::optional<int> ChosenCode(const QComboBox* box) {
    if (box->currentIndex() < 0) {
        return std::nullopt;
    }
    return box->currentData().toInt();
}

// The box starts blank with no row selected. The listed items are only suggestions, and any text
// up to five characters is accepted.
QComboBox* EditableBox(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    for (const char* item : items) {
        box->addItem(QLatin1String(item));
    }
    box->lineEdit()->setMaxLength(kMaxPanelNumber);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

}  // namespace

TRouteDialog::TRouteDialog(routes::RouteTreeModel& model, MachinePicker pickMachine, common::UiPort& ui,
                           QWidget* parent)
    : QDialog(parent), model_(model), pickMachine_(std::move(pickMachine)), ui_(ui) {
    setObjectName(QStringLiteral("RouteDialog"));
    setWindowTitle(Text(routes::text::kRouteRoot));

    auto* layout = new QVBoxLayout(this);
    auto* names = new QFormLayout();
    editName_ = new QLineEdit(QStr(model_.Name()), this);
    editName_->setObjectName(QStringLiteral("EditName"));
    editName_->setMaxLength(kMaxEditedName);
    names->addRow(Text(text::kRouteNameLabel), editName_);
    layout->addLayout(names);

    auto* middle = new QHBoxLayout();
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeRoute"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumSize(300, 320);
    tree_->installEventFilter(this);
    middle->addWidget(tree_, 1);

    auto* side = new QVBoxLayout();
    auto* itemForm = new QFormLayout();
    editId_ = new QLineEdit(this);
    editId_->setObjectName(QStringLiteral("EditId"));
    editId_->setMaxLength(kMaxEditedName);
    editDeskr_ = new QLineEdit(this);
    editDeskr_->setObjectName(QStringLiteral("EditDeskr"));
    editDeskr_->setReadOnly(true);
    itemForm->addRow(Text(text::kRouteItemLabel), editId_);
    itemForm->addRow(Text(text::kRouteObjectLabel), editDeskr_);
    side->addLayout(itemForm);

    auto* box = new QGroupBox(Text(text::kRouteParametersBox), this);
    auto* grid = new QGridLayout(box);
    kind_ = new QComboBox(box);
    kind_->setObjectName(QStringLiteral("TipComboBox"));
    // The codes are stored as item data and read back by ChosenCode; the shown names come from the
    // vocabulary.
    for (int code : {2, 4}) {
        kind_->addItem(QStr(common::KindName(static_cast<std::uint32_t>(code))), code);
    }
    quantity_ = new QComboBox(box);
    quantity_->setObjectName(QStringLiteral("EdIzmComboBox"));
    for (int code : {4, 2, 1}) {
        quantity_->addItem(QStr(common::QuantityName(static_cast<std::uint32_t>(code))), code);
    }
    // No selection at first, so ChosenCode returns nothing until ShowPanel or the user picks a
    // row.
    kind_->setCurrentIndex(-1);
    quantity_->setCurrentIndex(-1);
    lines_ = EditableBox(box, "ComboBoxAllSpectr",
                         {"100", "200", "400", "800", "1600", "3200", "6400", "12800", "25600", "51200"});
    f0_ = EditableBox(box, "ComboBoxF0", {"0", "10"});
    fn_ = EditableBox(box, "ComboBoxFN", {"100", "200", "400", "800", "1600", "3200", "6400", "10000"});
    averages_ = new QComboBox(box);
    averages_->setObjectName(QStringLiteral("AvgCountComboBox"));
    // The no-averaging row carries a count of 1.
    averages_->addItem(Text(text::kRouteNoAveraging), 1);
    for (int count : {2, 4, 8}) {
        averages_->addItem(QString::number(count), count);
    }
    averages_->setCurrentIndex(-1);
    stamper_ = new QCheckBox(Text(text::kRouteTachoLabel), box);
    stamper_->setObjectName(QStringLiteral("CheckBoxStamper"));

    int row = 0;
    grid->addWidget(new QLabel(Text(text::kRouteKindLabel), box), row++, 0, 1, 4);
    grid->addWidget(kind_, row++, 0, 1, 4);
    grid->addWidget(quantity_, row++, 0, 1, 4);
    grid->addWidget(new QLabel(Text(text::kRouteLinesLabel), box), row, 0, 1, 2);
    grid->addWidget(lines_, row++, 2, 1, 2);
    grid->addWidget(new QLabel(Text(text::kRouteBandLabel), box), row++, 0, 1, 4);
    grid->addWidget(new QLabel(Text(text::kRouteFromLabel), box), row, 0);
    grid->addWidget(f0_, row, 1);
    grid->addWidget(new QLabel(Text(text::kRouteToLabel), box), row, 2);
    grid->addWidget(fn_, row, 3);
    // The Hz label sits in column 4, after the band's "to" box on the same row.
    grid->addWidget(new QLabel(Text(text::kRouteHzLabel), box), row++, 4);
    grid->addWidget(new QLabel(Text(text::kRouteAveragesLabel), box), row, 0, 1, 2);
    grid->addWidget(averages_, row++, 2, 1, 2);
    grid->addWidget(stamper_, row++, 0, 1, 4);
    side->addWidget(box);

    auto* actions = new QHBoxLayout();
    // Every action button has autoDefault turned off, so Enter activates only the default button,
    // Apply (set below), and not the one last focused.
    const auto button = [this, actions](int id, const char* name) {
        auto* b = new QPushButton(Text(id), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        actions->addWidget(b);
        return b;
    };
    add_ = button(text::kRouteAdd, "BitBtnAdd");
    delete_ = button(text::kRouteDelete, "BitBtnDel");
    apply_ = button(text::kRouteApply, "BitBtnApply");
    retry_ = button(text::kRouteRevert, "BitBtnRetry");
    apply_->setDefault(true);
    side->addLayout(actions);
    side->addStretch(1);
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    ok_ = new QPushButton(Text(text::kRouteSave), this);
    ok_->setObjectName(QStringLiteral("OKBtn"));
    ok_->setAutoDefault(false);
    auto* cancel = new QPushButton(Text(text::kCancel), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    auto* help = new QPushButton(Text(text::kHelp), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    help->setAutoDefault(false);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel);
    bottom->addWidget(help);
    layout->addLayout(bottom);

    connect(add_, &QPushButton::clicked, this, [this] { BitBtnAddClick(); });
    connect(delete_, &QPushButton::clicked, this, [this] { BitBtnDelClick(); });
    connect(apply_, &QPushButton::clicked, this, [this] { BitBtnApplyClick(); });
    connect(retry_, &QPushButton::clicked, this, [this] { BitBtnRetryClick(); });
    // Goes through the overridden accept, which validates before closing.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The help callback may be empty; the button then does nothing.
    connect(help, &QPushButton::clicked, this, [this] {
        if (help_) {
            help_();
        }
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { ShowPanel(); });

    // The first build has the root selected and shows its panel.
    Rebuild(&model_.Root());
    resize(760, 480);
}

std::string TRouteDialog::RouteName() const {
    return StdStr(editName_->text());
}

// With no current item the root is used. Otherwise the node is the address stored in the item's
// data by AddItems or Rebuild.
routes::RouteNode* TRouteDialog::SelectedNode() const {
    QTreeWidgetItem* item = tree_->currentItem();
    if (item == nullptr) {
        return &model_.Root();
    }
    return reinterpret_cast<routes::RouteNode*>(item->data(0, Qt::UserRole).value<quintptr>());
}

// Recursive over the model's children. Each item's expanded state is set after its subtree exists,
// taken from the node's `expanded` flag.
void TRouteDialog::AddItems(QTreeWidgetItem* parent, const routes::RouteNode& node) {
    for (const auto& child : node.children) {
        auto* item = new QTreeWidgetItem(parent, QStringList(QStr(child->caption)));
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(child.get())));
        AddItems(item, *child);
        item->setExpanded(child->expanded);
    }
}

// Signals are blocked while the tree is cleared and refilled, so currentItemChanged does not call
// ShowPanel on a half-built tree; ShowPanel is called once at the end instead. The root is made
// current first, so it stays selected when `select` matches no item.
void TRouteDialog::Rebuild(const routes::RouteNode* select) {
    const QSignalBlocker blocker(tree_);
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, QStringList(QStr(model_.Root().caption)));
    root->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&model_.Root())));
    AddItems(root, model_.Root());
    root->setExpanded(true);
    tree_->setCurrentItem(root);
    SelectNode(select);
    ShowPanel();
}

// A linear walk over every item, comparing stored addresses; with no match the current item is
// left unchanged.
void TRouteDialog::SelectNode(const routes::RouteNode* node) {
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        if (reinterpret_cast<const routes::RouteNode*>((*it)->data(0, Qt::UserRole).value<quintptr>()) ==
            node) {
            tree_->setCurrentItem(*it);
            tree_->scrollToItem(*it);
            return;
        }
    }
}

void TRouteDialog::ShowPanel() {
    const routes::RouteNode* node = SelectedNode();
    // The parameter controls are refreshed only when the node has a shown channel. Otherwise they
    // keep whatever they showed before, and only the item fields and Delete below change.
    if (const routes::TRouteItem* channel = routes::RouteTreeModel::ShownChannel(*node)) {
        const routes::PanelInput panel = routes::ShowPanel(channel->Parameters());
        SelectCode(kind_, *panel.kind);
        SelectCode(quantity_, *panel.quantity);
        lines_->setEditText(QStr(panel.lines));
        f0_->setEditText(QStr(panel.f0));
        fn_->setEditText(QStr(panel.fn));
        SelectCode(averages_, *panel.averages);
        stamper_->setChecked(panel.tacho);
    }
    // Only nodes holding a record get an editable item name and an enabled Delete; the others show
    // empty fields.
    const bool hasRecord = node->item.has_value();
    editId_->setText(hasRecord ? QStr(node->caption) : QString());
    editDeskr_->setText(hasRecord ? QStr(node->item->objectName) : QString());
    editId_->setEnabled(hasRecord);
    delete_->setEnabled(hasRecord);
}

routes::PanelInput TRouteDialog::ReadPanelInput() const {
    routes::PanelInput input;
    input.kind = ChosenCode(kind_);
    input.quantity = ChosenCode(quantity_);
    input.lines = StdStr(lines_->currentText());
    input.f0 = StdStr(f0_->currentText());
    input.fn = StdStr(fn_->currentText());
    input.averages = ChosenCode(averages_);
    input.tacho = stamper_->isChecked();
    return input;
}

void TRouteDialog::ShowError(const std::string& text) {
    ui_.MessageDialog(text, common::DialogType::Error, common::kButtonOk);
}

void TRouteDialog::BitBtnAddClick() {
    // The panel is read and checked before the machine picker opens, so bad input is reported
    // without asking for a machine.
    const routes::PanelReading reading = routes::ReadPanel(ReadPanelInput(), true);
    if (!reading.parameters) {
        ShowError(reading.error);
        return;
    }
    // A missing picker or a cancelled pick ends the command with no change.
    archive::TDBLevel* machine = pickMachine_ ? pickMachine_() : nullptr;
    if (machine == nullptr) {
        return;
    }
    // A null result from AddMachine leaves the model and tree as they were.
    const routes::RouteNode* added = model_.AddMachine(*machine, *reading.parameters);
    if (added == nullptr) {
        return;
    }
    // The root is expanded so the new node is visible after the rebuild.
    model_.Root().expanded = true;
    Rebuild(added);
}

void TRouteDialog::BitBtnDelClick() {
    routes::RouteNode* node = SelectedNode();
    if (!node->item) {
        return;
    }
    if (ui_.MessageDialog(UiText(routes::text::kDeleteFromRoute), common::DialogType::Confirmation,
                          common::kButtonYes | common::kButtonNo) != common::kResultYes) {
        return;
    }
    // The parent is read before Remove, so the selection after the rebuild can move to it without
    // using `node` again.
    const routes::RouteNode* parent = node->parent;
    model_.Remove(*node);
    Rebuild(parent);
}

void TRouteDialog::BitBtnApplyClick() {
    const routes::PanelReading reading = routes::ReadPanel(ReadPanelInput(), false);
    if (!reading.parameters) {
        ShowError(reading.error);
        return;
    }
    routes::RouteNode* node = SelectedNode();
    // The item name and the parsed parameters go to the model; the rebuild then reselects the same
    // node by its address.
    model_.Apply(*node, StdStr(editId_->text()), *reading.parameters);
    Rebuild(node);
}

// Reloads the panel from the model, discarding edits that were not applied.
void TRouteDialog::BitBtnRetryClick() {
    ShowPanel();
}

void TRouteDialog::accept() {
    // The name is stored in the model before SaveProblem, so the check sees the current text; it
    // stays stored even when saving is refused.
    model_.SetName(RouteName());
    const std::string problem = model_.SaveProblem();
    if (!problem.empty()) {
        ShowError(problem);
        return;
    }
    QDialog::accept();
}

// In the tree, Insert and Delete act like the Add and Delete buttons, but only while those buttons
// are enabled; a handled key is consumed and does not reach the tree.
bool TRouteDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert && add_->isEnabled()) {
            BitBtnAddClick();
            return true;
        }
        if (key == Qt::Key_Delete && delete_->isEnabled()) {
            BitBtnDelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmar::ui

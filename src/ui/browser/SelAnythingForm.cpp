/*
 * Builds the archive browser widget: a toolbar of six buttons, each with its own menu, above the
 * archive tree, plus the tree's pop-up menu. A selection change drives the rest.
 * OnSelectionChanged asks the node for its command menu and filters it through the TMenuManager.
 * It creates one action per command through the ICommandItems callbacks, rebuilds the pop-up from
 * the button menus and applies the button plans. Buttons, menu items and tree activation all end
 * in RunCommand, which deletes or views on its own and hands every other command to the node. The
 * form registers itself in the archive context while it exists.
 */
#include "ui/browser/SelAnythingForm.hpp"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "archive/node/ArchiveContext.hpp"
#include "common/UiPort.hpp"
#include "ui/browser/ArchiveTreeWidget.hpp"
#include "ui/browser/BrowserLogic.hpp"
#include "ui/kit/IconStore.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

using archive::TDBLevel;

namespace {

// A button stores kButtonTagBase plus its command in the "command" property. A value below the
// base, such as 0 for a disabled button, means there is nothing to run. For example, 2000012 runs
// command 12.
constexpr int kButtonTagBase = 2000000;
// Duration in milliseconds, shared by button tooltips and tree hints.
constexpr int kHintDurationMs = 60000;

// Holds the main window's drawing for the length of a walk that opens many windows.
class HeldUpdates {
  public:
    // The destructor releases the hold even when opening a window throws, so every hold is paired
    // with one release.
    explicit HeldUpdates(IBrowserHost& host) : host_(host) { host_.HoldUpdates(); }
    ~HeldUpdates() { host_.ReleaseUpdates(); }
    HeldUpdates(const HeldUpdates&) = delete;
    HeldUpdates& operator=(const HeldUpdates&) = delete;

  private:
    IBrowserHost& host_;
};

// Whether `target` is still one of the loaded nodes below `node` (compared by address only, never read).
bool IsLoadedBelow(TDBLevel& node, const TDBLevel* target) {
    // This is a recursive depth-first search over the children that are already loaded, comparing
    // pointers only.
    for (int i = 0; i < node.ChildCount(); ++i) {
        TDBLevel* child = node.ChildAt(i);
        if (child == target || (child != nullptr && IsLoadedBelow(*child, target))) {
            return true;
        }
    }
    return false;
}

}  // namespace

TSelAnythingForm::TSelAnythingForm(TDBLevel& root, IBrowserHost& host, const TMenuManager& menuManager,
                                   IconStore& icons, common::UiPort& ui, QWidget* parent)
    : QWidget(parent), root_(root), host_(host), menuManager_(menuManager), icons_(icons), ui_(ui) {
    setObjectName(QStringLiteral("SelAnythingForm"));
    setWindowTitle(Text(text::kBrowserCaption));
    setWindowIcon(icons_.ActionIcon("TB_TREE"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbar_ = new QToolBar(this);
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setMovable(false);
    // Each button starts disabled with its static hint until the first selection change applies a
    // plan. Its menu is attached only when a plan asks for a drop-down.
    for (std::size_t i = 0; i < kBrowserButtons.size(); ++i) {
        const BrowserButtonInfo& info = kBrowserButtons[i];
        auto* button = new QToolButton(toolbar_);
        button->setObjectName(QString::fromLatin1(info.objectName));
        button->setIcon(icons_.ActionIcon(info.iconKey));
        button->setToolTip(Text(info.hintId));
        button->setAutoRaise(true);
        button->setMinimumSize(QSize(35, 35));
        button->setToolTipDuration(kHintDurationMs);
        button->setEnabled(false);
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(info.menuName));
        menus_[i] = menu;
        buttons_[i] = button;
        toolbar_->addWidget(button);
        // The separator after each button is kept so that ApplyButtonPlans can hide it together
        // with a disabled button.
        separators_[i] = toolbar_->addSeparator();
        connect(button, &QToolButton::clicked, this, [this, button] {
            // The command is read from the property at click time, so the click follows the latest
            // plan without reconnecting.
            const int tag = button->property("command").toInt();
            if (tag >= kButtonTagBase) {
                RunCommand(tag - kButtonTagBase);
            }
        });
    }
    layout->addWidget(toolbar_);

    ArchiveTreeOptions options;
    options.expansionInNodes = true;
    // Passed as a function, so the tree asks the host each time instead of taking the setting once
    // here.
    options.newestFirst = [this] { return host_.NewestMeasurementsFirst(); };
    tree_ = new ArchiveTreeWidget(root_, icons_, std::move(options), this);
    tree_->setObjectName(QStringLiteral("OutlineAnything"));
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter on the viewport lets eventFilter replace the tree's own tooltips with node hints.
    tree_->viewport()->installEventFilter(this);
    tree_->viewport()->setMouseTracking(true);
    layout->addWidget(tree_, 1);

    treePopupMenu_ = new QMenu(this);
    treePopupMenu_->setObjectName(QStringLiteral("TreePopupMenu"));
    popupMark_ = new QAction(Text(text::kMark), this);
    popupMark_->setObjectName(QStringLiteral("PopupMark"));
    popupClearMark_ = new QAction(Text(text::kClearMarks), this);
    popupClearMark_->setObjectName(QStringLiteral("PopupClearMark"));
    popupRefresh_ = new QAction(Text(text::kBrowserRefresh), this);
    popupRefresh_->setObjectName(QStringLiteral("PopupRefresh"));
    // The menu shows the key; the key itself is taken in event(), ahead of the frame's own F5.
    popupRefresh_->setShortcut(QKeySequence(Qt::Key_F5));
    popupRefresh_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(popupRefresh_, &QAction::triggered, this, [this] { RefreshFromDisk(); });
    connect(popupMark_, &QAction::triggered, this, [this] { ToggleMark(); });
    connect(popupClearMark_, &QAction::triggered, this, [this] { ClearAllMarks(); });

    connect(tree_, &ArchiveTreeWidget::SelectedNodeChanged, this,
            [this](TDBLevel* node) { OnSelectionChanged(node); });
    connect(tree_, &ArchiveTreeWidget::Built, this, [this] {
        // Only the first build is reported to the host; later rebuilds are not.
        if (!firstBuildDone_) {
            firstBuildDone_ = true;
            host_.BrowserBuilt();
        }
    });
    connect(tree_, &QTreeWidget::itemActivated, this, [this] { OnItemActivated(); });
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { ShowTreePopup(position); });

    // Makes this form the archive's browser. The destructor clears the entry only while it still
    // points here.
    root_.Context().browser = this;
}

TSelAnythingForm::~TSelAnythingForm() {
    // Checking first keeps the destructor from unregistering a browser that was registered after
    // this one.
    if (root_.Context().browser == this) {
        root_.Context().browser = nullptr;
    }
}

TSelAnythingForm* TSelAnythingForm::Make(TDBLevel& root, IBrowserHost& host, const common::IniFile& mainIni,
                                         IconStore& icons, common::UiPort& ui) {
    // The switches are made before the form because the form keeps a reference to them. Ownership
    // then moves into the form, so they live exactly as long as it does.
    auto menuManager = std::make_unique<TMenuManager>();
    menuManager->ReadSwitches(mainIni);
    auto* form = new TSelAnythingForm(root, host, *menuManager, icons, ui);
    form->ownMenuManager_ = std::move(menuManager);
    return form;
}

QToolButton* TSelAnythingForm::Button(BrowserButton button) const {
    return buttons_[static_cast<std::size_t>(button)];
}

TDBLevel* TSelAnythingForm::SelectedNode() const {
    return tree_->SelectedNode();
}

void TSelAnythingForm::SelectNode(const TDBLevel* node) {
    tree_->SelectNodeLater(node);
}

void TSelAnythingForm::Rebuild() {
    tree_->Rebuild();
}

void TSelAnythingForm::RefreshSelected() {
    if (TDBLevel* node = SelectedNode()) {
        tree_->RefreshNode(*node);
        // The command items are rebuilt as well, since the node's commands may have changed along
        // with its data.
        OnSelectionChanged(node);
    }
}

void TSelAnythingForm::OnNodeEvent(TDBLevel& node, archive::NodeEvent event, std::string_view text) {
    NotifyNode(node, event, text);
}

// The text argument is unused. Renamed and DataChanged both only redraw the node's item.
void TSelAnythingForm::NotifyNode(TDBLevel& node, archive::NodeEvent event, std::string_view) {
    switch (event) {
        case archive::NodeEvent::Destroyed:
            tree_->ForgetNode(node);
            break;
        case archive::NodeEvent::Renamed:
        case archive::NodeEvent::DataChanged:
            tree_->RefreshNode(node);
            break;
    }
}

// ---- Commands ------------------------------------------------------------------------------------------

void TSelAnythingForm::ClearCommandItems() {
    for (QMenu* menu : menus_) {
        menu->clear();
    }
    // The pop-up holds the same actions as the button menus, so it is emptied before they go.
    treePopupMenu_->clear();
    for (QAction* action : commandActions_) {
        // A command may be running from this very action.
        action->deleteLater();
    }
    commandActions_.clear();
}

void TSelAnythingForm::ShowCommand(int command, const std::string& caption) {
    // Each action is parented to the form and tracked in commandActions_ so that ClearCommandItems
    // can free it. Its data holds the command number, which MarkDefaultCommand and the pop-up
    // grouping read.
    auto* action = new QAction(QStr(caption), this);
    action->setData(command);
    action->setObjectName(QStringLiteral("Command%1").arg(command));
    connect(action, &QAction::triggered, this, [this, command] {
        // After the menu has closed and the action's own signal has ended.
        QMetaObject::invokeMethod(
            this, [this, command] { RunCommand(command); }, Qt::QueuedConnection);
    });
    commandActions_.push_back(action);
    // A command without a button range goes into no button menu; OnSelectionChanged adds it to the
    // pop-up only.
    if (const BrowserButtonInfo* info = ButtonOfCommand(command)) {
        menus_[static_cast<std::size_t>(info->button)]->addAction(action);
    }
}

void TSelAnythingForm::MarkDefaultCommand(int command) {
    for (QAction* action : commandActions_) {
        // Every action carrying that number is marked bold.
        if (action->data().toInt() == command) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
            if (const BrowserButtonInfo* info = ButtonOfCommand(command)) {
                menus_[static_cast<std::size_t>(info->button)]->setDefaultAction(action);
            }
        }
    }
}

void TSelAnythingForm::OnSelectionChanged(TDBLevel* node) {
    // State is reset first, so a null node, or one whose menu throws, leaves no stale commands
    // behind.
    ClearCommandItems();
    visible_.clear();
    defaultCommand_ = 0;
    if (node != nullptr) {
        try {
            archive::CommandMenu menu;
            node->FillCommandMenu(menu);
            visible_ = menuManager_.VisibleCommands(menu);
            for (const archive::MenuCommand& entry : visible_) {
                menuManager_.SetCommand(*this, entry.command, entry.caption);
            }
            // 0 means there is no default command, and OnItemActivated then expands or collapses
            // instead.
            defaultCommand_ = DefaultCommandOf(*node, visible_);
            if (defaultCommand_ != 0) {
                menuManager_.SetDefaultCommand(*this, defaultCommand_);
            }
        } catch (const std::exception&) {
            // A node that cannot say what it offers offers nothing.
            ClearCommandItems();
            visible_.clear();
            defaultCommand_ = 0;
        }
    }
    // The pop-up holds every command, grouped as the buttons group them.
    bool groupOpen = false;
    for (QMenu* menu : menus_) {
        if (menu->actions().isEmpty()) {
            continue;
        }
        // groupOpen says whether a separator is due before the next group. For example, Edit with
        // two items and View with one give Edit, Edit, separator, View.
        if (groupOpen) {
            treePopupMenu_->addSeparator();
        }
        treePopupMenu_->addActions(menu->actions());
        groupOpen = true;
    }
    // Commands without a button follow as one group, after a separator when a button group came
    // before.
    for (QAction* action : commandActions_) {
        if (ButtonOfCommand(action->data().toInt()) == nullptr) {
            if (groupOpen) {
                treePopupMenu_->addSeparator();
                groupOpen = false;
            }
            treePopupMenu_->addAction(action);
        }
    }
    // Mark, Clear marks and Refresh are added after any commands, so the pop-up is never empty.
    if (!treePopupMenu_->actions().isEmpty()) {
        treePopupMenu_->addSeparator();
    }
    treePopupMenu_->addAction(popupMark_);
    treePopupMenu_->addAction(popupClearMark_);
    treePopupMenu_->addSeparator();
    treePopupMenu_->addAction(popupRefresh_);
    // ApplyButtonPlans reads visible_, so it has to run after visible_ is filled above.
    ApplyButtonPlans();
    UpdateMarkItem(node);
    if (node != nullptr) {
        tree_->RefreshNode(*node);
    }
}

void TSelAnythingForm::ApplyButtonPlans() {
    const std::array<ButtonPlan, kBrowserButtonCount> plans = PlanBrowserButtons(visible_);
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const ButtonPlan& plan = plans[i];
        QToolButton* button = buttons_[i];
        button->setEnabled(plan.enabled);
        // A disabled button gets 0, which is below kButtonTagBase, so its click handler runs
        // nothing.
        button->setProperty("command", plan.enabled ? kButtonTagBase + plan.command : 0);
        button->setToolTip(QStr(plan.hint));
        // MenuButtonPopup gives a separate arrow for the menu while the main part runs the first
        // command. Without a menu, the button only clicks.
        if (plan.dropDown) {
            button->setMenu(menus_[i]);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        } else {
            button->setMenu(nullptr);
            button->setPopupMode(QToolButton::DelayedPopup);
        }
        separators_[i]->setVisible(plan.enabled);
    }
}

void TSelAnythingForm::UpdateMarkItem(TDBLevel* node) {
    // The item is disabled for nodes that cannot be marked, yet its caption still follows
    // IsMarked.
    const bool markable = node != nullptr && (node->GetFlags() & archive::kFlagMarkable) != 0;
    popupMark_->setEnabled(markable);
    popupMark_->setText(Text(node != nullptr && node->IsMarked() ? text::kUnmark : text::kMark));
}

void TSelAnythingForm::RunCommand(int command) {
    // Commands act on the node selected at run time, not the one selected when the action was
    // made. With nothing selected, nothing runs.
    TDBLevel* node = SelectedNode();
    if (node == nullptr) {
        return;
    }
    // Delete and view-signals commands are handled here and never reach the node.
    if (IsBrowserDeleteCommand(command)) {
        DeleteSelected();
        return;
    }
    if (command == kCommandViewSignals) {
        ViewSelected();
        return;
    }
    int number = command;
    const archive::RefreshCode refresh = node->ExecuteCommand(number);
    // Children rebuilds the whole tree. Self refreshes only the selected item and its commands.
    // Any other code changes nothing.
    if (refresh == archive::RefreshCode::Children) {
        Rebuild();
    } else if (refresh == archive::RefreshCode::Self) {
        RefreshSelected();
    }
}

void TSelAnythingForm::RefreshFromDisk() {
    TDBLevel* node = SelectedNode();
    // With no selection the root is reread. When RereadTarget returns null, nothing happens.
    TDBLevel* folder = node != nullptr ? RereadTarget(*node) : &root_;
    if (folder == nullptr) {
        return;
    }
    RereadFolder(*folder);
    // Expansion and marks live in the nodes that were kept. The selection is brought back as the node itself
    // when it was kept: by names alone it could land on a copy of the same date.
    const bool kept = node != nullptr && (node == folder || IsLoadedBelow(*folder, node));
    Rebuild();
    if (kept) {
        SelectNode(node);
    }
}

void TSelAnythingForm::DeleteSelected() {
    TDBLevel* node = SelectedNode();
    // A selected, deletable node with a parent is required, so the root is never deleted here.
    if (node == nullptr || (node->GetFlags() & archive::kFlagDeletable) == 0 || node->Parent() == nullptr) {
        return;
    }
    // The name is taken before the parent handles the deletion, so the error text does not read
    // the node afterwards.
    const std::string name = node->GetName();
    const archive::DeleteResult result = node->Parent()->ConfirmDeleteChild(*node);
    if (result == archive::DeleteResult::StorageKept) {
        ui_.MessageDialog(UiFormat(text::kCannotDelete, {name}), common::DialogType::Error,
                          common::kButtonOk);
    }
    // StorageKept both reports the error and rebuilds. Any other result except Deleted leaves the
    // tree as it is.
    if (result == archive::DeleteResult::Deleted || result == archive::DeleteResult::StorageKept) {
        Rebuild();
    }
}

void TSelAnythingForm::ViewSelected() {
    // CollectViewNodes chooses between the marked nodes and the selected node's subtree; fromMarks
    // tells which one it used.
    const ViewWalk walk = CollectViewNodes(root_, SelectedNode());
    // Above kViewConfirmAbove windows, a Yes is required before any window opens.
    if (walk.nodes.size() > kViewConfirmAbove) {
        const int answer = ui_.MessageDialog(UiText(text::kTooManyWindows), common::DialogType::Confirmation,
                                             common::kButtonYes | common::kButtonNo);
        if (answer != common::kResultYes) {
            return;
        }
    }
    {
        // This scope ends the hold before the marks are cleared and the tree is rebuilt.
        HeldUpdates held(host_);
        for (TDBLevel* node : walk.nodes) {
            // A failed open stops the walk, but the windows already opened are still tiled.
            if (!host_.OpenSignalWindow(*node, true)) {
                break;
            }
        }
        if (!walk.nodes.empty()) {
            host_.TileWindows();
        }
    }
    // Marks that chose the windows are used up: they are cleared and the tree is rebuilt to show
    // it.
    if (walk.fromMarks) {
        ClearMarks(root_);
        Rebuild();
    }
}

// ---- Marks, hints, gestures ----------------------------------------------------------------------------

void TSelAnythingForm::ToggleMark() {
    TDBLevel* node = SelectedNode();
    if (node == nullptr || (node->GetFlags() & archive::kFlagMarkable) == 0) {
        return;
    }
    node->SetMarked(!node->IsMarked());
    // The item and the pop-up caption are redrawn so that Mark or Unmark matches the new state.
    tree_->RefreshNode(*node);
    UpdateMarkItem(node);
}

void TSelAnythingForm::ClearAllMarks() {
    ClearMarks(root_);
    // The whole tree is rebuilt because marks can sit on nodes anywhere, not only on the
    // selection.
    Rebuild();
}

QString TSelAnythingForm::HintFor(TDBLevel& node) const {
    return QStr(NodeHint(node));
}

bool TSelAnythingForm::event(QEvent* event) {
    // The frame answers F5 with its transform form wherever the focus is; inside the browser F5 means
    // "read the folder again". Claiming the key here keeps the two shortcuts from cancelling each other.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only bare F5 is claimed, with the keypad flag ignored. Shift, Ctrl or Alt with F5 go on
        // to normal handling.
        if (key->key() == Qt::Key_F5 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // ShortcutOverride is only accepted, which claims the key. The refresh runs on the
            // KeyPress that follows, so it runs once per press.
            if (event->type() == QEvent::KeyPress) {
                popupRefresh_->trigger();
            }
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool TSelAnythingForm::eventFilter(QObject* watched, QEvent* event) {
    // Every tooltip event on the viewport is consumed. A point with no node, or a node with an
    // empty hint, hides any tooltip already shown.
    if (watched == tree_->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        TDBLevel* node = tree_->NodeOf(tree_->itemAt(help->pos()));
        const QString hint = node != nullptr ? HintFor(*node) : QString();
        if (hint.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), hint, tree_->viewport(), QRect(), kHintDurationMs);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TSelAnythingForm::OnItemActivated() {
    TDBLevel* node = SelectedNode();
    if (node == nullptr) {
        return;
    }
    // Activation runs the default command when there is one. Otherwise it toggles the expansion,
    // but it never collapses the root.
    if (defaultCommand_ != 0) {
        RunCommand(defaultCommand_);
        return;
    }
    if (tree_->IsNodeExpanded(*node) && node != &root_) {
        tree_->CollapseNode(*node);
    } else {
        tree_->ExpandNode(*node);
    }
}

void TSelAnythingForm::ShowTreePopup(const QPoint& position) {
    // Right-clicking an item makes it current first, so the pop-up acts on that item. On empty
    // space, the current selection stays.
    if (QTreeWidgetItem* item = tree_->itemAt(position)) {
        tree_->setCurrentItem(item);
    }
    treePopupMenu_->exec(tree_->viewport()->mapToGlobal(position));
}

QTreeWidget* TSelAnythingForm::TreeView() const noexcept {
    return tree_;
}

void TSelAnythingForm::ExpandNode(archive::TDBLevel& node) {
    tree_->ExpandNode(node);
}

void TSelAnythingForm::ScrollToSelected() {
    // When there is no current item, nothing scrolls.
    if (QTreeWidgetItem* item = tree_->currentItem()) {
        tree_->scrollToItem(item);
    }
}

}  // namespace velmar::ui

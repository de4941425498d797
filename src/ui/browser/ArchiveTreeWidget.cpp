/*
 * Keeps a QTreeWidget in step with the archive nodes: items_ maps each shown node to its item, and
 * each item carries its node's address and measurement number in the kNodeRole and kNumberRole
 * data roles. Children are built lazily: MakeItem only marks whether an item can open, and
 * AddChildren fills an item when it is first expanded or when a rebuild finds its node expanded.
 * Collapsing deletes the children, so the next expansion reads them from the archive again. The
 * rebuilding_ flag, raised through FlagScope, silences the expand, collapse and selection handlers
 * while the widget itself changes items. Each such pass reports the selection once at its end or
 * on the next event-loop turn.
 */
#include "ui/browser/ArchiveTreeWidget.hpp"

#include <algorithm>

#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QToolTip>

#include "archive/files/LongNote.hpp"

#include "ui/browser/BrowserLogic.hpp"
#include "ui/kit/IconStore.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

using archive::TDBLevel;

namespace {

// kNumberRole holds the sibling number given at creation, so RefreshNode can redraw the text
// without counting the siblings again.
constexpr int kNodeRole = Qt::UserRole;
constexpr int kNumberRole = Qt::UserRole + 1;
// RestoreSelection scrolls so that up to this many rows stand above the selected item.
constexpr int kRowsAboveSelection = 10;

class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Sets the flag for the scope's lifetime and then restores its earlier value rather than false, so
// nested scopes on the same flag leave it raised until the outermost one ends.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = previous_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
    bool previous_;
};

}  // namespace

ArchiveTreeWidget::ArchiveTreeWidget(TDBLevel& root, IconStore& icons, ArchiveTreeOptions options,
                                     QWidget* parent)
    : QTreeWidget(parent), root_(root), icons_(icons), options_(std::move(options)) {
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setIconSize(QSize(20, 20));
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    connect(this, &QTreeWidget::itemExpanded, this, &ArchiveTreeWidget::OnItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &ArchiveTreeWidget::OnItemCollapsed);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
}

TDBLevel* ArchiveTreeWidget::NodeOf(const QTreeWidgetItem* item) const {
    if (item == nullptr) {
        return nullptr;
    }
    // The node's address is stored in the item as an integer; it is dereferenced by callers only
    // after the lookup below confirms it.
    auto* node = reinterpret_cast<TDBLevel*>(item->data(0, kNodeRole).value<quintptr>());
    // Only nodes the tree still knows: an item may outlive its node for the length of a notification.
    const auto it = items_.find(node);
    return it != items_.end() && it->second == item ? node : nullptr;
}

QTreeWidgetItem* ArchiveTreeWidget::ItemOf(const TDBLevel* node) const {
    const auto it = items_.find(node);
    return it != items_.end() ? it->second : nullptr;
}

TDBLevel* ArchiveTreeWidget::SelectedNode() const {
    return NodeOf(currentItem());
}

bool ArchiveTreeWidget::Shows(const TDBLevel& node) const {
    // Deeper than maxLevel is hidden, while CanOpen stops at maxLevel itself, so nodes at that
    // level show but never open.
    if (!IsShownInTree(node) || node.GetLevelNumber() > options_.maxLevel) {
        return false;
    }
    const int kind = node.GetLevelKind();
    // Kinds outside 0..15 have no bit in the 16-bit filter and are never shown; for example kind 3
    // is shown only when bit 3 (value 8) of kindFilter is set.
    if (kind < 0 || kind > 15 || ((options_.kindFilter >> kind) & 1u) == 0) {
        return false;
    }
    return options_.programMask.none() || (node.Programs() & options_.programMask).any();
}

bool ArchiveTreeWidget::IsNodeExpanded(const TDBLevel& node) const {
    // The root counts as expanded in both modes, whatever its flag or expanded_ says.
    if (&node == &root_) {
        return true;
    }
    return options_.expansionInNodes ? node.IsExpanded() : expanded_.count(&node) != 0;
}

void ArchiveTreeWidget::SetExpandedFlag(TDBLevel& node, bool expanded) {
    if (options_.expansionInNodes) {
        // In node mode the root's flag is kept true even when asked to clear it.
        node.SetExpanded(expanded || &node == &root_);
    } else if (expanded) {
        expanded_.insert(&node);
    } else {
        expanded_.erase(&node);
    }
}

bool ArchiveTreeWidget::CanOpen(TDBLevel& node) {
    // Nodes at or past maxLevel get no expand indicator, so the user can never ask for their
    // children.
    if (node.GetLevelNumber() >= options_.maxLevel) {
        return false;
    }
    // Any exception while probing leaves the node without an indicator.
    try {
        node.UpdateMark();
        if (node.IsBusy()) {
            return true;
        }
        // Kinds whose attachments say nothing about their children (points, directions): look at them.
        for (TDBLevel* child = node.FirstChild(); child != nullptr; child = node.NextChild(1)) {
            if (Shows(*child)) {
                return true;
            }
        }
    } catch (const std::exception&) {
    }
    return false;
}

QIcon ArchiveTreeWidget::IconFor(const TDBLevel& node) {
    const std::string name = BrowserIconName(node);
    if (name.empty()) {
        return {};
    }
    // Icons are cached per icon name: only the first node seen with a name loads a bitmap, and
    // later nodes with that name reuse it. A null bitmap or icon falls back to the store's icon
    // for the name.
    bool added = false;
    const std::size_t index = iconNames_.Enter(name, &added);
    // Enter may return an index past the end of iconList_; the list grows to cover it before the
    // slot is read or written.
    if (iconList_.size() <= index) {
        iconList_.resize(index + 1);
    }
    if (added) {
        const archive::BitmapHandle handle = node.LoadBitmapByName(name);
        QIcon icon = handle != 0 ? icons_.IconOfHandle(handle) : QIcon();
        iconList_[index] = icon.isNull() ? icons_.NodeIcon(name) : icon;
    }
    return iconList_[index];
}

QTreeWidgetItem* ArchiveTreeWidget::MakeItem(TDBLevel& node, int measurementNumber) {
    auto* item = new QTreeWidgetItem();
    // The node's address and its number are stored so that NodeOf and RefreshNode can find them
    // from the item alone.
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    item->setData(0, kNumberRole, measurementNumber);
    item->setText(0, QStr(BrowserItemText(node, measurementNumber)));
    item->setIcon(0, IconFor(node));
    if (!node.IsEnabled()) {
        item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    // The indicator is decided now, while the children are still unread, so an item can show an
    // arrow before it has any child items.
    item->setChildIndicatorPolicy(CanOpen(node) ? QTreeWidgetItem::ShowIndicator
                                                : QTreeWidgetItem::DontShowIndicator);
    return item;
}

void ArchiveTreeWidget::AddChildren(TDBLevel& node, QTreeWidgetItem* item) {
    std::vector<TDBLevel*> children;
    // All children are listed before any item is made; if the listing throws, the item gets no
    // children at all.
    try {
        for (TDBLevel* child = node.FirstChild(); child != nullptr; child = node.NextChild(1)) {
            children.push_back(child);
        }
    } catch (const std::exception&) {
        return;
    }
    // The option may hold no function, which counts as oldest first.
    const bool newestFirst = options_.newestFirst && options_.newestFirst();
    int number = 0;
    for (TDBLevel* child : children) {
        try {
            if (!Shows(*child)) {
                continue;
            }
            const bool numbered = IsNumberedMeasurement(*child);
            // Numbers count only shown numbered measurements, from 1 in the node's own child
            // order. With newest first each one is inserted at position 0, so for measurements 1,
            // 2, 3 the item reads 3, 2, 1, above the other children.
            QTreeWidgetItem* childItem = MakeItem(*child, numbered ? ++number : 0);
            if (numbered && newestFirst) {
                item->insertChild(0, childItem);
            } else {
                item->addChild(childItem);
            }
            items_[child] = childItem;
            // Expanded children are filled at once, depth first, but only below maxLevel. The
            // caller holds rebuilding_, so setExpanded here does not re-enter OnItemExpanded.
            if (IsNodeExpanded(*child) && child->GetLevelNumber() < options_.maxLevel) {
                AddChildren(*child, childItem);
                childItem->setExpanded(true);
            }
        } catch (const std::exception&) {
            // A node that cannot be shown is left out.
        }
    }
}

void ArchiveTreeWidget::Rebuild() {
    // The wait cursor covers the whole rebuild, the fit and the signals included.
    WaitCursor wait;
    {
        // The flag is dropped before FitColumn and the signals, so the selection changes made by
        // clear and RestoreSelection are reported once, by the emit below.
        FlagScope scope(rebuilding_);
        clear();
        // clear() has deleted every item, so the map is emptied to match.
        items_.clear();
        try {
            QTreeWidgetItem* rootItem = MakeItem(root_, 0);
            addTopLevelItem(rootItem);
            items_[&root_] = rootItem;
            AddChildren(root_, rootItem);
            rootItem->setExpanded(true);
        } catch (const std::exception&) {
        }
        RestoreSelection();
    }
    FitColumn();
    emit SelectedNodeChanged(SelectedNode());
    emit Built();
}

void ArchiveTreeWidget::RestoreSelection() {
    // The path's first name is the root's, which is the top item itself, so matching starts at
    // depth 1. With an empty path, or a missing name at some depth, the deepest item matched so
    // far (at least the root) is selected.
    QTreeWidgetItem* match = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    if (match == nullptr) {
        return;
    }
    for (std::size_t depth = 1; depth < selectionPath_.size(); ++depth) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < match->childCount(); ++i) {
            const TDBLevel* node = NodeOf(match->child(i));
            if (node != nullptr && node->GetName() == selectionPath_[depth]) {
                next = match->child(i);
                break;
            }
        }
        if (next == nullptr) {
            break;
        }
        match = next;
    }
    setCurrentItem(match);
    QTreeWidgetItem* top = match;
    for (int i = 0; i < kRowsAboveSelection; ++i) {
        QTreeWidgetItem* above = itemAbove(top);
        if (above == nullptr) {
            break;
        }
        top = above;
    }
    // The item up to ten rows above goes to the top first; EnsureVisible then adjusts only if the
    // selection would still be off screen.
    scrollToItem(top, QAbstractItemView::PositionAtTop);
    scrollToItem(match, QAbstractItemView::EnsureVisible);
}

void ArchiveTreeWidget::SelectNodeLater(const TDBLevel* node) {
    if (node == nullptr) {
        return;
    }
    // The path is stored even when the node has no item yet, so the next Rebuild can select it.
    selectionPath_ = NamePath(node);
    if (QTreeWidgetItem* item = ItemOf(node)) {
        setCurrentItem(item);
    }
}

void ArchiveTreeWidget::RefreshNode(TDBLevel& node) {
    QTreeWidgetItem* item = ItemOf(&node);
    if (item == nullptr) {
        return;
    }
    // The stored number is reused, so the refreshed text keeps the item's place in the numbering.
    item->setText(0, QStr(BrowserItemText(node, item->data(0, kNumberRole).toInt())));
    item->setIcon(0, IconFor(node));
    FitColumn();
}

void ArchiveTreeWidget::FitColumn() {
    // As wide as the widest item (the tree scrolls sideways) and never narrower than the view, so that a
    // selected row is marked across the whole width.
    setColumnWidth(0, std::max(sizeHintForColumn(0), viewport()->width()));
}

void ArchiveTreeWidget::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitColumn();
}

QString ArchiveTreeWidget::HintText(const QTreeWidgetItem* item) const {
    const TDBLevel* node = NodeOf(item);
    return node != nullptr ? QStr(archive::NodeHintText(*node)) : QString();
}

bool ArchiveTreeWidget::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QTreeWidget::viewportEvent(event);
    }
    // Read when asked, so that a note just edited shows at once.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = HintText(itemAt(help->pos()));
    if (hint.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), hint, viewport());
    }
    return true;
}

void ArchiveTreeWidget::ForgetItem(QTreeWidgetItem* item) {
    // Children are forgotten before their parent, and a map entry is erased only when it still
    // points at this item, since a newer item may have replaced it. In node mode the node's own
    // expanded flag is left unchanged.
    for (int i = 0; i < item->childCount(); ++i) {
        ForgetItem(item->child(i));
    }
    const auto* node = reinterpret_cast<const TDBLevel*>(item->data(0, kNodeRole).value<quintptr>());
    const auto it = items_.find(node);
    if (it != items_.end() && it->second == item) {
        items_.erase(it);
    }
    expanded_.erase(node);
}

void ArchiveTreeWidget::ForgetNode(TDBLevel& node) {
    // The widget-side expansion entry goes even when the node has no item.
    expanded_.erase(&node);
    QTreeWidgetItem* item = ItemOf(&node);
    if (item == nullptr) {
        return;
    }
    {
        // The node is half gone: no selection handling now, the next turn of the event loop tells it.
        FlagScope scope(rebuilding_);
        ForgetItem(item);
        delete item;
    }
    // Deleting the item may have moved the current item without a signal, so the selection is
    // reported on the next event-loop turn; that report is skipped when a rebuild is running, as
    // the rebuild reports it itself.
    QTimer::singleShot(0, this, [this] {
        if (!rebuilding_) {
            emit SelectedNodeChanged(SelectedNode());
        }
    });
}

void ArchiveTreeWidget::ExpandNode(TDBLevel& node) {
    if (QTreeWidgetItem* item = ItemOf(&node)) {
        item->setExpanded(true);
    }
}

void ArchiveTreeWidget::CollapseNode(TDBLevel& node) {
    if (QTreeWidgetItem* item = ItemOf(&node)) {
        item->setExpanded(false);
    }
}

void ArchiveTreeWidget::OnItemExpanded(QTreeWidgetItem* item) {
    if (rebuilding_) {
        return;
    }
    TDBLevel* node = NodeOf(item);
    if (node == nullptr) {
        return;
    }
    SetExpandedFlag(*node, true);
    // Children are read only when the item has none, which is on its first expansion and after
    // each collapse. The raised flag keeps the nested setExpanded calls in AddChildren from
    // re-entering here.
    if (item->childCount() == 0) {
        WaitCursor wait;
        FlagScope scope(rebuilding_);
        AddChildren(*node, item);
    }
    FitColumn();
}

void ArchiveTreeWidget::OnItemCollapsed(QTreeWidgetItem* item) {
    if (rebuilding_) {
        return;
    }
    TDBLevel* node = NodeOf(item);
    if (node == nullptr) {
        return;
    }
    // The flag keeps the root's re-expansion, and the deletions below, from calling back into this
    // handler or into OnCurrentChanged.
    FlagScope scope(rebuilding_);
    if (node == &root_) {
        item->setExpanded(true);
        return;
    }
    SetExpandedFlag(*node, false);
    const bool selectionInside = [&] {
        // True when the current item lies anywhere strictly below the collapsed item, checked by
        // walking its ancestors.
        for (QTreeWidgetItem* at = currentItem(); at != nullptr; at = at->parent()) {
            if (at->parent() == item) {
                return true;
            }
        }
        return false;
    }();
    // Children are deleted rather than hidden, so the next expansion reads them again and picks up
    // changes in the archive.
    while (item->childCount() > 0) {
        QTreeWidgetItem* child = item->child(0);
        ForgetItem(child);
        delete child;
    }
    FitColumn();
    if (selectionInside) {
        setCurrentItem(item);
        // OnCurrentChanged is silenced by the flag, so the path is stored here and the signal is
        // sent on the next event-loop turn.
        selectionPath_ = NamePath(node);
        QTimer::singleShot(0, this, [this] { emit SelectedNodeChanged(SelectedNode()); });
    }
}

void ArchiveTreeWidget::OnCurrentChanged(QTreeWidgetItem* current) {
    if (rebuilding_) {
        return;
    }
    TDBLevel* node = NodeOf(current);
    if (node != nullptr) {
        // An item the tree no longer knows gives a null node, which is still reported but leaves
        // the stored path unchanged.
        selectionPath_ = NamePath(node);
    }
    emit SelectedNodeChanged(node);
}

}  // namespace velmar::ui

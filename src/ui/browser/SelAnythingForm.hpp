#pragma once
// The archive browser: the tree of the archive, six command buttons with drop-down menus and the tree's
// pop-up menu. It asks the selected node for its commands and hands the chosen one back to it; deleting
// and viewing it does itself. It is a picture of the in-memory archive and learns of node changes through
// the archive's browser notification.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "archive/node/DBLevel.hpp"
#include "archive/node/NodeView.hpp"
#include "ui/browser/ArchiveBrowser.hpp"
#include "ui/browser/MenuManager.hpp"

class QAction;
class QMenu;
class QTreeWidget;
class QToolBar;
class QToolButton;

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

class ArchiveTreeWidget;
class IconStore;

class TSelAnythingForm final : public QWidget,
                               public IArchiveBrowser,
                               public archive::INodeEventSink,
                               private ICommandItems {
    Q_OBJECT

  public:
    TSelAnythingForm(archive::TDBLevel& root, IBrowserHost& host, const TMenuManager& menuManager,
                     IconStore& icons, common::UiPort& ui, QWidget* parent = nullptr);
    ~TSelAnythingForm() override;

    // The browser the frame makes through the registry: it keeps its own command switches, read from
    // MAIN.INI [ProgramFunctions] here.
    static TSelAnythingForm* Make(archive::TDBLevel& root, IBrowserHost& host, const common::IniFile& mainIni,
                                  IconStore& icons, common::UiPort& ui);

    QWidget* Widget() noexcept override { return this; }

    ArchiveTreeWidget* OutlineAnything() const noexcept { return tree_; }
    // The tree as a plain view, for those who only watch it.
    QTreeWidget* TreeView() const noexcept override;
    // Opens the node's item in the tree, loading its children.
    void ExpandNode(archive::TDBLevel& node) override;
    // Scrolls the tree to the selected item.
    void ScrollToSelected() override;
    QToolButton* Button(BrowserButton button) const;
    QMenu* TreePopupMenu() const noexcept { return treePopupMenu_; }
    QAction* PopupMark() const noexcept { return popupMark_; }
    QAction* PopupClearMark() const noexcept { return popupClearMark_; }
    QAction* PopupRefresh() const noexcept { return popupRefresh_; }

    // Rebuilds the whole tree from the root, keeping expansion and selection.
    void Rebuild() override;
    // Text and icon of the selected item again.
    void RefreshSelected();
    // Reads the folder of the selected node (a station or machine itself, the machine of a measurement)
    // from the disk again and rebuilds the tree: files added meanwhile appear, marks, expansion and the
    // selection stay. F5 and the tree's pop-up menu run it.
    void RefreshFromDisk();
    // A node changed: it went (its items go), it was renamed or its data changed.
    void NotifyNode(archive::TDBLevel& node, archive::NodeEvent event, std::string_view text);
    // Opens signal windows on the marked nodes, or on the selected node and its subtree.
    void ViewSelected();

    archive::TDBLevel* SelectedNode() const;
    // Selects the node when it is in the tree (and remembers it for the next rebuild).
    void SelectNode(const archive::TDBLevel* node) override;

    // Runs a command on the selected node as a click on its button or menu item would.
    void RunCommand(int command) override;
    // The commands the selected node offers now, ascending (what the menus show).
    const std::vector<archive::MenuCommand>& VisibleCommands() const noexcept { return visible_; }
    int DefaultCommand() const noexcept { return defaultCommand_; }

    // Toggles the mark of the selected node (only nodes that can be marked); clears every mark.
    void ToggleMark();
    void ClearAllMarks();

    // The hint the tree shows for a node.
    QString HintFor(archive::TDBLevel& node) const;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnNodeEvent(archive::TDBLevel& node, archive::NodeEvent event, std::string_view text) override;
    void ShowCommand(int command, const std::string& caption) override;
    void MarkDefaultCommand(int command) override;

    void OnSelectionChanged(archive::TDBLevel* node);
    void ClearCommandItems();
    void ApplyButtonPlans();
    void UpdateMarkItem(archive::TDBLevel* node);
    void DeleteSelected();
    void OnItemActivated();
    void ShowTreePopup(const QPoint& position);

    archive::TDBLevel& root_;
    IBrowserHost& host_;
    // Set when Make made the switches; menuManager_ then refers to them.
    std::unique_ptr<TMenuManager> ownMenuManager_;
    const TMenuManager& menuManager_;
    IconStore& icons_;
    common::UiPort& ui_;

    ArchiveTreeWidget* tree_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    std::array<QToolButton*, kBrowserButtonCount> buttons_{};
    std::array<QAction*, kBrowserButtonCount> separators_{};
    std::array<QMenu*, kBrowserButtonCount> menus_{};
    QMenu* treePopupMenu_ = nullptr;
    QAction* popupMark_ = nullptr;
    QAction* popupClearMark_ = nullptr;
    QAction* popupRefresh_ = nullptr;
    std::vector<QAction*> commandActions_;

    std::vector<archive::MenuCommand> visible_;
    int defaultCommand_ = 0;
    bool firstBuildDone_ = false;
};

}  // namespace velmar::ui

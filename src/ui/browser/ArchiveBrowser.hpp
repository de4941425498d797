#pragma once
// The archive browser as the frame sees it: what the frame asks of it, what it offers the browser in return,
// and the factory the browser family installs in the FrameRegistry. The frame makes the browser through
// that factory and never sees the form itself, so the browser can change without the frame rebuilding.

#include <functional>

#include "archive/node/DBLevel.hpp"

class QTreeWidget;
class QWidget;

namespace velmar::common {
class IniFile;
class UiPort;
}  // namespace velmar::common

namespace velmar::ui {

class IconStore;

// What the browser needs of the main window.
class IBrowserHost {
  public:
    virtual ~IBrowserHost() = default;
    // Opens a signal window on the node; false when it could not be opened.
    virtual bool OpenSignalWindow(archive::TDBLevel& node, bool show) = 0;
    virtual void TileWindows() = 0;
    virtual void HoldUpdates() = 0;
    virtual void ReleaseUpdates() = 0;
    virtual bool NewestMeasurementsFirst() const = 0;
    // The first tree build is done (the start-up splash window can go).
    virtual void BrowserBuilt() = 0;
};

// What the frame asks of the browser.
class IArchiveBrowser {
  public:
    virtual ~IArchiveBrowser() = default;

    // The browser's widget, which the frame places, shows, minimises and lowers.
    virtual QWidget* Widget() noexcept = 0;
    // The tree as a plain view, for those who only watch it.
    virtual QTreeWidget* TreeView() const noexcept = 0;
    // Opens the node's item in the tree, loading its children.
    virtual void ExpandNode(archive::TDBLevel& node) = 0;
    // Scrolls the tree to the selected item.
    virtual void ScrollToSelected() = 0;
    // Rebuilds the whole tree from the root, keeping expansion and selection.
    virtual void Rebuild() = 0;
    // Selects the node when it is in the tree (and remembers it for the next rebuild).
    virtual void SelectNode(const archive::TDBLevel* node) = 0;
    // Runs a command on the selected node as a click on its button or menu item would.
    virtual void RunCommand(int command) = 0;
};

// Makes the browser of the archive under `root`, without a parent (the frame gives it one). It reads which
// commands the installation switched off from `mainIni` while it is made.
using ArchiveBrowserFactory =
    std::function<IArchiveBrowser*(archive::TDBLevel& root, IBrowserHost& host,
                                   const common::IniFile& mainIni, IconStore& icons, common::UiPort& ui)>;

}  // namespace velmar::ui

/*
 * Installs the archive browser in the frame's registry in two parts: a factory that makes the
 * browser form, and a handler for the open command that opens signal windows on a node. A viewable
 * node gets one window at once. Any other node gets windows on its viewable subtree, with
 * confirmation above kViewConfirmAbove and with the frame's drawing held until the windows are
 * tiled.
 */
#include "ui/browser/BrowserRegistration.hpp"

#include "common/UiPort.hpp"
#include "ui/browser/BrowserLogic.hpp"
#include "ui/browser/MenuManager.hpp"
#include "ui/browser/SelAnythingForm.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {

namespace {

// The signal view of a node; of every channel below it for nodes that hold none themselves.
archive::RefreshCode OpenView(IFrame& frame, archive::TDBLevel& node) {
    if ((node.GetFlags() & archive::kFlagViewable) != 0) {
        frame.OpenSignalWindow(node, true);
        return archive::RefreshCode::None;
    }
    const std::vector<archive::TDBLevel*> nodes = ViewableSubtree(node);
    if (nodes.size() > kViewConfirmAbove &&
        frame.Ui().MessageDialog(UiText(text::kTooManyWindows), common::DialogType::Confirmation,
                                 common::kButtonYes | common::kButtonNo) != common::kResultYes) {
        return archive::RefreshCode::None;
    }
    // Drawing is held so that many windows appear in one pass. The catch releases the hold before
    // rethrowing, which keeps every HoldUpdates paired with one ReleaseUpdates.
    frame.HoldUpdates();
    try {
        for (archive::TDBLevel* each : nodes) {
            // A failed open stops the walk, but the windows opened so far are still tiled.
            if (!frame.OpenSignalWindow(*each, true)) {
                break;
            }
        }
        if (!nodes.empty()) {
            frame.Tile();
        }
    } catch (...) {
        frame.ReleaseUpdates();
        throw;
    }
    frame.ReleaseUpdates();
    return archive::RefreshCode::None;
}

}  // namespace

void RegisterBrowser(FrameRegistry& registry) {
    registry.SetBrowserFactory([](archive::TDBLevel& root, IBrowserHost& host, const common::IniFile& mainIni,
                                  IconStore& icons, common::UiPort& ui) -> IArchiveBrowser* {
        return TSelAnythingForm::Make(root, host, mainIni, icons, ui);
    });
    registry.AddWindowCommand(
        kCommandOpen, [](IFrame& frame, archive::TDBLevel& node, int) { return OpenView(frame, node); });
}

}  // namespace velmar::ui

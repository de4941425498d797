/*
 * Registers the detail windows with the frame's registry: the long-note editor, one
 * technological-parameters handler under two command numbers, and information window 2, which
 * chooses its dialog by node type. Every handler returns RefreshCode::None, so none of them asks
 * for the tree to be redrawn.
 */
#include "ui/editors/details/DetailsRegistration.hpp"

#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/node/Commands.hpp"
#include "ui/editors/details/FormEditLongNotes.hpp"
#include "ui/editors/details/TechParamDlg.hpp"
#include "ui/editors/details/ViewProgDlg.hpp"
#include "ui/editors/details/ViewZamParamDlg.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/print/PrintRegistration.hpp"

namespace velmar::ui {

void RegisterDetails(FrameRegistry& registry) {
    registry.AddWindowCommand(archive::kCommandLongNote, [](IFrame& frame, archive::TDBLevel& node, int) {
        EditLongNote(node, frame.Ui(), frame.FrameWidget());
        // The browser's hints read the note afresh; nothing in the tree changes.
        return archive::RefreshCode::None;
    });
    // One lambda serves both commands. The help and print callbacks it passes capture the frame by
    // reference, so they rely on the frame outliving any call to them.
    const auto techParams = [](IFrame& frame, archive::TDBLevel& node, int) {
        EditTechParams(
            node, frame.Ui(), frame.FrameWidget(), [&frame] { frame.OpenHelp(false); },
            [&frame](const import::report::TechParamsDocument& params) {
                print::PrintTechParams(frame, params);
            });
        return archive::RefreshCode::None;
    };
    registry.AddWindowCommand(archive::kCommandEditTechParams, techParams);
    registry.AddWindowCommand(archive::kCommandRenameToo, techParams);
    registry.AddInfoWindow(2, [](IFrame& frame, archive::TDBLevel& node) {
        // A measurement gets its own parameter view; any other node gets the program view.
        if (auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(&node)) {
            TViewZamParamDlg dialog(*measurement, frame.Ui(), frame.FrameWidget());
            dialog.exec();
        } else {
            TViewProgDlg dialog(node, frame.Ui(), frame.FrameWidget());
            dialog.exec();
        }
        // The result is true after either dialog, whatever the dialog returned.
        return true;
    });
}

}  // namespace velmar::ui

/*
 * Wires the station and machine creation dialogs into the frame's registry as callbacks, and gives
 * the machine dialog a way to open the name-set editor. Each callback builds its dialog over the
 * frame's widget, runs it modally with exec, and returns the dialog's answers only when the user
 * accepts; any other outcome yields std::nullopt. The name-set editor reports a result only when
 * it actually wrote a set.
 */
#include "ui/editors/EditorRegistration.hpp"

#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "ui/editors/NameSetupDlg.hpp"
#include "ui/editors/NewAgregatDlg.hpp"
#include "ui/editors/NewStantionDlg.hpp"
#include "ui/editors/details/DetailsRegistration.hpp"
#include "ui/frame/FrameRegistry.hpp"

namespace velmar::ui {

std::optional<archive::NameSetChoice> EditNewNameSet(archive::TProgDBLevel& root, common::UiPort& ui,
                                                     QWidget* parent) {
    TNameSetupDlg dialog(root, ui, parent);
    // Accepting is not enough: the dialog must also have written a set, so a nullopt covers both
    // cancel and an accept with nothing written.
    if (dialog.exec() != QDialog::Accepted || dialog.Written() == nullptr) {
        return std::nullopt;
    }
    const archive::TNameSetDBLevel* set = dialog.Written();
    // The choice pairs the bare file name, with the directory stripped from the node's path, with
    // the set's own name.
    return archive::NameSetChoice{set->GetPath().filename().string(), set->GetName()};
}

void RegisterEditors(FrameRegistry& registry) {
    RegisterDetails(registry);
    registry.SetStationDialog(
        [](IFrame& frame, const archive::StationDialogRequest& request,
           const archive::StationAnswers& offered) -> std::optional<archive::StationAnswers> {
            TNewStantionDlg dialog(request, offered, frame.FrameWidget());
            // The lambda captures the frame by reference; the frame outlives the dialog, which
            // lives only for this modal call.
            dialog.SetHelpHandler([&frame] { frame.OpenHelp(false); });
            if (dialog.exec() != QDialog::Accepted) {
                return std::nullopt;
            }
            return dialog.Answers();
        });
    registry.SetMachineDialog(
        [](IFrame& frame, const archive::MachineDialogRequest& request,
           const archive::MachineAnswers& offered) -> std::optional<archive::MachineAnswers> {
            // The callback passed here re-enters through the frame to run EditNewNameSet on the
            // archive root and UI port, so a name set can be created while the machine dialog is
            // open.
            TNewAgregatDlg dialog(
                request, offered, frame.Icons(),
                [&frame] { return EditNewNameSet(frame.ArchiveRoot(), frame.Ui(), frame.FrameWidget()); },
                frame.FrameWidget());
            if (dialog.exec() != QDialog::Accepted) {
                return std::nullopt;
            }
            return dialog.Answers();
        });
}

}  // namespace velmar::ui

/*
 * Turns four archive commands into route windows: a new route on a station, editing a route, and a
 * route's download to or upload from a collector. Each command first checks the node's concrete
 * type with dynamic_cast and returns no refresh on a mismatch. Create and edit build a
 * RouteTreeModel, show it in TRouteDialog wrapped as an EditorWindow, and hand that window to the
 * route layer's loop, which decides when to show, name and write. Exchange runs the device choice,
 * the collector check and, for an upload, the machine-name check before it opens the collector's
 * window.
 */
#include "ui/routes/RouteRegistration.hpp"

#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/Commands.hpp"
#include "common/ProgramContext.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "routes/NameCheck.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RoutePlan.hpp"
#include "routes/RouteTreeModel.hpp"
#include "routes/TextIds.hpp"
#include "ui/browser/SelectForm.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/routes/FormCorrectRouteItem.hpp"
#include "ui/routes/RouteDialog.hpp"
#include "ui/routes/SelectPriborRouteDlg.hpp"
#include "ui/routes/collectors/CollectorWindows.hpp"

namespace velmar::ui {

namespace {

using archive::RefreshCode;

// The editor window as the route node's edit loop drives it.
class EditorWindow final : public routes::IRouteEditorWindow {
  public:
    // Holds references only, so the dialog and the model must outlive the window; in both callers
    // all three live in the same function scope.
    EditorWindow(TRouteDialog& dialog, routes::RouteTreeModel& model) : dialog_(dialog), model_(model) {}

    bool Show() override { return dialog_.exec() == QDialog::Accepted; }
    std::string RouteName() const override { return dialog_.RouteName(); }
    // The typed name goes into the model before the write, so the model writes under the name the
    // user sees in the dialog; the result is the model's own success.
    bool Write() override {
        model_.SetName(dialog_.RouteName());
        return model_.Write();
    }

  private:
    TRouteDialog& dialog_;
    routes::RouteTreeModel& model_;
};

// The archive picker on the machines below the route's station.
TRouteDialog::MachinePicker PickerFor(IFrame& frame, archive::TPathDBLevel* station) {
    // Captures the frame by reference and the station by pointer, so the picker is only usable
    // while both live; any node that IsArchiveMachine rejects comes back as null, which the dialog
    // reads as no choice.
    return [&frame, station]() -> archive::TDBLevel* {
        SelectRequest request;
        request.levelNumber = archive::kLevelMachine;
        request.start = station;
        archive::TDBLevel* chosen =
            TSelectForm::SelectNode(frame.ArchiveRoot(), frame.Icons(), request, frame.FrameWidget());
        return routes::IsArchiveMachine(chosen) ? chosen : nullptr;
    };
}

RefreshCode EditRoute(IFrame& frame, archive::TDBLevel& node) {
    // The command may reach any node; only a route node is edited.
    auto* route = dynamic_cast<routes::TRouteDBLevel*>(&node);
    if (route == nullptr) {
        return RefreshCode::None;
    }
    archive::TPathDBLevel* station = route->Station();
    // The model reads the route under its station before the dialog is built, since the dialog
    // expects a loaded model.
    routes::RouteTreeModel model(station, route->GetPath(), &frame.Ui());
    model.Load();
    TRouteDialog dialog(model, PickerFor(frame, station), frame.Ui(), frame.FrameWidget());
    dialog.SetHelpHandler([&frame] { frame.OpenHelp(false); });
    EditorWindow window(dialog, model);
    // Only a rename changes what the parent lists, so only a rename asks for the children to be
    // refreshed.
    return route->EditWith(window) == archive::RenameResult::Renamed ? RefreshCode::Children
                                                                     : RefreshCode::None;
}

RefreshCode CreateRoute(IFrame& frame, archive::TDBLevel& node) {
    auto* station = dynamic_cast<archive::TPathDBLevel*>(&node);
    if (station == nullptr) {
        return RefreshCode::None;
    }
    // An empty path gives a model with no file yet; the route layer learns the file through the
    // lambda, which reads model.File() when it is called, so a file chosen during the write is
    // seen.
    routes::RouteTreeModel model(station, {}, &frame.Ui());
    TRouteDialog dialog(model, PickerFor(frame, station), frame.Ui(), frame.FrameWidget());
    dialog.SetHelpHandler([&frame] { frame.OpenHelp(false); });
    EditorWindow window(dialog, model);
    // A non-null result is the new route, which the station's children must now show.
    return routes::CreateRouteWith(*station, window, [&model] { return model.File(); }) != nullptr
               ? RefreshCode::Children
               : RefreshCode::None;
}

// The device choice, then the exchange: after the checks every exchange makes first (for an upload, the
// machine names as the collector will hold them), the collector's window. For a collector whose exchange is
// not built yet the user is told so first, before any name is asked for or any route rewritten.
RefreshCode Exchange(IFrame& frame, archive::TDBLevel& node, bool upload) {
    auto* route = dynamic_cast<routes::TRouteDBLevel*>(&node);
    if (route == nullptr) {
        return RefreshCode::None;
    }
    const archive::ArchiveContext& context = node.Context();
    // Without a program context an empty path is passed, and the device choice then remembers no
    // row.
    TSelectPriborRouteDlg choice(
        context.program != nullptr ? context.program->mainIni : std::filesystem::path(), frame.FrameWidget());
    choice.SetHelpHandler([&frame] { frame.OpenHelp(false); });
    if (choice.exec() != QDialog::Accepted) {
        return RefreshCode::None;
    }
    const routes::Collector collector = choice.Chosen();
    const routes::CollectorInfo& info = routes::CollectorOf(collector);
    if (!info.exchangeBuilt) {
        // Said before anything else: no name is asked for and the route stays as it is.
        frame.Ui().MessageDialog(
            common::FormatText(routes::text::kCollectorUnavailable, {routes::CollectorCaption(collector)}),
            common::DialogType::Information, common::kButtonOk);
        return RefreshCode::None;
    }
    if (upload) {
        // For each machine whose name must change for the collector, the callback shows the
        // correction form with the existing and proposed names and returns the user's name, or
        // nullopt when the form is cancelled.
        const routes::NameCheckResult check = routes::CheckMachineNames(
            *route, collector,
            [&frame, collector](const std::string& existing,
                                const std::string& proposed) -> std::optional<std::string> {
                TFormCorrectRouteItem form(collector, existing, proposed, frame.Ui(), frame.FrameWidget());
                if (form.exec() != QDialog::Accepted) {
                    return std::nullopt;
                }
                return form.NewName();
            });
        // A read-only route is reported, but only completed decides whether the exchange goes on.
        if (check.readOnly) {
            frame.Ui().MessageDialog(common::LoadText(routes::text::kRouteReadOnly),
                                     common::DialogType::Error, common::kButtonOk);
        }
        if (!check.completed) {
            return RefreshCode::None;
        }
    }
    OpenCollectorWindow(frame, *route, collector, upload);
    // The window's own result is not consulted: a download always asks for the children to be
    // refreshed, whatever the run filed, and an upload never does.
    return upload ? RefreshCode::None : RefreshCode::Children;
}

}  // namespace

// The trailing int of each command is ignored; download and upload share Exchange and differ only
// in the flag.
void RegisterRoutes(FrameRegistry& registry) {
    registry.AddWindowCommand(archive::kCommandCreateRoute, [](IFrame& frame, archive::TDBLevel& node, int) {
        return CreateRoute(frame, node);
    });
    registry.AddWindowCommand(archive::kCommandEditRoute, [](IFrame& frame, archive::TDBLevel& node, int) {
        return EditRoute(frame, node);
    });
    registry.AddWindowCommand(
        archive::kCommandRouteDownload,
        [](IFrame& frame, archive::TDBLevel& node, int) { return Exchange(frame, node, false); });
    registry.AddWindowCommand(archive::kCommandRouteUpload, [](IFrame& frame, archive::TDBLevel& node, int) {
        return Exchange(frame, node, true);
    });
}

}  // namespace velmar::ui

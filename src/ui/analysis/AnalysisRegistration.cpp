/*
 * Wires the analysis tools into the frame registry: two frame actions open the control form and
 * the harmonics window, a listener keeps the open ones in step with the active signal window, and
 * information window 1 shows a measurement's RMS table. The three closures share one ToolWindows
 * through a shared_ptr, so each tool is created by whichever call comes first and reused by the
 * others. A tool becomes null when its window is destroyed, and the next command builds a new one.
 */
#include "ui/analysis/AnalysisRegistration.hpp"

#include <memory>

#include <QPointer>

#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "ui/analysis/ControlForm.hpp"
#include "ui/analysis/ShowGarmForm.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {
namespace {

// The two tool windows exist at most once; closing one frees it and the next command makes it anew.
struct ToolWindows {
    QPointer<TControlForm> control;
    QPointer<TShowGarmForm> harmonics;
};

// A null pointer means the tool was never opened or was destroyed, so a new one is built. It is
// synced with the active window before it is shown, and raise brings an already open tool back
// above the frame.
template <typename Window>
void ShowTool(QPointer<Window>& window, IFrame& frame) {
    if (window == nullptr) {
        window = new Window(frame);
    }
    window->FollowActiveWindow();
    window->show();
    window->raise();
}

bool ShowRmsTable(IFrame& frame, archive::TDBLevel& node, const RmsReportPrinter& printer) {
    // The node may be the measurement itself or any level below it. The cast turns a measurement
    // level of another class into null, and the call then ends quietly.
    archive::TDBLevel* level = node.FindAncestor(archive::kLevelMeasurement);
    auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(level);
    if (measurement == nullptr) {
        return true;
    }
    const common::ProgramContext* program = node.Context().program;
    // Without a program context the table is built with default view settings.
    RmsTable table = BuildRmsTable(*measurement, program != nullptr ? program->view : common::ViewSettings{});
    TSKZDlg dialog(frame, std::move(table), printer, frame.FrameWidget());
    dialog.exec();
    return true;
}

}  // namespace

void RegisterAnalysis(FrameRegistry& registry, RmsReportPrinter printRmsTable) {
    // Held by shared_ptr so the two actions and the listener all see the same pointers after this
    // function returns.
    auto tools = std::make_shared<ToolWindows>();
    registry.AddFrameAction(frame_action::kShowControl,
                            [tools](IFrame& frame) { ShowTool(tools->control, frame); });
    registry.AddFrameAction(frame_action::kShowHarmonics,
                            [tools](IFrame& frame) { ShowTool(tools->harmonics, frame); });
    registry.AddSignalWindowListener([tools](IFrame&) {
        if (tools->control != nullptr) {
            tools->control->FollowActiveWindow();
        }
        if (tools->harmonics != nullptr) {
            tools->harmonics->FollowActiveWindow();
        }
    });
    // The printer is moved into the closure, which keeps it for every later opening of window 1.
    registry.AddInfoWindow(1, [printer = std::move(printRmsTable)](IFrame& frame, archive::TDBLevel& node) {
        return ShowRmsTable(frame, node, printer);
    });
}

}  // namespace velmar::ui

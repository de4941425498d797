// The desktop program: the one place that lists the families of windows it is made of.

#include "ui/analysis/AnalysisRegistration.hpp"
#include "ui/browser/BrowserRegistration.hpp"
#include "ui/diagnosis/DiagnosisRegistration.hpp"
#include "ui/editors/EditorRegistration.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/frame/start/ProgramStart.hpp"
#include "ui/history/HistoryRegistration.hpp"
#include "ui/link/LinkRegistration.hpp"
#include "ui/playback/PlaybackRegistration.hpp"
#include "ui/print/PrintRegistration.hpp"
#include "ui/routes/RouteRegistration.hpp"
#include "ui/signal/SignalRegistration.hpp"

// Each Register call adds one family of windows to the registry. The registry lives on main's
// stack for the whole RunProgram call, and RunProgram's result becomes the process exit status.
int main(int argc, char** argv) {
    velmar::ui::FrameRegistry registry;
    velmar::ui::RegisterBrowser(registry);
    velmar::ui::RegisterEditors(registry);
    velmar::ui::RegisterSignalWindows(registry);
    velmar::ui::RegisterLink(registry);
    // The analysis family receives the print layer's PrintRmsTable as an argument, separately from
    // RegisterPrint, which runs later.
    velmar::ui::RegisterAnalysis(registry, velmar::ui::print::PrintRmsTable);
    velmar::ui::RegisterHistory(registry);
    velmar::ui::RegisterRoutes(registry);
    velmar::ui::RegisterPlayback(registry);
    velmar::ui::RegisterPrint(registry);
    velmar::ui::RegisterDiagnosis(registry);
    return velmar::ui::RunProgram(argc, argv, registry);
}

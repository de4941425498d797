/*
 * Opens the modal upload or download window for a route when the collector is kVantor and returns
 * false for every other collector. MAIN.INI comes from the program context and LINK.INI is looked
 * up in the ini directory without regard to case; without a program context, or without the file,
 * empty paths are passed.
 */
#include "ui/routes/collectors/CollectorWindows.hpp"

#include "archive/node/ArchiveContext.hpp"
#include "common/ProgramContext.hpp"
#include "common/io/Paths.hpp"
#include "routes/RouteDBLevel.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/routes/collectors/FormVantorExchange.hpp"

namespace velmar::ui {

bool OpenCollectorWindow(IFrame& frame, routes::TRouteDBLevel& route, routes::Collector collector,
                         bool upload) {
    if (collector != routes::Collector::kVantor) {
        return false;
    }
    const common::ProgramContext* program = route.Context().program;
    std::filesystem::path mainIni;
    std::filesystem::path linkIni;
    if (program != nullptr) {
        mainIni = program->mainIni;
        if (const auto found = common::FindEntryNoCase(program->iniDir, "LINK.INI")) {
            linkIni = *found;
        }
    }
    if (upload) {
        TFormVantorUpload form(route, mainIni, linkIni, frame.Ui(), frame.FrameWidget());
        form.exec();
    } else {
        TFormVantorRouteDownload form(route, mainIni, linkIni, frame.Ui(), frame.FrameWidget());
        form.exec();
    }
    return true;
}

}  // namespace velmar::ui

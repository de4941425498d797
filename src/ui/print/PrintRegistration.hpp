#pragma once
// Graph printing and reports join the frame: the print command with its dialogs, the preview, PDF where
// there is no printer, and the report runner the report commands of other windows use.

#include <functional>

#include "import/report/Printouts.hpp"
#include "import/report/ReportDocument.hpp"
#include "ui/print/PagePainter.hpp"

class QPrinter;

namespace velmar::ui {

class FrameRegistry;
class IFrame;

void RegisterPrint(FrameRegistry& registry);

namespace print {

// The printer of the session: its set-up (the chosen printer, the orientation) persists between prints.
// Printing to a PDF file where no printer is installed never changes it.
QPrinter& SharedPrinter();

// The page of the frame's windows: the active one, or every window that is not minimised, each where it
// stands in the main window's client area; the footer of the last window drawn.
PageContent CollectPage(IFrame& frame, bool all, int printParam, const IPageFooterSource& footers);

// One report in the output MAIN.INI [View] ReportInWord chooses: `printout` writes it. The plain report is
// shown in its preview, the documents opened in the desktop's application for them.
void RunReport(IFrame& frame, const std::function<void(import::report::IReportSink&)>& printout);

// The report commands of the RMS table and of the technological parameters: one report each, in the
// output the user chose.
void PrintRmsTable(IFrame& frame, const import::report::RmsTableDocument& table);
void PrintTechParams(IFrame& frame, const import::report::TechParamsDocument& params);

}  // namespace print

}  // namespace velmar::ui

#pragma once
// The analysis family joins the frame: the transform control form and the harmonics list behind the
// frame's buttons (F5, F6), both following the active signal window, and the RMS table of a measurement
// (the browser's information window 1).

#include "ui/analysis/SkzDlg.hpp"

namespace velmar::ui {

class FrameRegistry;

// `printRmsTable` prints the RMS table's report; without it the table's print button stays disabled.
void RegisterAnalysis(FrameRegistry& registry, RmsReportPrinter printRmsTable = {});

}  // namespace velmar::ui

#pragma once
// Paints one printed page: the header band (archive name, publisher line), every printed signal window in
// the graph area as it stands in the main window, the caption and the text block of technological
// parameters and long note. The same painting serves the printer, the print preview, PDF files and images.
//
// Paper has far more dots than the screen has pixels, but a curve of millions of points still needs no more
// than a few points per device column: within a column the polyline through every point covers exactly the
// span from its smallest to its largest value, entered at its first point and left at its last. So each
// device column gives its first, smallest, largest and last point, in the order they come; the picture is the
// same and the file a fraction of the size.

#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "ui/print/PrintLayout.hpp"

class QPainter;

namespace velmar::ui {
class SignalWindowModel;
}

namespace velmar::ui::print {

// One window as printed: its model and where its client area lies in the main window's client area.
struct PrintedWindow {
    const SignalWindowModel* model = nullptr;
    int left = 0;
    int top = 0;
    std::string channelName;   // level name 0
    std::string description;   // level name 8
    std::string machineName;   // level name 7
    std::string stationNames;  // level names 2, 3 and 4 joined by two blanks
};

struct PageContent {
    std::string archiveName;
    std::string publisher;
    int clientWidth = 800;  // the main window's client area, pixels
    int clientHeight = 600;
    std::vector<PrintedWindow> windows;
    int printParam = print_bits::kDefault;
    AreaPlacement placement;
    std::string caption;
    std::vector<std::string> footerLines;
    // Off: every point of a curve is drawn (for comparison; the picture is the same).
    bool decimateCurves = true;
};

struct PaperGeometry {
    double widthMm = 210;
    double heightMm = 297;
    double dotsPerMm = 600 / 25.4;
};

// Paints the page with the painter's origin at the paper's top left corner.
void PaintPage(QPainter& painter, const PaperGeometry& paper, const PageContent& content);

// The points (fractional window pixels) of the curve of the model's visible range as drawn on paper, where
// window pixel x lands on device x = deviceOffset + devicePerPixel * x: decimated to the first, smallest,
// largest and last point of each device column, or every point.
std::vector<QPointF> PaperCurvePoints(const SignalWindowModel& model, double devicePerPixel,
                                      double deviceOffset, bool decimate);

}  // namespace velmar::ui::print

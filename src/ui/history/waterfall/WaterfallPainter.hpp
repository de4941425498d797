#pragma once
// Draws the waterfall picture: rear frame and floor, range labels and readout, the dotted grid, every
// spectrum rear to front (the current one last, in red) combined with a bitwise AND so that earlier lines
// stay visible through later ones, then the cursor and harmonic lines through all spectra.
//
// A spectrum is drawn from its per-column minimum and maximum inside the X window: the same pixels as a
// line through every point, at the cost of the frame's width instead of the spectrum's length.

#include <QImage>
#include <QPainter>

#include <string>

namespace velmar::ui {

class WaterfallModel;

struct WaterfallLook {
    bool showHarmonics = false;
    std::string xUnit;  // "Гц"
    std::string yUnit;  // the displayed quantity's unit
};

// The colour of the spectrum at `position` of `count` (not the current one).
QColor WaterfallColour(int position, int count);

// Paints into `image` (its whole size; RGB32). `everyPoint` draws each spectrum through all its points,
// the reference the column drawing is measured against.
void PaintWaterfall(QImage& image, const WaterfallModel& model, const WaterfallLook& look,
                    bool everyPoint = false);

}  // namespace velmar::ui

// The waterfall picture checked pixel by pixel on fixed synthetic spectra: the current spectrum in red,
// the colours by position, the AND combination where lines meet, the cursor line, and the column drawing
// against the line through every point.

#include <gtest/gtest.h>

#include <QImage>

#include "ui/history/waterfall/WaterfallModel.hpp"
#include "ui/history/waterfall/WaterfallPainter.hpp"

namespace velmar::ui {
namespace {

WaterfallSpectrum Flat(double value, int count = 101) {
    WaterfallSpectrum s;
    s.xStep = 1;
    s.y.assign(static_cast<std::size_t>(count), value);
    s.label = "1B";
    return s;
}

QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kBlack = 0x000000;

TEST(WaterfallPainter, CurrentSpectrumIsRedAndTheOthersTakeTheirPositionsColour) {
    WaterfallModel model;
    WaterfallSpectrum peak = Flat(0);
    peak.y[50] = 8;  // 50 Hz, the top of the Y window
    model.SetSpectra({peak, Flat(0), Flat(0)}, 1);
    QImage image(800, 600, QImage::Format_RGB32);
    PaintWaterfall(image, model, {});
    // Entry 0 is the front (position 2, frame at 289, 237) and current. The Y window ends at 9 (8 with a
    // tick step of 3 rounds up), so its peak is 17 pixels below the frame's top.
    EXPECT_DOUBLE_EQ(model.YHi(), 9);
    EXPECT_EQ(At(image, 289 + 215, 237 + 17), kRed);
    // Entry 2 is at the rear (position 0): its line runs along its base, blue.
    EXPECT_EQ(At(image, 39 + 100, 19 + 149), kBlue);
    // Entry 1, position 1: the second colour.
    EXPECT_EQ(At(image, 164 + 100, 128 + 149), QColor(128, 0, 255).rgb() & 0xFFFFFF);
    EXPECT_EQ(WaterfallColour(3, 6).rgb() & 0xFFFFFF, QColor(0, 128, 255).rgb() & 0xFFFFFF);
    EXPECT_EQ(WaterfallColour(3, 7).rgb() & 0xFFFFFF, kBlue) << "more than six spectra: all blue";
}

TEST(WaterfallPainter, LinesMeetingAreAndedSoNeitherHidesTheOther) {
    WaterfallModel model;
    WaterfallProjection p;
    p.cosX = 0;
    p.cosY = 0;  // every frame on the same place
    model.SetProjection(p);
    model.SetSpectra({Flat(4), Flat(4)}, 1);
    QImage image(800, 600, QImage::Format_RGB32);
    PaintWaterfall(image, model, {});
    // Red over blue: (255, 0, 0) AND (0, 0, 255).
    const int y = 19 + model.ProjectY(4);
    EXPECT_EQ(At(image, 39 + 100, y), kBlack);
    EXPECT_EQ(At(image, 39 + 100, y - 3), 0xFFFFFFu);
}

TEST(WaterfallPainter, CursorLineRunsThroughEverySpectrumAtItsFrequency) {
    WaterfallModel model;
    model.SetSpectra({Flat(2), Flat(2)}, 1);
    model.MoveCursor(30);  // 30 Hz
    QImage image(800, 600, QImage::Format_RGB32);
    PaintWaterfall(image, model, {});
    const int px = model.ProjectX(30);
    for (int k = 0; k < 2; ++k) {
        const MarkerPoint m = model.MarkerOn(k, 30);
        EXPECT_EQ(m.x, model.Frame(model.PositionOf(k)).x0 + px);
        // The 4-pixel square around the point, in the cursor colour ANDed on white.
        EXPECT_EQ(At(image, m.x - 2, m.y - 2), QColor(100, 100, 0).rgb() & 0xFFFFFF) << k;
    }
}

// Every coloured pixel of one picture has a coloured pixel at most one step away in the other.
int PixelsWithoutNeighbour(const QImage& a, const QImage& b) {
    int lonely = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (At(a, x, y) == 0xFFFFFFu) {
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = x + dx;
                    const int v = y + dy;
                    near = u >= 0 && v >= 0 && u < b.width() && v < b.height() && At(b, u, v) != 0xFFFFFFu;
                }
            }
            lonely += near ? 0 : 1;
        }
    }
    return lonely;
}

TEST(WaterfallPainter, ColumnDrawingGivesThePictureOfTheLineThroughEveryPoint) {
    WaterfallModel model;
    std::vector<WaterfallSpectrum> spectra;
    for (int k = 0; k < 5; ++k) {
        WaterfallSpectrum s = Flat(0, 3200);
        s.xStep = 0.25;
        for (int i = 0; i < 3200; ++i) {
            // A noisy floor with a few lines: many points per pixel column.
            s.y[static_cast<std::size_t>(i)] =
                ((i * 7919 + k * 104729) % 1000) / 1000.0 + (i % 400 == 0 ? 6 : 0);
        }
        spectra.push_back(std::move(s));
    }
    model.SetSpectra(std::move(spectra), 1);
    QImage columns(800, 600, QImage::Format_RGB32);
    QImage every(800, 600, QImage::Format_RGB32);
    PaintWaterfall(columns, model, {});
    PaintWaterfall(every, model, {}, true);
    EXPECT_EQ(PixelsWithoutNeighbour(columns, every), 0);
    EXPECT_EQ(PixelsWithoutNeighbour(every, columns), 0);
    // The peaks reach the same height in both: the top of each 6-high line is drawn.
    const int peakX = model.Frame(model.PositionOf(0)).x0 + model.ProjectX(100);
    const int top = model.Frame(model.PositionOf(0)).y0 + model.ProjectY(6);
    EXPECT_EQ(At(columns, peakX, top), kRed);
    EXPECT_EQ(At(every, peakX, top), kRed);
}

}  // namespace
}  // namespace velmar::ui

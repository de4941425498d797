/*
 * Paints a signal window onto any QPainter in a fixed order. The window is cleared to white and
 * the axis ticks are worked out once. When there is data, drawing is clipped to the plot rectangle
 * for the grid, the curve or harmonic bars, the markers and the phase dial. Clipping is then
 * lifted so the grey margins, labels, status texts and plot frame can cover the rest of the client
 * area. RenderSignalImage runs this into a new RGB32 image, where the min/max band of a decimated
 * curve may be written straight into image memory.
 */
#include "ui/signal/SignalRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QLine>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>

#include "common/StringTable.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/signal/SignalTexts.hpp"
#include "ui/signal/SignalWindowModel.hpp"

namespace velmar::ui {

namespace {

// Pixel size of every plot text; the phase dial's label box is also sized from it.
constexpr int kFontPixels = 11;
// Radii in pixels between which each of the dial's eight tick marks is drawn; the needle ends at
// the outer radius.
constexpr int kDialTickInner = 15;
constexpr int kDialTickOuter = 19;
constexpr int kNeedleLength = 19;

QColor Colour(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

QFont PlotFont(const QPainter& painter) {
    QFont font = painter.font();
    const std::string face = common::LoadText(text::kPlotFontFace);
    // The table's "Default" keeps the platform's own face.
    if (!face.empty() && face != "Default") {
        font.setFamily(QString::fromStdString(face));
    }
    font.setPixelSize(kFontPixels);
    return font;
}

void DrawText(QPainter& painter, int x, int y, const QColor& colour, const std::string& text) {
    painter.setPen(colour);
    // Positions are the text's top left corner.
    painter.drawText(x, y + painter.fontMetrics().ascent(), QString::fromStdString(text));
}

// The ticks of both axes, worked out once per picture for the grid and the labels.
struct Ticks {
    // Each list holds a tick's axis value, pixel position and optional label, built by XTicks and
    // YTicks.
    std::vector<AxisTick> x;
    std::vector<AxisTick> y;
};

// Dotted grid lines go only at ticks whose pixel lies inside the plot, so ticks outside it add no
// line.
void DrawGrid(QPainter& painter, const SignalWindowModel& model, const Ticks& ticks) {
    const PlotRect& p = model.Plot();
    QPen grid(Colour(colours::kGrid));
    grid.setStyle(Qt::DotLine);
    painter.setPen(grid);
    for (const AxisTick& t : ticks.y) {
        if (t.pixel >= p.top && t.pixel <= p.bottom) {
            painter.drawLine(p.left, t.pixel, p.right, t.pixel);
        }
    }
    for (const AxisTick& t : ticks.x) {
        if (t.pixel >= p.left && t.pixel <= p.right) {
            painter.drawLine(t.pixel, p.top, t.pixel, p.bottom);
        }
    }
    // A zero line is drawn only on a linear Y axis whose range runs from below zero to above it.
    if (!model.Switches().logY && model.YLo() < 0 && model.YHi() > 0) {
        QPen zero(Colour(colours::kZeroLine));
        zero.setStyle(Qt::DotLine);
        painter.setPen(zero);
        const int y = model.Mapping().YToPixel(0);
        painter.drawLine(p.left, y, p.right, y);
    }
}

// Each visible sample with a nonzero value is drawn either as a bell polygon, when power bells are
// on, or as a three-pixel-wide bar rising from the zero baseline.
void DrawHarmonics(QPainter& painter, const SignalWindowModel& model) {
    const PlotGeometry& map = model.Mapping();
    const QColor blue = Colour(colours::kCurve);
    const IndexRange visible = model.Visible();
    const int base = map.YToPixel(0);
    painter.setPen(blue);
    for (int i = visible.first; i <= visible.last; ++i) {
        if (model.Value(i) == 0) {
            continue;
        }
        if (model.Switches().powerBells) {
            BellOutline bell;
            // A sample whose bell cannot be built (zero or non-finite stored value, area or width)
            // is skipped, with no bar drawn in its place.
            if (!model.HarmonicBell(i, bell)) {
                continue;
            }
            QPolygon polygon;
            for (const auto& [x, y] : bell) {
                polygon << QPoint(map.XToPixel(x), map.YToPixel(y));
            }
            painter.setBrush(model.Switches().bellFill ? QBrush(blue) : QBrush(Qt::NoBrush));
            painter.drawPolygon(polygon);
            // The brush is reset after each bell so a filled brush does not carry over into later
            // drawing.
            painter.setBrush(Qt::NoBrush);
        } else {
            const int x = map.XToPixel(model.X(i));
            const int y = map.YToPixel(model.Value(i));
            // dx runs -1, 0, +1, giving a bar three pixels wide centred on the sample's x.
            for (int dx = -1; dx <= 1; ++dx) {
                painter.drawLine(x + dx, base, x + dx, y);
            }
        }
    }
}

// Vertical one-pixel strokes straight into a 32-bit image the painter draws on without a transform: the
// band of a decimated curve is thousands of them, and the general line drawing costs several times more.
// Other devices (paper, pictures) and slanted strokes go through the painter. False when nothing was drawn.
bool DrawStrokesDirect(QPainter& painter, const std::vector<QLine>& strokes, const QColor& colour,
                       const PlotRect& plot) {
    // Only a raster-painted QImage with an identity device transform qualifies, so logical
    // coordinates are image pixels and the writes below land where the painter would draw.
    QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image ||
        !painter.deviceTransform().isIdentity() || painter.paintEngine() == nullptr ||
        painter.paintEngine()->type() != QPaintEngine::Raster) {
        return false;
    }
    // The static_cast is valid because devType() was checked to be QInternal::Image.
    auto* image = static_cast<QImage*>(device);
    // A shared image would detach on writing, away from the buffer the painter draws on.
    if (!image->isDetached()) {
        return false;
    }
    const QImage::Format format = image->format();
    // Only 32-bit formats are accepted, because the loop below writes one QRgb per pixel.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    const QRgb rgb = colour.rgb();
    // Limits are the plot rectangle cut to the image bounds; direct writes ignore the painter's
    // clip rectangle, so clamping here keeps them inside the plot and in memory.
    const int left = std::max(plot.left, 0);
    const int right = std::min(plot.right, image->width() - 1);
    const int top = std::max(plot.top, 0);
    const int bottom = std::min(plot.bottom, image->height() - 1);
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    for (const QLine& line : strokes) {
        // Slanted strokes, such as the band's connecting edges, still go through the painter with
        // its clip.
        if (line.x1() != line.x2()) {
            painter.setPen(colour);
            painter.drawLine(line);
            continue;
        }
        const int x = line.x1();
        if (x < left || x > right) {
            continue;
        }
        // The y range is ordered and clamped to the limits; when it lies wholly outside them, from
        // exceeds to and nothing is written.
        const int from = std::max(std::min(line.y1(), line.y2()), top);
        const int to = std::min(std::max(line.y1(), line.y2()), bottom);
        for (int y = from; y <= to; ++y) {
            reinterpret_cast<QRgb*>(bits + y * stride)[x] = rgb;
        }
    }
    return true;
}

// Each column is placed at the pixel x of its first sample. Up to three layers are drawn in this
// order: the min/max band, the average line, then the single-value line.
void DrawCurve(QPainter& painter, const SignalWindowModel& model) {
    const PlotGeometry& map = model.Mapping();
    const ColumnSet& set = model.Columns();
    const std::size_t n = set.columns.size();
    if (n == 0) {
        return;
    }
    const DisplaySwitches& s = model.Switches();
    // SeriesFor chooses the layers from the three switches and from whether the columns are
    // decimated.
    const SeriesToDraw draw = SeriesFor({s.single, s.average, s.minMax}, set.decimated);
    std::vector<int> xs(n);
    for (std::size_t k = 0; k < n; ++k) {
        xs[k] = map.XToPixel(model.X(set.columns[k].first));
    }
    if (draw.minMaxBand) {
        // One vertical stroke per column, reaching over to the previous column's range so that the band
        // has no gaps; the strokes are a pixel apart, which is what a filled outline would give, without
        // the cost of filling a polygon of thousands of crossing edges.
        std::vector<QLine> strokes;
        strokes.reserve(2 * n);
        int previousTop = 0;
        int previousBottom = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const int top = map.YToPixel(set.columns[k].maximum);
            const int bottom = map.YToPixel(set.columns[k].minimum);
            int from = top;
            int to = bottom;
            if (k > 0) {
                // Pixel y grows downwards, so a column's top pixel is smaller than its bottom. If
                // the previous column spans pixels 10..20 and this one spans 30..40, from =
                // min(30, 20) = 20 and to = max(40, 10) = 40, so the stroke 20..40 joins them.
                from = std::min(from, previousBottom);
                to = std::max(to, previousTop);
                // When neighbouring columns are more than one pixel apart, slanted edges join
                // their tops and their bottoms.
                if (xs[k] - xs[k - 1] > 1) {
                    strokes.emplace_back(xs[k - 1], previousTop, xs[k], top);
                    strokes.emplace_back(xs[k - 1], previousBottom, xs[k], bottom);
                }
            }
            strokes.emplace_back(xs[k], from, xs[k], to);
            previousTop = top;
            previousBottom = bottom;
        }
        const QColor colour = Colour(colours::kMinMaxBand);
        // When direct writing is refused, all strokes go through the painter in one drawLines
        // call.
        if (!DrawStrokesDirect(painter, strokes, colour, model.Plot())) {
            painter.setPen(colour);
            painter.drawLines(strokes.data(), static_cast<int>(strokes.size()));
        }
    }
    if (draw.averageLine) {
        QPolygon line;
        line.reserve(static_cast<int>(n));
        for (std::size_t k = 0; k < n; ++k) {
            line << QPoint(xs[k], map.YToPixel(set.columns[k].average));
        }
        painter.setPen(Colour(colours::kAverage));
        painter.drawPolyline(line);
    }
    if (draw.singleLine) {
        QPolygon line;
        line.reserve(static_cast<int>(n));
        for (std::size_t k = 0; k < n; ++k) {
            const Column& c = set.columns[k];
            // In decimated columns the single value is drawn at the x of the sample with the
            // largest magnitude, not at the column's first sample.
            const int x = set.decimated ? map.XToPixel(model.X(c.indexOfMaxAbs)) : xs[k];
            line << QPoint(x, map.YToPixel(c.single));
        }
        painter.setPen(Colour(colours::kCurve));
        // A single column is drawn as a point rather than as a polyline.
        if (n == 1) {
            painter.drawPoint(line[0]);
        } else {
            painter.drawPolyline(line);
        }
    }
}

// Marker entries from the last down to 2 are drawn first, so lower entries end up on top, followed
// by their labels. The second cursor and then the main cursor are drawn last, whether or not the
// markers switch is on, which keeps the main cursor topmost.
void DrawMarkers(QPainter& painter, const SignalWindowModel& model) {
    const PlotRect& p = model.Plot();
    const auto& markers = model.Markers();
    if (model.Switches().markers) {
        for (int e = kMarkerCount - 1; e >= 2; --e) {
            const MarkerRecord& m = markers[static_cast<std::size_t>(e)];
            if (!m.visible) {
                continue;
            }
            painter.setPen(Colour(m.colour));
            painter.drawLine(m.px, p.top, m.px, p.bottom);
        }
        const QFontMetrics metrics = painter.fontMetrics();
        // The model places labels using widths and line height measured with this painter's
        // current font.
        const LabelMetrics measure{[&metrics](const std::string& text) {
                                       return metrics.horizontalAdvance(QString::fromStdString(text));
                                   },
                                   metrics.height()};
        for (const MarkerLabelPlacement& label : model.MarkerLabels(measure)) {
            DrawText(painter, label.x, label.y, Colour(label.colour),
                     markers[static_cast<std::size_t>(label.entry)].label);
        }
    }
    const MarkerRecord& second = markers[kSecondCursorEntry];
    if (second.visible) {
        painter.setPen(Colour(second.colour));
        painter.drawLine(second.px, p.top, second.px, p.bottom);
    }
    const MarkerRecord& cursor = markers[kMainCursorEntry];
    if (cursor.visible) {
        painter.setPen(Colour(cursor.colour));
        painter.drawLine(cursor.px, p.top, cursor.px, p.bottom);
        // Only the main cursor also has a horizontal line, at its py.
        painter.drawLine(p.left, cursor.py, p.right, cursor.py);
    }
}

// Draws a circle with ticks every 45 degrees and a needle at the phase, measured clockwise from
// straight up: x uses sin and y uses -cos because pixel y grows downwards, so a phase of 90 points
// right.
void DrawPhaseDial(QPainter& painter, const SignalWindowModel& model) {
    const PhaseDialPlacement dial = model.PhaseDial();
    if (!dial.visible) {
        return;
    }
    painter.setPen(Colour(colours::kBlack));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPoint(dial.cx, dial.cy), dial.radius, dial.radius);
    for (int a = 0; a < 360; a += 45) {
        const double r = a * std::numbers::pi / 180.0;
        const double sx = std::sin(r);
        const double cy = -std::cos(r);
        painter.drawLine(QPointF(dial.cx + kDialTickInner * sx, dial.cy + kDialTickInner * cy),
                         QPointF(dial.cx + kDialTickOuter * sx, dial.cy + kDialTickOuter * cy));
    }
    const double r = dial.phase * std::numbers::pi / 180.0;
    painter.setPen(QPen(Colour(colours::kCursorText), 2));
    painter.drawLine(QPointF(dial.cx, dial.cy),
                     QPointF(dial.cx + kNeedleLength * std::sin(r), dial.cy - kNeedleLength * std::cos(r)));
    // The phase is rounded to whole degrees and right-justified to five characters. It is drawn on
    // a margin-coloured box starting 14 pixels left of the dial centre and level with it.
    const QString text = QString::number(static_cast<int>(std::nearbyint(dial.phase))).rightJustified(5);
    const QRect box(dial.cx - 14, dial.cy, painter.fontMetrics().horizontalAdvance(text), kFontPixels + 2);
    painter.fillRect(box, Colour(colours::kMargin));
    painter.setPen(Colour(colours::kLabels));
    painter.drawText(box.left(), box.top() + painter.fontMetrics().ascent(), text);
}

// The plot's right and bottom edges are inclusive, hence the +1. With a client width of 400 and
// plot right at 380, the right strip starts at 381 and is 19 pixels wide.
void FillMargins(QPainter& painter, const SignalWindowModel& model) {
    const PlotRect& p = model.Plot();
    const int w = model.ClientWidth();
    const int h = model.ClientHeight();
    const QColor grey = Colour(colours::kMargin);
    painter.fillRect(0, 0, w, p.top, grey);
    painter.fillRect(0, p.bottom + 1, w, h - p.bottom - 1, grey);
    painter.fillRect(0, p.top, p.left, p.bottom - p.top + 1, grey);
    painter.fillRect(p.right + 1, p.top, w - p.right - 1, p.bottom - p.top + 1, grey);
}

// Labels are drawn after the margins are filled so the grey does not cover them.
void DrawLabels(QPainter& painter, const SignalWindowModel& model, const Ticks& ticks) {
    const PlotRect& p = model.Plot();
    const QColor blue = Colour(colours::kLabels);
    for (const AxisTick& t : ticks.y) {
        if (t.labelled) {
            // Y labels start at the left edge, 6 pixels above their tick. X labels start 16 pixels
            // left of their tick, just below the plot.
            DrawText(painter, 0, t.pixel - 6, blue, t.label);
        }
    }
    for (const AxisTick& t : ticks.x) {
        if (t.labelled) {
            DrawText(painter, t.pixel - 16, p.bottom, blue, t.label);
        }
    }
    for (const PlacedText& text : RangeLabels(model)) {
        DrawText(painter, text.x, text.y, Colour(text.colour), text.text);
    }
    for (const PlacedText& text : StatusTexts(model)) {
        DrawText(painter, text.x, text.y, Colour(text.colour), text.text);
    }
}

}  // namespace

// Every painter state change is between save() and restore(), so the caller gets its painter back
// unchanged.
void PaintSignal(QPainter& painter, const SignalWindowModel& model) {
    if (model.PlotTooSmall()) {
        return;
    }
    const PlotRect& p = model.Plot();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(PlotFont(painter));
    painter.fillRect(0, 0, model.ClientWidth(), model.ClientHeight(), Colour(colours::kWhite));
    const Ticks ticks{XTicks(model), YTicks(model)};
    if (model.HasData()) {
        // The clip is one pixel wider and taller than Width() and Height() because the plot's
        // right and bottom edges are inclusive.
        painter.setClipRect(QRect(p.left, p.top, p.Width() + 1, p.Height() + 1));
        DrawGrid(painter, model, ticks);
        if (model.IsHarmonics()) {
            DrawHarmonics(painter, model);
        } else {
            DrawCurve(painter, model);
        }
        DrawMarkers(painter, model);
        DrawPhaseDial(painter, model);
        // Clipping is lifted so margins, labels and the frame can reach the whole client area.
        painter.setClipping(false);
    }
    FillMargins(painter, model);
    DrawLabels(painter, model, ticks);
    painter.setPen(Colour(colours::kBlack));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(p.left, p.top, p.Width(), p.Height());
    painter.restore();
}

QImage RenderSignalImage(const SignalWindowModel& model, double devicePixelRatio) {
    // A ratio that is zero, negative, NaN or infinite falls back to 1.
    const double ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const auto pixels = [ratio](int logical) {
        // Sizes are rounded up and kept at least 1: a width of 101 at ratio 1.5 gives 151.5, which
        // becomes 152 pixels.
        return std::max(1, static_cast<int>(std::ceil(std::max(logical, 1) * ratio)));
    };
    QImage image(pixels(model.ClientWidth()), pixels(model.ClientHeight()), QImage::Format_RGB32);
    // On a dense screen the picture is drawn at the screen's own resolution, not scaled up afterwards.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintSignal(painter, model);
    return image;
}

}  // namespace velmar::ui

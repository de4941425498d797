/*
 * Paints the printed page with Qt. PaintPage lays out the header, graph area and detail block
 * through LayOutPage and draws the header band. For each printed window it then builds a WindowMap
 * from window pixels to device units and lets a WindowPainter draw the frame, grid, curve, cursors
 * and texts, keeping track of how far down those texts reached. The caption and footer lines
 * follow below the lowest of them. PlotMap maps values to fractional plot pixels, and
 * PaperCurvePoints uses it to thin long curves per device column.
 */
#include "ui/print/PagePainter.hpp"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include "common/StringTable.hpp"
#include "common/Vocabulary.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/plot/PlotGeometry.hpp"
#include "ui/signal/SignalTexts.hpp"
#include "ui/signal/SignalWindowModel.hpp"

namespace velmar::ui::print {

namespace {

const QColor kDarkBlue(0, 0, 128);
const QColor kLightGrey(192, 192, 192);
const QColor kGrey(128, 128, 128);
constexpr double kHeaderMm = 8;
// Text heights in window pixels, as on screen; they scale with the graphs.
constexpr double kTextPixels = 11;
constexpr double kCaptionPixels = 14;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QFont PaperFont(double pixelSize) {
    QFont font;
    const std::string face = common::LoadText(text::kPlotFontFace);
    // An empty face name or "Default" keeps Qt's default family.
    if (!face.empty() && face != "Default") {
        font.setFamily(Q(face));
    }
    // Rounded, and at least 1 because Qt takes only positive pixel sizes.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    return font;
}

// Fractional pixels of the model's plot for an abscissa and a value (the screen rounds them to whole pixels).
struct PlotMap {
    // Holds a reference to the model's geometry, so a PlotMap must not outlive the model.
    const PlotGeometry& g;
    double x0, xs, y0, ys;
    PlotRect p;

    explicit PlotMap(const SignalWindowModel& m) : g(m.Mapping()), p(m.Plot()) {
        x0 = g.XAxisValue(m.XMin());
        const double xspan = g.XAxisValue(m.XMax()) - x0;
        // Width() - 1 pixels span the range, so the last abscissa lands on right - 1. For example,
        // left 46, width 501 and x from 0 to 10 give xs = 50, and x = 10 maps to 546. A zero or
        // non-finite span falls back to 1 so the mapping stays finite.
        xs = (p.Width() - 1 > 0 && xspan != 0 && std::isfinite(xspan)) ? (p.Width() - 1) / xspan : 1;
        // The top is tied to YHi, and yspan = YLo − YHi is negative, so larger values go up. For
        // example, height 200 and y from 0 to 1 give ys = −200: y = 1 maps to top and y = 0 to top
        // + 200.
        y0 = g.YAxisValue(m.YHi());
        const double yspan = g.YAxisValue(m.YLo()) - y0;
        ys = (p.Height() > 0 && yspan != 0 && std::isfinite(yspan)) ? p.Height() / yspan : 1;
    }
    // Clamped to ±1e7 so that far-off points still reach the painter as finite coordinates.
    double X(double x) const { return std::clamp(p.left + (g.XAxisValue(x) - x0) * xs, -1e7, 1e7); }
    double Y(double y) const { return std::clamp(p.top + (g.YAxisValue(y) - y0) * ys, -1e7, 1e7); }
};

// Maps one window's pixels onto the page (device units).
struct WindowMap {
    // `a` is the window's origin on the page and `b` the device units per window pixel.
    double ax, bx, ay, by;  // device = a + b * pixel
    double Dx(double x) const { return ax + bx * x; }
    double Dy(double y) const { return ay + by * y; }
};

class WindowPainter {
  public:
    WindowPainter(QPainter& painter, const WindowMap& map, const PrintedWindow& w, int printParam,
                  bool decimate)
        : painter_(painter), map_(map), w_(w), m_(*w.model), bits_(printParam), decimate_(decimate) {}

    // The lowest device y the window's texts reach.
    double Bottom() const { return bottom_; }

    void Paint() {
        // Starts at the window's bottom edge, so texts can only push it further down.
        bottom_ = map_.Dy(m_.ClientHeight());
        painter_.save();
        // Under this transform all drawing until restore() uses window pixels.
        painter_.setTransform(QTransform(map_.bx, 0, 0, map_.by, map_.ax, map_.ay));
        Pen(kDarkBlue);
        // One pixel less, so the frame runs through the last pixel column and row.
        painter_.drawRect(QRectF(0, 0, m_.ClientWidth() - 1, m_.ClientHeight() - 1));
        if (!m_.HasData() || m_.PlotTooSmall()) {
            painter_.restore();
            return;
        }
        const PlotRect& p = m_.Plot();
        // The plot frame is drawn when any print bit is set.
        if (bits_ != 0) {
            Pen(Qt::black);
            painter_.drawRect(QRectF(p.left, p.top, p.Width(), p.Height()));
        }
        // One pixel wider and taller so that lines on the right and bottom edges are not clipped
        // away.
        painter_.setClipRect(QRectF(p.left, p.top, p.Width() + 1, p.Height() + 1));
        if (bits_ & print_bits::kGrid) {
            Grid();
        }
        if (bits_ & print_bits::kCurve) {
            Curve();
        }
        if (bits_ & print_bits::kCursors) {
            Markers();
        }
        painter_.setClipping(false);
        painter_.restore();
        // Texts come after restore(): Text maps its position itself with Dx and Dy and sizes its
        // font in device units, so the transform's stretch does not distort the glyphs.
        if (bits_ & print_bits::kGrid) {
            TickLabels();
        }
        if (bits_ & print_bits::kCursors) {
            CursorTexts();
        }
        if (bits_ & print_bits::kNames) {
            Names();
        }
    }

  private:
    void Pen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
        QPen pen(colour);
        pen.setCosmetic(true);
        // A cosmetic pen's width is in device units: a quarter of the device units per window
        // pixel vertically, and at least 1. For example, by = 8 gives 2.
        pen.setWidthF(std::max(1.0, map_.by * 0.25));
        pen.setStyle(style);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
    }

    void Grid() {
        const PlotRect& p = m_.Plot();
        Pen(kLightGrey, Qt::DotLine);
        for (const AxisTick& t : XTicks(m_)) {
            painter_.drawLine(QPointF(t.pixel, p.top), QPointF(t.pixel, p.bottom));
        }
        for (const AxisTick& t : YTicks(m_)) {
            painter_.drawLine(QPointF(p.left, t.pixel), QPointF(p.right, t.pixel));
        }
        // On a linear Y axis whose range crosses zero, the zero line is drawn solid.
        if (!m_.Switches().logY && m_.YLo() < 0 && m_.YHi() > 0) {
            Pen(kLightGrey);
            const double y = PlotMap(m_).Y(0);
            painter_.drawLine(QPointF(p.left, y), QPointF(p.right, y));
        }
    }

    void Curve() {
        Pen(Qt::black);
        // Harmonics are vertical lines from the plot bottom, or bell outlines when powerBells is
        // on and HarmonicBell gives one; zero values are skipped.
        if (m_.IsHarmonics()) {
            const PlotMap pm(m_);
            const IndexRange v = m_.Visible();
            for (int i = v.first; i <= v.last; ++i) {
                if (m_.Value(i) == 0) {
                    continue;
                }
                BellOutline bell;
                if (m_.Switches().powerBells && m_.HarmonicBell(i, bell)) {
                    QPolygonF poly;
                    for (const auto& [x, y] : bell) {
                        poly << QPointF(pm.X(x), pm.Y(y));
                    }
                    painter_.drawPolyline(poly);
                } else {
                    painter_.drawLine(QPointF(pm.X(m_.X(i)), m_.Plot().bottom),
                                      QPointF(pm.X(m_.X(i)), pm.Y(m_.Value(i))));
                }
            }
            return;
        }
        const std::vector<QPointF> points = PaperCurvePoints(m_, map_.bx, map_.ax, decimate_);
        if (!points.empty()) {
            painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
    }

    void Markers() {
        const PlotRect& p = m_.Plot();
        const PlotMap pm(m_);
        const auto& markers = m_.Markers();
        if (m_.Switches().markers) {
            Pen(kLightGrey, Qt::DashLine);
            // Only the markers from kMarkerCount − 1 down to index 2 are drawn here.
            for (int e = kMarkerCount - 1; e >= 2; --e) {
                if (markers[static_cast<std::size_t>(e)].visible) {
                    const double x = pm.X(markers[static_cast<std::size_t>(e)].x);
                    painter_.drawLine(QPointF(x, p.top), QPointF(x, p.bottom));
                }
            }
        }
        if (m_.SecondCursorOn()) {
            Pen(kGrey, Qt::DashLine);
            const double x = pm.X(m_.X(m_.SecondCursorIndex()));
            painter_.drawLine(QPointF(x, p.top), QPointF(x, p.bottom));
        }
        // The main cursor comes last, so it lies over the markers and the second cursor.
        Pen(Qt::black, Qt::DashLine);
        const double x = pm.X(m_.CursorX());
        const double y = pm.Y(m_.CursorValue());
        painter_.drawLine(QPointF(x, p.top), QPointF(x, p.bottom));
        painter_.drawLine(QPointF(p.left, y), QPointF(p.right, y));
    }

    // A text whose top left corner is the window pixel (x, y), in dark blue, scaled with the window.
    void Text(double x, double y, const std::string& text, double scale = 1) {
        if (text.empty()) {
            return;
        }
        // The size follows `by`, the vertical device units per window pixel, times `scale`.
        const QFont font = PaperFont(kTextPixels * map_.by * scale);
        painter_.setFont(font);
        painter_.setPen(kDarkBlue);
        const QFontMetricsF fm(font);
        // drawText places the baseline, so adding the ascent puts the text's top at y.
        painter_.drawText(QPointF(map_.Dx(x), map_.Dy(y) + fm.ascent()), Q(text));
        bottom_ = std::max(bottom_, map_.Dy(y) + fm.height());
    }

    void TickLabels() {
        const PlotRect& p = m_.Plot();
        for (const AxisTick& t : YTicks(m_)) {
            // Labels within 16 pixels of the plot's top or bottom edge are left out.
            if (t.labelled && t.pixel > p.top + 16 && t.pixel < p.bottom - 16) {
                Text(2, t.pixel - 6, t.label);
            }
        }
        for (const AxisTick& t : XTicks(m_)) {
            if (t.labelled) {
                Text(t.pixel - 16, p.bottom + 2, t.label);
            }
        }
        for (const PlacedText& t : RangeLabels(m_)) {
            Text(t.x, t.y, t.text);
        }
    }

    void CursorTexts() {
        for (const PlacedText& t : StatusTexts(m_)) {
            Text(t.x, t.y, t.text);
        }
    }

    void Names() {
        const PlotRect& p = m_.Plot();
        const std::string full =
            w_.description.empty() ? w_.channelName : w_.channelName + "  " + w_.description;
        // Measured with the unscaled window font because the width to fit, p.Width(), is in window
        // pixels.
        const QFontMetricsF fm(PaperFont(kTextPixels));
        const FittedText fitted = FitNameLine(full, w_.channelName, p.Width(), [&](const std::string& s) {
            return fm.horizontalAdvance(Q(s));
        });
        // The ratio picks how many name lines fit; for example, bx = 2 and by = 5 give 2.5, so the
        // name and machine lines are drawn. 1e-9 keeps the division finite when bx is 0.
        const double sy = map_.by / std::max(map_.bx, 1e-9);  // the area's vertical stretch
        if (sy < 1.5) {
            Text(16, p.bottom + 27, fitted.text, fitted.scale);
        } else if (sy < 4) {
            Text(16, p.bottom + 22, fitted.text, fitted.scale);
            Text(16, p.bottom + 30, w_.machineName);
        } else {
            Text(16, p.bottom + 22, fitted.text, fitted.scale);
            Text(16, p.bottom + 28, w_.machineName);
            Text(16, p.bottom + 34, w_.stationNames);
        }
    }

    QPainter& painter_;
    WindowMap map_;
    const PrintedWindow& w_;
    const SignalWindowModel& m_;
    int bits_;
    bool decimate_;
    double bottom_ = 0;
};

}  // namespace

std::vector<QPointF> PaperCurvePoints(const SignalWindowModel& model, double devicePerPixel,
                                      double deviceOffset, bool decimate) {
    std::vector<QPointF> out;
    if (!model.HasData()) {
        return out;
    }
    const PlotMap pm(model);
    const IndexRange v = model.Visible();
    // One point beyond each end of the visible range is taken, so the line runs on to the clipped
    // plot edge.
    const int from = std::max(1, v.first - 1);
    const int to = std::min(model.Count(), v.last + 1);
    if (to < from) {
        return out;
    }
    // Without a positive scale no device columns can be formed, so every point is returned.
    if (!decimate || devicePerPixel <= 0) {
        out.reserve(static_cast<std::size_t>(to - from + 1));
        for (int i = from; i <= to; ++i) {
            out.emplace_back(pm.X(model.X(i)), pm.Y(model.Value(i)));
        }
        return out;
    }
    // Per device column: the first, smallest, largest and last point, in index order.
    long column = 0;
    int first = 0, last = 0, lo = 0, hi = 0;
    bool open = false;
    auto flush = [&] {
        int idx[4] = {first, lo, hi, last};
        // Sorting restores index order, and equal indices are emitted once. For example, first 10,
        // lo 12, hi 10 and last 15 give 10, 12, 15. Indices start at 1, so the initial `previous`
        // of 0 matches none of them.
        std::sort(std::begin(idx), std::end(idx));
        int previous = 0;
        for (int i : idx) {
            if (i != previous) {
                out.emplace_back(pm.X(model.X(i)), pm.Y(model.Value(i)));
                previous = i;
            }
        }
    };
    for (int i = from; i <= to; ++i) {
        const double px = pm.X(model.X(i));
        // Columns of the device itself: a column boundary between two pixels would split a column's span
        // over two device columns, each getting only part of it.
        const long c = static_cast<long>(std::floor(deviceOffset + px * devicePerPixel));
        const double value = model.Value(i);
        if (!open || c != column) {
            if (open) {
                flush();
            }
            column = c;
            first = last = lo = hi = i;
            open = true;
            // The opening point already fills all four slots of its column.
            continue;
        }
        last = i;
        // Strict comparisons keep the earliest of equal minima and maxima.
        if (value < model.Value(lo)) {
            lo = i;
        }
        if (value > model.Value(hi)) {
            hi = i;
        }
    }
    if (open) {
        flush();
    }
    return out;
}

void PaintPage(QPainter& painter, const PaperGeometry& paper, const PageContent& content) {
    // `d` converts millimetres of the layout into device units.
    const double d = paper.dotsPerMm;
    const PageLayout layout =
        LayOutPage(paper.widthMm, paper.heightMm, kHeaderMm, content.clientWidth, content.clientHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Header band: the archive's name after four blanks at the left, the publisher at the right; 12 points.
    QFont header = PaperFont(12.0 / 72.0 * 25.4 * d);
    painter.setFont(header);
    painter.setPen(kDarkBlue);
    const QRectF band(layout.header.left * d, layout.header.top * d, layout.header.width * d,
                      layout.header.height * d);
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, Q("    " + content.archiveName));
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, Q(content.publisher));

    // At least 1, so the divisions below cannot be by zero.
    const int cw = std::max(content.clientWidth, 1);
    const int ch = std::max(content.clientHeight, 1);
    // The fraction (0, 1) is the bottom edge of the client area mapped onto the page, in
    // millimetres.
    const double areaBottom = MapToPage(layout.area, content.placement, 0, 1).y;
    // Texts under the graphs start below whatever the windows wrote under their plots.
    double y = areaBottom * d;
    for (const PrintedWindow& w : content.windows) {
        if (w.model == nullptr) {
            continue;
        }
        // The window's corner as a fraction of the main window's client area.
        const PagePoint o = MapToPage(layout.area, content.placement, static_cast<double>(w.left) / cw,
                                      static_cast<double>(w.top) / ch);
        // For example, an area 190 mm wide, sx 1, cw 800 and d ≈ 23.62 give about 5.61 device
        // units per window pixel.
        const WindowMap map{o.x * d, layout.area.width * content.placement.sx / cw * d, o.y * d,
                            layout.area.height * content.placement.sy / ch * d};
        WindowPainter painterOfWindow(painter, map, w, content.printParam, content.decimateCurves);
        painterOfWindow.Paint();
        y = std::max(y, painterOfWindow.Bottom());
    }

    // Vertical device units per window pixel, so the caption and footer scale like the windows'
    // own texts.
    const double pixel = layout.area.height * content.placement.sy / ch * d;
    if (!content.caption.empty()) {
        const QFont font = PaperFont(kCaptionPixels * pixel);
        painter.setFont(font);
        painter.setPen(kDarkBlue);
        // The caption starts 2 % of the area's width in from its left edge.
        const PagePoint at = MapToPage(layout.area, content.placement, 0.02, 1);
        painter.drawText(QPointF(at.x * d, y + QFontMetricsF(font).ascent()), Q(content.caption));
        y += QFontMetricsF(font).lineSpacing();
    }
    if (!content.footerLines.empty()) {
        const QFont font = PaperFont(kTextPixels * pixel);
        painter.setFont(font);
        painter.setPen(kDarkBlue);
        const QFontMetricsF fm(font);
        const double limit = layout.detail.Bottom() * d;
        for (const std::string& line : content.footerLines) {
            // Lines that would run past the bottom of the detail block are dropped, along with
            // every line after them.
            if (y + fm.lineSpacing() > limit) {
                break;
            }
            painter.drawText(QPointF(layout.area.left * d, y + fm.ascent()), Q(line));
            y += fm.lineSpacing();
        }
    }
    painter.restore();
}

}  // namespace velmar::ui::print

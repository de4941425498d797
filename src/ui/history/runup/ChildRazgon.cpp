/*
 * Paints one channel of a run-up model: the shown curves against the record's speeds, amplitudes
 * on the left axis from zero, phases on the right, with a readout column past the right margin.
 * Paint serves both the paint event and Picture, so the copied image matches the screen. Mouse
 * movement maps the pointer's x to the nearest speed point and moves the cursor there. The widget
 * keeps a reference to the model, which must outlive it, and repaints only through SetCursorPoint
 * or an outside update.
 */
#include "ui/history/runup/ChildRazgon.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "common/Vocabulary.hpp"
#include "ui/history/runup/RazgonModel.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/plot/PlotGeometry.hpp"

namespace velmar::ui {

namespace {

using archive::RazgonCurve;

constexpr int kCaptionHeight = 30;
constexpr int kLeftMargin = 56;
constexpr int kRightMargin = 56;
constexpr int kBottomMargin = 22;
// Space kept right of the right axis for the cursor's readout lines.
constexpr int kReadoutWidth = 210;

// Curve colours, in RazgonCurve order: each order's phase in a lighter shade of its amplitude's colour.
const QColor kColours[archive::kRazgonCurveCount] = {
    QColor(0, 0, 220), QColor(90, 140, 255),  QColor(200, 0, 0), QColor(255, 120, 120),
    QColor(0, 140, 0), QColor(110, 200, 110), QColor(0, 0, 0),
};

// In curve order A1, F1, A2, F2, A3, F3, RMS the odd indices are the phases.
bool IsPhase(int k) {
    return k == 1 || k == 3 || k == 5;
}

struct Range {
    double lo = 0;
    double hi = 1;
};

// The range of the shown curves of one axis; a flat or empty one is widened so that nothing divides by 0.
Range RangeOf(const RazgonModel& model, int index, bool phases) {
    // Starts inverted, so a lo still infinite after the loop means no finite value was shown.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (int k = 0; k < archive::kRazgonCurveCount; ++k) {
        if (!model.Settings().show[static_cast<std::size_t>(k)] || IsPhase(k) != phases) {
            continue;
        }
        for (double v : model.DisplayCurve(index, static_cast<RazgonCurve>(k))) {
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    if (!std::isfinite(lo)) {
        // Nothing shown: a full 0 to 360 degree axis for phases, 0 to 1 for amplitudes.
        return phases ? Range{0, 360} : Range{0, 1};
    }
    if (!phases) {
        lo = std::min(lo, 0.0);  // amplitudes from zero
    }
    // A flat range gets a height: amplitudes all 0 give 0 to 1, phases all 90 give 90 to 100.
    if (hi - lo < 1e-12 * std::max(1.0, std::fabs(hi))) {
        hi = lo + (phases ? 10.0 : std::max(1.0, std::fabs(lo)));
    }
    // 5% padding; amplitudes keep their lower edge, e.g. 0 to 1 becomes 0 to 1.05, while phases 90
    // to 100 become 89.5 to 100.5.
    const double pad = (hi - lo) * 0.05;
    return Range{phases ? lo - pad : lo, hi + pad};
}

}  // namespace

TChildRazgon::TChildRazgon(const RazgonModel& model, int channelIndex, std::string caption, QWidget* parent)
    : QWidget(parent), model_(model), index_(channelIndex), caption_(std::move(caption)) {
    // Move events arrive without a pressed button, so the cursor follows the pointer.
    setMouseTracking(true);
    setMinimumSize(420, 220);
    // Paint fills the whole area white, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::string TChildRazgon::Unit() const {
    return common::QuantityUnit(model_.Quantity(index_), common::ViewSettings{});
}

void TChildRazgon::SetCursorPoint(int point) {
    // An out-of-range point hides the cursor instead of indexing past the speeds.
    cursor_ = point >= 0 && point < model_.PointCount() ? point : -1;
    update();
}

QImage TChildRazgon::Picture() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    Paint(painter, size());
    return image;
}

void TChildRazgon::CopyTable() const {
    QGuiApplication::clipboard()->setText(QStr(model_.CopyTable(index_, Unit())));
}

void TChildRazgon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, size());
}

void TChildRazgon::Paint(QPainter& painter, QSize size) const {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 100));
    painter.drawText(4, 13, QStr(caption_));

    const int plotRight = size.width() - kRightMargin - kReadoutWidth;
    // A floor of 10 pixels keeps the plot's width and height positive in a small widget, so the
    // scaling below never divides by zero.
    const QRect plot(kLeftMargin, kCaptionHeight + 6, std::max(10, plotRight - kLeftMargin),
                     std::max(10, size.height() - kCaptionHeight - 6 - kBottomMargin));
    // Without points only the caption is painted.
    if (model_.PointCount() == 0) {
        return;
    }
    const std::vector<double>& speeds = model_.Record().speeds;
    // The speed axis uses the smallest and largest speed, so a run-down record works too; equal
    // speeds get a width of 1.
    double xlo = *std::min_element(speeds.begin(), speeds.end());
    double xhi = *std::max_element(speeds.begin(), speeds.end());
    if (!(xhi > xlo)) {
        xhi = xlo + 1;
    }
    const Range amp = RangeOf(model_, index_, false);
    const Range ph = RangeOf(model_, index_, true);
    // Linear mapping: speeds 1000 to 3000 on a plot from x = 56, 400 wide, put 2000 at 256.
    const auto px = [&](double x) { return plot.left() + (x - xlo) / (xhi - xlo) * plot.width(); };
    // Screen y grows downward, so values are measured up from the plot's bottom.
    const auto py = [&](double y, const Range& r) {
        return plot.bottom() - (y - r.lo) / (r.hi - r.lo) * plot.height();
    };

    QPen grid(QColor(150, 150, 150));
    grid.setStyle(Qt::DotLine);
    painter.setPen(grid);
    const int xTicks = WishedTickCount(plot.width(), 80);
    for (double t : TickValues(xlo, xhi, xTicks)) {
        const int x = static_cast<int>(std::lround(px(t)));
        painter.setPen(grid);
        painter.drawLine(x, plot.top(), x, plot.bottom());
        painter.setPen(QColor(0, 0, 100));
        painter.drawText(x - 24, plot.bottom() + 14, QStr(XTickLabel(t)));
    }
    for (double t : TickValues(amp.lo, amp.hi, WishedTickCount(plot.height(), 40))) {
        const int y = static_cast<int>(std::lround(py(t, amp)));
        painter.setPen(grid);
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(QColor(0, 0, 100));
        painter.drawText(2, y + 4, QStr(YTickLabel(t)));
    }
    // Phase ticks are labelled on the right only; their grid would clash with the amplitude grid.
    for (double t : TickValues(ph.lo, ph.hi, WishedTickCount(plot.height(), 40))) {
        const int y = static_cast<int>(std::lround(py(t, ph)));
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(plot.right() + 4, y + 4, QStr(YTickLabel(t)));
    }
    painter.setPen(Qt::black);
    painter.drawRect(plot);
    // Units above their axes, the speed's beside the last tick.
    painter.drawText(plot.right() + 6, plot.bottom() + 14, QStr(UiText(text::kRunUpRpmUnit)));
    painter.drawText(4, plot.top() - 6, QStr(Unit()));
    painter.drawText(plot.right() + 4, plot.top() - 6, QStr(UiText(text::kRunUpDegreeSign)));

    painter.save();
    // Clipped to the plot with one extra pixel, so curves on the plot's right and bottom edges are
    // still drawn.
    painter.setClipRect(plot.adjusted(0, 0, 1, 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int k = 0; k < archive::kRazgonCurveCount; ++k) {
        if (!model_.Settings().show[static_cast<std::size_t>(k)]) {
            continue;
        }
        const std::vector<double> curve = model_.DisplayCurve(index_, static_cast<RazgonCurve>(k));
        const Range& r = IsPhase(k) ? ph : amp;
        QPainterPath path;
        bool open = false;
        // Stops at the shorter of the curve and the speeds.
        for (std::size_t i = 0; i < curve.size() && i < speeds.size(); ++i) {
            // A non-finite value breaks the line: the next finite point starts a new subpath, so
            // gaps stay visible.
            if (!std::isfinite(curve[i]) || !std::isfinite(speeds[i])) {
                open = false;
                continue;
            }
            const QPointF p(px(speeds[i]), py(curve[i], r));
            if (open) {
                path.lineTo(p);
            } else {
                path.moveTo(p);
                open = true;
            }
        }
        QPen pen(kColours[k]);
        // RMS is drawn thicker and phases dashed, so curves of one colour family stay apart.
        pen.setWidthF(k == 6 ? 1.6 : 1.3);
        if (IsPhase(k)) {
            pen.setStyle(Qt::DashLine);
        }
        painter.setPen(pen);
        painter.drawPath(path);
    }
    painter.restore();

    if (cursor_ >= 0) {
        const int x = static_cast<int>(std::lround(px(speeds[static_cast<std::size_t>(cursor_)])));
        painter.setPen(QColor(100, 100, 0));
        painter.drawLine(x, plot.top(), x, plot.bottom());
        const std::vector<std::string> lines = model_.Readout(index_, cursor_, Unit());
        int y = plot.top() + 12;
        // The readout starts past the right axis's tick labels, inside the reserved column.
        const int x0 = plot.right() + kRightMargin - 6;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Each order's line in its amplitude colour, so that the readout names its curve.
            const QColor colour = i == 0 ? QColor(0, 0, 100) : i <= 3 ? kColours[2 * (i - 1)] : kColours[6];
            painter.setPen(colour);
            painter.drawText(x0, y, QStr(lines[i]));
            y += 16;
        }
    }
}

void TChildRazgon::mouseMoveEvent(QMouseEvent* event) {
    // The same plot width as Paint; a change to either layout must be made in both.
    const int plotRight = width() - kRightMargin - kReadoutWidth;
    const int w = std::max(10, plotRight - kLeftMargin);
    if (model_.PointCount() == 0) {
        return;
    }
    const std::vector<double>& speeds = model_.Record().speeds;
    double xlo = *std::min_element(speeds.begin(), speeds.end());
    double xhi = *std::max_element(speeds.begin(), speeds.end());
    if (!(xhi > xlo)) {
        xhi = xlo + 1;
    }
    // Clamped to the plot, so a pointer left or right of it picks the first or last speed; with w
    // = 400, x = 256 maps halfway between xlo and xhi.
    const double x = std::clamp(event->position().x(), double(kLeftMargin), double(kLeftMargin + w));
    SetCursorPoint(model_.NearestPoint(xlo + (x - kLeftMargin) / w * (xhi - xlo)));
}

void TChildRazgon::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(Text(text::kRunUpCopyTable));
    QAction* picture = menu.addAction(Text(text::kCopyGraph));
    // exec blocks until an action is chosen or the menu is dismissed, which gives null.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy) {
        CopyTable();
    } else if (chosen == picture) {
        QGuiApplication::clipboard()->setImage(Picture());
    }
}

}  // namespace velmar::ui

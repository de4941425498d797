#include "ui/history/waterfall/WaterfallPainter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QPolygon>

#include "common/StringTable.hpp"
#include "common/codec/Numbers.hpp"
#include "ui/history/waterfall/WaterfallModel.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/plot/PlotGeometry.hpp"

namespace velmar::ui {

namespace {

const QColor kSixColours[6] = {QColor(0, 0, 255),   QColor(128, 0, 255), QColor(255, 0, 255),
                               QColor(0, 128, 255), QColor(128, 128, 0), QColor(0, 128, 128)};
const QColor kTextColour(0, 0, 100);

void Text(QPainter& painter, int x, int y, const QColor& colour, const std::string& text) {
    painter.setPen(colour);
    painter.drawText(x, y + painter.fontMetrics().ascent(), QString::fromStdString(text));
}

struct Frame {
    int x0;
    int y0;
};

// Nearest integer, half-way cases to even (as nearbyint in the default mode), inline: adding and taking
// away 1.5·2^52 rounds every |v| below 2^51.
inline int Round(double v) {
    constexpr double kShift = 6755399441055744.0;
    return static_cast<int>((v + kShift) - kShift);
}

// The points of spectrum k inside the X window (one beyond each end, so that the line leaves the frame as
// it would), as frame pixels. The mapping is the model's, with its scales worked out once per spectrum.
template <typename Visit>
void ForEachPixel(const WaterfallModel& model, int k, Visit&& visit) {
    const WaterfallSpectrum& s = model.Spectrum(k);
    const WaterfallProjection& p = model.Projection();
    if (s.y.empty()) {
        return;
    }
    const int first = std::max(1, s.IndexOfX(model.XLo()) - 1);
    const int last = std::min(s.Count(), s.IndexOfX(model.XHi()) + 1);
    const double xScale = p.lenX / (model.XHi() - model.XLo());
    const double yScale = -p.lenY / (model.YHi() - model.YLo()) * model.Factor();
    const double yOffset = -model.YLo() / model.Factor();
    const double x0 = (s.xStart - model.XLo()) * xScale;
    const double dx = s.xStep * xScale;
    const double xLimit = 2.0 * p.lenX;
    const double yLimit = 2.0 * p.lenY;
    for (int i = first; i <= last; ++i) {
        const double px = std::clamp(x0 + (i - 1) * dx, -double(p.lenX), xLimit);
        const double v = s.y[static_cast<std::size_t>(i - 1)];
        double py = (v + yOffset) * yScale + p.lenY;
        py = std::isfinite(py) ? std::clamp(py, -double(p.lenY), yLimit) : yLimit;
        visit(Round(px), Round(py));
    }
}

int VisiblePointCount(const WaterfallModel& model, int k) {
    const WaterfallSpectrum& s = model.Spectrum(k);
    if (s.y.empty()) {
        return 0;
    }
    return std::min(s.Count(), s.IndexOfX(model.XHi()) + 1) - std::max(1, s.IndexOfX(model.XLo()) - 1) + 1;
}

// A spectrum with more points than its frame has columns, drawn column by column: each column is filled from
// its lowest to its highest point and joined to where the previous column ended, ANDed straight into the
// picture's pixels. The same picture as the line through every point (within a pixel where columns join),
// at the cost of the frame's width: per point only its column and the column's extremes are followed, and
// only those are mapped to pixels.
void DrawDenseSpectrum(QImage& image, const WaterfallModel& model, int k, const Frame& f, QRgb colour) {
    const WaterfallSpectrum& s = model.Spectrum(k);
    const WaterfallProjection& p = model.Projection();
    const int clipLeft = std::max(0, f.x0);
    const int clipRight = std::min(image.width() - 1, f.x0 + p.lenX + 1);
    const int clipTop = std::max(0, f.y0);
    const int clipBottom = std::min(image.height() - 1, f.y0 + p.lenY + 1);
    if (s.y.empty() || clipLeft > clipRight || clipTop > clipBottom) {
        return;
    }
    const QRgb mask = colour | 0xFF000000u;
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const auto stride = static_cast<std::ptrdiff_t>(image.bytesPerLine() / sizeof(QRgb));
    const auto fill = [&](int column, int from, int to) {
        const int x = f.x0 + column;
        if (x < clipLeft || x > clipRight) {
            return;
        }
        const int top = std::max(clipTop, f.y0 + std::min(from, to));
        const int bottom = std::min(clipBottom, f.y0 + std::max(from, to));
        for (int y = top; y <= bottom; ++y) {
            bits[y * stride + x] &= mask;
        }
    };

    const int first = std::max(1, s.IndexOfX(model.XLo()) - 1);
    const int last = std::min(s.Count(), s.IndexOfX(model.XHi()) + 1);
    const double xScale = p.lenX / (model.XHi() - model.XLo());
    const double yScale = -p.lenY / (model.YHi() - model.YLo()) * model.Factor();
    const double yOffset = -model.YLo() / model.Factor();
    const double x0 = (s.xStart - model.XLo()) * xScale;
    const double dx = s.xStep * xScale;
    const auto pixelY = [&](double v) {
        const double py = (v + yOffset) * yScale + p.lenY;
        return std::isfinite(py) ? Round(std::clamp(py, -double(p.lenY), 2.0 * p.lenY)) : 2 * p.lenY;
    };
    const auto pixelX = [&](int i) {
        return Round(std::clamp(x0 + (i - 1) * dx, -double(p.lenX), 2.0 * p.lenX));
    };

    int column = pixelX(first);
    double entry = s.y[static_cast<std::size_t>(first - 1)];
    double lo = entry;
    double hi = entry;
    double exit = entry;
    bool odd = !std::isfinite(entry);  // a value with no place on the axis: drawn at the bottom
    bool joined = false;
    int previousExit = 0;
    const auto flush = [&] {
        int top = std::min(pixelY(lo), pixelY(hi));
        int bottom = std::max(pixelY(lo), pixelY(hi));
        if (odd) {
            bottom = 2 * p.lenY;
        }
        if (joined) {
            top = std::min(top, previousExit);
            bottom = std::max(bottom, previousExit);
        }
        fill(column, top, bottom);
        previousExit = pixelY(exit);
    };
    // The base line, straight into the pixels as well.
    if (const int row = f.y0 + p.lenY; row >= clipTop && row <= clipBottom) {
        for (int x = clipLeft; x <= std::min(clipRight, f.x0 + p.lenX); ++x) {
            bits[row * stride + x] &= mask;
        }
    }
    const double* y = s.y.data() - 1;  // y[i] is point i
    int i = first + 1;
    while (i <= last) {
        if (pixelX(i) == column) {
            // The column's last point, estimated from the mapping and checked against it: the points in
            // between are only compared, never mapped.
            int end = static_cast<int>(std::floor((column + 0.5 - x0) / dx)) + 1;
            end = std::clamp(end, i, last);
            while (end < last && pixelX(end + 1) == column) {
                ++end;
            }
            while (end > i && pixelX(end) != column) {
                --end;
            }
            for (int j = i; j <= end; ++j) {
                const double v = y[j];
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
                odd = odd || !(std::fabs(v) <= std::numeric_limits<double>::max());
            }
            exit = y[end];
            i = end + 1;
            continue;
        }
        const double v = y[i];
        const int x = pixelX(i);
        flush();
        joined = x == column + 1;
        if (!joined) {
            // A jump over empty columns is a straight line between them.
            QPainter painter(&image);
            painter.setClipRect(f.x0, f.y0, p.lenX + 2, p.lenY + 2);
            painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            painter.setPen(QColor::fromRgb(colour));
            painter.drawLine(f.x0 + column, f.y0 + previousExit, f.x0 + x, f.y0 + pixelY(v));
        }
        column = x;
        lo = hi = exit = v;
        odd = !std::isfinite(v);
        ++i;
    }
    flush();
}

// The line through every point of spectrum k, in picture pixels.
QPolygon SpectrumLine(const WaterfallModel& model, int k, const Frame& f) {
    QPolygon line;
    line.reserve(VisiblePointCount(model, k));
    ForEachPixel(model, k, [&](int x, int y) { line << QPoint(f.x0 + x, f.y0 + y); });
    return line;
}

bool IsDense(const WaterfallModel& model, int k) {
    return VisiblePointCount(model, k) > 2 * model.Projection().lenX;
}

// The line of a spectrum that has fewer points than pixels (or every point when asked), and its base line,
// ANDed into the picture; dense spectra have been drawn into the pixels already.
void DrawLine(QPainter& painter, const WaterfallModel& model, int k, const QColor& colour, bool everyPoint) {
    const WaterfallProjection& p = model.Projection();
    const FramePosition position = model.Frame(model.PositionOf(k));
    const Frame f{position.x0, position.y0};
    painter.save();
    painter.setClipRect(f.x0, f.y0, p.lenX + 2, p.lenY + 2);
    // ANDing a line drawn on white is the line ANDed on its own: the white of the scratch changes nothing.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.setPen(colour);
    painter.drawPolyline(SpectrumLine(model, k, f));
    painter.drawLine(f.x0, f.y0 + p.lenY, f.x0 + p.lenX, f.y0 + p.lenY);
    painter.restore();
}

void DrawLabel(QPainter& painter, const WaterfallModel& model, int k, const QColor& colour) {
    const WaterfallProjection& p = model.Projection();
    const FramePosition f = model.Frame(model.PositionOf(k));
    const std::string label = PaddedLabel(model.Spectrum(k).label);
    Text(painter, p.cosX <= 0 ? f.x0 + p.lenX + 10 : f.x0 - 44, f.y0 + p.lenY - 8, colour, label);
}

void DrawMarker(QPainter& painter, const WaterfallModel& model, double x, const QColor& colour,
                bool squares) {
    if (x < 0) {
        return;
    }
    painter.setPen(colour);
    QPolygon line;
    for (int position = 0; position < model.Count(); ++position) {
        const int k = model.Count() - 1 - position;
        const MarkerPoint m = model.MarkerOn(k, x);
        line << QPoint(m.x, m.y);
        if (squares) {
            painter.drawRect(m.x - 2, m.y - 2, 4, 4);
        }
    }
    painter.drawPolyline(line);
}

}  // namespace

QColor WaterfallColour(int position, int count) {
    if (count > 6 || position < 0 || position >= 6) {
        return kSixColours[0];
    }
    return kSixColours[position];
}

void PaintWaterfall(QImage& image, const WaterfallModel& model, const WaterfallLook& look, bool everyPoint) {
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    const std::string face = common::LoadText(text::kPlotFontFace);
    if (!face.empty() && face != "Default") {
        font.setFamily(QString::fromStdString(face));
    }
    font.setPixelSize(13);
    painter.setFont(font);
    const WaterfallProjection& p = model.Projection();

    // Rear frame and floor.
    painter.setPen(Qt::black);
    painter.drawRect(
        QRect(QPoint(p.baseX, p.baseY - p.lenY), QPoint(p.baseX + p.lenX, p.baseY + 1)).normalized());
    const QPoint floor[] = {{p.baseX, p.baseY},
                            {p.baseX + p.cosX, p.baseY + p.cosY},
                            {p.baseX + p.cosX + p.lenX, p.baseY + p.cosY},
                            {p.baseX + p.lenX, p.baseY}};
    painter.drawPolyline(floor, 4);

    // Range labels.
    const bool labelsLeft = p.cosX < 1;
    const int yLabelX = labelsLeft ? p.baseX - 54 : p.baseX + p.lenX + 8;
    const auto yLabel = [&](double v) {
        return labelsLeft ? common::FormatCompactPadLeft(7, v) : common::FormatCompactPadRight(7, v);
    };
    Text(painter, yLabelX, p.baseY - p.lenY - 4, kTextColour, yLabel(model.YHi()));
    Text(painter, yLabelX, p.baseY - 8, kTextColour, yLabel(model.YLo()));
    Text(painter, p.baseX + p.cosX - 16, p.baseY + p.cosY + 4, kTextColour,
         common::FormatCompact(7, model.XLo()));
    Text(painter, p.baseX + p.lenX + p.cosX - 16, p.baseY + p.cosY + 4, kTextColour,
         common::FormatCompact(7, model.XHi()));

    // Readout.
    if (model.Count() > 0) {
        Text(painter, p.baseX + p.cosX - 16, p.baseY + p.cosY + 28, kTextColour,
             "X=" + common::FormatCompact(7, model.CursorX()) + " " + look.xUnit);
        Text(painter, p.baseX + p.cosX + 116, p.baseY + p.cosY + 28, kTextColour,
             "Y=" + common::FormatCompact(7, model.CursorY()) + " " + look.yUnit);
        Text(painter, p.baseX + p.cosX - 16, p.baseY + p.cosY + 44, kTextColour,
             model.Spectrum(model.Current()).lineText);
    }

    // Grid.
    QPen grid(QColor(150, 150, 150));
    grid.setStyle(Qt::DotLine);
    const double yRange = model.YHi() - model.YLo();
    for (double t : TickValues(model.YLo(), model.YHi(), 3)) {
        const int y = p.baseY - static_cast<int>(std::nearbyint((t - model.YLo()) / yRange * p.lenY));
        painter.setPen(grid);
        painter.drawLine(p.baseX, y, p.baseX + p.lenX, y);
        if (y > p.baseY - p.lenY + 32 && y < p.baseY - 32) {
            Text(painter, yLabelX, y - 8, kTextColour, yLabel(t));
        }
    }
    for (double t : TickValues(model.XLo(), model.XHi(), 4)) {
        const int x = p.baseX + model.ProjectX(t);
        painter.setPen(grid);
        painter.drawLine(x, p.baseY - p.lenY, x, p.baseY);
        painter.drawLine(x, p.baseY, x + p.cosX, p.baseY + p.cosY);
        if (x > p.baseX + 32 && x < p.baseX + p.lenX - 32) {
            Text(painter, x + p.cosX - 16, p.baseY + p.cosY + 4, kTextColour, common::FormatCompact(7, t));
        }
    }

    // Spectra, rear to front; the current one last, in red. ANDing does not care for the order, so the
    // dense ones go straight into the pixels in one pass while the painter rests.
    const int n = model.Count();
    const auto colourOf = [&](int k) {
        return k == model.Current() ? QColor(255, 0, 0) : WaterfallColour(model.PositionOf(k), n);
    };
    if (!everyPoint) {
        const QFont font = painter.font();
        painter.end();
        for (int k = 0; k < n; ++k) {
            if (IsDense(model, k)) {
                const FramePosition position = model.Frame(model.PositionOf(k));
                DrawDenseSpectrum(image, model, k, Frame{position.x0, position.y0}, colourOf(k).rgb());
            }
        }
        painter.begin(&image);
        painter.setFont(font);
    }
    // Labels that would fall on the one before them are left out: with many spectra the frames lie a pixel
    // or two apart and a pile of labels reads as nothing.
    const int labelHeight = painter.fontMetrics().height();
    int lastLabel = std::numeric_limits<int>::min() / 2;
    for (int position = 0; position < n; ++position) {
        const int k = n - 1 - position;
        if (k != model.Current()) {
            if (everyPoint || !IsDense(model, k)) {
                DrawLine(painter, model, k, colourOf(k), everyPoint);
            }
            const int labelY = model.Frame(position).y0;
            if (std::abs(labelY - lastLabel) >= labelHeight) {
                DrawLabel(painter, model, k, colourOf(k));
                lastLabel = labelY;
            }
        }
    }
    if (n > 0) {
        if (everyPoint || !IsDense(model, model.Current())) {
            DrawLine(painter, model, model.Current(), colourOf(model.Current()), everyPoint);
        }
        DrawLabel(painter, model, model.Current(), colourOf(model.Current()));
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        if (look.showHarmonics) {
            for (int h = 0; h < WaterfallModel::kHarmonicCount; ++h) {
                DrawMarker(painter, model, model.HarmonicX(h), QColor(0, 200, 0), false);
            }
        }
        DrawMarker(painter, model, model.CursorX(), QColor(100, 100, 0), true);
    }
}

}  // namespace velmar::ui

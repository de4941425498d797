/*
 * Draws a machine's RMS trend into an image and wraps it in a dialog. The dialog's check list
 * feeds Rebuild, which reads each checked channel's history into TrendModel. PaintTrend renders
 * that model, and the plot widget just draws Picture() on every paint. A click maps its x back to
 * a day count and moves the model's cursor to the nearest measurement, so the cursor line and
 * readout follow it. Table and picture copies come from the same model and the same painting.
 */
#include "ui/history/trend/FormTrend.hpp"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/DayCount.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/plot/PlotGeometry.hpp"

namespace velmar::ui {

namespace {

constexpr int kLeft = 60;
constexpr int kTop = 16;
// The readout is drawn in this margin, starting at r.right() + 8.
constexpr int kRight = 200;  // room for the readout
constexpr int kBottom = 28;

const QColor kSeries[] = {QColor(0, 0, 200),  QColor(140, 0, 160), QColor(0, 120, 140),
                          QColor(120, 80, 0), QColor(90, 90, 90),  QColor(0, 90, 0)};

// Fills a point by its state: 6 and above red, 3 to 5 yellow, anything lower green.
QColor StateColour(int state) {
    return state >= 6 ? QColor(220, 0, 0) : state >= 3 ? QColor(230, 180, 0) : QColor(0, 170, 0);
}

QRect TrendArea(const QSize& size) {
    // Each side keeps at least 10 pixels, so a tiny widget still gets a frame and the click
    // mapping never divides by a zero width.
    return QRect(kLeft, kTop, std::max(10, size.width() - kLeft - kRight),
                 std::max(10, size.height() - kTop - kBottom));
}

double XOf(const TrendModel& m, const QRect& r, double moment) {
    // Maps a day count linearly onto the frame; SetTrends keeps XHi above XLo, so the span is
    // never zero. Example: XLo 100, XHi 200, frame left 60 and width 500 put moment 150 at 310.
    return r.left() + (moment - m.XLo()) / (m.XHi() - m.XLo()) * r.width();
}

double YOf(const TrendModel& m, const QRect& r, double v) {
    // Value 0 sits on the bottom edge and YHi on the top edge; YHi is always positive. Example:
    // with height 476 and YHi 2, value 1 lands 238 pixels above the bottom.
    return r.bottom() - v / m.YHi() * r.height();
}

}  // namespace

void PaintTrend(QImage& image, const TrendModel& model, const std::string& unit) {
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QRect r = TrendArea(image.size());
    QPen grid(QColor(150, 150, 150));
    grid.setStyle(Qt::DotLine);
    // Value gridlines run from 0 to YHi, about one per 40 pixels of height, labelled in the left
    // margin.
    for (double t : TickValues(0, model.YHi(), WishedTickCount(r.height(), 40))) {
        const int y = static_cast<int>(std::lround(YOf(model, r, t)));
        painter.setPen(grid);
        painter.drawLine(r.left(), y, r.right(), y);
        painter.setPen(QColor(0, 0, 100));
        painter.drawText(4, y + 4, QStr(YTickLabel(t)));
    }
    // Date gridlines are spaced about one per 110 pixels, leaving room for a date label under each
    // line.
    for (double t : TickValues(model.XLo(), model.XHi(), WishedTickCount(r.width(), 110))) {
        const int x = static_cast<int>(std::lround(XOf(model, r, t)));
        painter.setPen(grid);
        painter.drawLine(x, r.top(), x, r.bottom());
        painter.setPen(QColor(0, 0, 100));
        painter.drawText(x - 30, r.bottom() + 16, QStr(common::FormatIniDate(t)));
    }
    painter.setPen(Qt::black);
    painter.drawRect(r);
    painter.drawText(4, kTop - 4, QStr(unit));
    // With no moments, only the frame, ticks, unit and a message are drawn.
    if (model.Empty()) {
        painter.drawText(r, Qt::AlignCenter, Text(text::kTrendNoData));
        return;
    }
    // The limits: the yellow and red thresholds in their colours, the good level in green.
    const analysis::TrendLimits& l = model.Limits();
    const std::pair<double, QColor> lines[] = {
        {l.a, QColor(0, 170, 0)}, {l.b, QColor(230, 180, 0)}, {l.c, QColor(220, 0, 0)}};
    for (const auto& [value, colour] : lines) {
        // A limit of 0 or below is not drawn.
        if (value > 0) {
            QPen pen(colour);
            pen.setWidth(2);
            pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            const int y = static_cast<int>(std::lround(YOf(model, r, value)));
            painter.drawLine(r.left(), y, r.right(), y);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Each channel gets a polyline in its series colour, then circles on its points filled by
    // state. Colours repeat after six channels.
    for (std::size_t k = 0; k < model.Trends().size(); ++k) {
        const analysis::ChannelTrendResult& t = model.Trends()[k];
        QPolygonF line;
        for (const analysis::TrendPoint& p : t.points) {
            line << QPointF(XOf(model, r, p.moment), YOf(model, r, p.rms));
        }
        QPen pen(kSeries[k % std::size(kSeries)]);
        pen.setWidthF(1.5);
        painter.setPen(pen);
        painter.drawPolyline(line);
        for (std::size_t i = 0; i < t.points.size(); ++i) {
            painter.setPen(kSeries[k % std::size(kSeries)]);
            painter.setBrush(StateColour(t.points[i].state));
            // line holds one vertex per point in the same order, so index i is point i's position.
            painter.drawEllipse(line[static_cast<int>(i)], 4, 4);
        }
        // Clears the fill so later drawing with this painter is not filled.
        painter.setBrush(Qt::NoBrush);
    }
    // Antialiasing is on only for the curves; the cursor drawn below stays a crisp one-pixel line.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (model.Cursor() >= 0) {
        const int x = static_cast<int>(
            std::lround(XOf(model, r, model.Moments()[static_cast<std::size_t>(model.Cursor())])));
        painter.setPen(QColor(100, 100, 0));
        painter.drawLine(x, r.top(), x, r.bottom());
        int y = r.top() + 12;
        const std::vector<std::string> readout = model.Readout(unit);
        for (std::size_t i = 0; i < readout.size(); ++i) {
            painter.setPen(i == 0 ? QColor(0, 0, 100) : kSeries[(i - 1) % std::size(kSeries)]);
            painter.drawText(r.right() + 8, y, QStr(readout[i]));
            y += 16;
        }
    }
}

class TTrendPlot : public QWidget {
  public:
    TTrendPlot(TFormTrend& form, QWidget* parent) : QWidget(parent), form_(form) {
        setMinimumSize(500, 300);
        // The painted image covers the whole widget, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Every paint regenerates the full picture at the widget's current size.
        painter.drawImage(0, 0, form_.Picture());
    }
    void mousePressEvent(QMouseEvent* event) override {
        const TrendModel& m = form_.Model();
        const QRect r = TrendArea(size());
        // Inverts XOf: the frame's left edge gives XLo and its right edge XHi. Clicks outside the
        // frame still snap to the first or last measurement.
        const double moment = m.XLo() + (event->position().x() - r.left()) / r.width() * (m.XHi() - m.XLo());
        // With no measurements, NearestMoment and SetCursor both give -1, so the cursor stays off.
        form_.Model().SetCursor(m.NearestMoment(moment));
        update();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        QAction* table = menu.addAction(Text(text::kTrendCopyTable));
        QAction* picture = menu.addAction(Text(text::kCopyGraph));
        QAction* chosen = menu.exec(event->globalPos());
        if (chosen == table) {
            form_.CopyTable();
        } else if (chosen == picture) {
            form_.CopyPicture();
        }
    }

  private:
    TFormTrend& form_;
};

TFormTrend::TFormTrend(archive::TAgregatDBLevel& machine, QWidget* parent)
    : QDialog(parent), machine_(machine) {
    setWindowTitle(Text(text::kTrendCaption) + " : " + QStr(machine.GetName()));
    auto* layout = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    channels_ = new QListWidget(this);
    channels_->setMaximumWidth(220);
    // Channels are numbered from 1. A channel whose name comes back empty gets no row.
    for (int c = 1; c <= machine.GetChannelCount(); ++c) {
        const std::string name = machine.GetChannelName(c, 13);
        if (name.empty()) {
            continue;
        }
        auto* item = new QListWidgetItem(QStr(name), channels_);
        // The row keeps the channel number, since skipped channels make the row index differ from
        // it.
        item->setData(Qt::UserRole, c);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The first channel to begin with: one clear line rather than a tangle.
        item->setCheckState(channels_->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    side->addWidget(channels_, 1);
    auto* copy = new QPushButton(Text(text::kTrendCopyTable), this);
    connect(copy, &QPushButton::clicked, this, [this] { CopyTable(); });
    side->addWidget(copy);
    layout->addLayout(side);
    plot_ = new TTrendPlot(*this, this);
    layout->addWidget(plot_, 1);
    // Connected after the rows are filled and checked, so setting their initial states triggers no
    // rebuild; the explicit Rebuild below draws the first channel.
    connect(channels_, &QListWidget::itemChanged, this, [this] { Rebuild(); });
    resize(980, 520);
    Rebuild();
}

void TFormTrend::Rebuild() {
    std::vector<analysis::ChannelTrendResult> trends;
    for (int i = 0; i < channels_->count(); ++i) {
        const QListWidgetItem* item = channels_->item(i);
        if (item->checkState() == Qt::Checked) {
            // Trends are read in list order, which fixes their colours and readout order.
            trends.push_back(analysis::ChannelTrend(machine_, item->data(Qt::UserRole).toInt()));
        }
    }
    model_.SetTrends(std::move(trends));
    // The picture is redrawn only once the plot widget exists.
    if (plot_ != nullptr) {
        plot_->update();
    }
}

std::string TFormTrend::Unit() const {
    // A channel's stored RMS is its velocity RMS, whatever quantity it recorded.
    return common::QuantityUnit(common::kQuantityVelocity, common::ViewSettings{});
}

QImage TFormTrend::Picture() const {
    // The image takes the plot's current size, so a copy matches what is on screen.
    QImage image(plot_->size(), QImage::Format_RGB32);
    PaintTrend(image, model_, Unit());
    return image;
}

void TFormTrend::CopyTable() const {
    QGuiApplication::clipboard()->setText(QStr(model_.CopyTable()));
}

void TFormTrend::CopyPicture() const {
    QGuiApplication::clipboard()->setImage(Picture());
}

}  // namespace velmar::ui

/*
 * Translates the waterfall projection between window pixels and the axes dialog's preview pixels,
 * and hosts the dialog that edits it. From scales the projection's x and y offsets into the
 * preview and clamps them. The arrow buttons step the preview and repaint it, and To scales the
 * result back to the window. The preview's drawing height is the dialog height less 40, the same
 * height the canvas takes, so From, To and the canvas agree.
 */
#include "ui/history/waterfall/FormSelectAxes.hpp"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

// Scales value from extent `from` to extent `to`, rounded to the nearest integer; a non-positive
// `from` gives 0. Example: 100 out of 800 scaled into 400 gives 50.
int Ratio(double value, double from, double to) {
    return from > 0 ? static_cast<int>(std::nearbyint(value * to / from)) : 0;
}

class PreviewCanvas : public QWidget {
  public:
    explicit PreviewCanvas(const AxesPreview& preview, QWidget* parent) : QWidget(parent), preview_(preview) {
        setFixedSize(kAxesDialogWidth, kAxesDialogHeight - 40);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        const AxesPreview& p = preview_;
        // Draws a rectangle kLenX wide and LenY high standing on the base point, then the floor
        // from the base corner to the point shifted by (dx, dy).
        painter.drawRect(p.BaseX(), p.BaseY() - p.LenY(), AxesPreview::kLenX, p.LenY());
        const QPoint floor[] = {{p.BaseX(), p.BaseY()},
                                {p.BaseX() + p.dx, p.BaseY() + p.dy},
                                {p.BaseX() + p.dx + AxesPreview::kLenX, p.BaseY() + p.dy},
                                {p.BaseX() + AxesPreview::kLenX, p.BaseY()}};
        painter.drawPolyline(floor, 4);
    }

  private:
    const AxesPreview& preview_;
};

}  // namespace

AxesPreview AxesPreview::From(const WaterfallProjection& p, int windowWidth, int windowHeight,
                              int dialogWidth, int dialogHeight) {
    AxesPreview a;
    // Window sizes of zero or below leave the preview's default offsets.
    if (windowWidth > 0 && windowHeight > 0) {
        a.dx = std::clamp(Ratio(p.cosX, windowWidth, dialogWidth), -130, 130);
        // The offsets are clamped: dx to ±130 and dy to 30..170 preview pixels.
        a.dy = std::clamp(Ratio(p.cosY, windowHeight, dialogHeight - 40), 30, 170);
    }
    return a;
}

WaterfallProjection AxesPreview::To(int windowWidth, int windowHeight, int dialogWidth,
                                    int dialogHeight) const {
    WaterfallProjection p;
    // Reverses From without its clamps; frame lengths never fall below kMinFrame.
    const double h = dialogHeight - 40;
    p.cosX = Ratio(dx, dialogWidth, windowWidth);
    p.cosY = Ratio(dy, h, windowHeight);
    p.baseX = Ratio(BaseX(), dialogWidth, windowWidth);
    p.lenX = std::max(WaterfallProjection::kMinFrame, Ratio(kLenX, dialogWidth, windowWidth));
    p.baseY = Ratio(BaseY(), h, windowHeight);
    p.lenY = std::max(WaterfallProjection::kMinFrame, Ratio(LenY(), h, windowHeight));
    return p;
}

TFormSelectAxes::TFormSelectAxes(const AxesPreview& preview, QWidget* parent)
    : QDialog(parent), preview_(preview) {
    setWindowTitle(Text(text::kAxesCaption));
    auto* layout = new QVBoxLayout(this);
    canvas_ = new PreviewCanvas(preview_, this);
    layout->addWidget(canvas_);
    auto* row = new QHBoxLayout;
    const auto add = [&](const char* label, void (AxesPreview::*step)()) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(label));
        // Holding a button keeps repeating the step.
        b->setAutoRepeat(true);
        connect(b, &QToolButton::clicked, this, [this, step] {
            (preview_.*step)();
            canvas_->update();
        });
        row->addWidget(b);
    };
    add("←", &AxesPreview::Left);
    add("→", &AxesPreview::Right);
    add("↓", &AxesPreview::Deeper);
    add("↑", &AxesPreview::Shallower);
    layout->addLayout(row);
    auto* box = new QDialogButtonBox(this);
    box->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole);
    box->addButton(Text(text::kCancel), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

}  // namespace velmar::ui

#pragma once
// "Оси": the depth of the waterfall set on a preview (four repeating buttons move the depth vector), taken
// over by the waterfall as the same ratios of its own size.

#include <QDialog>

#include "ui/history/waterfall/WaterfallModel.hpp"

namespace velmar::ui {

// The preview's arithmetic, without widgets.
struct AxesPreview {
    int dx = -60;
    int dy = 90;

    void Left() {
        if (dx >= -119)
            dx -= 10;
    }
    void Right() {
        if (dx < 120)
            dx += 10;
    }
    void Deeper() {
        if (dy < 160)
            dy += 10;
    }
    void Shallower() {
        if (dy > 40)
            dy -= 10;
    }

    int BaseX() const { return dx < 0 ? 140 : 20; }
    int BaseY() const { return 200 - dy; }
    static constexpr int kLenX = 220;
    int LenY() const { return 190 - dy; }

    // From a waterfall of that size, and back onto it; the dialog's preview area is dialogWidth wide and
    // dialogHeight - 40 high. A zero size leaves the defaults.
    static AxesPreview From(const WaterfallProjection& p, int windowWidth, int windowHeight, int dialogWidth,
                            int dialogHeight);
    WaterfallProjection To(int windowWidth, int windowHeight, int dialogWidth, int dialogHeight) const;
};

class TFormSelectAxes : public QDialog {
    Q_OBJECT
  public:
    TFormSelectAxes(const AxesPreview& preview, QWidget* parent = nullptr);
    const AxesPreview& Preview() const noexcept { return preview_; }
    QWidget* Canvas() const noexcept { return canvas_; }

  private:
    AxesPreview preview_;
    QWidget* canvas_ = nullptr;
};

inline constexpr int kAxesDialogWidth = 300;
inline constexpr int kAxesDialogHeight = 260;

}  // namespace velmar::ui

#pragma once
// One channel of a run-up record: the chosen amplitude curves (left axis, the channel's unit) and phase
// curves (right axis, degrees) against the shaft speed, with a cursor that follows the mouse and the
// readout of every curve at the nearest speed point.

#include <QImage>
#include <QWidget>

#include <string>

namespace velmar::ui {

class RazgonModel;

class TChildRazgon : public QWidget {
    Q_OBJECT
  public:
    TChildRazgon(const RazgonModel& model, int channelIndex, std::string caption, QWidget* parent = nullptr);

    int ChannelIndex() const noexcept { return index_; }
    const std::string& Caption() const noexcept { return caption_; }
    std::string Unit() const;
    // The speed point under the cursor (0-based), -1 for none.
    int CursorPoint() const noexcept { return cursor_; }
    void SetCursorPoint(int point);
    // The picture at the widget's size, as painted.
    QImage Picture() const;
    // The channel's table on the clipboard.
    void CopyTable() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void Paint(QPainter& painter, QSize size) const;

    const RazgonModel& model_;
    int index_;
    std::string caption_;
    int cursor_ = -1;
};

}  // namespace velmar::ui

#pragma once
// The trend of a machine: a check list of its channels beside the picture of each chosen channel's RMS over
// its measurements, with the passport's limit lines, every point in its state colour, a cursor that snaps
// to a measurement and the readout of each channel there. Table and picture go to the clipboard.

#include <QDialog>
#include <QImage>

#include "ui/history/trend/TrendModel.hpp"

class QListWidget;

namespace velmar::archive {
class TAgregatDBLevel;
}

namespace velmar::ui {

// Paints the trend picture of `model` at the image's size.
void PaintTrend(QImage& image, const TrendModel& model, const std::string& unit);

class TTrendPlot;

class TFormTrend : public QDialog {
    Q_OBJECT
  public:
    TFormTrend(archive::TAgregatDBLevel& machine, QWidget* parent = nullptr);

    QListWidget* ChannelList() const noexcept { return channels_; }
    const TrendModel& Model() const noexcept { return model_; }
    TrendModel& Model() noexcept { return model_; }
    // Reads the histories of the checked channels again.
    void Rebuild();
    QImage Picture() const;
    void CopyTable() const;
    void CopyPicture() const;
    std::string Unit() const;

  private:
    archive::TAgregatDBLevel& machine_;
    TrendModel model_;
    QListWidget* channels_ = nullptr;
    TTrendPlot* plot_ = nullptr;
};

}  // namespace velmar::ui

#pragma once
// The waterfall window ("Каскад"): the spectra of the selection one behind the other, with the cursor,
// harmonic lines, zoom, next/previous spectrum, the quantity switch and a bitmap copy. Enter, Escape and
// "Назад" close it with Accepted (back to the selection); "Закрыть просмотр каскада" with Rejected.

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "ui/history/waterfall/WaterfallModel.hpp"
#include "ui/history/waterfall/WaterfallSource.hpp"

class QToolButton;

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

class TFormWaterfall : public QDialog {
    Q_OBJECT
  public:
    TFormWaterfall(common::UiPort& ui, std::vector<WaterfallEntry>& entries, std::filesystem::path mainIni,
                   QWidget* parent = nullptr);

    // Builds the spectra in the displayed quantity; entries that fail are dropped from the list (the user
    // is told how many). False when none could be built.
    bool Prepare();
    void SetQuantity(std::uint32_t quantity);
    std::uint32_t Quantity() const noexcept { return quantity_; }

    WaterfallModel& Model() noexcept { return model_; }
    bool ShowHarmonics() const noexcept { return harmonics_; }
    void SetShowHarmonics(bool on);
    QImage Picture() const;
    void CopyPicture() const;
    void StoreProjection() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    int PanelHeight() const;

    common::UiPort& ui_;
    std::vector<WaterfallEntry>& entries_;
    std::filesystem::path mainIni_;
    WaterfallModel model_;
    std::uint32_t quantity_ = 2;
    bool harmonics_ = false;
    QWidget* panel_ = nullptr;
    QToolButton* quantityButton_ = nullptr;
};

}  // namespace velmar::ui

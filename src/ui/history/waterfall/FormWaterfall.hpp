#pragma once
// The waterfall window ("Каскад"): the spectra of the selection one behind the other, with the cursor,
// harmonic lines, zoom, next/previous spectrum, the quantity switch and a bitmap copy. Enter, Escape and
// "Назад" close it with Accepted (back to the selection); "Закрыть просмотр каскада" with Rejected.

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/Vocabulary.hpp"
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
    // is told how many). False when none could be built or the user stopped the work.
    bool Prepare();
    // Shows the spectra in `quantity`. When an entry cannot be converted (or the user stops), the user is
    // told and everything stays as it was: the quantity, the spectra, the cursor and the list.
    void SetQuantity(std::uint32_t quantity);
    std::uint32_t Quantity() const noexcept { return quantity_; }
    // Amplitude mode and velocity unit: the program's, as the signal windows take them.
    common::ViewSettings View() const;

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
    // The spectra of the list in `quantity`, converted off the window's thread; none when stopped.
    std::optional<WaterfallFetch> Fetch(std::uint32_t quantity);
    void Show(WaterfallFetch fetch, std::uint32_t quantity);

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

#pragma once
// The harmonics list: a tool window showing the marker table of the active signal window (cursors and
// harmonic markers with their colours, abscissas, values and phases). There is at most one; it comes back
// where it stood, and closing it frees it.

#include <QWidget>

#include "ui/analysis/model/HarmonicsRows.hpp"

class QTableWidget;

namespace velmar::ui {

class IFrame;

class TShowGarmForm final : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char* kObjectName = "ShowGarmForm";
    static constexpr const char* kPlacementSection = "ShowGarmForm";

    explicit TShowGarmForm(IFrame& frame);

    // Refills the list; nothing is shown unless `show`.
    void ShowMarkerTable(const std::vector<SignalMarker>& markers, bool show);
    // The marker table of the active window, shown when its data are of the frequency domain.
    void FollowActiveWindow();

    QTableWidget* Grid() const noexcept { return grid_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    IFrame& frame_;
    QTableWidget* grid_ = nullptr;
};

}  // namespace velmar::ui

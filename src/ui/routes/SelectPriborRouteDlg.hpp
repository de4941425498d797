#pragma once
// The device choice before a route goes to a collector or comes back from one: seven rows, the row chosen
// last (MAIN.INI [Import] RouteDevice, 0-based) selected at first and stored again on OK.

#include <filesystem>
#include <functional>

#include <QDialog>

#include "routes/Devices.hpp"

class QListWidget;

namespace velmar::ui {

class TSelectPriborRouteDlg final : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kHelpContext = 164;

    // `mainIni` is the program's MAIN.INI (none: nothing is remembered).
    explicit TSelectPriborRouteDlg(std::filesystem::path mainIni, QWidget* parent = nullptr);

    QListWidget* SourceListBox() const noexcept { return list_; }
    // The chosen collector (the selected row).
    routes::Collector Chosen() const;
    void SetHelpHandler(std::function<void()> help) { help_ = std::move(help); }

    void accept() override;

  private:
    std::filesystem::path mainIni_;
    QListWidget* list_ = nullptr;
    std::function<void()> help_;
};

}  // namespace velmar::ui

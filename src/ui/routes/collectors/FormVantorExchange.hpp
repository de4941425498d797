#pragma once
// The two Vantor windows: `TFormVantorUpload` sends a route into the collector, `TFormVantorRouteDownload`
// reads the measurements taken along it and files them under the route's machines. They are the collector
// window with the Vantor's speeds, its sensitivity (upload only), its settings in MAIN.INI and its exchange;
// the run, the hand-over to the window's thread and the summary are the collector window's.

#include <filesystem>

#include "ui/routes/collectors/FormCollectorExchange.hpp"

class QDoubleSpinBox;

namespace velmar::ui {

class TFormVantorExchange : public TFormCollectorExchange {
    Q_OBJECT

  protected:
    TFormVantorExchange(routes::TRouteDBLevel& route, std::filesystem::path mainIni,
                        std::filesystem::path linkIni, common::UiPort& ui, bool upload, QWidget* parent);

    Exchange PrepareRun(const routes::collectors::CollectorRoute& route) override;
    std::string ResultText(int code) const override;

  private:
    std::filesystem::path mainIni_;
    QDoubleSpinBox* RxSpinEditSens = nullptr;
};

class TFormVantorUpload final : public TFormVantorExchange {
    Q_OBJECT
  public:
    TFormVantorUpload(routes::TRouteDBLevel& route, std::filesystem::path mainIni,
                      std::filesystem::path linkIni, common::UiPort& ui, QWidget* parent = nullptr)
        : TFormVantorExchange(route, std::move(mainIni), std::move(linkIni), ui, true, parent) {}
};

class TFormVantorRouteDownload final : public TFormVantorExchange {
    Q_OBJECT
  public:
    TFormVantorRouteDownload(routes::TRouteDBLevel& route, std::filesystem::path mainIni,
                             std::filesystem::path linkIni, common::UiPort& ui, QWidget* parent = nullptr)
        : TFormVantorExchange(route, std::move(mainIni), std::move(linkIni), ui, false, parent) {}
};

}  // namespace velmar::ui

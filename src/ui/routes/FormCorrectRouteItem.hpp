#pragma once
// The machine-name correction: two machines of a route look alike to the collector; the user gives the
// second one another name. OK is refused for an empty name and for one that still looks like the first.

#include <string>

#include <QDialog>

#include "routes/Devices.hpp"

class QLineEdit;

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

class TFormCorrectRouteItem final : public QDialog {
    Q_OBJECT

  public:
    TFormCorrectRouteItem(routes::Collector collector, const std::string& existing,
                          const std::string& proposed, common::UiPort& ui, QWidget* parent = nullptr);

    QLineEdit* EditName1() const noexcept { return name1_; }
    QLineEdit* EditName2() const noexcept { return name2_; }
    std::string NewName() const;

    void accept() override;

  private:
    routes::Collector collector_;
    common::UiPort& ui_;
    QLineEdit* name1_ = nullptr;
    QLineEdit* name2_ = nullptr;
};

}  // namespace velmar::ui

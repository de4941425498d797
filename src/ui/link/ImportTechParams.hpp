#pragma once
// The technological parameters asked before a distribution writes its measurement: the parameter dialog in
// its import form, captioned with the machine's name, the shaft speed (rpm) as the passport or the marker
// gives it in the first parameter and every other value at 0. The distribution dialog and the collector
// downloads ask through this one function, so that both ask the same way.

#include <functional>
#include <optional>

#include "import/distribution/Distribution.hpp"

class QDialog;
class QWidget;

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

// Runs the dialog over `parent`; the values entered, or nothing when the user cancelled. `opened` is told
// the dialog before it runs, so that a caller can close it from outside (a run being stopped); a dialog
// closed that way counts as cancelled. The model's shaft speed must have been estimated first.
std::optional<import::TechParamInput> AskImportTechParams(const import::DistributionModel& model,
                                                          common::UiPort& ui, QWidget* parent,
                                                          const std::function<void(QDialog*)>& opened = {});

}  // namespace velmar::ui

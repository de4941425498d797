#pragma once
// The diagnosis family: the report of a measurement and the history of a machine.

namespace velmar::ui {

class FrameRegistry;

void RegisterDiagnosis(FrameRegistry& registry);

}  // namespace velmar::ui

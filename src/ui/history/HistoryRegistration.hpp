#pragma once
// The history family: run-up and coast-down records, the waterfall and the trend of a machine.

namespace velmar::ui {

class FrameRegistry;

void RegisterHistory(FrameRegistry& registry);

}  // namespace velmar::ui

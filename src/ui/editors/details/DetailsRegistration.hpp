#pragma once
// The windows around a node's details, as the frame's registry offers them: the long note (command 12),
// the technological parameters (10 and 219) and the expert systems of a node or a measurement (info 2).

namespace velmar::ui {

class FrameRegistry;

void RegisterDetails(FrameRegistry& registry);

}  // namespace velmar::ui

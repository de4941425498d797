/*
 * Registers CreateSignalWindow as the frame registry's factory for signal windows.
 */
#include "ui/signal/SignalRegistration.hpp"

#include "ui/frame/FrameRegistry.hpp"
#include "ui/signal/FormChildAxs.hpp"

namespace velmar::ui {

void RegisterSignalWindows(FrameRegistry& registry) {
    registry.SetSignalWindowFactory(CreateSignalWindow);
}

}  // namespace velmar::ui

/*
 * Registers two window commands with the frame registry. Diagnose opens the report dialog for a
 * measurement node; the expert-history command opens the history dialog for a machine node, with a
 * trend button when a trend command is registered. Each builds a TransformEngine from the frame's
 * conversions, runs its dialog modally and returns RefreshCode::None. A node of any other kind is
 * ignored.
 */
#include "ui/diagnosis/DiagnosisRegistration.hpp"

#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/Commands.hpp"
#include "ui/diagnosis/DiagnosisWindows.hpp"
#include "ui/frame/FrameRegistry.hpp"

namespace velmar::ui {

void RegisterDiagnosis(FrameRegistry& registry) {
    registry.AddWindowCommand(archive::kCommandDiagnose,
                              [](IFrame& frame, archive::TDBLevel& node, int) -> archive::RefreshCode {
                                  auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(&node);
                                  if (measurement == nullptr) {
                                      return archive::RefreshCode::None;
                                  }
                                  const analysis::TransformEngine engine(frame.Conversions());
                                  TFormDiagnosis form(engine, *measurement, frame.FrameWidget());
                                  form.exec();
                                  return archive::RefreshCode::None;
                              });
    // The history is read beside the machine's RMS trend, which its own family opens.
    registry.AddWindowCommand(
        archive::kCommandExpertOrdyn,
        [&registry](IFrame& frame, archive::TDBLevel& node, int) -> archive::RefreshCode {
            auto* machine = dynamic_cast<archive::TAgregatDBLevel*>(&node);
            if (machine == nullptr) {
                return archive::RefreshCode::None;
            }
            const analysis::TransformEngine engine(frame.Conversions());
            std::function<void()> openTrend;
            if (const auto* trend = registry.FindWindowCommand(archive::kCommandTrend)) {
                // The callback holds the frame by reference and the machine by pointer. That is
                // sound only because the form runs modally and is destroyed before this call
                // returns.
                openTrend = [trend, &frame, machine] { (*trend)(frame, *machine, archive::kCommandTrend); };
            }
            TFormExpertHistory form(engine, *machine, frame.FrameWidget(), openTrend);
            form.exec();
            return archive::RefreshCode::None;
        });
}

}  // namespace velmar::ui

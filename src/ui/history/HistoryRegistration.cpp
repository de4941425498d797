#include "ui/history/HistoryRegistration.hpp"

#include <QGuiApplication>

#include "analysis/runup/RunUpConversion.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "ui/browser/SelectForm.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/history/runup/FormRazgonVibeg.hpp"
#include "ui/history/trend/FormTrend.hpp"
#include "ui/history/waterfall/FormWaterfall.hpp"
#include "ui/history/waterfall/FormWaterfallData.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {

namespace {

std::filesystem::path MainIniOf(archive::TDBLevel& node) {
    const common::ProgramContext* program = node.Context().program;
    return program != nullptr ? program->mainIni : std::filesystem::path();
}

// The waterfall's loop: the selection, then the waterfall, back to the selection on Enter or Escape, until
// the selection is cancelled or the waterfall is closed for good.
archive::RefreshCode RunWaterfall(IFrame& frame, archive::TDBLevel& node) {
    auto* machine = dynamic_cast<archive::TAgregatDBLevel*>(node.FindAncestor(archive::kLevelMachine));
    if (machine == nullptr) {
        return archive::RefreshCode::None;
    }
    TFormWaterfallData data(
        [&frame]() -> archive::TAgregatDBLevel* {
            SelectRequest request;
            request.levelNumber = archive::kLevelMachine;
            return dynamic_cast<archive::TAgregatDBLevel*>(
                TSelectForm::SelectNode(frame.ArchiveRoot(), frame.Icons(), request, frame.FrameWidget()));
        },
        frame.FrameWidget());
    if (!data.LoadMachine(*machine)) {
        frame.Ui().MessageDialog(UiText(text::kWaterfallNoMeasurements), common::DialogType::Error,
                                 common::kButtonOk);
        return archive::RefreshCode::None;
    }
    for (;;) {
        if (data.exec() != QDialog::Accepted) {
            return archive::RefreshCode::None;
        }
        if (data.Selection().Entries().empty()) {
            frame.Ui().MessageDialog(UiText(text::kWaterfallNothingChosen), common::DialogType::Warning,
                                     common::kButtonOk);
            continue;
        }
        TFormWaterfall waterfall(frame.Ui(), data.Selection().Entries(), MainIniOf(node),
                                 frame.FrameWidget());
        int result = QDialog::Accepted;
        if (waterfall.Prepare()) {
            result = waterfall.exec();
            waterfall.StoreProjection();
        }
        data.RefreshList(0);
        if (result != QDialog::Accepted) {
            return archive::RefreshCode::None;
        }
    }
}

// A measurement with a tachometer mark and long signals, converted into run-up curves and shown with the
// offer to save them as a record of its machine.
archive::RefreshCode MakeRunUp(IFrame& frame, archive::TDBLevel& node) {
    auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(&node);
    archive::TAgregatDBLevel* machine = measurement != nullptr ? measurement->Machine() : nullptr;
    if (machine == nullptr) {
        return archive::RefreshCode::None;
    }
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    archive::RazgonRecord record = analysis::RunUpFromMeasurement(*measurement);
    QGuiApplication::restoreOverrideCursor();
    record.moment = measurement->GetDateTime();
    TFormRazgonVibeg form(frame.Ui(), MainIniOf(node), frame.FrameWidget());
    if (form.ShowComputed(*machine, std::move(record))) {
        form.exec();
    }
    // A saved record is a new child of the machine: the browser shows it at once.
    return form.Saved() ? archive::RefreshCode::Children : archive::RefreshCode::None;
}

}  // namespace

void RegisterHistory(FrameRegistry& registry) {
    registry.AddWindowCommand(archive::kCommandViewRunUp,
                              [](IFrame& frame, archive::TDBLevel& node, int) -> archive::RefreshCode {
                                  TFormRazgonVibeg form(frame.Ui(), MainIniOf(node), frame.FrameWidget());
                                  if (form.OpenRecord(node)) {
                                      form.exec();
                                  }
                                  return archive::RefreshCode::None;
                              });
    registry.AddWindowCommand(archive::kCommandWaterfall, [](IFrame& frame, archive::TDBLevel& node, int) {
        return RunWaterfall(frame, node);
    });
    registry.AddWindowCommand(archive::kCommandMakeRunUp, [](IFrame& frame, archive::TDBLevel& node, int) {
        return MakeRunUp(frame, node);
    });
    registry.AddWindowCommand(archive::kCommandTrend,
                              [](IFrame& frame, archive::TDBLevel& node, int) -> archive::RefreshCode {
                                  auto* machine = dynamic_cast<archive::TAgregatDBLevel*>(&node);
                                  if (machine == nullptr) {
                                      return archive::RefreshCode::None;
                                  }
                                  TFormTrend form(*machine, frame.FrameWidget());
                                  form.exec();
                                  return archive::RefreshCode::None;
                              });
}

}  // namespace velmar::ui

/*
 * Registers four window commands: viewing a saved run-up record, the waterfall of a machine,
 * making a run-up record from a measurement and the trend of a machine. Each command receives the
 * frame and the chosen archive node and checks the node's kind with dynamic_cast; on a mismatch it
 * does nothing and answers RefreshCode::None. Making a run-up copies the measurement's data on the
 * window's thread, converts it off that thread, then hands the record to the run-up form. A save
 * in that form tells the browser to reload the machine's children.
 */
#include "ui/history/HistoryRegistration.hpp"

#include <optional>
#include <span>
#include <vector>

#include <QGuiApplication>

#include "analysis/runup/RunUpConversion.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "common/Vocabulary.hpp"
#include "ui/analysis/BackgroundWork.hpp"
#include "ui/browser/SelectForm.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/history/runup/FormRazgonVibeg.hpp"
#include "ui/history/trend/FormTrend.hpp"
#include "ui/history/waterfall/FormWaterfall.hpp"
#include "ui/history/waterfall/FormWaterfallData.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {

namespace {

std::filesystem::path MainIniOf(archive::TDBLevel& node) {
    // A node without a program gives an empty path, which the run-up form takes as no settings to
    // load or store.
    const common::ProgramContext* program = node.Context().program;
    return program != nullptr ? program->mainIni : std::filesystem::path();
}

// The waterfall's loop: the selection, then the waterfall, back to the selection on Enter or Escape, until
// the selection is cancelled or the waterfall is closed for good.
archive::RefreshCode RunWaterfall(IFrame& frame, archive::TDBLevel& node) {
    // The waterfall works from any node below a machine: the machine is the nearest ancestor of
    // that level.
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
        // Accepted with no entries: warn and show the selection again instead of ending.
        if (data.Selection().Entries().empty()) {
            frame.Ui().MessageDialog(UiText(text::kWaterfallNothingChosen), common::DialogType::Warning,
                                     common::kButtonOk);
            continue;
        }
        TFormWaterfall waterfall(frame.Ui(), data.Selection().Entries(), MainIniOf(node),
                                 frame.FrameWidget());
        // Starts as Accepted so that a waterfall that fails to prepare returns to the selection
        // rather than ending the loop.
        int result = QDialog::Accepted;
        if (waterfall.Prepare()) {
            result = waterfall.exec();
            // The projection is stored after every shown waterfall, whatever way it was closed.
            waterfall.StoreProjection();
        }
        data.RefreshList(0);
        if (result != QDialog::Accepted) {
            return archive::RefreshCode::None;
        }
    }
}

// What the run-up conversion reads of a measurement, copied on the window's thread: the first marker
// channel as the tachometer and every regular channel holding a plain time signal, as
// analysis::RunUpFromMeasurement takes them. The conversion then runs on the copies, off that thread.
struct RunUpCopy {
    // The tachometer's samples; tachoRate is 1 / XStep of its header.
    std::vector<double> tacho;
    double tachoRate = 0;
    std::vector<analysis::RunUpChannelInput> inputs;  // samples point into `samples`
    std::vector<std::vector<double>> samples;
};

// A time signal: signal kind, a positive x step and no value pairs.
bool IsPlainSignal(const archive::TDataHeader& h) {
    return h.Kind == static_cast<std::int32_t>(common::kKindSignal) && h.XStep > 0 && !h.HasPairs();
}

// The node's samples and header; false when its data cannot be read.
bool CopySamples(archive::TNaprPreobrDBLevel& node, archive::TDataHeader& header, std::vector<double>& out) {
    // When locking throws there is nothing to unlock, so return before the lock is paired.
    try {
        node.LockData();
    } catch (const std::exception&) {
        return false;
    }
    bool copied = true;
    try {
        header = node.Header();
        const std::span<const double> values = node.Values();
        out.assign(values.begin(), values.end());
    } catch (const std::exception&) {
        copied = false;
    }
    // Unlocked after a failed read too, so each successful LockData has exactly one UnlockData;
    // header and out may be partly filled on failure.
    node.UnlockData();
    return copied;
}

std::optional<RunUpCopy> CopyRunUpInputs(archive::TZamerDBLevel& measurement) {
    measurement.EnsureChildren();
    // Marker channels are numbered after the regular ones: with 4 regular channels the tachometer
    // is channel 5.
    const int regular = measurement.RegularChannelCount();
    archive::TNaprPreobrDBLevel* tacho =
        measurement.MarkerChannelCount() >= 1 ? measurement.FindChannel(regular + 1) : nullptr;
    RunUpCopy copy;
    archive::TDataHeader th{};
    if (tacho == nullptr || !CopySamples(*tacho, th, copy.tacho) ||
        th.Kind != static_cast<std::int32_t>(common::kKindSignal) || !(th.XStep > 0)) {
        return std::nullopt;
    }
    copy.tachoRate = 1.0 / th.XStep;
    for (int c = 1; c <= regular; ++c) {
        archive::TNaprPreobrDBLevel* node = measurement.FindChannel(c);
        archive::TDataHeader h{};
        std::vector<double> samples;
        // Unreadable or non-signal channels are skipped; input.number keeps the real number, so
        // reading channels 1 and 3 leaves a gap.
        if (node == nullptr || !CopySamples(*node, h, samples) || !IsPlainSignal(h)) {
            continue;
        }
        analysis::RunUpChannelInput input;
        input.number = c;
        input.shown = c;
        input.quantity = static_cast<std::uint32_t>(h.Quantity);
        input.sampleRate = 1.0 / h.XStep;
        copy.inputs.push_back(input);
        copy.samples.push_back(std::move(samples));
    }
    // The spans are set only once copy.samples has stopped growing; they point at the inner
    // vectors' buffers, which stay put when those vectors are moved.
    for (std::size_t i = 0; i < copy.inputs.size(); ++i) {
        copy.inputs[i].samples = copy.samples[i];
    }
    return copy;
}

// A measurement with a tachometer mark and long signals, converted into run-up curves and shown with the
// offer to save them as a record of its machine.
archive::RefreshCode MakeRunUp(IFrame& frame, archive::TDBLevel& node) {
    auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(&node);
    // Only a measurement that belongs to a machine can be converted, as the record is shown and
    // saved for that machine.
    archive::TAgregatDBLevel* machine = measurement != nullptr ? measurement->Machine() : nullptr;
    if (machine == nullptr) {
        return archive::RefreshCode::None;
    }
    archive::RazgonRecord record;
    // The copy runs on the window's thread and can take a while, so the busy cursor covers it.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    std::optional<RunUpCopy> copy = CopyRunUpInputs(*measurement);
    QGuiApplication::restoreOverrideCursor();
    // Without a tachometer or channels the record stays empty; ShowComputed then reports no points
    // instead of showing graphs.
    if (copy && !copy->inputs.empty()) {
        // Every revolution of every channel of a long recording: seconds of work, off the window's thread.
        const WorkOutcome outcome =
            RunOffThread(frame.FrameWidget(), Text(text::kConvertingChannel), [&](const WorkReport&) {
                // The lambda writes record by reference from the worker; it is read only after
                // RunOffThread has returned its outcome.
                record = analysis::ConvertToRunUp(copy->tacho, copy->tachoRate, copy->inputs, {});
            });
        // A stopped conversion ends the command without opening the form.
        if (outcome.stopped) {
            return archive::RefreshCode::None;
        }
        if (outcome.failed) {
            // A failed conversion leaves an empty record, so the form reports no points.
            record = archive::RazgonRecord{};
        }
    }
    // The measurement's time is set even on an empty record.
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
                                  // OpenRecord answers false for a node that is not a record or
                                  // after its own error message; then no dialog is shown.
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
                                  // Unlike the waterfall, the trend needs the machine node itself,
                                  // not a node below it.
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

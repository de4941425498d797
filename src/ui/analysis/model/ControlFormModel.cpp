/*
 * Builds the kind and quantity lists of the transform control form and the transform record made
 * from the user's choice. KindChoices and QuantityChoices run one shared filter over a fixed order
 * of codes, with the table's conversion check passed in as a callable, so both lists follow the
 * same selection rules. BuildTransformRecord then lets the dialog interface fill the record for
 * the kinds that need parameters, and a cancelled dialog yields no record.
 */
#include "ui/analysis/model/ControlFormModel.hpp"

#include "analysis/engine/TransformTable.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::ui {
namespace {

// Example: order {A, B, C}, source B, target 0, can(B, A) false and can(B, C) true gives items B
// and C with selected 0, since a target of 0 asks for the source itself.
template <typename Codes, typename Can, typename Name>
ChoiceList Choices(const Codes& order, std::uint32_t source, std::uint32_t target, Can can, Name name) {
    ChoiceList list;
    const std::uint32_t wanted = target != 0 ? target : source;
    for (const std::uint32_t code : order) {
        // The data as they are always convert, also where the table has no section of a kind to itself:
        // without it the form would offer nothing to apply for resistance or temperature data.
        if (!can(source, code) && code != source) {
            continue;
        }
        // A wanted code that the filter drops is never selected, and the fallback below then picks
        // the first item.
        if (code == wanted) {
            list.selected = static_cast<int>(list.items.size());
        }
        list.items.push_back({name(code), code});
    }
    if (list.selected < 0 && !list.items.empty()) {
        list.selected = 0;
    }
    return list;
}

}  // namespace

ChoiceList KindChoices(const analysis::TransformTable& table, std::uint32_t sourceKind,
                       std::uint32_t targetKind) {
    return Choices(
        common::kKindOrder, sourceKind, targetKind,
        [&table](std::uint32_t s, std::uint32_t t) { return table.CanConvertKind(s, t); }, common::KindName);
}

ChoiceList QuantityChoices(const analysis::TransformTable& table, std::uint32_t sourceQuantity,
                           std::uint32_t targetQuantity) {
    return Choices(
        common::kQuantityOrder, sourceQuantity, targetQuantity,
        [&table](std::uint32_t s, std::uint32_t t) { return table.CanConvertQuantity(s, t); },
        common::QuantityName);
}

std::optional<archive::TransformParams> BuildTransformRecord(std::uint32_t targetKind,
                                                             std::uint32_t targetQuantity,
                                                             const archive::TransformParams& current,
                                                             IParameterDialogs& dialogs) {
    // Every field other than validity and the two targets keeps its default unless a dialog or the
    // envelope branch below sets it.
    archive::TransformParams record;
    record.Valid = 1;
    record.TargetKind = static_cast<std::int32_t>(targetKind);
    record.TargetQuantity = static_cast<std::int32_t>(targetQuantity);
    bool answered = true;
    switch (targetKind) {
        case common::kKindPartSpectrum:
            answered = dialogs.AskPartSpectrum(record);
            break;
        case common::kKindEnvelopeSpectrum:
            // The spectrum of an envelope already shown is taken with the envelope's own filter.
            if (current.TargetKind != static_cast<std::int32_t>(common::kKindEnvelope)) {
                answered = dialogs.AskEnvelope(record);
            } else {
                // Only these six fields of current are carried over; the others keep their
                // defaults.
                record.Polosa = current.Polosa;
                record.MinFreq = current.MinFreq;
                record.MaxFreq = current.MaxFreq;
                record.Sposob = current.Sposob;
                record.Usredn = current.Usredn;
                record.MaxOgibFreq = current.MaxOgibFreq;
            }
            break;
        case common::kKindBandPower:
            answered = dialogs.AskPowerBands(record);
            break;
        // Other kinds need no parameters, so answered stays true and the record is returned as
        // built.
        default:
            break;
    }
    if (!answered) {
        return std::nullopt;
    }
    return record;
}

}  // namespace velmar::ui

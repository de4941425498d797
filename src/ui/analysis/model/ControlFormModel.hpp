#pragma once
// What the transform control form decides without its widgets: which target kinds and quantities the
// active window's data can be converted into (in the order of the kind and quantity tables, from the
// conversion table's matrices), which of them is the current one, and how a new transform record is built
// from the user's choice, with the parameter dialogs behind an interface so that a test can answer them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/node/TransformParams.hpp"

namespace velmar::analysis {
class TransformTable;
}

namespace velmar::ui {

// One line of a list that carries a code besides its text.
struct CodedChoice {
    std::string text;
    std::uint32_t code = 0;
    friend bool operator==(const CodedChoice&, const CodedChoice&) = default;
};

struct ChoiceList {
    std::vector<CodedChoice> items;
    int selected = -1;  // -1 only for an empty list
};

// Every kind k, in the kind table's order, with CanConvertKind(sourceKind, k), and the source's own kind
// (the data as they are); the item of `targetKind` selected (a target of 0 means the source's own kind),
// else the first.
ChoiceList KindChoices(const analysis::TransformTable& table, std::uint32_t sourceKind,
                       std::uint32_t targetKind);
// The same for quantities with CanConvertQuantity.
ChoiceList QuantityChoices(const analysis::TransformTable& table, std::uint32_t sourceQuantity,
                           std::uint32_t targetQuantity);

// The parameter dialogs the build may need. Each fills the fields of `record` it is about; false when the
// user cancelled.
class IParameterDialogs {
  public:
    virtual ~IParameterDialogs() = default;
    virtual bool AskPartSpectrum(archive::TransformParams& record) = 0;
    virtual bool AskEnvelope(archive::TransformParams& record) = 0;
    virtual bool AskPowerBands(archive::TransformParams& record) = 0;
};

// A new record for the chosen target: valid, the target kind and quantity, and for a spectrum of a part,
// an envelope spectrum (unless `current` already shows an envelope, whose filter stays) or power in bands
// the answers of the dialog. Nothing when a dialog was cancelled.
std::optional<archive::TransformParams> BuildTransformRecord(std::uint32_t targetKind,
                                                             std::uint32_t targetQuantity,
                                                             const archive::TransformParams& current,
                                                             IParameterDialogs& dialogs);

}  // namespace velmar::ui

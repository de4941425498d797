#include "ui/history/waterfall/WaterfallSource.hpp"

#include <exception>

#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/node/TransformParams.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::ui {

WaterfallFetch FetchSpectra(const std::vector<WaterfallEntry>& entries, std::uint32_t quantity) {
    WaterfallFetch out;
    for (const WaterfallEntry& entry : entries) {
        archive::TNaprPreobrDBLevel* direction =
            entry.measurement != nullptr ? entry.measurement->FindChannel(entry.channel) : nullptr;
        archive::TDBLevel* spectrum = nullptr;
        if (direction != nullptr) {
            archive::TransformParams params;
            params.Valid = 1;
            params.TargetKind = common::kKindSpectrum;
            params.TargetQuantity = static_cast<std::int32_t>(quantity);
            try {
                spectrum = direction->FindOrCreateTransform(params);
            } catch (const std::exception&) {
                spectrum = nullptr;
            }
        }
        if (spectrum == nullptr) {
            out.built.push_back(false);
            ++out.failed;
            continue;
        }
        WaterfallSpectrum s;
        const archive::TDataHeader& h = spectrum->Header();
        s.xStart = h.XStart;
        s.xStep = h.XStep;
        const int count = std::max(0, h.Count);
        s.y.resize(static_cast<std::size_t>(count));
        for (int i = 1; i <= count; ++i) {
            s.y[static_cast<std::size_t>(i - 1)] = spectrum->Y(i);
        }
        s.label = spectrum->GetLevelName(14);
        s.lineText = entry.text;
        direction->ReleaseTransform(spectrum);
        out.spectra.push_back(std::move(s));
        out.built.push_back(true);
    }
    return out;
}

}  // namespace velmar::ui

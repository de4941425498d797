#pragma once
// The spectra of a waterfall, fetched from the archive: each entry (a measurement and one of its channels)
// is converted by the transform engine into a spectrum of the whole signal in the displayed quantity, its
// points copied, and the derived node released at once, so that no lock stays behind when an entry is
// forgotten or the window closes.

#include <string>
#include <vector>

#include "ui/history/waterfall/WaterfallModel.hpp"

namespace velmar::archive {
class TZamerDBLevel;
}

namespace velmar::ui {

struct WaterfallEntry {
    archive::TZamerDBLevel* measurement = nullptr;
    int channel = 0;
    std::string text;  // the list line
};

struct WaterfallFetch {
    std::vector<WaterfallSpectrum> spectra;
    std::vector<bool> built;  // per entry
    int failed = 0;
};

WaterfallFetch FetchSpectra(const std::vector<WaterfallEntry>& entries, std::uint32_t quantity);

}  // namespace velmar::ui

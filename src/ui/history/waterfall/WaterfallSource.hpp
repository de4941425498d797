#pragma once
// The spectra of a waterfall, made from the archive: each entry (a measurement and one of its channels) is
// converted by the transform engine into a spectrum of the whole signal in the displayed quantity. The
// channels' data are copied on the window's thread (CollectJobs, the only step that reads nodes); the
// conversions run on copies (ConvertJobs), so they may run off that thread, and no node stays locked.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/node/DataHeader.hpp"
#include "ui/history/waterfall/WaterfallModel.hpp"

namespace velmar::archive {
class ITransformEngine;
class TZamerDBLevel;
}  // namespace velmar::archive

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

// One entry's channel as the engine takes it; `found` false when the measurement does not hold the channel.
struct WaterfallJob {
    bool found = false;
    archive::TDataHeader header{};
    std::vector<double> values;
    std::string label;     // the short name of point and direction
    std::string lineText;  // the entry's list line
};

// Reads the entries' channels (the window's thread).
std::vector<WaterfallJob> CollectJobs(const std::vector<WaterfallEntry>& entries);

// The engine of the entries' archive; none without entries or engine.
archive::ITransformEngine* EngineOf(const std::vector<WaterfallEntry>& entries);

// Converts every job into a spectrum of `quantity`; touches nothing but the jobs and the engine. `report`
// hears the fraction done and may stop the rest (those count as failed). A conversion that throws fails
// its entry alone.
WaterfallFetch ConvertJobs(archive::ITransformEngine* engine, const std::vector<WaterfallJob>& jobs,
                           std::uint32_t quantity, const std::function<bool(double)>& report = {});

// Both steps on the calling thread.
WaterfallFetch FetchSpectra(const std::vector<WaterfallEntry>& entries, std::uint32_t quantity);

}  // namespace velmar::ui

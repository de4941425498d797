#pragma once
// A complete demo archive: a small plant with two stations, six machines of three types and a year of
// monthly measurements that tell the stories vibration engineers look for, and a seventh machine, a fan
// recorded while it coasted down through a resonance, with the run-up record made of that recording.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "archive/node/DataHeader.hpp"

namespace velmar::archive {

// The RMS a channel record carries is the velocity RMS of the channel's data in the 10-1000 Hz band, the
// number the signal window's caption shows in mm/s; nothing when the data do not convert into a velocity
// spectrum. Computing it takes the transform engine, which sits above the archive, so the caller hands it
// in: analysis::ChannelRms over the engine of the program's PREOBR.INI. Called with the header a direction
// node makes of the record and the values as they read back from the file.
using DemoChannelRms = std::function<std::optional<double>(const TDataHeader&, std::span<const double>)>;

struct DemoArchiveOptions {
    std::uint64_t seed = 1;
    // Measurements are taken monthly for the twelve months ending with this one.
    int lastYear = 2026;
    int lastMonth = 12;
    // The section and slot the archive's INF files are enabled for (MAIN.INI SectionN of the active slot).
    std::string slotSection = "Arch12";
    // The section of the program's diagnosis slot, enabled on every station and machine; empty for none.
    std::string diagnosisSection = "Diag";
    // Without it every record's RMS is 0, what the program stores for data it cannot convert: a number in
    // the channel's own unit would be shown as mm/s.
    DemoChannelRms channelRms = {};
};

// Called with a fraction in [0, 1]; returning false stops the generation (what was written stays valid).
using DemoProgress = std::function<bool(double)>;

// Writes the archive into `root`, which must be empty or absent. Every file is created without replacing
// anything. Throws std::runtime_error (or std::system_error) when it cannot.
void GenerateDemoArchive(const std::filesystem::path& root, const DemoArchiveOptions& options,
                         const DemoProgress& progress = {});

}  // namespace velmar::archive

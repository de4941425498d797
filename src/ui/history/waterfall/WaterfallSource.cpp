/*
 * Turns waterfall entries into spectra in two stages. CollectJobs copies each channel's header,
 * values and label while holding that channel's data lock. ConvertJobs then runs the engine on
 * those copies, with no lock held, and reports progress. Its result keeps one built flag per job,
 * in job order, while spectra holds only the converted ones. FetchSpectra runs both stages in
 * order.
 */
#include "ui/history/waterfall/WaterfallSource.hpp"

#include <algorithm>
#include <exception>

#include "analysis/ArchiveAdapter.hpp"
#include "analysis/engine/Series.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "archive/node/TransformEngine.hpp"
#include "archive/node/TransformParams.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::ui {

std::vector<WaterfallJob> CollectJobs(const std::vector<WaterfallEntry>& entries) {
    std::vector<WaterfallJob> jobs;
    jobs.reserve(entries.size());
    for (const WaterfallEntry& entry : entries) {
        WaterfallJob job;
        job.lineText = entry.text;
        archive::TNaprPreobrDBLevel* direction =
            entry.measurement != nullptr ? entry.measurement->FindChannel(entry.channel) : nullptr;
        if (direction != nullptr) {
            bool locked = false;
            try {
                direction->LockData();
                // Set only once LockData has returned, so that UnlockData is called just for a
                // lock that was taken, and is still called when a later read throws.
                locked = true;
                job.header = direction->Header();
                const std::span<const double> values = direction->Values();
                job.values.assign(values.begin(), values.end());
                job.label = direction->GetLevelName(14);
                job.found = true;
            } catch (const std::exception&) {
                // A channel whose data cannot be read fails its entry, as a failed conversion does.
                job.found = false;
            }
            if (locked) {
                direction->UnlockData();
            }
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

archive::ITransformEngine* EngineOf(const std::vector<WaterfallEntry>& entries) {
    for (const WaterfallEntry& entry : entries) {
        if (entry.measurement != nullptr) {
            // The engine comes from the first entry that has a measurement; it is null when no
            // entry has one.
            return entry.measurement->Context().transformEngine;
        }
    }
    return nullptr;
}

WaterfallFetch ConvertJobs(archive::ITransformEngine* engine, const std::vector<WaterfallJob>& jobs,
                           std::uint32_t quantity, const std::function<bool(double)>& report) {
    WaterfallFetch out;
    // At least 1, so that an empty job list divides by nothing zero.
    const double count = static_cast<double>(std::max<std::size_t>(1, jobs.size()));
    bool stopped = false;
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        const WaterfallJob& job = jobs[k];
        bool converted = false;
        archive::TDataHeader resultHeader{};
        std::vector<double> resultValues;
        if (job.found && engine != nullptr && !stopped) {
            archive::TransformParams params;
            params.Valid = 1;
            params.TargetKind = common::kKindSpectrum;
            params.TargetQuantity = static_cast<std::int32_t>(quantity);
            const auto part = [&](double fraction) {
                // Progress over the whole run: job k plus the engine's fraction of it, divided by
                // the job count. Example: four jobs, k = 2, fraction 0.5 give 2.5 / 4 = 0.625. An
                // empty report is never called; a report answering false stops this job.
                stopped = report && !report((static_cast<double>(k) + fraction) / count);
                return !stopped;
            };
            try {
                converted = engine->Convert(job.header, job.values, params, resultHeader, resultValues, part);
            } catch (const std::exception&) {
                converted = false;
            }
        }
        // Once stopped, every remaining job is recorded as failed, so that built keeps one flag
        // per job. An exception, a false return or a negative count also count as a failure.
        if (!converted || stopped || resultHeader.Count < 0) {
            out.built.push_back(false);
            ++out.failed;
            continue;
        }
        const analysis::Series series = analysis::SeriesFromNodeData(resultHeader, resultValues);
        WaterfallSpectrum s;
        s.xStart = resultHeader.XStart;
        s.xStep = resultHeader.XStep;
        s.y = series.y;
        s.label = job.label;
        s.lineText = job.lineText;
        out.spectra.push_back(std::move(s));
        out.built.push_back(true);
        // Progress after each spectrum that was built; false from the report stops every later
        // job.
        if (report && !report(static_cast<double>(k + 1) / count)) {
            stopped = true;
        }
    }
    return out;
}

WaterfallFetch FetchSpectra(const std::vector<WaterfallEntry>& entries, std::uint32_t quantity) {
    return ConvertJobs(EngineOf(entries), CollectJobs(entries), quantity);
}

}  // namespace velmar::ui

// Printing a signal window of 2^21 samples on an A4 page to PDF at 600 dpi: the curve decimated to the device
// columns, next to every point drawn (the reference). The counters give the PDF sizes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "common/Vocabulary.hpp"
#include "ui/print/PageOutput.hpp"
#include "ui/signal/SignalWindowModel.hpp"

namespace {

// 2^21 is 2,097,152 samples, which at 25,600 samples a second is about 81.9 s of signal: far more
// points than a 600 dpi A4 page has device columns.
constexpr int kPrintSamples = 1 << 21;

// Holds the sample values and the window model that shows them, built together so that both PDF
// benchmarks print the same window.
struct PrintedSignal {
    std::vector<double> values;
    velmar::ui::SignalWindowModel model;

    PrintedSignal() : values(kPrintSamples) {
        for (int i = 0; i < kPrintSamples; ++i) {
            const double t = i / 25600.0;
            // Two tones plus a repeating ramp: (i * 7919) % 1000 / 1500 runs from 0 to 0.666. The
            // product needs long long because i * 7919 reaches about 1.66e10 for the last i, past
            // the int range.
            values[static_cast<std::size_t>(i)] = std::sin(2 * std::numbers::pi * 49.7 * t) +
                                                  0.4 * std::sin(2 * std::numbers::pi * 3170.0 * t) +
                                                  ((static_cast<long long>(i) * 7919) % 1000) / 1500.0;
        }
        velmar::ui::SignalSeries s;
        s.kind = velmar::common::kKindSignal;
        s.quantity = velmar::common::kQuantityAcceleration;
        // Origin 0, step 1/25600 s, and kPrintSamples samples.
        s.sampling = {0, 1 / 25600.0, kPrintSamples};
        s.values = values;
        model.SetClientSize(1200, 700);
        model.SetSeries(s, 1.0, velmar::common::ViewSettings{}, velmar::ui::SignalWindowModel::Keep::Nothing);
    }
};

// A function-local static is built on the first call. That call comes from PrintToPdf before the
// timed loop, so generating the signal and setting up the model are never timed.
PrintedSignal& Signal() {
    static PrintedSignal signal;
    return signal;
}

void PrintToPdf(benchmark::State& state, bool decimate) {
    // The page takes its client size from the model, and decimateCurves is the only setting that
    // differs between the two benchmarks.
    velmar::ui::print::PageContent page;
    page.archiveName = "bench";
    page.clientWidth = Signal().model.ClientWidth();
    page.clientHeight = Signal().model.ClientHeight();
    page.decimateCurves = decimate;
    velmar::ui::print::PrintedWindow w;
    // The page stores a pointer to the static model, which outlives every page built here.
    w.model = &Signal().model;
    page.windows.push_back(w);
    // Only the size of the last PDF is kept for the pdf_bytes counter; it stays 0 if the loop
    // never runs.
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = velmar::ui::print::PagePdf(page).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}

void BM_PrintPdfDecimated(benchmark::State& state) {
    PrintToPdf(state, true);
}
BENCHMARK(BM_PrintPdfDecimated)->Unit(benchmark::kMillisecond);

void BM_PrintPdfEveryPoint(benchmark::State& state) {
    PrintToPdf(state, false);
}
BENCHMARK(BM_PrintPdfEveryPoint)->Unit(benchmark::kMillisecond);

}  // namespace

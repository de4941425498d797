// One repaint of a waterfall of 200 spectra of 3,200 lines: each spectrum drawn from its per-column
// extremes (what the window does), next to the same picture with every line a vertex of its polyline (the
// reference). The QGuiApplication comes from RepaintBench's main.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <QImage>

#include "ui/history/waterfall/WaterfallModel.hpp"
#include "ui/history/waterfall/WaterfallPainter.hpp"

namespace {

using velmar::ui::WaterfallModel;
using velmar::ui::WaterfallSpectrum;

constexpr int kSpectra = 200;
constexpr int kLines = 3200;

// A year of spectra of a machine: a noise floor, the shaft orders growing slowly, a bearing tone.
const WaterfallModel& Model() {
    static const WaterfallModel model = [] {
        std::vector<WaterfallSpectrum> spectra;
        std::uint64_t state = 88172645463325252ull;
        for (int k = 0; k < kSpectra; ++k) {
            WaterfallSpectrum s;
            s.xStep = 0.3125;  // 1000 Hz in 3200 lines
            s.y.resize(kLines + 1);
            for (int i = 0; i <= kLines; ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                double v = 0.02 + static_cast<double>(state % 1000) / 20000.0;
                if (i % 79 == 0) {
                    v += 0.5 + k * 0.01 / (1 + i / 79);
                }
                s.y[static_cast<std::size_t>(i)] = v;
            }
            spectra.push_back(std::move(s));
        }
        WaterfallModel m;
        m.SetSpectra(std::move(spectra), 1.0);
        m.MoveCursor(400);
        return m;
    }();
    return model;
}

void Repaint(benchmark::State& state, bool everyPoint) {
    const WaterfallModel& model = Model();
    QImage image(900, 700, QImage::Format_RGB32);
    velmar::ui::WaterfallLook look;
    look.showHarmonics = true;
    for (auto _ : state) {
        velmar::ui::PaintWaterfall(image, model, look, everyPoint);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_WaterfallRepaintColumns(benchmark::State& state) {
    Repaint(state, false);
}
BENCHMARK(BM_WaterfallRepaintColumns)->Unit(benchmark::kMillisecond);

void BM_WaterfallRepaintEveryPoint(benchmark::State& state) {
    Repaint(state, true);
}
BENCHMARK(BM_WaterfallRepaintEveryPoint)->Unit(benchmark::kMillisecond);

}  // namespace

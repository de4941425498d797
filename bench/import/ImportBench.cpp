// Importing 1,000 instrument objects of two channels of 8,192 samples into one machine (the object's handler,
// the distribution onto the machine's channels, the measurement file written and added to the machine),
// next to writing the same 1,000 measurement files straight through the archive's measurement-file writer
// with the values already in hand. Each run starts from the same machine; the import's figure is also given
// as a multiple of the direct writing's, in wall time ("x_direct") and in processor time ("x_direct_cpu").

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

#include "archive/ArchiveSession.hpp"
#include "archive/demo/DemoArchive.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/ProgramContext.hpp"
#include "common/codec/DayCount.hpp"
#include "import/distribution/Distribution.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace {

namespace fs = std::filesystem;
using velmar::archive::TAgregatDBLevel;
using velmar::archive::TZamerFile;

constexpr int kObjects = 1000;
constexpr std::size_t kSamples = 8192;
constexpr int kDeviceType = 10;  // the 287-byte family: a head, then both channels' 16-bit values

void PutU16(std::vector<std::uint8_t>& d, std::size_t at, std::uint16_t v) {
    d[at] = static_cast<std::uint8_t>(v);
    d[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutF32(std::vector<std::uint8_t>& d, std::size_t at, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    for (std::size_t i = 0; i < 4; ++i) {
        d[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

// An acceleration signal on both channels, 8192 samples in 320 ms, the RMS values stated.
std::vector<std::uint8_t> Object(int number) {
    std::vector<std::uint8_t> d(287 + 4 * kSamples, 0);
    PutU16(d, 1, static_cast<std::uint16_t>(number));
    d[4] = static_cast<std::uint8_t>(number % 60);
    d[5] = static_cast<std::uint8_t>(number / 60 % 60);
    d[6] = 10;
    PutU16(d, 7, 2026);
    d[9] = 12;
    d[10] = 7;
    d[45] = 0x03;
    d[46] = 2;  // signal
    d[47] = 1;  // acceleration
    PutF32(d, 48, 320.0f);
    PutU16(d, 56, kSamples);
    PutF32(d, 60, 0.001f);
    PutF32(d, 64, 0.0005f);
    PutF32(d, 188, 7.1f);
    PutF32(d, 192, 3.4f);
    for (std::size_t i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / 25600.0;
        const auto v1 = static_cast<std::int16_t>(10000 * std::sin(2 * std::numbers::pi * 24.75 * t));
        const auto v2 = static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 148.5 * t));
        PutU16(d, 287 + 2 * i, static_cast<std::uint16_t>(v1));
        PutU16(d, 287 + 2 * (kSamples + i), static_cast<std::uint16_t>(v2));
    }
    return d;
}

// A settings directory and the demo archive's first machine, removed at the end.
struct Archive {
    fs::path dir;
    std::unique_ptr<velmar::archive::ArchiveSession> session;
    TAgregatDBLevel* machine = nullptr;
    std::set<fs::path> original;
    std::vector<std::vector<std::uint8_t>> objects;

    Archive() {
        std::string pattern = (fs::temp_directory_path() / "velmar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        int months = 0;
        velmar::archive::GenerateDemoArchive(dir / "demo", {}, [&months](double) { return ++months <= 12; });
        velmar::common::SeedBaseDirectory(dir / "home", fs::path(VELMAR_SOURCE_DIR) / "resources");
        session = velmar::archive::ArchiveSession::Open(dir / "home", dir / "demo");
        machine = FindMachine(session->Root());
        if (machine == nullptr) {
            std::abort();
        }
        for (const auto& e : fs::directory_iterator(machine->GetPath())) {
            original.insert(e.path());
        }
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back(Object(i + 1));
        }
    }
    ~Archive() {
        session.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static TAgregatDBLevel* FindMachine(velmar::archive::TDBLevel& node) {
        node.EnsureChildren();
        for (int i = 0; i < node.ChildCount(); ++i) {
            velmar::archive::TDBLevel* child = node.ChildAt(i);
            if (auto* m = dynamic_cast<TAgregatDBLevel*>(child)) {
                return m;
            }
            if (child->GetLevelNumber() < velmar::archive::kLevelMachine) {
                if (auto* found = FindMachine(*child)) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    // Back to the machine as generated: the files written by the last run go, and its nodes with them.
    void Reset() {
        machine->FreeChildren();
        std::vector<fs::path> added;
        for (const auto& e : fs::directory_iterator(machine->GetPath())) {
            if (!original.contains(e.path())) {
                added.push_back(e.path());
            }
        }
        for (const fs::path& p : added) {
            fs::remove(p);
        }
    }
};

Archive& TheArchive() {
    static Archive archive;
    return archive;
}

// Both paths spend most of their wall time waiting for fsync, which the disk decides; the processor time
// of this process is what the import's own work adds, so both are compared.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double gDirectSeconds = 0;
double gDirectCpuSeconds = 0;

// The reference: the same 1,000 measurement files of two channels written through the measurement-file
// writer, the values already converted, nothing else done.
void BM_WriteMeasurementFilesDirectly(benchmark::State& state) {
    Archive& a = TheArchive();
    const int channels = a.machine->GetChannelCount();
    // The values as the import would hand them over.
    velmar::import::ImportRecordList list;
    velmar::import::ParseObject(a.objects[0], kDeviceType, list);
    const std::vector<double> v1 = list.items.at(0).record.values;
    const std::vector<double> v2 = list.items.at(1).record.values;
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        a.Reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        for (int i = 0; i < kObjects; ++i) {
            TZamerFile file = TZamerFile::BuildNewMeasurement(
                a.machine->GetPath(), channels, velmar::common::CivilTime{2026, 12, 7, 10, 0, 0, 0});
            file.Hold();
            int k = 1;
            for (const std::vector<double>* v : {&v1, &v2}) {
                velmar::archive::TChannelRecord ch = file.GetChannel(k);
                ch.kind = 2;
                ch.quantity = 4;
                ch.count = kSamples;
                ch.step = 1.0 / 25600.0;
                ch.lastX = (kSamples - 1) * ch.step;
                ch.peak = 10.0;
                ch.scale = ch.peak / 15000.0;
                ch.rms = 7.1;
                file.SetChannel(k, ch);
                if (file.WriteChannelData(k, *v) < 0) {
                    state.SkipWithError("write failed");
                }
                ++k;
            }
            file.Release();
            file.Publish();
        }
        cpu += CpuSeconds() - cpuStart;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    gDirectSeconds = total / static_cast<double>(state.iterations());
    gDirectCpuSeconds = cpu / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_WriteMeasurementFilesDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The import: each object through its handler, distributed onto channels 1 and 2 of the machine, written as
// a measurement file and added to the machine with its state.
void BM_ImportObjectsIntoMachine(benchmark::State& state) {
    Archive& a = TheArchive();
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        a.Reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        for (const std::vector<std::uint8_t>& object : a.objects) {
            velmar::import::DistributionModel model;
            if (velmar::import::ParseObject(object, kDeviceType, model) != 1) {
                state.SkipWithError("object rejected");
                break;
            }
            model.SetMachine(a.machine);
            model.IncludeAll(0, 0);
            model.EstimateShaft();
            const velmar::import::WriteResult r = model.WriteMeasurement({});
            if (r.outcome != velmar::import::WriteOutcome::kWritten || r.channelsWritten != 2) {
                state.SkipWithError("not written");
                break;
            }
        }
        cpu += CpuSeconds() - cpuStart;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    const auto n = static_cast<double>(state.iterations());
    if (gDirectSeconds > 0 && gDirectCpuSeconds > 0) {
        state.counters["x_direct"] = total / n / gDirectSeconds;
        state.counters["x_direct_cpu"] = cpu / n / gDirectCpuSeconds;
    }
}
BENCHMARK(BM_ImportObjectsIntoMachine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Packing the demo archive into a 7z file (LZMA2, level 5) next to the outside tool doing the same with the
// same files ("7z a -mx=5"), one run each: the time, and the size of the result as the counter "bytes".

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/demo/DemoArchive.hpp"
#include "archive/files/pack/ArchivePacker.hpp"
#include "archive/files/pack/PackPlan.hpp"

namespace {

namespace fs = std::filesystem;

// Creates a unique temporary directory with mkdtemp and generates the demo archive in its "demo"
// subdirectory, aborting when the directory cannot be made because neither benchmark could run
// without it. The destructor removes the whole tree and passes an error_code so that teardown
// never throws.
struct DemoDir {
    fs::path dir;
    fs::path root;
    DemoDir() {
        std::string pattern = (fs::temp_directory_path() / "velmar-bench-pack-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        root = dir / "demo";
        velmar::archive::GenerateDemoArchive(root, velmar::archive::DemoArchiveOptions{});
    }
    ~DemoDir() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// As a function-local static, the archive is generated once, on the first call, is shared by both
// benchmarks and is destroyed at program exit.
DemoDir& Demo() {
    static DemoDir demo;
    return demo;
}

void BM_PackDemoArchive(benchmark::State& state) {
    // The output goes in the temporary directory beside the demo root, not inside it, so it is
    // never among the files being packed.
    const fs::path out = Demo().dir / "ours.7z";
    std::uintmax_t size = 0;
    for (auto _ : state) {
        // Removes the previous run's result so that each run writes a fresh file; fs::remove
        // returns false without throwing when the file is absent.
        fs::remove(out);
        // Planning sits inside the timed loop, so the figure covers building the plan as well as
        // writing the pack.
        const velmar::archive::PackPlan plan = velmar::archive::PlanPack(Demo().root, Demo().root);
        const velmar::archive::PackResult result = velmar::archive::WritePack(plan, out);
        if (!result.Ok()) {
            state.SkipWithError(result.detail.c_str());
            return;
        }
        // Only the last run's size is kept; with Iterations(1) that is the only run.
        size = fs::file_size(out);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PackDemoArchive)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Reference7zA(benchmark::State& state) {
    // `command -v` exits non-zero when 7z is not on the PATH, so the benchmark is skipped rather
    // than failed.
    if (std::system("command -v 7z >/dev/null 2>&1") != 0) {
        state.SkipWithError("7z is not installed");
        return;
    }
    const fs::path out = Demo().dir / "reference.7z";
    // Changing into the root makes the stored paths relative to it, and the shell expands PSP and
    // _* there. -bso0 and -bsp0 silence 7z's output and progress, and the quotes let paths with
    // spaces through.
    const std::string command = "cd '" + Demo().root.string() + "' && 7z a -mx=5 -bso0 -bsp0 '" +
                                out.string() + "' PSP _* >/dev/null";
    std::uintmax_t size = 0;
    for (auto _ : state) {
        fs::remove(out);
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("7z a failed");
            return;
        }
        size = fs::file_size(out);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Reference7zA)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

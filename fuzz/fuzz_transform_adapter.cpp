// Whatever a node's header and buffer hold (any kind, quantity, flags and step, any values, NaNs and
// infinities included, a buffer shorter or longer than its count), the archive's conversion must give
// exactly what the engine gives for the series made from that header and buffer: the adapter's shortcuts
// (samples read where they lie, an integration folded into the spectrum, pairs spread out in place) may
// change no byte of the result.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.hpp"
#include "analysis/ArchiveAdapter.hpp"
#include "analysis/engine/TransformEngine.hpp"
#include "common/io/IniFile.hpp"

namespace analysis = velmar::analysis;
namespace archive = velmar::archive;
using velmar::fuzz::Check;

namespace {

std::shared_ptr<const analysis::TransformEngine> Engine() {
    analysis::TransformTable table;
    table.Load(velmar::common::IniFile::FromBytes(
        "[SigSpc]\r\nAccVel=BpfInt\r\nAccAcc=Bpf\r\nVelDis=BpfInt\r\nVelVel=Bpf\r\nAccDis=BpfIntInt\r\n"
        "[SigSig]\r\nAccVel=Int\r\nAccDis=IntInt\r\nVelAcc=Dif\r\n"
        "[SpcSpc]\r\nAccVel=Int\r\nVelAcc=Dif\r\n"
        "[EnvSpo]\r\nAccAcc=Bpf\r\nAccVel=BpfInt\r\n"
        "[SpcKep]\r\nAccAcc=Bpf\r\n[SigKep]\r\nAccAcc=BpfBpf\r\n"
        "[SigSpf]\r\nAccAcc=Spf\r\n[SigPwb]\r\nAccAcc=BpfPwb\r\n[SpcGar]\r\nAccAcc=Gar\r\n"));
    return std::make_shared<const analysis::TransformEngine>(table);
}

// Field by field, the numbers bit for bit (a NaN equals the same NaN; padding is not compared).
bool SameHeader(const archive::TDataHeader& a, const archive::TDataHeader& b) {
    auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return a.Kind == b.Kind && a.Quantity == b.Quantity && same(a.RecordedAt, b.RecordedAt) &&
           same(a.Rms, b.Rms) && same(a.Peak, b.Peak) && same(a.PhaseShift, b.PhaseShift) &&
           same(a.XStart, b.XStart) && same(a.XEnd, b.XEnd) && same(a.XStep, b.XStep) && a.Flags == b.Flags &&
           a.Count == b.Count && a.Reserved57 == b.Reserved57 && a.Reserved61 == b.Reserved61 &&
           same(a.Carried63, b.Carried63) && same(a.PhaseShift2, b.PhaseShift2) &&
           same(a.Carried75, b.Carried75);
}

const std::int32_t kKinds[] = {2, 4, 16, 32, 64, 128, 256, 512};
const std::int32_t kQuantities[] = {1, 2, 4, 16};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto engine = Engine();
    if (size < 12) {
        return 0;
    }
    archive::TDataHeader header;
    header.Kind = kKinds[data[0] % 8];
    header.Quantity = kQuantities[data[1] % 4];
    header.Flags = data[2] & 1;
    const std::int32_t targetKind = kKinds[data[3] % 8];
    const std::int32_t targetQuantity = kQuantities[(data[3] >> 3) % 4];
    const auto window = static_cast<analysis::FftWindow>(data[4] % 3);
    double step = 0;
    std::memcpy(&step, data + 4, sizeof step);
    // Mostly a plain sampling step, now and then whatever the bytes say.
    header.XStep = (data[2] & 2) != 0 ? step : 1.0 / (256.0 * (1 + data[5] % 64));
    std::vector<double> elements((size - 12) / sizeof(double));
    std::memcpy(elements.data(), data + 12, elements.size() * sizeof(double));
    // A count near the buffer's length, either side of it.
    const int slack = static_cast<int>(data[6] % 9) - 4;
    header.Count = std::max(0, static_cast<int>(elements.size()) + slack);
    header.XEnd = header.XStep * (header.Count - 1);
    header.Peak = data[7] % 2 == 0 ? 0.0 : 1.0;

    archive::TransformParams params;
    params.Valid = 1;
    params.TargetKind = targetKind;
    params.TargetQuantity = targetQuantity;
    params.BeginTime = 0.0;
    params.EndTime = 1.0;
    params.BeginFreq = 10.0;
    params.EndFreq = 100.0;
    params.StepFreq = 5.0;
    params.BandRatio = 2.0;

    analysis::ArchiveTransformEngine adapter(engine, window);
    archive::TransformParams p = params;
    archive::TDataHeader gotHeader;
    std::vector<double> got;
    const bool converted = adapter.Convert(header, elements, p, gotHeader, got, {});

    analysis::TransformRequest request = analysis::RequestFromParams(params);
    analysis::ConvertOptions options;
    options.window = window;
    analysis::Series want;
    const analysis::ConvertStatus status =
        engine->Convert(analysis::SeriesFromNodeData(header, elements), request, want, options);
    Check(converted == (status == analysis::ConvertStatus::kConverted));
    Check(adapter.LastStatus() == status);
    if (converted) {
        archive::TDataHeader wantHeader;
        std::vector<double> wantElements;
        analysis::NodeDataFromSeries(want, wantHeader, wantElements);
        Check(SameHeader(gotHeader, wantHeader));
        Check(got.size() == wantElements.size());
        Check(got.empty() || std::memcmp(got.data(), wantElements.data(), got.size() * sizeof(double)) == 0);
    }
    return 0;
}

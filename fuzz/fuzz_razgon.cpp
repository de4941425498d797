// Reads arbitrary bytes as a run-up record, the way the window opens one, and checks what the reader
// promises: every channel it keeps holds all seven curves of exactly the kept point count, the count never
// exceeds the cap or what the file declared, no more channels than a machine has and no more than the bytes
// hold, and a record read back from its own rewrite is the same. The only failure allowed is FormatError.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "archive/files/RazgonFile.hpp"
#include "common/Errors.hpp"

using velmar::archive::RazgonChannel;
using velmar::archive::RazgonRecord;
using velmar::archive::TRazgonFile;
using velmar::fuzz::Check;

namespace {

void CheckShape(const RazgonRecord& r, std::size_t size) {
    const std::size_t n = r.speeds.size();
    Check(r.seconds.size() == n);
    Check(static_cast<std::int64_t>(n) <= TRazgonFile::kMaxPoints);
    Check(static_cast<std::int64_t>(n) <= r.declaredPoints || r.declaredPoints == 0);
    Check(r.missingChannels >= 0);
    Check(r.channels.size() <= static_cast<std::size_t>(TRazgonFile::kMaxChannels));
    Check(r.channels.size() * TRazgonFile::kChannelHeadSize <= size);
    for (const RazgonChannel& c : r.channels) {
        for (const auto& curve : c.curves) {
            Check(curve.size() == n);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const RazgonRecord r = TRazgonFile::Parse(bytes);
        CheckShape(r, size);
        const std::string rewritten = TRazgonFile::Serialize(r);
        const RazgonRecord again = TRazgonFile::Parse(rewritten);
        CheckShape(again, rewritten.size());
        Check(again.channels.size() == r.channels.size() && again.speeds.size() == r.speeds.size());
        Check(again.missingChannels == 0 && !again.old);
    } catch (const velmar::common::FormatError&) {
    }
    return 0;
}

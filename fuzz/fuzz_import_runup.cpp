// The run-up objects of the Ordyn-2M and the Ordyn-8 on arbitrary bytes. The first byte chooses the family;
// the rest is the object with its type byte made 12 and, in a second try, every checksum made right, so that
// the fuzzer gets past them into the counts and the curve offsets. Whatever a record is built from, it must
// be one the archive's run-up reader reads back whole: as many channel blocks as it says, every curve as
// long as the speeds, and never more points than the instrument can store.

#include <cmath>
#include <vector>

#include "FuzzSupport.hpp"
#include "archive/files/RazgonFile.hpp"
#include "import/formats/RunupObjects.hpp"
#include "link/protocol/Frames.hpp"

namespace {

using velmar::fuzz::Check;

void Seal(std::vector<std::uint8_t>& b, std::size_t from, std::size_t size, std::size_t at) {
    if (b.size() < from + size || b.size() < at + 2) {
        return;
    }
    b[at] = 0;
    b[at + 1] = 0;
    const std::uint16_t sum = velmar::link::Checksum(std::span(b).subspan(from, size));
    b[at] = static_cast<std::uint8_t>(sum);
    b[at + 1] = static_cast<std::uint8_t>(sum >> 8);
}

void CheckRecord(const std::optional<velmar::archive::RazgonRecord>& record, std::size_t maxPoints,
                 std::size_t maxChannels) {
    if (!record) {
        return;
    }
    const std::size_t n = record->speeds.size();
    Check(n >= 1 && n <= maxPoints && record->seconds.size() == n);
    Check(record->channels.size() <= maxChannels);
    for (const velmar::archive::RazgonChannel& channel : record->channels) {
        for (const std::vector<double>& curve : channel.curves) {
            Check(curve.size() == n);
            for (double v : curve) {
                Check(std::isfinite(v));
            }
        }
    }
    const std::string bytes = velmar::archive::TRazgonFile::Serialize(*record);
    const velmar::archive::RazgonRecord back = velmar::archive::TRazgonFile::Parse(bytes);
    Check(back.missingChannels == 0 && back.channels.size() == record->channels.size());
    Check(back.speeds.size() == n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const bool ordyn8 = (data[0] & 1) != 0;
    std::vector<std::uint8_t> object(data + 1, data + size);
    object[0] = velmar::import::kRunupObjectType;
    const auto build = [&](const std::vector<std::uint8_t>& b) {
        if (ordyn8) {
            CheckRecord(velmar::import::BuildOrdyn8Runup(b), velmar::import::kMaxOrdyn8CurvePoints, 8);
        } else {
            CheckRecord(velmar::import::BuildOrdyn2MRunup(b, 45000.0), velmar::import::kOrdyn2MRunupMaxPoints,
                        2);
        }
    };
    build(object);
    if (ordyn8) {
        Seal(object, 0, 43, 43);
        Seal(object, 45, 400, 45 + 396);
        Seal(object, 445, 1260, 445 + 1258);
    } else {
        for (std::size_t block = 52; block + velmar::import::kOrdyn2MRunupBlockSize <= object.size();
             block += velmar::import::kOrdyn2MRunupBlockSize) {
            // The block's checksum is stored behind the bytes it covers.
            std::vector<std::uint8_t> covered(object.begin() + static_cast<long>(block),
                                              object.begin() + static_cast<long>(block + 4935));
            const std::uint16_t sum = velmar::link::Checksum(covered);
            object[block + 4935] = static_cast<std::uint8_t>(sum);
            object[block + 4936] = static_cast<std::uint8_t>(sum >> 8);
        }
    }
    build(object);
    return 0;
}

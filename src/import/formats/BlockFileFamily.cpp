// The block-file family (device types 20, 140, 12, 71): a 28-byte file head, a chain of 16-byte block
// heads, and the blocks they point at. Each channel block starts with a 192-byte channel head that says
// where its 16-bit values are.
//
// The chain comes from the instrument's file and is followed with care: every offset must lie inside the
// file, a block head visited twice ends the walk (a cycle would never end otherwise), and the walk never
// takes more steps than the file has room for block heads, whatever block count the head claims.

#include <algorithm>
#include <set>

#include "import/formats/ObjectBytes.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace velmar::import {
namespace {

constexpr std::uint64_t kFileHeadSize = 28;
constexpr std::uint64_t kBlockHeadSize = 16;
constexpr std::uint64_t kChannelHeadSize = 192;
constexpr double kMarkValue = 15000.0;

struct BlockHead {
    std::int16_t type = 0;
    std::uint64_t data = 0;
    std::int64_t next = 0;
};

struct ChannelHead {
    std::int32_t kindCode = 0;
    std::int32_t quantityCode = 0;
    std::int64_t count = 0;
    double step = 0.0;
    double scale = 0.0;
    std::int64_t valuesAt = 0;
    std::int64_t valuesSize = 0;
    std::uint8_t channel = 0;
};

ChannelHead ReadChannelHead(const ObjectBytes& b, std::uint64_t at) {
    ChannelHead c;
    c.kindCode = b.U16(at + 0);
    c.quantityCode = b.U16(at + 2);
    c.count = b.I32(at + 4);
    c.step = b.F64(at + 16);
    c.scale = b.F64(at + 136);
    c.valuesAt = b.I32(at + 156);
    c.valuesSize = b.I32(at + 160);
    c.channel = b.U8(at + 169);
    return c;
}

class ChainWalker {
  public:
    ChainWalker(const ObjectBytes& b, std::int64_t first, std::int64_t declared) : b_(b), next_(first) {
        const std::int64_t room = static_cast<std::int64_t>(b.Size() / kBlockHeadSize);
        left_ = std::clamp<std::int64_t>(declared, 0, room);
    }

    // The next block head of the chain, or false when the chain ends or leaves the file.
    bool Next(BlockHead& head) {
        if (left_ <= 0 || next_ < 0 || !b_.Has(static_cast<std::uint64_t>(next_), kBlockHeadSize) ||
            !visited_.insert(next_).second) {
            return false;
        }
        --left_;
        const auto at = static_cast<std::uint64_t>(next_);
        head.type = b_.I16(at);
        const std::int32_t data = b_.I32(at + 4);
        head.data = data < 0 ? b_.Size() : static_cast<std::uint64_t>(data);  // negative: reads as zeros
        head.next = b_.I32(at + 8);
        next_ = head.next;
        return true;
    }

  private:
    const ObjectBytes& b_;
    std::int64_t next_;
    std::int64_t left_ = 0;
    std::set<std::int64_t> visited_;
};

std::int32_t QuantityOf(std::int16_t blockType, std::int32_t code, std::uint8_t& marker) {
    switch (code) {
        case 1:
        case 2:
        case 4:
        case 32:
            return code;
        case 16:
            marker = 1;
            return 16;
        case 1024:
            return blockType == 2 ? 2048 : 0;
        case 512:
            return blockType == 4 ? 512 : 0;
        default:
            return 0;
    }
}

}  // namespace

int ParseBlockFileFamily(std::span<const std::uint8_t> bytes, ImportSink& sink, const CaptionTexts& t) {
    const ObjectBytes b(bytes);
    const std::int32_t blockCount = b.I32(16);
    if (blockCount <= 0) {
        return 0;
    }
    std::uint32_t deviceTime = b.U32(8);
    ImportDateTime date = DecodeDeviceTime(deviceTime);
    date.year = static_cast<std::int16_t>(date.year % 100 + 2000);
    const std::string number = std::to_string(b.I32(4));

    ChainWalker chain(b, b.I32(20), blockCount);
    BlockHead head;
    while (chain.Next(head)) {
        if (head.type != 2 && head.type != 4) {
            continue;  // the information block and unknown blocks carry nothing for the records
        }
        const ChannelHead ch = ReadChannelHead(b, head.data);
        ImportRecord r;
        r.kind = head.type == 4 ? 2 : ch.kindCode;
        r.quantity = QuantityOf(head.type, ch.quantityCode, r.marker);
        r.date = date;
        const std::uint64_t count = ch.count < 0 ? 0 : static_cast<std::uint64_t>(ch.count);
        r.xStep = r.kind == 2 ? ch.step / 1000.0 : ch.step;
        r.flags = kImportFlagSynchronous;
        const double scale = ch.scale == 0.0 ? 1.0 : ch.scale;
        // The values never reach beyond the byte size the head gives them.
        const std::uint64_t sizeWords = ch.valuesSize < 0 ? 0 : static_cast<std::uint64_t>(ch.valuesSize) / 2;
        const std::uint64_t valuesAt = ch.valuesAt < 0 ? b.Size() : static_cast<std::uint64_t>(ch.valuesAt);
        detail::FillValues(r, b, valuesAt, std::min(count, sizeWords), scale);
        r.xEnd = detail::LastX(r.Count(), r.xStep);

        std::string caption = t.measurement + number;
        if (r.marker == 1) {
            caption += " " + t.markerWord;
        } else {
            caption += t.channel + " " + std::to_string(ch.channel);
        }
        caption += detail::KindQuantitySuffix(r.kind, r.quantity);

        if (head.type == 4 && ch.kindCode == 1024) {
            // A marker block follows: its head's count is the number of marks, its values the 1-based
            // sample positions of the marks.
            BlockHead markHead;
            ImportRecord marks;
            bool haveMarks = false;
            if (chain.Next(markHead)) {
                const ChannelHead mh = ReadChannelHead(b, markHead.data);
                const std::uint64_t markCount = mh.count < 0 ? 0 : static_cast<std::uint64_t>(mh.count);
                const std::uint64_t at = mh.valuesAt < 0 ? b.Size() : static_cast<std::uint64_t>(mh.valuesAt);
                const std::uint64_t n = std::min(markCount, b.WordsFrom(at));
                marks = r;
                marks.kind = 2;
                marks.quantity = 16;
                marks.marker = 1;
                marks.refValue = 0.0;
                std::fill(marks.values.begin(), marks.values.end(), 0.0);
                for (std::uint64_t i = 0; i < n; ++i) {
                    const std::uint16_t pos = b.U16(at + 2 * i);
                    // Position 0 or one past the signal would land outside the values: such a mark is
                    // dropped.
                    if (pos >= 1 && pos <= marks.values.size()) {
                        marks.values[pos - 1u] = kMarkValue;
                        haveMarks = true;
                    }
                }
                // MaxAbs is what the measurement writer scales the stored samples by (peak / 15000): left
                // at 1.0 beside marks of 15000 it would overflow every stored mark, so it is the true peak.
                marks.maxAbs = haveMarks ? kMarkValue : 1.0;
            }
            sink.Add(std::move(caption), std::move(r));
            if (haveMarks) {
                std::string markCaption = t.measurement + number + " " + t.markerWord +
                                          detail::KindQuantitySuffix(marks.kind, marks.quantity);
                sink.Add(std::move(markCaption), std::move(marks));
            }
            continue;
        }
        sink.Add(std::move(caption), std::move(r));
        if (head.type == 4 && ch.kindCode == 512) {
            // Two further blocks belong to this one; their meaning is not known, so they are passed over
            // rather than read as channels of their own.
            BlockHead skipped;
            chain.Next(skipped);
            chain.Next(skipped);
        }
    }
    return 1;
}

}  // namespace velmar::import

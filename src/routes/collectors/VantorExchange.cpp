/*
 * Talks to a Vantor collector over a byte stream. Each command is one block sent as an XMODEM
 * packet once the device asks for it, followed by one or more reply blocks received the same way.
 * VantorLink holds the block buffer that callers clear and fill before Command and read after it,
 * along with the last reply code and an error count. On top of it sit the reading of the route
 * list, the matching of machine names to device routes, the building of point descriptors, the
 * decoding of point headers and data into import records, and whole uploads and downloads run
 * through RunUploadWalk and RunDownloadWalk. Failures travel as kVantor result codes that
 * VantorResultShown turns into text.
 */
#include "routes/collectors/VantorExchange.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/StringTable.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Codepage.hpp"
#include "import/distribution/Distribution.hpp"
#include "link/transport/SerialStream.hpp"
#include "routes/collectors/CollectorKit.hpp"
#include "routes/collectors/CollectorTextIds.hpp"

namespace velmar::routes::collectors {

namespace xm = xmodem;

namespace {

// Little-endian readers and writers over a block. The caller keeps the offset plus the field's
// width within the block.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::int16_t I16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int16_t>(U16(b, at));
}
std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
        (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24));
}
float F32(std::span<const std::uint8_t> b, std::size_t at) {
    // The four bytes are taken as the float's bit pattern, not converted numerically.
    return std::bit_cast<float>(static_cast<std::uint32_t>(I32(b, at)));
}
void PutU16(VantorBlock& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutF32(VantorBlock& b, std::size_t at, float v) {
    const auto u = std::bit_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}
void PutText(VantorBlock& b, std::size_t at, std::size_t width, std::string_view bytes) {
    // Copies at most `width` bytes and adds no terminator. The rest of the field keeps what the
    // block held, which is zeros after ClearBlock.
    std::memcpy(b.data() + at, bytes.data(), std::min(width, bytes.size()));
}

// The field's bytes up to the first zero.
std::string FieldText(std::span<const std::uint8_t> b, std::size_t at, std::size_t width) {
    std::string out;
    // Stops at `width` even without a zero, so a field filled to its end yields exactly `width`
    // bytes.
    for (std::size_t i = at; i < at + width && b[i] != 0; ++i) {
        out.push_back(static_cast<char>(b[i]));
    }
    return out;
}

std::string TrimBlanks(std::string_view bytes) {
    std::size_t begin = 0;
    std::size_t end = bytes.size();
    // Zero bytes count as blanks just as spaces do, so zero-padded device names compare equal to
    // unpadded ones.
    while (begin < end && (bytes[begin] == ' ' || bytes[begin] == '\0')) {
        ++begin;
    }
    while (end > begin && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) {
        --end;
    }
    return std::string(bytes.substr(begin, end - begin));
}

// The form older programs sent names in: only the Cyrillic letters А..я moved into code page 866, Ё and ё
// left as their cp1251 bytes (which read as other characters on the device).
std::string LegacyVantorName(std::string_view utf8, std::size_t count) {
    // Example: cp1251 byte 0xC0 becomes 0x80 and 0xF0 becomes 0xE0. Every byte below 0xC0 stays as
    // it is.
    std::string bytes = common::Utf8ToCp1251(CutCharacters(utf8, count));
    for (char& c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0xC0 && b <= 0xEF) {
            c = static_cast<char>(b - 0x40);
        } else if (b >= 0xF0) {
            c = static_cast<char>(b - 0x10);
        }
    }
    return bytes;
}

}  // namespace

std::string VantorResultShown(int code) {
    // kVantorRepeating has its own text. Any other negative code maps to kErrorBase minus the
    // code, as long as that id is no higher than kErrorNumbersUsedUp: -4 gives 31544, while -20
    // gives 31560 and falls through. Zero, positive codes and out-of-range codes are shown as the
    // other-error text with the number.
    if (code == kVantorRepeating) {
        return common::LoadText(text::kErrorRepeating);
    }
    const int id = text::kErrorBase - code;
    if (code < 0 && id <= text::kErrorNumbersUsedUp) {
        return common::LoadText(id);
    }
    return common::FormatText(text::kErrorOther, {std::to_string(code)});
}

std::string VantorResultText(int code) {
    return VantorResultShown(code);
}

bool VantorReplySucceeded(std::uint8_t code, std::uint8_t reply) {
    // The four commands named here need their own matching reply code. Any other command succeeds
    // on any reply below the first error code.
    switch (code) {
        case vantor::kTest:
            return reply == vantor::kReplyTest;
        case vantor::kRouteList:
            return reply == vantor::kReplyRouteList;
        case vantor::kSelectRoute:
            return reply == vantor::kReplySelect;
        case vantor::kEndRoute:
            return reply == vantor::kReplyEnd;
        default:
            return reply < vantor::kFirstErrorCode;
    }
}

// ---- the command exchange ------------------------------------------------------------------------------

VantorLink::VantorLink(link::ByteStream& stream, link::Waiter& waiter, VantorTiming timing)
    : stream_(stream), waiter_(waiter), timing_(timing) {}

std::optional<std::uint8_t> VantorLink::ReadByte(long ms) {
    std::uint8_t b = 0;
    // Nullopt when nothing came before the time-out or a stop.
    if (ReadFull(std::span<std::uint8_t>(&b, 1), waiter_.After(ms)) == 1) {
        return b;
    }
    return std::nullopt;
}

std::size_t VantorLink::ReadFull(std::span<std::uint8_t> bytes, link::TimePoint deadline) {
    // A stream ends a read early when its far end is gone; waiting out the deadline here keeps the callers'
    // deadline loops from spinning (forever on a clock that moves only in waits), and the command then fails
    // on its time-out as with a silent device.
    std::size_t got = 0;
    while (true) {
        got += stream_.Read(bytes.subspan(got), deadline);
        // A stop ends the read with what has arrived so far, and callers compare the count with
        // what they asked for.
        if (got == bytes.size() || waiter_.StopRequested() || waiter_.Now() >= deadline) {
            return got;
        }
        waiter_.Step();
    }
}

bool VantorLink::WriteByte(std::uint8_t byte) {
    return stream_.Write(std::span<const std::uint8_t>(&byte, 1));
}

int VantorLink::Command(std::uint8_t code, const MoreBlocks& more) {
    // A stop is seen before anything is written, so a stopped run sends no further command.
    if (waiter_.StopRequested()) {
        return kVantorStopped;
    }
    stream_.Flush();
    // The command code goes into byte 0, over whatever the caller put there. The rest of the block
    // is sent as the caller left it.
    block_[0] = code;
    int result = SendBlock();
    if (result != kVantorOk) {
        return result;
    }
    result = ReceiveReply(more);
    if (result != kVantorOk) {
        return result;
    }
    // Transport codes from sending or receiving pass through unchanged. Only a complete exchange
    // is judged by its reply code, and a mismatch becomes kVantorDeviceError.
    return VantorReplySucceeded(code, replyCode_) ? kVantorOk : kVantorDeviceError;
}

int VantorLink::SendBlock() {
    // The device asks for the packet: "C" for CRC-16, NAK (twice, to be sure it is not line noise) for the
    // sum.
    std::optional<xm::CheckMode> mode;
    int naks = 0;
    // Up to requestReads windows of requestReadMs each. Within a window, bytes other than the two
    // requests are passed over.
    for (int read = 0; read < timing_.requestReads && !mode; ++read) {
        const link::TimePoint deadline = waiter_.After(timing_.requestReadMs);
        while (!mode && waiter_.Now() < deadline) {
            std::uint8_t b = 0;
            if (ReadFull(std::span<std::uint8_t>(&b, 1), deadline) != 1) {
                break;
            }
            if (b == xm::kCrcRequest) {
                mode = xm::CheckMode::Crc16;
            } else if (b == xm::kNak && ++naks >= 2) {
                mode = xm::CheckMode::Sum8;
            }
        }
        // Checked after each window, so a stop does not wait out the remaining windows.
        if (waiter_.StopRequested()) {
            return kVantorStopped;
        }
    }
    if (!mode) {
        return kVantorNoRequest;
    }
    mode_ = mode;
    xm::Packet packet{};
    // The block always goes as packet number 1; each command is its own one-packet transfer.
    const std::size_t size = xm::BuildPacket(packet, 1, block_, *mode);
    const std::span<const std::uint8_t> bytes(packet.data(), size);
    int nakCount = 0;
    for (int send = 0; send < timing_.maxSends; ++send) {
        if (waiter_.StopRequested()) {
            return kVantorStopped;
        }
        if (!stream_.Write(bytes)) {
            return kVantorPortError;
        }
        // The drain deadline grows with the packet: one millisecond per packet byte on top of
        // answerBaseMs.
        stream_.Drain(waiter_.After(timing_.answerBaseMs + static_cast<long>(size)));
        const std::optional<std::uint8_t> answer = ReadByte(timing_.answerWaitMs);
        if (answer == xm::kAck) {
            // EOT is offered up to eotTries times. The result is kVantorOk even when no ACK
            // follows, because the packet itself was acknowledged.
            for (int i = 0; i < timing_.eotTries; ++i) {
                if (!WriteByte(xm::kEot)) {
                    return kVantorPortError;
                }
                if (ReadByte(timing_.answerWaitMs) == xm::kAck) {
                    break;
                }
            }
            // The packet was taken; the reply tells whether the command was understood.
            return kVantorOk;
        }
        // Only NAKs count toward maxErrors. More than maxErrors NAKs fail the send before maxSends
        // is used up, and each also raises the link's error count.
        if (answer == xm::kNak) {
            ++errors_;
            if (++nakCount > timing_.maxErrors) {
                return kVantorSendFailed;
            }
        } else if (answer == xm::kCan) {
            WriteByte(xm::kAck);
            if (ReadByte(timing_.answerWaitMs) == xm::kCan) {
                return kVantorCancelled;
            }
        }
        // Anything else, or nothing: the packet goes again.
    }
    // Every send was used without an ACK.
    return waiter_.StopRequested() ? kVantorStopped : kVantorSendFailed;
}

int VantorLink::ReceiveReply(const MoreBlocks& more) {
    // Sending the CRC request asks for the reply in CRC-16 mode, which the parsing below assumes
    // regardless of the mode the send used.
    if (!WriteByte(xm::kCrcRequest)) {
        return kVantorPortError;
    }
    int received = 0;
    replyCode_ = 0;
    int lastNumber = -1;
    // Stray bytes (a late request, an acknowledgement of our own repeat) are passed over, but only for as
    // long as a reply may take: a device that babbles and never answers fails the command.
    link::TimePoint strayDeadline = waiter_.After(timing_.replyWaitMs * timing_.replyWaits);
    int badPackets = 0;
    int emptyWaits = 0;
    int repeats = 0;
    while (true) {
        if (waiter_.StopRequested()) {
            return kVantorStopped;
        }
        const std::optional<std::uint8_t> first = ReadByte(timing_.replyWaitMs);
        if (!first) {
            if (waiter_.StopRequested()) {
                return kVantorStopped;
            }
            // Before any block, silence means the request is sent again, up to replyWaits times.
            // After a block, silence counts as a bad packet, and a NAK asks for the block again.
            if (received == 0) {
                // The request may have been lost: ask again, a bounded number of times.
                if (++emptyWaits >= timing_.replyWaits) {
                    return kVantorNoReply;
                }
                WriteByte(xm::kCrcRequest);
            } else {
                ++errors_;
                if (++badPackets > timing_.maxErrors) {
                    return kVantorNoReply;
                }
                WriteByte(xm::kNak);
            }
            continue;
        }
        // EOT before any block counts as no reply. After blocks it ends the reply normally and is
        // acknowledged.
        if (*first == xm::kEot) {
            WriteByte(xm::kAck);
            return received > 0 ? kVantorOk : kVantorNoReply;
        }
        if (*first == xm::kCan) {
            return kVantorCancelled;
        }
        // Other bytes are skipped, but only until strayDeadline.
        if (*first != xm::kSoh) {
            if (waiter_.Now() >= strayDeadline) {
                return kVantorNoReply;
            }
            continue;
        }
        // The SOH byte has already been read, so the rest of the packet is one byte shorter than a
        // CRC packet.
        std::array<std::uint8_t, xm::kCrcPacketSize - 1> body{};
        const std::size_t got = ReadFull(body, waiter_.After(timing_.packetRestMs));
        const std::optional<xm::ParsedPacket> packet =
            got == body.size() ? xm::ParsePacketBody(body, xm::CheckMode::Crc16) : std::nullopt;
        if (!packet) {
            ++errors_;
            if (++badPackets > timing_.maxErrors || waiter_.Now() >= strayDeadline) {
                return kVantorNoReply;
            }
            // Let the rest of a damaged packet arrive and go, then ask for it again.
            waiter_.Pause(20);
            stream_.Flush();
            WriteByte(xm::kNak);
            continue;
        }
        if (packet->number == lastNumber) {
            // Our acknowledgement was lost and the device sent the block again: acknowledged once more, but
            // only so often and only while a block may take.
            ++errors_;
            // A repeat does not count toward badPackets but has its own bound, reset by each new
            // block.
            if (++repeats > timing_.maxRepeats || waiter_.Now() >= strayDeadline) {
                return kVantorRepeating;
            }
            WriteByte(xm::kAck);
            continue;
        }
        // Block numbers run 1, 2, ... in one byte; after 255 the cast makes the expected number 0.
        const auto expected = static_cast<std::uint8_t>(lastNumber < 0 ? 1 : lastNumber + 1);
        if (packet->number != expected) {
            ++errors_;
            if (++badPackets > timing_.maxErrors || waiter_.Now() >= strayDeadline) {
                return kVantorNoReply;
            }
            WriteByte(xm::kNak);
            continue;
        }
        // The received data overwrite the shared block, so after Command the block holds the last
        // reply block. Only the first block's byte 0 becomes the reply code.
        block_ = packet->data;
        if (received == 0) {
            replyCode_ = block_[0];
        }
        lastNumber = packet->number;
        ++received;
        repeats = 0;
        strayDeadline = waiter_.After(timing_.replyWaitMs * timing_.replyWaits);
        // Without a `more` callback, or when it returns false, the reply ends after this block.
        // When it returns true, the block is acknowledged and the next one is awaited.
        if (more && more(block_)) {
            if (!WriteByte(xm::kAck)) {
                return kVantorPortError;
            }
            continue;
        }
        break;
    }
    // Acknowledge the last block, then the device's EOT.
    for (int i = 0; i < 2; ++i) {
        WriteByte(xm::kAck);
        if (ReadByte(timing_.answerWaitMs * (i == 0 ? 5 : 1)) != xm::kEot) {
            break;
        }
    }
    return kVantorOk;
}

// ---- names ---------------------------------------------------------------------------------------------

std::string CutCharacters(std::string_view utf8, std::size_t count) {
    // Counts characters by their UTF-8 lead byte. A continuation or invalid lead byte counts as a
    // one-byte character, and a sequence cut by the end of the string is kept as far as it goes.
    // Example: count 2 of "Aд1" keeps "Aд", three bytes.
    std::size_t i = 0;
    std::size_t chars = 0;
    while (i < utf8.size() && chars < count) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        i = std::min(utf8.size(), i + len);
        ++chars;
    }
    return std::string(utf8.substr(0, i));
}

std::string VantorName(std::string_view utf8, std::size_t count) {
    // Cuts first, then converts, so the count is in characters rather than device bytes.
    return common::Utf8ToCp866(CutCharacters(utf8, count));
}

// ---- route list ----------------------------------------------------------------------------------------

VantorRoute DecodeVantorRoute(const VantorBlock& block) {
    // Number at offset 2, signed point count at 4, and the name in the 16 bytes from 6. Only
    // trailing zeros are dropped; blanks and inner zeros stay.
    VantorRoute route;
    route.number = U16(block, 2);
    route.points = I16(block, 4);
    std::string name(reinterpret_cast<const char*>(block.data() + 6), 16);
    while (!name.empty() && name.back() == '\0') {
        name.pop_back();
    }
    route.name = std::move(name);
    return route;
}

int ReadVantorRouteList(VantorLink& link, VantorRouteList& list) {
    // Reset first, so a failed read leaves no routes of an earlier read.
    list = {};
    // A device that never sends EOT and never repeats still ends: no device holds this many routes.
    constexpr std::size_t kListBound = 4096;
    std::optional<std::uint16_t> previous;
    bool first = true;
    link.ClearBlock();
    // Each reply block is one route, and the callback's return asks for the next block or ends the
    // reply.
    const int result = link.Command(vantor::kRouteList, [&](const VantorBlock& block) {
        const VantorRoute route = DecodeVantorRoute(block);
        // The whole route number is compared: routes whose numbers differ by 256 are different routes.
        if (!first && previous == route.number) {
            return false;
        }
        first = false;
        previous = route.number;
        // A device without routes answers with one empty record (number 0, no name).
        if (!(route.number == 0 && route.name.empty())) {
            ++list.total;
            list.largestNumber = std::max(list.largestNumber, route.number);
            // Every route counts in total, but only the first kKeptRoutes are kept. VantorDownload
            // warns when the total exceeds what was kept.
            if (list.routes.size() < vantor::kKeptRoutes) {
                list.routes.push_back(route);
            }
        }
        return list.total < kListBound;
    });
    return result;
}

const VantorRoute* FindVantorRoute(const VantorRouteList& list, std::string_view machineName, bool* several) {
    // The machine name is cut to 16 characters and trimmed, then compared both in the current
    // code-page form and in the legacy form. With several matches the highest number wins and
    // `several` says so. The pointer points into `list`.
    const std::string cut = common::TrimSpaces(CutCharacters(machineName, 16));
    const std::string key = TrimBlanks(common::Utf8ToCp866(cut));
    const std::string legacy = TrimBlanks(LegacyVantorName(cut, 16));
    const VantorRoute* best = nullptr;
    int matches = 0;
    for (const VantorRoute& route : list.routes) {
        const std::string name = TrimBlanks(route.name);
        if (name.empty() || (name != key && name != legacy)) {
            continue;
        }
        ++matches;
        if (best == nullptr || route.number > best->number) {
            best = &route;
        }
    }
    if (several != nullptr) {
        *several = matches > 1;
    }
    return best;
}

// ---- point descriptor ----------------------------------------------------------------------------------

int VantorLinesCode(int lines) {
    // Example: 1000 lines give 3, and fewer than 200 give 0.
    return lines >= 3200 ? 5 : lines >= 1600 ? 4 : lines >= 800 ? 3 : lines >= 400 ? 2 : lines >= 200 ? 1 : 0;
}

int VantorAveragesCode(int averages) {
    // Any count other than 2, 4, 8, 16 or 32, including 1, gives 0.
    switch (averages) {
        case 2:
            return 1;
        case 4:
            return 2;
        case 8:
            return 3;
        case 16:
            return 4;
        case 32:
            return 5;
        default:
            return 0;
    }
}

namespace {

std::int16_t RoundedFrequency(double hz) {
    const double r = std::nearbyint(hz);
    // Outside the int16 range, or not a number, gives 0 instead of a cast whose result the
    // language leaves undefined.
    if (!(r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max())) {
        return 0;
    }
    return static_cast<std::int16_t>(r);
}

}  // namespace

std::string VantorDescriptorProblem(const TRouteItem& channel) {
    // Frequencies go into the descriptor as 16-bit fields, so one that rounds below 0, above 32767
    // or to no number keeps the point from being sent. VantorUpload counts such a point as failed.
    for (double hz : {channel.f0, channel.fn}) {
        const double r = std::nearbyint(hz);
        if (!(r >= 0 && r <= std::numeric_limits<std::int16_t>::max())) {
            return common::LoadText(text::kProblemFrequencyRange);
        }
    }
    return {};
}

VantorBlock VantorPointDescriptor(std::string_view machineName, const TRouteItem& channel, int ordinal,
                                  float sensitivity) {
    // As written here: command at 0, machine name (9 characters) at 12, the word for signal or
    // spectrum at 22, point name (4 characters) at 48, the point's settings from 58 on,
    // frequencies at 72 and 74, and the sensitivity twice, at 82 and 86.
    VantorBlock b{};
    b[0] = vantor::kWritePoint;
    b[1] = 255;
    PutText(b, 12, 9, VantorName(machineName, 9));
    // Kind 2 is written as a signal; every other kind as a spectrum.
    const bool signal = channel.kind == 2;
    PutText(b, 22, 6, common::Utf8ToCp866(signal ? "Сигнал" : "Спектр"));
    PutText(b, 48, 4, VantorName(channel.itemName, 4));
    std::uint8_t a = 1;
    std::uint8_t c = 1;
    // Bytes 59 and 61 by channel: a signal or quantity 4 gives 0 and 1, quantity 2 gives 1 and 0,
    // quantity 1 gives 2 and 2, and any other spectrum keeps 1 and 1.
    if (signal) {
        a = 0;
        c = 1;
    } else if (channel.quantity == 4) {
        a = 0;
        c = 1;
    } else if (channel.quantity == 2) {
        a = 1;
        c = 0;
    } else if (channel.quantity == 1) {
        a = 2;
        c = 2;
    }
    b[58] = 0;
    b[59] = a;
    b[60] = signal ? 0 : 1;
    b[61] = c;
    b[62] = 0;
    b[63] = 1;
    // Fits one byte because VantorUpload caps ordinals at kMaxPoints.
    b[64] = static_cast<std::uint8_t>(ordinal);
    b[65] = static_cast<std::uint8_t>(VantorLinesCode(channel.lines));
    b[66] = static_cast<std::uint8_t>(VantorAveragesCode(channel.averages));
    b[67] = 0;
    b[68] = channel.tacho != 0 ? 1 : 0;
    b[69] = 0;
    b[70] = 1;
    b[71] = 1;
    PutU16(b, 72, static_cast<std::uint16_t>(RoundedFrequency(channel.f0)));
    PutU16(b, 74, static_cast<std::uint16_t>(RoundedFrequency(channel.fn)));
    PutU16(b, 76, 56);
    PutU16(b, 78, 10000);
    PutU16(b, 80, 10000);
    PutF32(b, 82, sensitivity);
    PutF32(b, 86, sensitivity);
    return b;
}

// ---- measurements --------------------------------------------------------------------------------------

std::optional<VantorPointShape> VantorPointShapeOf(std::span<const std::uint8_t> header,
                                                   std::string* problem) {
    auto fail = [&](int why) -> std::optional<VantorPointShape> {
        if (problem != nullptr) {
            *problem = common::LoadText(why);
        }
        return std::nullopt;
    };
    if (header.size() < xm::kDataSize) {
        return fail(text::kProblemShortHeader);
    }
    VantorPointShape shape;
    // Byte 3 above 1 is rejected; 0 or 1 gives one or two channels.
    if (header[3] > 1) {
        return fail(text::kProblemChannels);
    }
    shape.channels = header[3] + 1;
    shape.size = I32(header, 122);
    shape.takenOver = header[60] != 2;
    // The size at 122 must lie in 0..kMaxDataSize.
    if (shape.size < 0 || shape.size > vantor::kMaxDataSize) {
        return fail(text::kProblemDataSize);
    }
    shape.measured = shape.size > 0;
    // Rounded up to whole 128-byte blocks: 300 bytes give 3 blocks and 0 bytes give 0.
    shape.blocks = static_cast<int>((shape.size + 127) / 128);
    return shape;
}

std::optional<std::vector<import::CaptionedRecord>> ConvertVantorPoint(std::span<const std::uint8_t> header,
                                                                       std::span<const std::uint8_t> data,
                                                                       std::string* problem,
                                                                       std::string_view routePointName) {
    auto fail = [&](int why) -> std::optional<std::vector<import::CaptionedRecord>> {
        if (problem != nullptr) {
            *problem = common::LoadText(why);
        }
        return std::nullopt;
    };
    const std::optional<VantorPointShape> shape = VantorPointShapeOf(header, problem);
    if (!shape) {
        return std::nullopt;
    }
    if (!shape->measured) {
        return fail(text::kProblemNoData);
    }
    if (data.size() < static_cast<std::size_t>(shape->size)) {
        return fail(text::kProblemLessData);
    }
    const int channels = shape->channels;
    // Whole samples of each channel only: rounding up would read one sample past the data.
    const int n = shape->size / (2 * channels);
    if (n <= 0) {
        return fail(text::kProblemNoWholeSample);
    }
    const double fn = U16(header, 98);
    const double lines = U16(header, 100);
    const double firstLine = U16(header, 102);
    const float scale = F32(header, 106);
    // Byte 60 nonzero is read as a spectrum and zero as a signal.
    const bool spectrum = header[60] != 0;
    if (fn <= 0) {
        return fail(text::kProblemZeroFrequency);
    }
    if (spectrum && lines <= 0) {
        return fail(text::kProblemZeroLines);
    }
    if (!std::isfinite(scale)) {
        return fail(text::kProblemScale);
    }
    const std::int32_t kind = spectrum ? 4 : 2;
    // The reverse of byte 59 as the descriptor writes it: 0 gives 4, 1 gives 2, and anything else
    // gives 1.
    const std::int32_t quantity = header[59] == 0 ? 4 : header[59] == 1 ? 2 : 1;
    // The 10-byte machine field is read as OEM bytes and converted through the ANSI page to UTF-8.
    const std::string machine = common::Cp1251ToUtf8(common::OemToAnsi(FieldText(header, 12, 10)));
    import::ImportDateTime date;
    date.day = header[92];
    date.month = header[93];
    date.year = static_cast<std::int16_t>(import::FourDigitYear(header[94]));
    date.hour = header[95];
    date.minute = header[96];
    date.second = header[97];

    std::vector<import::CaptionedRecord> out;
    for (int c = 0; c < channels; ++c) {
        // The first channel's point name sits at 48 and the second's at 53, five bytes each.
        std::string point = common::Cp1251ToUtf8(common::OemToAnsi(FieldText(header, c == 0 ? 48 : 53, 5)));
        // For the first channel only: when the device's point name is exactly what the route's
        // point name becomes on the device, the full route name replaces it.
        if (c == 0 && !routePointName.empty() && !point.empty() &&
            common::Cp1251ToUtf8(common::OemToAnsi(VantorName(routePointName, 4))) == point) {
            point = std::string(routePointName);
        }
        import::ImportRecord record;
        record.kind = kind;
        record.quantity = quantity;
        record.date = date;
        // A reference value is taken only when byte 61 is 0 and there are fewer samples than
        // kRefValueSampleLimit. A non-finite one becomes 0.
        record.refValue =
            header[61] == 0 && n < vantor::kRefValueSampleLimit ? F32(header, c == 0 ? 114 : 118) : 0.0;
        if (!std::isfinite(record.refValue)) {
            record.refValue = 0;
        }
        if (spectrum) {
            // Example: fn 1000 and 400 lines give a step of 2.5, with the origin at firstLine
            // times 2.5.
            record.xStep = fn / lines;
            record.xOrigin = firstLine * record.xStep;
            record.xEnd = fn;
        } else {
            // Example: fn 1000 gives a step of 0.000390625, and xEnd is the time of the last
            // sample.
            record.xStep = 1.0 / (2.56 * fn);
            record.xOrigin = 0;
            record.xEnd = (n - 1) * record.xStep;
        }
        record.values.resize(static_cast<std::size_t>(n));
        double maxAbs = 0;
        // Channels lie one after the other in the data, n 16-bit samples each, not interleaved.
        const std::size_t base = static_cast<std::size_t>(c) * static_cast<std::size_t>(n) * 2;
        for (int i = 0; i < n; ++i) {
            const double v = static_cast<double>(I16(data, base + static_cast<std::size_t>(i) * 2)) * scale;
            record.values[static_cast<std::size_t>(i)] = v;
            maxAbs = std::max(maxAbs, std::fabs(v));
        }
        record.maxAbs = maxAbs;
        std::string caption = point + " " + machine + " Канал" + (c == 0 ? " 1 [" : " 2 [") +
                              common::KindShortName(static_cast<std::uint32_t>(kind)) + ", " +
                              common::QuantityName(static_cast<std::uint32_t>(quantity)) + "]";
        record.caption = caption;
        out.push_back({std::move(caption), std::move(record)});
    }
    return out;
}

// ---- the exchanges -------------------------------------------------------------------------------------

std::unique_ptr<link::ByteStream> OpenVantorSerial(const std::string& device, int baud,
                                                   link::Waiter& waiter) {
    // Parity 1 is tried first, then 0. Open must return exactly 1; otherwise the stream is
    // discarded, and nullptr means neither opened.
    for (int parity : {1, 0}) {
        link::SerialSettings settings;
        settings.device = device;
        settings.baud = baud;
        settings.parity = parity;
        auto stream = std::make_unique<link::SerialStream>(settings, waiter);
        if (stream->Open() == 1) {
            return stream;
        }
    }
    return nullptr;
}

int VantorConnect(VantorLink& link) {
    link.ClearBlock();
    return link.Command(vantor::kTest);
}

RunSummary VantorUpload(VantorLink& link, const CollectorRoute& route, const VantorSettings& settings,
                        const CollectorProgress& progress, link::Waiter& waiter) {
    auto failed = [&](int code, bool connection = false) {
        // An upload that ends here names no machine. Only a failure of the first command marks the
        // connection as failed.
        return EndedBeforeWalk(route, false, code == kVantorStopped, code, VantorResultText(code),
                               connection);
    };
    int result = VantorConnect(link);
    if (result != kVantorOk) {
        return failed(result, true);
    }
    VantorRouteList list;
    result = ReadVantorRouteList(link, list);
    if (result != kVantorOk) {
        return failed(result);
    }
    const std::size_t machines = route.machines.size();
    // Numbers are 16-bit on the device: numbering past the top would wrap onto existing routes.
    if (static_cast<std::size_t>(list.largestNumber) + machines > 65535) {
        return failed(kVantorNumbersUsedUp);
    }
    // The machine at index i gets base + i + 1, and base drops by one after each route the device
    // refuses. Example: with base 10, machine 0 gets 11 and is refused, so machine 1 gets 11 as
    // well.
    int base = list.largestNumber;
    // The walk does the counting and the progress; the stop is seen by every command, which reports it with
    // its result code.
    auto sendMachine = [&](const CollectorMachine& machine, std::size_t index) {
        MachineSent sent;
        auto ended = [&](int code) {
            sent.status =
                code == kVantorStopped ? MachineSent::Status::kStopped : MachineSent::Status::kFailed;
            sent.errorCode = code;
            sent.error = VantorResultText(code);
            return sent;
        };
        const auto number = static_cast<std::uint16_t>(base + static_cast<int>(index) + 1);
        // Points beyond the one-byte point number could be neither described nor read back.
        const std::size_t channelCount = machine.channels.size();
        const std::size_t sendable = std::min<std::size_t>(channelCount, vantor::kMaxPoints);
        const auto points = static_cast<std::int16_t>(sendable);
        link.ClearBlock();
        VantorBlock& block = link.Block();
        PutU16(block, 2, number);
        PutU16(block, 4, static_cast<std::uint16_t>(points));
        PutText(block, 6, 16, VantorName(machine.machine.itemName, 16));
        int code = link.Command(vantor::kCreateRoute);
        // A stop is the only create result that ends the run; any other failure leaves this
        // machine not created and the walk goes on.
        if (code == kVantorStopped) {
            return ended(code);
        }
        if (code != kVantorOk) {
            // The next machine takes this number.
            --base;
            sent.status = MachineSent::Status::kNotCreated;
            sent.detail = VantorResultText(code);
            return sent;
        }
        link.ClearBlock();
        PutU16(link.Block(), 2, number);
        code = link.Command(vantor::kEndRoute);
        // The end command's result is otherwise not checked; only a stop ends the machine here.
        if (code == kVantorStopped || waiter.StopRequested()) {
            return ended(kVantorStopped);
        }
        waiter.Pause(100);
        // The device's reply to the end command names the route it just made; selecting it sends that back.
        code = link.Command(vantor::kSelectRoute);
        // A failed select is passed over, and the points are still written.
        if (code == kVantorOk) {
            waiter.Pause(100);
        }
        // Points are numbered from 1 in channel order. A point with a bad frequency is skipped
        // without a command and counts as failed, and its ordinal stays unused.
        for (std::size_t j = 1; j <= sendable; ++j) {
            if (waiter.StopRequested()) {
                return ended(kVantorStopped);
            }
            const TRouteItem& channel = machine.channels[j - 1];
            const std::string problem = VantorDescriptorProblem(channel);
            if (!problem.empty()) {
                ++sent.pointsFailed;
                continue;
            }
            link.Block() = VantorPointDescriptor(machine.machine.itemName, channel, static_cast<int>(j),
                                                 settings.sensitivity);
            code = link.Command(vantor::kWritePoint);
            if (code == kVantorStopped) {
                return ended(code);
            }
            if (code == kVantorOk) {
                ++sent.pointsSent;
            } else {
                ++sent.pointsFailed;
            }
        }
        // Channels past kMaxPoints count as failed too, and the detail names the range that was
        // not sent.
        sent.pointsFailed += static_cast<int>(channelCount - sendable);
        sent.deviceRoute = number;
        if (sent.pointsFailed > 0) {
            sent.detail = common::FormatText(
                text::kPointsNotSentCount, {std::to_string(sent.pointsFailed), std::to_string(channelCount)});
            if (channelCount > sendable) {
                sent.detail +=
                    "; " + common::FormatText(text::kPointsNotSentBeyond,
                                              {std::to_string(sendable + 1), std::to_string(channelCount)});
            }
        }
        return sent;
    };
    // No stop callback is passed: each command sees the waiter's stop itself and reports it
    // through the machine's status.
    RunSummary summary = RunUploadWalk(route, sendMachine, progress, {});
    if (summary.outcome != RunOutcome::kDone) {
        return summary;
    }
    // Sent after a finished walk, with the block as the last command left it. A stop marks the run
    // stopped but keeps what was told, while any other failure becomes a warning and one more
    // failed machine, so the run does not read as complete.
    result = link.Command(vantor::kEndRoute);
    if (result == kVantorStopped) {
        // What went stays told: the routes are on the collector.
        summary.outcome = RunOutcome::kStopped;
        summary.error = VantorResultText(result);
        summary.errorCode = result;
        return summary;
    }
    if (result != kVantorOk) {
        const std::string shown =
            common::FormatText(text::kWarningUploadNotEnded, {VantorResultShown(result)});
        summary.warnings.push_back({shown, shown});
        ++summary.machinesFailed;
    }
    return summary;
}

MachineRead VantorReadRoute(VantorLink& link, const VantorRoute& route, const CollectorProgress& progress,
                            link::Waiter& waiter, const CollectorMachine* machine) {
    // A refused select counts every announced point (at least one) as failed, yet the machine
    // stays a read. Any other failure ends the machine as failed. Both send an end command first.
    MachineRead read;
    progress.Percent(0);
    link.ClearBlock();
    // The whole 16-bit number: a route above 255 must not select another one.
    PutU16(link.Block(), 2, route.number);
    int result = link.Command(vantor::kSelectRoute);
    if (result == kVantorStopped) {
        read.status = MachineRead::Status::kStopped;
        return read;
    }
    if (result != kVantorOk) {
        link.ClearBlock();
        link.Command(vantor::kEndRoute);
        if (result == kVantorDeviceError) {
            read.pointsFailed = std::max<int>(1, route.points);
            read.detail = common::FormatText(text::kRouteNotSelected, {VantorResultText(result)});
            return read;
        }
        read.status = MachineRead::Status::kFailed;
        read.detail = VantorResultText(result);
        return read;
    }
    // The device may announce more points than command 14 can name (one byte): those are not read, and
    // never wrap to points 0, 1, ... to be read twice.
    const int announced = std::max<int>(0, route.points);
    const int count = std::min(announced, vantor::kMaxPoints);
    std::string beyond;
    if (announced > count) {
        read.pointsFailed += announced - count;
        beyond =
            common::FormatText(text::kPointsNotRead, {std::to_string(count + 1), std::to_string(announced)});
        read.detail = beyond;
    }
    // Each call overwrites the detail, so only the last point problem stays.
    auto pointProblem = [&](int p, const std::string& why) {
        read.detail = common::FormatText(text::kPointProblem, {std::to_string(p), why});
        if (!beyond.empty()) {
            read.detail += "; " + beyond;
        }
    };
    // Only transport failures add to this; it is reset only by a measured point that is taken
    // over, and device-error replies leave it as it is.
    int transportFailures = 0;
    for (int p = 1; p <= count; ++p) {
        if (waiter.StopRequested()) {
            // On a stop the records read so far are dropped, so a stopped machine files nothing.
            read.records.clear();
            progress.Percent(0);
            read.status = MachineRead::Status::kStopped;
            return read;
        }
        link.ClearBlock();
        // The point number goes into byte 1; Command puts the command code into byte 0.
        link.Block()[1] = static_cast<std::uint8_t>(p);
        VantorBlock header{};
        std::vector<std::uint8_t> data;
        std::optional<VantorPointShape> shape;
        std::string problem;
        bool first = true;
        int blocks = 0;
        // The first block is the header. An error reply, a bad or unmeasured header, or zero
        // blocks end the reply; otherwise exactly shape->blocks data blocks follow, so data may be
        // longer than the size.
        result = link.Command(vantor::kReadPoint, [&](const VantorBlock& block) {
            if (first) {
                first = false;
                header = block;
                if (block[0] >= vantor::kFirstErrorCode) {
                    // An error reply has no data blocks.
                    return false;
                }
                shape = VantorPointShapeOf(block, &problem);
                if (!shape || !shape->measured) {
                    return false;
                }
                data.reserve(static_cast<std::size_t>(shape->blocks) * 128);
                return shape->blocks > 0;
            }
            data.insert(data.end(), block.begin(), block.end());
            return ++blocks < shape->blocks;
        });
        if (result == kVantorStopped) {
            read.records.clear();
            progress.Percent(0);
            read.status = MachineRead::Status::kStopped;
            return read;
        }
        if (result != kVantorOk) {
            ++read.pointsFailed;
            pointProblem(p, VantorResultText(result));
            if (result != kVantorDeviceError && ++transportFailures >= 3) {
                // Three points in a row lost to the line: the connection is gone.
                read.status = MachineRead::Status::kFailed;
                return read;
            }
        } else if (!shape) {
            ++read.pointsFailed;
            pointProblem(p, problem);
        } else if (!shape->measured) {
            // An unmeasured point counts neither as read nor as failed.
            waiter.Pause(10);
        } else if (shape->takenOver) {
            transportFailures = 0;
            std::string_view routePointName;
            if (machine != nullptr && static_cast<std::size_t>(p) <= machine->channels.size()) {
                routePointName = machine->channels[static_cast<std::size_t>(p - 1)].itemName;
            }
            std::optional<std::vector<import::CaptionedRecord>> records =
                ConvertVantorPoint(header, data, &problem, routePointName);
            if (!records) {
                ++read.pointsFailed;
                pointProblem(p, problem);
            } else {
                ++read.pointsRead;
                for (import::CaptionedRecord& record : *records) {
                    read.records.push_back(std::move(record));
                }
            }
        }
        // Example: point 3 of 4 gives 75.
        progress.Percent(PercentOf(static_cast<std::size_t>(p), static_cast<std::size_t>(count)));
    }
    // Only a stop from the closing end command matters, and it drops the records; any other
    // failure is not looked at.
    result = link.Command(vantor::kEndRoute);
    if (result == kVantorStopped) {
        read.records.clear();
        read.status = MachineRead::Status::kStopped;
    }
    return read;
}

RunSummary VantorDownload(VantorLink& link, const CollectorRoute& route, DownloadSink& sink,
                          const CollectorProgress& progress, link::Waiter& waiter) {
    // A failure of either the test or the route list is reported as a connection failure, which
    // names every machine as not read or stopped.
    int result = VantorConnect(link);
    VantorRouteList list;
    if (result == kVantorOk) {
        progress.Info(common::LoadText(text::kReadingRouteList));
        result = ReadVantorRouteList(link, list);
    }
    if (result != kVantorOk) {
        return EndedBeforeWalk(route, true, result == kVantorStopped, result, VantorResultText(result), true);
    }
    std::vector<RunWarning> warnings;
    if (list.total > list.routes.size()) {
        const std::string shown = common::FormatText(
            text::kWarningRoutesCut, {std::to_string(list.total), std::to_string(list.routes.size())});
        warnings.push_back({shown, shown});
    }
    RunSummary walked = RunDownloadWalk(
        route,
        [&](const CollectorMachine& machine) {
            bool several = false;
            const VantorRoute* found = FindVantorRoute(list, machine.machine.itemName, &several);
            if (found == nullptr) {
                MachineRead none;
                none.status = MachineRead::Status::kNoDeviceRoute;
                return none;
            }
            // Several device routes share the name: the one with the highest number is read, and a
            // warning names it.
            if (several) {
                const std::string shown = common::FormatText(
                    text::kWarningSeveralRoutes, {machine.machine.itemName, std::to_string(found->number)});
                warnings.push_back({shown, shown});
            }
            progress.Info(common::TrimSpaces(CutCharacters(machine.machine.itemName, 16)));
            return VantorReadRoute(link, *found, progress, waiter, &machine);
        },
        sink, [&waiter] { return waiter.StopRequested(); });
    // The route-list and duplicate-name warnings go before any warnings already in the walk's
    // summary.
    walked.warnings.insert(walked.warnings.begin(), warnings.begin(), warnings.end());
    return walked;
}

}  // namespace velmar::routes::collectors

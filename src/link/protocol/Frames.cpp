/*
 * Builds and parses the fixed-offset byte layouts of the link protocol, reading and writing fields
 * with the Word and DWord helpers. Command, header, identification and data frames start with
 * 'QX#' and end in a two-byte checksum. SealFrame writes that checksum last, over everything
 * before it. ParseCommand checks size, start and checksum, while ParseHeader and
 * ParseIdentification check only the length. List entries and request objects have neither start
 * nor checksum, and their names are cp1251 on the wire and UTF-8 in memory. Entry dates are also
 * normalized here and turned into object file names.
 */
#include "link/protocol/Frames.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/codec/Codepage.hpp"

namespace velmar::link {

// Starts from 0xAAAA and, for each byte, rotates the 16-bit value left by one bit and XORs the
// byte in. An empty span gives 0xAAAA and a single zero byte gives 0x5555. Because of the
// rotation, byte order changes the result.
std::uint16_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint16_t v = 0xAAAA;
    for (std::uint8_t b : bytes) {
        v = static_cast<std::uint16_t>(((v << 1) | (v >> 15)) ^ b);
    }
    return v;
}

// Frames shorter than three bytes are rejected. Otherwise the last two bytes must hold the
// Checksum of all the bytes before them.
bool ChecksumGood(std::span<const std::uint8_t> frame) {
    if (frame.size() < 3) {
        return false;
    }
    return Checksum(frame.first(frame.size() - 2)) == Word(frame, frame.size() - 2);
}

// Call this after every other field is written, since the checksum covers all bytes but the last
// two. The frame must already have room for those two bytes.
void SealFrame(std::span<std::uint8_t> frame) {
    PutWord(frame, frame.size() - 2, Checksum(frame.first(frame.size() - 2)));
}

bool HasFrameStart(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && b[0] == 'Q' && b[1] == 'X' && b[2] == '#';
}

void PutFrameStart(std::span<std::uint8_t> b) {
    b[0] = 'Q';
    b[1] = 'X';
    b[2] = '#';
}

// Lays out 'QX#', then the command byte at 3, four words at 4, 6, 8 and 10, and the checksum in
// the final two bytes.
std::array<std::uint8_t, kCommandSize> BuildCommand(std::uint8_t command, std::uint16_t w1, std::uint16_t w2,
                                                    std::uint16_t w3, std::uint16_t w4) {
    std::array<std::uint8_t, kCommandSize> f{};
    PutFrameStart(f);
    f[3] = command;
    PutWord(f, 4, w1);
    PutWord(f, 6, w2);
    PutWord(f, 8, w3);
    PutWord(f, 10, w4);
    SealFrame(f);
    return f;
}

// A wrong length, a missing 'QX#' or a bad checksum each give nullopt, so any returned
// CommandFrame has passed all three checks.
std::optional<CommandFrame> ParseCommand(std::span<const std::uint8_t> frame) {
    if (frame.size() != kCommandSize || !HasFrameStart(frame) || !ChecksumGood(frame)) {
        return std::nullopt;
    }
    CommandFrame c;
    c.command = frame[3];
    for (int i = 0; i < 4; ++i) {
        c.words[i] = Word(frame, 4 + 2 * i);
    }
    return c;
}

// The status word at 3 is read as signed, so values above 0x7FFF come back negative. The flag byte
// is at 5, and n and s are at 6 and 8.
std::optional<HeaderAnswer> ParseHeader(std::span<const std::uint8_t> answer) {
    if (answer.size() < kHeaderSize) {
        return std::nullopt;
    }
    HeaderAnswer h;
    h.status = static_cast<std::int16_t>(Word(answer, 3));
    h.flag = answer[5];
    h.n = Word(answer, 6);
    h.s = Word(answer, 8);
    return h;
}

// Uses the same offsets as ParseHeader, so ParseHeader of the built frame returns the same fields.
std::array<std::uint8_t, kHeaderSize> BuildHeader(const HeaderAnswer& header) {
    std::array<std::uint8_t, kHeaderSize> f{};
    PutFrameStart(f);
    PutWord(f, 3, static_cast<std::uint16_t>(header.status));
    f[5] = header.flag;
    PutWord(f, 6, header.n);
    PutWord(f, 8, header.s);
    SealFrame(f);
    return f;
}

// Six double words follow the frame start, at offsets 3, 7, 11, 15, 19 and 23.
std::optional<Identification> ParseIdentification(std::span<const std::uint8_t> block) {
    if (block.size() < kIdentSize) {
        return std::nullopt;
    }
    Identification id;
    id.deviceType = DWord(block, 3);
    id.serial = DWord(block, 7);
    id.programVersion = DWord(block, 11);
    id.protocolVersion = DWord(block, 15);
    id.flash = DWord(block, 19);
    id.eeprom = DWord(block, 23);
    return id;
}

std::array<std::uint8_t, kIdentSize> BuildIdentification(const Identification& id) {
    std::array<std::uint8_t, kIdentSize> f{};
    PutFrameStart(f);
    PutDWord(f, 3, id.deviceType);
    PutDWord(f, 7, id.serial);
    PutDWord(f, 11, id.programVersion);
    PutDWord(f, 15, id.protocolVersion);
    PutDWord(f, 19, id.flash);
    PutDWord(f, 23, id.eeprom);
    SealFrame(f);
    return f;
}

// The entry starts at byte 0. The name field is 30 bytes from offset 18; it is cut at the first
// zero, or taken whole if there is none, then converted from cp1251. The parent double word is
// reinterpreted as signed.
std::optional<ListEntry> ParseListEntry(std::span<const std::uint8_t> p) {
    if (p.size() < kListEntrySize) {
        return std::nullopt;
    }
    ListEntry e;
    e.low = Word(p, 0);
    e.shownNumber = Word(p, 2);
    e.dataType = Word(p, 4);
    e.date.hundredths = p[6];
    e.date.seconds = p[7];
    e.date.minutes = p[8];
    e.date.hours = p[9];
    e.date.year = Word(p, 10);
    e.date.month = p[12];
    e.date.day = p[13];
    e.parent = static_cast<std::int32_t>(DWord(p, 14));
    const auto nameBytes = p.subspan(18, 30);
    const auto end = std::find(nameBytes.begin(), nameBytes.end(), std::uint8_t{0});
    e.name = common::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(nameBytes.data()),
                                                   static_cast<std::size_t>(end - nameBytes.begin())));
    e.high = Word(p, 48);
    return e;
}

std::array<std::uint8_t, kListEntrySize> BuildListEntry(const ListEntry& e) {
    std::array<std::uint8_t, kListEntrySize> p{};
    PutWord(p, 0, e.low);
    PutWord(p, 2, e.shownNumber);
    PutWord(p, 4, e.dataType);
    p[6] = static_cast<std::uint8_t>(e.date.hundredths);
    p[7] = static_cast<std::uint8_t>(e.date.seconds);
    p[8] = static_cast<std::uint8_t>(e.date.minutes);
    p[9] = static_cast<std::uint8_t>(e.date.hours);
    PutWord(p, 10, static_cast<std::uint16_t>(e.date.year));
    p[12] = static_cast<std::uint8_t>(e.date.month);
    p[13] = static_cast<std::uint8_t>(e.date.day);
    PutDWord(p, 14, static_cast<std::uint32_t>(e.parent));
    const std::string name = common::Utf8ToCp1251(e.name);
    // At most 29 bytes are copied into the 30-byte field, so a longer name is cut and the last
    // byte of the field stays zero from the value-initialized array.
    std::memcpy(p.data() + 18, name.data(), std::min<std::size_t>(name.size(), 29));
    PutWord(p, 48, e.high);
    return p;
}

EntryDate NormalizeDate(const EntryDate& d) {
    EntryDate n;
    // Keeps the last two digits of the year in the 2000s: 2024 stays 2024 and 124 also becomes
    // 2024.
    n.year = (d.year % 100) + 2000;
    // Both 13 and 0 end up as month 1. The day keeps its low five bits, so 40 becomes 8, and a 0
    // becomes 1.
    n.month = d.month % 13;
    if (n.month == 0) {
        n.month = 1;
    }
    n.day = d.day & 0x1F;
    if (n.day == 0) {
        n.day = 1;
    }
    // Time fields wrap around, so 25 hours becomes 1 and 61 seconds becomes 1.
    n.hours = d.hours % 24;
    n.minutes = d.minutes % 60;
    n.seconds = d.seconds % 60;
    n.hundredths = d.hundredths % 100;
    return n;
}

std::string DateText(const EntryDate& d) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hours,
                  d.minutes, d.seconds);
    return buf;
}

std::string ObjectFileName(const ListEntry& entry) {
    // "_file_" is kept for any type code not listed in the switch.
    const char* prefix = "_file_";
    switch (entry.TypeCode()) {
        case 0:
            prefix = "_signal_";
            break;
        case 1:
            prefix = "_config_";
            break;
        case 2:
            prefix = "_stat_";
            break;
        case 3:
            prefix = "_impulse_";
            break;
        case 5:
            prefix = "_route_";
            break;
        case 7:
            prefix = "_power_";
            break;
        case 9:
            prefix = "_dir_";
            break;
        default:
            break;
    }
    const EntryDate d = NormalizeDate(entry.date);
    char buf[96];
    // Type code 3, shownNumber 7 and the date 2024-03-05 14:02:09 give
    // "_impulse_007_20240305_140209.msm". Hundredths are dropped, and a number above 999 widens
    // its field.
    std::snprintf(buf, sizeof buf, "%s%03u_%04d%02d%02d_%02d%02d%02d.msm", prefix,
                  unsigned{entry.shownNumber}, d.year, d.month, d.day, d.hours, d.minutes, d.seconds);
    return buf;
}

std::vector<std::uint8_t> BuildDataFrame(std::uint16_t block, std::span<const std::uint8_t> payload,
                                         std::size_t p) {
    // The frame is p + 8 bytes: three start bytes, the block word, a zero byte at 5, p payload
    // bytes from 6, and the checksum. A shorter payload leaves zeros and a longer one is cut to p.
    std::vector<std::uint8_t> f(p + 8, 0);
    PutFrameStart(f);
    PutWord(f, 3, block);
    f[5] = 0;
    std::memcpy(f.data() + 6, payload.data(), std::min(payload.size(), p));
    SealFrame(f);
    return f;
}

std::array<std::uint8_t, kRequestObjectSize> BuildRequestObject(std::string_view utf8Name) {
    // Bytes before 11 stay zero; only the name is filled in.
    std::array<std::uint8_t, kRequestObjectSize> o{};
    const std::string name = common::Utf8ToCp1251(utf8Name);
    // Bytes 11..44 hold the name and its terminator: at most 33 characters.
    std::memcpy(o.data() + 11, name.data(), std::min<std::size_t>(name.size(), kRequestObjectSize - 12));
    return o;
}

std::string RequestObjectName(std::span<const std::uint8_t> object) {
    // With 11 bytes or fewer there is no name field. Otherwise the name runs from byte 11 to the
    // first zero, or to the end of the span.
    if (object.size() <= 11) {
        return {};
    }
    const auto rest = object.subspan(11);
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    return common::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(rest.data()),
                                                 static_cast<std::size_t>(end - rest.begin())));
}

}  // namespace velmar::link

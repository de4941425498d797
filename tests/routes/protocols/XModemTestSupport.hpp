#pragma once
// The far ends of XModem transfers for the engine's tests: a sender and a receiver written here from the
// wire layout (their own bit-by-bit CRC, their own block layout), so that a fault in the engine's packet
// code is not mirrored by the peer. They run as tickers of a virtual clock on an in-process line.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/transport/InProcessLine.hpp"
#include "link/transport/LinkClock.hpp"
#include "routes/protocols/XModem.hpp"

namespace velmar::routes::xmodem::peers {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18,
                              C = 0x43;

inline std::uint16_t BitwiseCrc(const std::uint8_t* p, std::size_t n) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (p[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// A 133-byte block laid out by hand; `data` shorter than 128 is filled with `fill`.
inline Bytes Block(std::uint8_t number, const Bytes& data, std::uint8_t fill = 0) {
    Bytes b{SOH, number, static_cast<std::uint8_t>(255 - number)};
    for (std::size_t i = 0; i < 128; ++i)
        b.push_back(i < data.size() ? data[i] : fill);
    const std::uint16_t crc = BitwiseCrc(b.data() + 3, 128);
    b.push_back(static_cast<std::uint8_t>(crc >> 8));
    b.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return b;
}

inline Bytes Corrupted(Bytes block) {
    block[131] ^= 0x5A;
    return block;
}

// 128 bytes that tell block `index` apart from its neighbours.
inline Bytes Payload(int index) {
    Bytes d(128);
    for (int i = 0; i < 128; ++i)
        d[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(index * 7 + i * 13 + (index >> 8));
    return d;
}

inline std::string Concat(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// The engine on an in-process line with a virtual clock; the far end is installed as `peer`, which sees
// every byte the engine wrote since the last step and returns its answer, which the line carries at once.
struct Rig {
    link::VirtualClock clock;
    link::StopFlag stop{false};
    link::Waiter waiter{clock, stop};
    link::InProcessLine line;
    std::unique_ptr<link::ByteStream> stream = line.MakeHostStream(waiter);
    std::unique_ptr<TXModem> engine;
    std::vector<std::string> log;
    Bytes fromHost;  // everything the engine wrote, in order
    std::function<Bytes(const Bytes&)> peer;

    Rig() {
        engine = std::make_unique<TXModem>(*stream, waiter);
        engine->OnLog = [this](const std::string& line) { log.push_back(line); };
        clock.AddTicker([this] {
            Bytes got = line.TakeFromHost();
            fromHost.insert(fromHost.end(), got.begin(), got.end());
            if (peer) {
                const Bytes answer = peer(got);
                line.SendToHost(answer);
            }
        });
    }
    bool Open() { return engine->OpenPort(115200, 1, 'N'); }
    void Send(const Bytes& bytes) { line.SendToHost(bytes); }
    long Elapsed() const { return static_cast<long>(clock.Elapsed().count()); }
};

// A sender that answers each control byte of the engine ("C", ACK, NAK) with the next reply of a script;
// other bytes (the engine's CAN after a stop) are recorded but not answered.
struct ScriptedSender {
    std::deque<Bytes> replies;
    Bytes controls;  // every byte the engine sent, in order

    Bytes React(const Bytes& got) {
        Bytes out;
        for (const std::uint8_t b : got) {
            controls.push_back(b);
            if ((b == C || b == ACK || b == NAK) && !replies.empty()) {
                out.insert(out.end(), replies.front().begin(), replies.front().end());
                replies.pop_front();
            }
        }
        return out;
    }
};

// A sender that behaves: blocks 1, 2, ... (255 followed by 0) from `blocks`, resent on NAK, then EOT.
struct ReactiveSender {
    std::vector<Bytes> blocks;  // 128 bytes each
    std::size_t next = 0;       // the block the receiver has not acknowledged yet
    bool started = false;
    bool eotSent = false;
    bool eotAcked = false;
    int requests = 0;  // "C" seen
    int naks = 0;
    std::set<std::size_t> corruptOnce;  // blocks whose first sending is damaged
    Bytes controls;

    Bytes Current() {
        Bytes b = Block(static_cast<std::uint8_t>((next + 1) & 0xFF), blocks[next]);
        if (corruptOnce.erase(next) > 0)
            b = Corrupted(b);
        return b;
    }
    Bytes React(const Bytes& got) {
        Bytes out;
        for (const std::uint8_t b : got) {
            controls.push_back(b);
            if (b == C) {
                ++requests;
                if (!started) {
                    started = true;
                    Append(out, Current());
                }
            } else if (b == ACK) {
                if (eotSent) {
                    eotAcked = true;
                    continue;
                }
                ++next;
                if (next < blocks.size()) {
                    Append(out, Current());
                } else {
                    eotSent = true;
                    out.push_back(EOT);
                }
            } else if (b == NAK) {
                ++naks;
                if (eotSent)
                    out.push_back(EOT);
                else if (started)
                    Append(out, Current());
            }
        }
        return out;
    }
    static void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
};

// A receiver that asks with "C" once, checks every block itself and answers from a script (ACK when the
// script has run out); EOT is answered with ACK unless `ackEot` is off.
struct Receiver {
    std::deque<Bytes> answers;
    std::vector<Bytes> blocks;  // every whole block seen, as sent
    Bytes stored;               // data of good blocks in sequence, each number once
    int eots = 0;
    bool ackEot = true;
    int badBlocks = 0;
    std::uint8_t expected = 1;
    Bytes buffer;

    Bytes React(const Bytes& got) {
        Bytes out;
        buffer.insert(buffer.end(), got.begin(), got.end());
        while (!buffer.empty()) {
            if (buffer[0] == EOT) {
                ++eots;
                buffer.erase(buffer.begin());
                if (ackEot)
                    out.push_back(ACK);
                continue;
            }
            if (buffer[0] != SOH) {
                buffer.erase(buffer.begin());
                continue;
            }
            if (buffer.size() < 133)
                break;
            Bytes block(buffer.begin(), buffer.begin() + 133);
            buffer.erase(buffer.begin(), buffer.begin() + 133);
            blocks.push_back(block);
            const bool good = block[1] + block[2] == 255 && BitwiseCrc(block.data() + 3, 130) == 0;
            Bytes answer{ACK};
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            if (!good)
                ++badBlocks;
            if (good && answer == Bytes{ACK} && block[1] == expected) {
                stored.insert(stored.end(), block.begin() + 3, block.begin() + 131);
                expected = static_cast<std::uint8_t>(expected + 1);
            }
            out.insert(out.end(), answer.begin(), answer.end());
        }
        return out;
    }
};

}  // namespace velmar::routes::xmodem::peers

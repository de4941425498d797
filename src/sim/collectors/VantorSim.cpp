/*
 * Simulates a collector that takes commands and sends replies over XModem. It invites a command by
 * sending a request byte at intervals, accepts one command packet followed by EOT, and runs the
 * command against an in-memory list of routes and points. When the host then asks with "C", it
 * sends the reply blocks as CRC packets and ends with EOT. Receive feeds host bytes to Byte,
 * Advance handles the timed steps (a stalled half-packet, the fall back to idle, the periodic
 * request) and TakeOutput drains what was emitted. The faults_ counters inject refused, cancelled,
 * silent, corrupted or repeated exchanges. AttachToLine drives the simulator from a virtual clock,
 * and VantorPtyServer runs it on a thread over a pseudo-terminal.
 */
#include "sim/collectors/VantorSim.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include "common/codec/Codepage.hpp"

namespace velmar::sim {

namespace xm = routes::xmodem;

namespace {

// Reads 16 bits little-endian, with b[at] as the low byte; for example, bytes 0xE8 and 0x03 give
// 1000.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void PutU16(VantorSimBlock& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Writes v over four bytes, low byte first.
void PutU32(VantorSimBlock& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
// Stores the float's bit pattern as a little-endian 32-bit value.
void PutF32(VantorSimBlock& b, std::size_t at, float v) {
    PutU32(b, at, std::bit_cast<std::uint32_t>(v));
}

long MillisBetween(link::TimePoint a, link::TimePoint b) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
}

// Indexed by descriptor byte 65 capped at 5, so any code of 5 or more gives 3200 lines.
constexpr int kLinesOfCode[] = {100, 200, 400, 800, 1600, 3200};

}  // namespace

VantorSim::VantorSim(CheckMode mode) : mode_(mode) {}

// The name is converted to CP866 and cut to 16 bytes, the width of the name field in a route
// record. A negative count is kept as declared but creates no points.
VantorSimRoute& VantorSim::AddRoute(std::uint16_t number, std::string_view utf8Name, int points) {
    VantorSimRoute route;
    route.number = number;
    route.name = common::Utf8ToCp866(utf8Name).substr(0, 16);
    route.declaredPoints = static_cast<std::int16_t>(points);
    route.points.resize(static_cast<std::size_t>(std::max(points, 0)));
    routes_.push_back(std::move(route));
    return routes_.back();
}

// Linear search that returns the first route with this number, or null when none has it.
VantorSimRoute* VantorSim::FindRoute(std::uint16_t number) {
    for (VantorSimRoute& route : routes_) {
        if (route.number == number) {
            return &route;
        }
    }
    return nullptr;
}

// Unknown routes and point numbers below 1 are ignored. Points are numbered from 1 and the list
// grows to fit, so setting point 5 on a two-point route adds empty points 3 and 4.
void VantorSim::SetMeasurement(std::uint16_t route, int point, const VantorSimBlock& header,
                               std::vector<std::uint8_t> data) {
    VantorSimRoute* r = FindRoute(route);
    if (r == nullptr || point < 1) {
        return;
    }
    if (r->points.size() < static_cast<std::size_t>(point)) {
        r->points.resize(static_cast<std::size_t>(point));
    }
    r->points[static_cast<std::size_t>(point - 1)].header = header;
    r->points[static_cast<std::size_t>(point - 1)].data = std::move(data);
}

// Turns a write-point descriptor into a header and sample data. It copies descriptor bytes 12–20
// and 48–51, takes spectrum or waveform from byte 60, the ordinal from byte 64 and the line code
// from byte 65, and reads f0 and fn as 16-bit values at 72 and 74.
void VantorSim::MeasureFromDescriptor(const VantorSimBlock& d, VantorSimPoint& point) {
    point.descriptor = d;
    VantorSimBlock h{};
    h[0] = 78;
    h[3] = 0;
    std::copy_n(d.begin() + 12, 9, h.begin() + 12);
    std::copy_n(d.begin() + 48, 4, h.begin() + 48);
    const bool spectrum = d[60] == 1;
    const int ordinal = d[64];
    // A spectrum copies byte 59 and sets 60 to 1; a waveform leaves both at zero.
    h[59] = spectrum ? d[59] : 0;
    h[60] = spectrum ? 1 : 0;
    h[61] = 0;
    // A walk on 13 December 2026, one minute per point.
    h[92] = 13;
    h[93] = 12;
    h[94] = 26;
    h[95] = 10;
    h[96] = static_cast<std::uint8_t>(ordinal % 60);
    h[97] = 0;
    const int lines = kLinesOfCode[std::min<int>(d[65], 5)];
    // fn is at least 1, so neither step nor dt below can divide by zero.
    const double fn = std::max<int>(U16(d, 74), 1);
    const double f0 = U16(d, 72);
    const float scale = 0.001f;
    const double amplitude = 2.0 + 0.5 * ordinal;  // larger further along the route
    const double shaft = 24.75;
    std::vector<double> values;
    std::uint16_t first = 0;
    if (spectrum) {
        // A spectrum has bins of width fn/lines. For example, fn 1000 with code 2 (400 lines)
        // gives a step of 2.5 and bins from round(f0/2.5) up to 400 inclusive, which is 401 values
        // when f0 is 0. Each bin gets a floor of 2% of amplitude, plus a Gaussian peak wherever it
        // lies within 1.5 bins of one of the first five multiples of 24.75.
        const double step = fn / lines;
        // The first bin is capped at lines, so even a very high f0 still yields one value.
        first = static_cast<std::uint16_t>(std::min<double>(std::nearbyint(f0 / step), lines));
        for (int k = first; k <= lines; ++k) {
            const double f = k * step;
            double v = 0.02 * amplitude;
            for (int harmonic = 1; harmonic <= 5; ++harmonic) {
                const double distance = std::fabs(f - harmonic * shaft) / step;
                if (distance < 1.5) {
                    v += amplitude / harmonic * std::exp(-distance * distance);
                }
            }
            values.push_back(v);
        }
    } else {
        // A waveform has 2.56 samples per line at a rate of 2.56·fn; for example, 400 lines and fn
        // 1000 give 1024 samples spaced 1/2560 s apart.
        const int n = static_cast<int>(2.56 * lines);
        const double dt = 1.0 / (2.56 * fn);
        for (int i = 0; i < n; ++i) {
            const double t = i * dt;
            values.push_back(amplitude * std::sin(2 * std::numbers::pi * shaft * t) +
                             0.3 * amplitude * std::sin(2 * std::numbers::pi * 3 * shaft * t + 0.4));
        }
    }
    double sumSquares = 0;
    point.data.clear();
    for (double v : values) {
        // Each value is stored as a signed 16-bit count of 0.001 units, low byte first and
        // saturating at the int16 limits; for example, 2.5 becomes 2500, stored as 0xC4 0x09.
        const auto s = static_cast<std::int16_t>(std::clamp(std::nearbyint(v / scale), -32768.0, 32767.0));
        point.data.push_back(static_cast<std::uint8_t>(s & 0xFF));
        point.data.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        sumSquares += v * v;
    }
    // ref is computed from the values before rounding. For a spectrum it is the square root of
    // half the sum of squares. For a waveform it is the RMS over the samples, with the count kept
    // at least 1 so that an empty list gives 0.
    const float ref =
        spectrum ? static_cast<float>(std::sqrt(sumSquares / 2))
                 : static_cast<float>(std::sqrt(sumSquares / std::max<std::size_t>(values.size(), 1)));
    PutU16(h, 98, static_cast<std::uint16_t>(fn));
    PutU16(h, 100, static_cast<std::uint16_t>(lines));
    PutU16(h, 102, first);
    PutF32(h, 106, scale);
    PutF32(h, 114, ref);
    PutF32(h, 118, 0);
    // The stored length is in bytes, which is two per value.
    PutU32(h, 122, static_cast<std::uint32_t>(point.data.size()));
    point.header = h;
}

// Counts recorded commands whose byte 0 equals code. A command is recorded as soon as its EOT is
// acknowledged, including commands whose reply is withheld.
int VantorSim::CommandCount(std::uint8_t code) const {
    return static_cast<int>(std::count_if(commands_.begin(), commands_.end(),
                                          [code](const VantorSimBlock& b) { return b[0] == code; }));
}

// The swap hands over the buffer and leaves out_ empty.
std::vector<std::uint8_t> VantorSim::TakeOutput() {
    std::vector<std::uint8_t> out;
    out.swap(out_);
    return out;
}

// Abandons any exchange in progress. Routes, the selection, recorded commands, faults and timers
// are all kept.
void VantorSim::Reset() {
    state_ = State::kIdle;
    collecting_ = false;
    packet_.clear();
    reply_.clear();
    out_.clear();
}

// While silent, nothing is taken in, not even the time of the input. Otherwise each byte refreshes
// lastInput_, which Advance measures idle time from.
void VantorSim::Receive(std::span<const std::uint8_t> bytes, link::TimePoint now) {
    if (faults_.silent) {
        return;
    }
    for (std::uint8_t b : bytes) {
        lastInput_ = now;
        Byte(b, now);
    }
}

void VantorSim::Advance(link::TimePoint now) {
    // The request timer starts one interval in the past, so the first Advance already sends a
    // request.
    if (!started_) {
        started_ = true;
        lastInput_ = now;
        lastRequest_ = now - std::chrono::milliseconds(kRequestIntervalMs);
    }
    if (faults_.silent) {
        return;
    }
    // A partial packet with no new byte for more than a second is dropped and answered with NAK.
    if (collecting_ && MillisBetween(lastInput_, now) > 1000) {
        // A packet that stopped half-way: the rest is not coming.
        collecting_ = false;
        packet_.clear();
        Emit(xm::kNak);
    }
    // An exchange left without input for longer than kIdleAfterMs falls back to idle, so a host
    // that vanished mid-transfer does not block the next one.
    if (state_ != State::kIdle && MillisBetween(lastInput_, now) > kIdleAfterMs) {
        state_ = State::kIdle;
    }
    // While idle and not gathering a packet, it sends a request every kRequestIntervalMs: "C" in
    // CRC mode, NAK in sum mode.
    if (state_ == State::kIdle && !collecting_ && MillisBetween(lastRequest_, now) >= kRequestIntervalMs) {
        lastRequest_ = now;
        Emit(mode_ == CheckMode::Crc16 ? xm::kCrcRequest : xm::kNak);
    }
}

void VantorSim::Byte(std::uint8_t b, link::TimePoint now) {
    // While gathering, every byte goes into the packet whatever its value, until the packet
    // reaches the full size for the mode (133 or 132 bytes, SOH included).
    if (collecting_) {
        packet_.push_back(b);
        if (packet_.size() == xm::PacketSize(mode_)) {
            collecting_ = false;
            PacketComplete();
        }
        return;
    }
    switch (state_) {
        case State::kIdle:
        // After a command has been acknowledged, a new SOH starts a repeat of the packet, which
        // PacketComplete handles, and EOT closes the command; an EOT while idle is ignored.
        case State::kCommandEot:
            if (b == xm::kSoh) {
                collecting_ = true;
                packet_.assign(1, b);
            } else if (b == xm::kEot && state_ == State::kCommandEot) {
                Emit(xm::kAck);
                commands_.push_back(command_);
                // A silent reply: the command is recorded and acknowledged but not executed, and
                // the simulator goes back to idle with its request timer restarted.
                if (faults_.silentReplies > 0) {
                    --faults_.silentReplies;
                    state_ = State::kIdle;
                    lastRequest_ = now;
                    return;
                }
                Execute(command_);
                state_ = State::kReplyRequest;
            }
            return;
        case State::kReplyRequest:
            // Only "C" starts the reply, and SendReplyPacket always builds CRC packets, so replies
            // use CRC even when mode_ is Sum8.
            if (b == xm::kCrcRequest) {
                replyIndex_ = 0;
                replyNumber_ = 1;
                state_ = State::kReplySending;
                SendReplyPacket(true);
            }
            return;
        case State::kReplySending:
            if (b == xm::kAck) {
                // With endlessFirstBlock, every ACK brings block 1 again, so the reply never moves
                // on.
                if (faults_.endlessFirstBlock) {
                    replyIndex_ = 0;
                    replyNumber_ = 1;
                    SendReplyPacket(false);
                    return;
                }
                // The condition keeps the last block from ever being repeated this way.
                if (faults_.repeatReplyBlocks > 0 && replyIndex_ + 1 < reply_.size()) {
                    // As if our own copy of the acknowledgement had been lost: the same block again.
                    --faults_.repeatReplyBlocks;
                    SendReplyPacket(false);
                    return;
                }
                ++replyIndex_;
                replyNumber_ = xm::NextBlockNumber(replyNumber_);
                if (replyIndex_ < reply_.size()) {
                    SendReplyPacket(true);
                } else {
                    Emit(xm::kEot);
                    state_ = State::kReplyEotAck;
                }
            } else if (b == xm::kNak || (b == xm::kCrcRequest && replyIndex_ == 0)) {
                SendReplyPacket(true);
            }
            return;
        case State::kReplyEotAck:
            // After the closing EOT, an ACK ends the exchange and restarts the request timer,
            // while a NAK brings EOT again.
            if (b == xm::kAck) {
                state_ = State::kIdle;
                lastRequest_ = now;
            } else if (b == xm::kNak) {
                Emit(xm::kEot);
            }
            return;
    }
}

// A bad packet gets a NAK. A valid packet that arrives while a command is already held is
// acknowledged again without replacing command_. Otherwise the fault counters are tried in order —
// NAK, then a double CAN, then a single CAN — and each one that fires uses up one packet; only a
// packet none of them takes becomes command_.
void VantorSim::PacketComplete() {
    const std::optional<xm::ParsedPacket> packet = xm::ParsePacket(packet_, mode_);
    packet_.clear();
    if (!packet) {
        Emit(xm::kNak);
        return;
    }
    if (state_ == State::kCommandEot) {
        // The same packet again: our ACK was not heard.
        Emit(xm::kAck);
        return;
    }
    if (faults_.nakCommands > 0) {
        --faults_.nakCommands;
        Emit(xm::kNak);
        return;
    }
    if (faults_.cancelCommands > 0) {
        --faults_.cancelCommands;
        Emit(xm::kCan);
        Emit(xm::kCan);
        return;
    }
    if (faults_.singleCancels > 0) {
        --faults_.singleCancels;
        Emit(xm::kCan);
        return;
    }
    command_ = packet->data;
    Emit(xm::kAck);
    state_ = State::kCommandEot;
}

// A reply block carries the code in byte 0 and zeros everywhere else.
VantorSimBlock VantorSim::Reply(std::uint8_t code) const {
    VantorSimBlock b{};
    b[0] = code;
    return b;
}

// Each command builds its whole list of reply blocks up front, and SendReplyPacket then sends them
// one at a time; an unknown code gets a single 0xFF block.
void VantorSim::Execute(const VantorSimBlock& c) {
    reply_.clear();
    const std::uint8_t code = c[0];
    switch (code) {
        case 0:
            reply_.push_back(Reply(64));
            break;
        case 6: {
            // Each route record holds the number at offset 2, the declared points at 4 and up to
            // 16 name bytes at 6.
            auto record = [](const VantorSimRoute& r) {
                VantorSimBlock b{};
                b[0] = 70;
                PutU16(b, 2, r.number);
                PutU16(b, 4, static_cast<std::uint16_t>(r.declaredPoints));
                std::copy_n(r.name.begin(), std::min<std::size_t>(r.name.size(), 16), b.begin() + 6);
                return b;
            };
            for (const VantorSimRoute& r : routes_) {
                reply_.push_back(record(r));
            }
            // With no routes, one empty record of the same code is sent; listEndsByRepeat appends
            // a copy of the last record.
            if (reply_.empty()) {
                reply_.push_back(Reply(70));
            } else if (faults_.listEndsByRepeat) {
                reply_.push_back(reply_.back());
            }
            break;
        }
        case 10: {
            const std::uint16_t number = U16(c, 2);
            // A number that already exists, or one listed in failCreate, is refused with 0x8A.
            // With failCreateOnce the listed number is removed, so the next attempt succeeds.
            if (faults_.failCreate.count(number) != 0 || FindRoute(number) != nullptr) {
                if (faults_.failCreateOnce) {
                    faults_.failCreate.erase(number);
                }
                reply_.push_back(Reply(0x8A));
                break;
            }
            VantorSimRoute route;
            route.number = number;
            route.declaredPoints = static_cast<std::int16_t>(U16(c, 4));
            // The name is the 16 bytes at offset 6, cut at the first zero byte and kept as sent,
            // with no conversion.
            std::string name(reinterpret_cast<const char*>(c.data() + 6), 16);
            name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
            route.name = name;
            route.points.resize(static_cast<std::size_t>(std::max<int>(route.declaredPoints, 0)));
            routes_.push_back(std::move(route));
            VantorSimBlock b = Reply(74);
            PutU16(b, 2, number);
            reply_.push_back(b);
            break;
        }
        case 12: {
            selected_.reset();
            const std::uint16_t number = U16(c, 2);
            // The loop does not stop at a match, so among routes sharing a number the last one is
            // selected; an unknown number leaves no selection and gets 0xCC.
            for (std::size_t i = 0; i < routes_.size(); ++i) {
                if (routes_[i].number == number) {
                    selected_ = i;
                }
            }
            if (!selected_) {
                reply_.push_back(Reply(0xCC));
                break;
            }
            VantorSimBlock b = Reply(76);
            PutU16(b, 2, number);
            PutU16(b, 4, static_cast<std::uint16_t>(routes_[*selected_].declaredPoints));
            reply_.push_back(b);
            break;
        }
        case 14: {
            // The point number is in byte 1 and counts from 1. It must lie within the selected
            // route's points and must not be listed in failReadPoints; otherwise the reply is
            // 0x8E.
            const int p = c[1];
            if (!selected_ || p < 1 || static_cast<std::size_t>(p) > routes_[*selected_].points.size() ||
                faults_.failReadPoints.count(p) != 0) {
                reply_.push_back(Reply(0x8E));
                break;
            }
            const VantorSimPoint& point = routes_[*selected_].points[static_cast<std::size_t>(p - 1)];
            VantorSimBlock header = point.header;
            // The stored header goes first with its code forced to 78, followed by the data in
            // 128-byte blocks with the rest of the last block zeroed. For example, 802 bytes give
            // 7 data blocks, and an empty point sends the header alone.
            header[0] = 78;
            reply_.push_back(header);
            for (std::size_t at = 0; at < point.data.size(); at += 128) {
                VantorSimBlock b{};
                std::copy_n(point.data.begin() + static_cast<std::ptrdiff_t>(at),
                            std::min<std::size_t>(128, point.data.size() - at), b.begin());
                reply_.push_back(b);
            }
            break;
        }
        case 16: {
            // The ordinal comes from descriptor byte 64. The route grows to hold it, and that
            // point's header and data are regenerated from the descriptor.
            const int ordinal = c[64];
            if (!selected_ || ordinal < 1 || faults_.failWritePoints.count(ordinal) != 0) {
                reply_.push_back(Reply(0x90));
                break;
            }
            VantorSimRoute& route = routes_[*selected_];
            if (route.points.size() < static_cast<std::size_t>(ordinal)) {
                route.points.resize(static_cast<std::size_t>(ordinal));
            }
            MeasureFromDescriptor(c, route.points[static_cast<std::size_t>(ordinal - 1)]);
            VantorSimBlock b = Reply(80);
            PutU16(b, 2, route.number);
            reply_.push_back(b);
            break;
        }
        case 18: {
            // Echoes bytes 2 and 3 of the command back.
            VantorSimBlock b = Reply(82);
            b[2] = c[2];
            b[3] = c[3];
            reply_.push_back(b);
            break;
        }
        default:
            reply_.push_back(Reply(0xFF));
            break;
    }
}

// Builds the current block as a CRC packet numbered replyNumber_. A corruption flips bits in the
// last byte, the low CRC byte, so the host's check fails. Repeats forced by the fault settings
// pass false, so those copies are never corrupted.
void VantorSim::SendReplyPacket(bool corruptAllowed) {
    xm::Packet packet{};
    const std::size_t size = xm::BuildPacket(packet, replyNumber_, reply_[replyIndex_], xm::CheckMode::Crc16);
    if (corruptAllowed && faults_.corruptReplyPackets > 0) {
        --faults_.corruptReplyPackets;
        packet[size - 1] ^= 0x5A;
    }
    out_.insert(out_.end(), packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(size));
}

void AttachToLine(VantorSim& sim, link::InProcessLine& line, link::VirtualClock& clock) {
    // sim, line and clock are captured by reference and must outlive the ticker. While the host
    // side is closed, the tick does nothing, so the simulator's timers do not start.
    clock.AddTicker([&sim, &line, &clock] {
        if (!line.HostOpen()) {
            return;
        }
        const std::vector<std::uint8_t> in = line.TakeFromHost();
        sim.Receive(in, clock.Now());
        sim.Advance(clock.Now());
        if (sim.HasOutput()) {
            line.SendToHost(sim.TakeOutput());
        }
    });
}

VantorPtyServer::VantorPtyServer(VantorSim sim) : sim_(std::move(sim)) {
    // Run starts at once on its own thread; Stop sets the flag and joins it.
    thread_ = std::thread([this] { Run(); });
}

VantorPtyServer::~VantorPtyServer() {
    Stop();
}

void VantorPtyServer::Stop() {
    // Only a joinable thread is stopped, so a second Stop, as from the destructor, just closes the
    // pty again, and Close leaves already-closed descriptors alone.
    if (thread_.joinable()) {
        stop_ = true;
        thread_.join();
    }
    pty_.Close();
}

void VantorPtyServer::Run() {
    std::vector<std::uint8_t> buf(4096);
    while (!stop_) {
        pollfd p{pty_.Master(), POLLIN, 0};
        ::poll(&p, 1, 2);
        std::vector<std::uint8_t> out;
        {
            // The lock covers only the simulator's work; the pty write below happens after it is
            // released, so a slow reader never holds the lock.
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::steady_clock::now();
            if ((p.revents & POLLIN) != 0) {
                const ssize_t n = ::read(pty_.Master(), buf.data(), buf.size());
                if (n > 0) {
                    sim_.Receive(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)), now);
                }
            } else if ((p.revents & (POLLHUP | POLLERR)) != 0) {
                ::usleep(2000);
            }
            sim_.Advance(now);
            out = sim_.TakeOutput();
        }
        // Output the program does not take within Write's one-second limit, or while stopping, is
        // dropped.
        pty_.Write(out, stop_);
    }
}

// Routes 3 and 7 get two points each, generated as spectra: descriptor byte 60 is set to 1, the
// line code to 2 (400 lines) and fn to 1000, and the ordinal in byte 64 is the point number.
VantorSim DemoVantorSim(VantorSim::CheckMode mode) {
    VantorSim sim(mode);
    // Routes taken on an earlier walk, named as the demo route's machines are not, so that a download of
    // the demo route after an upload reads only what the upload created.
    for (std::uint16_t number : {3, 7}) {
        VantorSimRoute& route = sim.AddRoute(number, number == 3 ? "Вентилятор В-1" : "Компрессор К-2", 2);
        for (int p = 1; p <= 2; ++p) {
            VantorSimBlock d{};
            d[0] = 16;
            d[1] = 255;
            const std::string machine = common::Utf8ToCp866(number == 3 ? "Вентилят" : "Компресс");
            std::copy_n(machine.begin(), std::min<std::size_t>(machine.size(), 9), d.begin() + 12);
            const std::string point = common::Utf8ToCp866(p == 1 ? "1В" : "1Г");
            std::copy_n(point.begin(), point.size(), d.begin() + 48);
            d[59] = 1;
            d[60] = 1;
            d[61] = 0;
            d[64] = static_cast<std::uint8_t>(p);
            d[65] = 2;
            PutU16(d, 74, 1000);
            VantorSim::MeasureFromDescriptor(d, route.points[static_cast<std::size_t>(p - 1)]);
        }
    }
    return sim;
}

}  // namespace velmar::sim

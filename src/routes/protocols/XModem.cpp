#include "routes/protocols/XModem.hpp"

#include <algorithm>
#include <array>
#include <cerrno>

#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"
#include "routes/protocols/XModemPacket.hpp"
#include "routes/protocols/XModemTextIds.hpp"

namespace velmar::routes::xmodem {
namespace {

// Noise bytes skipped while waiting for a particular answer; a line that keeps chattering beyond this is
// treated as one that gave no answer, so that a flood can never hold a wait open on a clock that does not
// move while bytes are there.
constexpr int kMaxNoiseBytes = 1024;
// "C" requests sent while starting a receive; normally one a second, more only when noise answers them.
constexpr int kMaxStartRequests = 256;

std::string TooManyRetries() {
    return common::LoadText(text::kTooManyRetriesFirst) + "\r" +
           common::LoadText(text::kTooManyRetriesSecond);
}

std::string ShowByte(std::uint8_t byte) {
    const std::uint8_t one[1] = {byte};
    return ShowBytes(one);
}

int ParityCode(char letter) {
    switch (letter) {
        case 'N':
        case 'n':
            return 0;
        case 'O':
        case 'o':
            return 1;
        case 'E':
        case 'e':
            return 2;
        case 'M':
        case 'm':
            return 3;
        case 'S':
        case 's':
            return 4;
        default:
            return -1;
    }
}

}  // namespace

std::string ShowBytes(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) {
        if (b >= 32 || b == '\r' || b == '\n') {
            const char c = static_cast<char>(b);
            out += b < 128 ? std::string(1, c) : common::Cp1251ToUtf8(std::string_view(&c, 1));
        } else {
            out += '#';
            out += std::to_string(b);
        }
    }
    return out;
}

TXModem::TXModem(link::ByteStream& port, link::Waiter& waiter, XModemTimes times)
    : port_(port), waiter_(waiter), times_(times), status_(common::LoadText(text::kPortNotInitialised)) {}

TXModem::~TXModem() {
    port_.Close();
}

bool TXModem::OpenPort(int baud, int portNumber, char parity) {
    if (state_ != kReady && state_ != kNotInitialised) {
        return false;
    }
    port_.Close();
    const int parityCode = ParityCode(parity);
    if (parityCode >= 0) {
        port_.SetBaud(baud);
        port_.SetParity(parityCode);
        if (port_.Open() == 1) {
            state_ = kReady;
            status_.clear();
            return true;
        }
        port_.Close();
    }
    state_ = kError;
    status_ = common::FormatText(text::kPortInitFailed, {portNumber});
    return false;
}

void TXModem::ClosePort() {
    port_.Close();
}

void TXModem::TakeStatus(int& state, std::string& status) {
    state = state_;
    status = status_;
    state_ = kReady;
    status_.clear();
}

int TXModem::ReceiveBlocks(std::span<std::uint8_t> buffer, std::size_t& count) {
    count = 0;
    if (state_ == kError || state_ == kSendContinues) {
        return state_;
    }
    stopped_ = false;
    try {
        return Receive(buffer, count);
    } catch (const Failure& failure) {
        Fail(failure);
        return kError;
    }
}

bool TXModem::SendBlocks(std::span<const std::uint8_t> data, bool lastPortion) {
    if (state_ == kError || state_ == kReceiveContinues) {
        return false;
    }
    stopped_ = false;
    try {
        Send(data, lastPortion);
        return true;
    } catch (const Failure& failure) {
        Fail(failure);
        return false;
    }
}

void TXModem::Fail(const Failure& failure) {
    if (stopped_ && port_.IsOpen()) {
        // Tell the far end, so that it does not wait out its own time-outs for a transfer that is over.
        const std::uint8_t cancel[2] = {kCan, kCan};
        port_.Write(cancel);
    }
    state_ = kError;
    status_ = failure.text;
}

int TXModem::Receive(std::span<std::uint8_t> buffer, std::size_t& count) {
    if (buffer.size() < kDataSize) {
        throw Failure{common::LoadText(text::kReceiveBufferTooSmall)};
    }
    int header = -1;
    if (state_ == kReceiveContinues) {
        // The sender's next block has been waiting in the port since the buffer filled up.
        header = ReadByte();
        if (header < 0) {
            header = kNak;
        }
    } else {
        lastReceived_ = 0;
        PurgeInput();
        const link::TimePoint end = waiter_.After(times_.receiveStart);
        int requests = 0;
        do {
            WriteByte(kCrcRequest);
            header = ReadByte();
            ++requests;
            // A sender that cancels before its first block is answered as a cancel, not left to look
            // like silence.
        } while (header != kSoh && header != kCan && waiter_.Now() < end && requests < kMaxStartRequests);
        if (header < 0) {
            throw Failure{common::LoadText(text::kNoAnswer)};
        }
    }

    count = 0;
    int retries = 0;
    int repeats = 0;
    while (true) {
        if (retries > kMaxRetries || repeats > kMaxRepeats) {
            throw Failure{TooManyRetries()};
        }
        bool failed = false;
        if (header == kSoh) {
            std::array<std::uint8_t, kCrcPacketSize - 1> body{};
            const std::size_t got = ReadBytes(body);
            const auto parsed =
                got == body.size() ? ParsePacketBody(body, CheckMode::Crc16) : std::optional<ParsedPacket>{};
            if (parsed && parsed->number == NextBlockNumber(lastReceived_)) {
                std::copy(parsed->data.begin(), parsed->data.end(),
                          buffer.begin() + static_cast<std::ptrdiff_t>(count));
                count += kDataSize;
                lastReceived_ = parsed->number;
                WriteByte(kAck);
                Log(common::FormatText(text::kAckSent, {ShowByte(kAck)}));
                Log(common::LoadText(text::kBlockReceived));
                retries = 0;
                repeats = 0;
            } else if (parsed && parsed->number == lastReceived_) {
                // The sender missed our acknowledgement: confirm again, keep the block once.
                WriteByte(kAck);
                Log(common::FormatText(text::kBlockRepeated, {static_cast<int>(parsed->number)}));
                retries = 0;
                ++repeats;
            } else {
                failed = true;
            }
        } else if (header == kEot) {
            WriteByte(kAck);
            Log(common::FormatText(text::kEotAckSent, {ShowByte(kAck)}));
            state_ = kReady;
            status_.clear();
            return kReady;
        } else if (header == kCan) {
            WriteByte(kAck);
            if (ReadByte() == kCan) {
                WriteByte(kAck);
                throw Failure{common::LoadText(text::kLinkBroken)};
            }
            failed = true;
        } else {
            failed = true;
        }
        if (failed) {
            WriteByte(kNak);
            ++retries;
            PurgeInput();
        }
        if (buffer.size() - count < kDataSize) {
            state_ = kReceiveContinues;
            status_ = common::LoadText(text::kReceiveNotFinished);
            Log(status_);
            return kReceiveContinues;
        }
        header = ReadByte();
        if (header < 0) {
            header = kNak;  // silence is a failed pass
        }
    }
}

void TXModem::Send(std::span<const std::uint8_t> data, bool lastPortion) {
    if (state_ != kSendContinues) {
        lastSent_ = 0;
        const link::TimePoint end = waiter_.After(times_.sendStart);
        int request = -1;
        do {
            request = ReadByte(end);
        } while (request < 0 && waiter_.Now() < end);
        if (request < 0) {
            throw Failure{common::LoadText(text::kNoAnswer)};
        }
        if (request != kCrcRequest) {
            throw Failure{common::LoadText(text::kInvalidData)};
        }
    }

    std::size_t offset = 0;
    int retries = 0;
    while (offset < data.size()) {
        if (retries > kMaxRetries) {
            throw Failure{TooManyRetries()};
        }
        const std::uint8_t number = NextBlockNumber(lastSent_);
        const std::size_t size = std::min(kDataSize, data.size() - offset);
        Packet packet{};
        const std::size_t packetSize =
            BuildPacket(packet, number, data.subspan(offset, size), CheckMode::Crc16);
        PurgeInput();
        WriteBytes(std::span<const std::uint8_t>(packet.data(), packetSize));

        // The answer: ACK, NAK, CAN or "C"; other bytes are line noise and skipped.
        const link::TimePoint end = waiter_.After(times_.answer);
        int answer = -1;
        for (int noise = 0; answer < 0 && noise < kMaxNoiseBytes && waiter_.Now() < end;) {
            const int b = ReadByte(end);
            if (b == kAck || b == kNak || b == kCan || b == kCrcRequest) {
                answer = b;
            } else if (b >= 0) {
                ++noise;
            }
        }
        if (answer == kAck) {
            lastSent_ = number;
            offset += size;
            retries = 0;
            Log(common::FormatText(text::kBlockSent, {static_cast<int>(number)}));
        } else if (answer == kCan) {
            WriteByte(kAck);
            if (ReadByte() == kCan) {
                WriteByte(kAck);
                throw Failure{common::LoadText(text::kLinkBroken)};
            }
            ++retries;
        } else {
            // NAK, silence, or "C": before the first block is acknowledged "C" is the receiver asking again
            // for the transfer to start; after it, a failure. Either way the same block goes again.
            ++retries;
        }
    }

    if (lastPortion) {
        const link::TimePoint end = waiter_.After(times_.endOfFile);
        bool acknowledged = false;
        do {
            try {
                PurgeInput();
                WriteByte(kEot);
                acknowledged = ReadByte(end) == kAck;
            } catch (const Failure&) {
                // A receiver that has all its blocks may hang up before its answer to EOT reaches us (a
                // program on the far end exits): the line failing now loses nothing. A stop still counts.
                if (stopped_) {
                    throw;
                }
                break;
            }
        } while (!acknowledged && waiter_.Now() < end);
        // Every data block was acknowledged, so the transfer stands even when the EOT's answer got lost;
        // the log says so.
        Log(common::LoadText(acknowledged ? text::kEotSent : text::kEotNotAcknowledged));
        state_ = kReady;
        status_.clear();
    } else {
        state_ = kSendContinues;
        status_ = common::LoadText(text::kSendNotFinished);
    }
}

std::size_t TXModem::ReadPart(std::span<std::uint8_t> bytes, link::TimePoint deadline) {
    errno = 0;
    const std::size_t n = port_.Read(bytes, deadline);
    const int code = errno;
    CheckStop();
    // A stream ends a read early only when the far end is gone or the port failed. Going on would spin
    // through the remaining time-outs without waiting (and forever on a clock that moves only in waits).
    if (n < bytes.size() && waiter_.Now() < deadline) {
        throw Failure{common::FormatText(text::kReceiveFailed, {code != 0 ? code : EIO})};
    }
    return n;
}

std::size_t TXModem::ReadBytes(std::span<std::uint8_t> bytes) {
    CheckOpen();
    std::size_t got = 0;
    const link::TimePoint end = waiter_.After(times_.readTotal);
    // The first byte may take the whole read time; after it, a gap longer than the inter-byte time ends
    // the read.
    if (!bytes.empty()) {
        got = ReadPart(bytes.first(1), end);
        while (got > 0 && got < bytes.size() && waiter_.Now() < end) {
            const std::size_t n =
                ReadPart(bytes.subspan(got), std::min(end, waiter_.After(times_.interByte)));
            if (n == 0) {
                break;
            }
            got += n;
        }
    }
    return got;
}

int TXModem::ReadByte(link::TimePoint limit) {
    CheckOpen();
    std::uint8_t b = 0;
    const std::size_t n =
        ReadPart(std::span<std::uint8_t>(&b, 1), std::min(limit, waiter_.After(times_.readTotal)));
    return n == 1 ? b : -1;
}

int TXModem::ReadByte() {
    return ReadByte(link::TimePoint::max());
}

void TXModem::WriteBytes(std::span<const std::uint8_t> bytes) {
    CheckOpen();
    CheckStop();
    errno = 0;
    if (!port_.Write(bytes)) {
        const int code = errno;
        CheckStop();
        throw Failure{common::FormatText(text::kSendFailed, {code})};
    }
}

void TXModem::WriteByte(std::uint8_t byte) {
    WriteBytes(std::span<const std::uint8_t>(&byte, 1));
}

void TXModem::PurgeInput() {
    CheckOpen();
    port_.PurgeInput();
}

void TXModem::CheckOpen() const {
    if (!port_.IsOpen()) {
        throw Failure{common::LoadText(text::kPortNotOpen)};
    }
}

void TXModem::CheckStop() {
    if (waiter_.StopRequested()) {
        stopped_ = true;
        throw Failure{common::LoadText(text::kTransferStopped)};
    }
}

void TXModem::Log(const std::string& line) const {
    if (OnLog) {
        OnLog(line);
    }
}

}  // namespace velmar::routes::xmodem

/*
 * Drives one instrument over whichever port the settings select. A factory builds the ByteStream,
 * OpenPort and ClosePort bracket each action, and every wait, timeout and stop check goes through
 * the shared Waiter. Commands go out as 14-byte frames. ReadAnswer takes a fixed-size answer and
 * checks its trailing checksum, and SendCommandRepeat wraps sending and reading with a port reopen
 * between attempts. Identification, block reads, block writes and deletes are built on
 * SendCommandRepeat and leave the last header answer in header_ and the end state in complete_.
 * The protocol version that identification stores decides whether reads and writes run at all, and
 * which write variant runs.
 */
#include "link/protocol/Link.hpp"

#include <algorithm>
#include <string>

#include "link/LinkVocabulary.hpp"
#include "link/transport/LptStream.hpp"
#include "link/transport/SerialStream.hpp"
#include "link/transport/TcpStream.hpp"
#include "link/transport/UsbStream.hpp"

namespace velmar::link {

StreamFactory SystemStreams() {
    return [](const LinkParams& p, Waiter& waiter) -> std::unique_ptr<ByteStream> {
        switch (p.portKind) {
            case PortKind::kCom: {
                SerialSettings s;
                s.device = ComDevice(p);
                // A baud code that maps to no speed, such as the automatic choice 0, opens at
                // 115200; SearchPribor replaces code 0 with each code it tries before opening.
                s.baud = BaudOfCode(p.baudCode) != 0 ? BaudOfCode(p.baudCode) : 115200;
                s.parity = p.parity;
                s.stopBits = p.stopBits;
                // The setting holds the data bits less four, so a stored 4 gives 8 data bits.
                s.dataBits = 4 + p.dataBits;
                s.hardwareFlow = p.flowControl != 0;
                return std::make_unique<SerialStream>(s, waiter);
            }
            case PortKind::kLpt:
                return std::make_unique<LptStream>(MakePpdevRegisters(LptDevice(p)), p.lptTimeout, waiter);
            case PortKind::kUsb:
                return std::make_unique<UsbStream>(MakeLibUsbBackend(p.usbVendorId, p.usbProductId), waiter);
            case PortKind::kEthernet:
                return std::make_unique<TcpStream>(p.ip, p.ethernetPort, p.ethTimeout, waiter);
        }
        // A port kind outside these cases yields no stream, which OpenPort reports as
        // code::kPortInit.
        return nullptr;
    };
}

TLink::TLink(LinkParams params, Waiter& waiter, StreamFactory factory, LinkLog& log)
    : params_(std::move(params)), waiter_(waiter), factory_(std::move(factory)), log_(log) {}

TLink::~TLink() {
    ClosePort();
}

// Any stream still held is closed and replaced by a new one from the factory, so every call starts
// from a fresh stream.
int TLink::OpenPort() {
    if (stream_) {
        stream_->Close();
    }
    stream_ = factory_ ? factory_(params_, waiter_) : nullptr;
    if (!stream_) {
        return code::kPortInit;
    }
    if (params_.portKind == PortKind::kCom) {
        // The automatic choice outside a search opens at the fastest speed the search would try first.
        const int baud = BaudOfCode(params_.baudCode);
        stream_->SetBaud(baud != 0 ? baud : 115200);
    }
    // Before identification the stream is told protocol version 0; after it, the version the
    // instrument reported.
    stream_->SetProtocolVersion(identified_ ? ident_.protocolVersion : 0);
    const int r = stream_->Open();
    if (r != 1) {
        stream_.reset();
        // Negative results from Open are passed through as they are and any other failure becomes
        // code::kPortInit; the stream is dropped either way, so PortOpened is false.
        return r < 0 ? r : code::kPortInit;
    }
    if (params_.portKind == PortKind::kEthernet) {
        // Ethernet links wait 10 ms after connecting before the first command.
        waiter_.Pause(10);
    }
    return 1;
}

void TLink::ClosePort() {
    // Without a stream this does nothing, so the destructor may call it after an explicit close.
    if (!stream_) {
        return;
    }
    if (params_.portKind == PortKind::kCom) {
        stream_->Flush();
    }
    stream_->Close();
    stream_.reset();
    waiter_.Pause(1);
}

bool TLink::PortOpened() const {
    return stream_ && stream_->IsOpen();
}

// Returns 1 when the bytes were handed to the stream, and 0 when stopped, not open, or when the
// write failed.
int TLink::WriteData(std::span<const std::uint8_t> bytes) {
    if (waiter_.StopRequested() || !PortOpened()) {
        return 0;
    }
    switch (params_.portKind) {
        case PortKind::kCom: {
            if (!stream_->Write(bytes)) {
                return 0;
            }
            // Serial waits for the output to drain, allowing one millisecond per byte plus 300: a
            // 14-byte command gets 314 ms.
            stream_->Drain(waiter_.After(static_cast<long>(bytes.size()) + 300));
            return 1;
        }
        case PortKind::kEthernet: {
            // Ethernet flushes the stream before every write and pauses 1 ms after it.
            stream_->Flush();
            if (!stream_->Write(bytes)) {
                return 0;
            }
            waiter_.Pause(1);
            return 1;
        }
        default:
            return stream_->Write(bytes) ? 1 : 0;
    }
}

int TLink::ReadAnswer(std::span<std::uint8_t> answer) {
    if (waiter_.StopRequested()) {
        return 0;
    }
    if (!PortOpened()) {
        return 0;
    }
    std::size_t got = 0;
    switch (params_.portKind) {
        case PortKind::kCom: {
            // Serial waits up to readTimeout for the first byte, polling through the Waiter, so a
            // stop request or a closed stream ends the wait early.
            const TimePoint first = waiter_.After(params_.readTimeout);
            while (stream_->Available() == 0) {
                if (waiter_.StopRequested()) {
                    return code::kStopped;
                }
                if (waiter_.Now() >= first || !stream_->IsOpen()) {
                    return 0;
                }
                waiter_.Step();
            }
            // Once bytes flow, the whole answer gets 3 ms per byte plus 300: a 12-byte header
            // answer gets 336 ms, a 71-byte list block 513 ms.
            got = stream_->Read(answer, waiter_.After(static_cast<long>(answer.size()) * 3 + 300));
            if (waiter_.StopRequested()) {
                return code::kStopped;
            }
            if (got < answer.size()) {
                // A short answer is no answer: its checksum would be taken over stale bytes.
                stream_->Flush();
                return 0;
            }
            // The checksum is taken first; the stream is then flushed whether it was good or bad,
            // and only a good answer is followed by a 60 ms pause.
            const bool good = ChecksumGood(answer);
            stream_->Flush();
            if (!good) {
                return code::kChecksum;
            }
            waiter_.Pause(60);
            return 1;
        }
        case PortKind::kEthernet:
            // Ethernet, USB and parallel ports read the whole answer under one deadline, without
            // the serial flush and pause.
            got = stream_->Read(answer, waiter_.After(params_.ethTimeout));
            if (got < answer.size()) {
                return waiter_.StopRequested() ? code::kStopped : 0;
            }
            return ChecksumGood(answer) ? 1 : code::kChecksum;
        case PortKind::kUsb:
            // USB alone uses a fixed timeout and reports a short answer as
            // code::kDeviceNotResponding rather than 0.
            got = stream_->Read(answer, waiter_.After(kUsbTimeoutMs));
            if (waiter_.StopRequested()) {
                return code::kStopped;
            }
            if (got < answer.size()) {
                return code::kDeviceNotResponding;
            }
            return ChecksumGood(answer) ? 1 : code::kChecksum;
        case PortKind::kLpt:
            // The parallel-port timeout setting is scaled by 20 for a whole answer.
            got = stream_->Read(answer, waiter_.After(params_.lptTimeout * 20));
            if (got < answer.size()) {
                return waiter_.StopRequested() ? code::kStopped : 0;
            }
            return ChecksumGood(answer) ? 1 : code::kChecksum;
    }
    return 0;
}

int TLink::SendCommand(std::uint8_t command, std::uint16_t w1, std::uint16_t w2, std::uint16_t w3,
                       std::uint16_t w4) {
    if (waiter_.StopRequested() || !PortOpened()) {
        return 0;
    }
    // Serial ports are flushed before each command as well as after each answer.
    if (params_.portKind == PortKind::kCom) {
        stream_->Flush();
    }
    const auto frame = BuildCommand(command, w1, w2, w3, w4);
    return WriteData(frame);
}

int TLink::SendFrame(std::span<std::uint8_t> frame) {
    // Eight bytes is the smallest data frame: start, block number, zero byte and checksum, with no
    // payload.
    if (waiter_.StopRequested() || !PortOpened() || frame.size() < 8) {
        return 0;
    }
    if (params_.portKind == PortKind::kCom) {
        stream_->Flush();
    }
    // The start is written before sealing because the checksum covers it.
    PutFrameStart(frame);
    SealFrame(frame);
    return WriteData(frame);
}

int TLink::SendCommandRepeat(std::span<std::uint8_t> answer, std::uint8_t command, std::uint16_t w1,
                             std::uint16_t w2, std::uint16_t w3, std::uint16_t w4) {
    // Settings are clamped when read; a record filled by hand still never retries without end.
    const int attempts = std::clamp(params_.repeatCount, kMinRepeatCount, kMaxRepeatCount);
    // n counts every attempt, so a command that could not be sent uses up an attempt just as a bad
    // answer does.
    int n = 0;
    while (true) {
        if (waiter_.StopRequested()) {
            return code::kStopped;
        }
        // The answer is zeroed before each attempt, so no bytes from an earlier failed attempt
        // remain; callers parse a header from it even after a failure.
        std::fill(answer.begin(), answer.end(), std::uint8_t{0});
        const int sent = SendCommand(command, w1, w2, w3, w4);
        // Serial and parallel ports get 1 ms between the command and the answer.
        if (params_.portKind == PortKind::kCom || params_.portKind == PortKind::kLpt) {
            waiter_.Pause(1);
        }
        const int r = sent == 1 ? ReadAnswer(answer) : 0;
        ++n;
        if (r == 1) {
            return 1;
        }
        if (waiter_.StopRequested()) {
            return code::kStopped;
        }
        if (n >= attempts) {
            log_.Write("SendCommandRepeat -1 ");
            return code::kNoAnswer;
        }
        // Between attempts the port is closed and reopened, with pauses of 200 ms and 800 ms. The
        // reopen result is not checked: a failed reopen makes the next SendCommand return 0 and
        // uses up an attempt. With repeatCount 3 there are three commands, two reopen cycles and
        // at least two seconds of pauses.
        log_.Write("SendCommandRepeat reopen ");
        ClosePort();
        waiter_.Pause(200);
        OpenPort();
        waiter_.Pause(800);
    }
}

// Sends command 1 up to the clamped repeat count on the port as it stands, without the reopening
// that SendCommandRepeat does. On the first good answer it keeps both the raw 50-byte block and
// its parsed fields.
int TLink::TryIdentify() {
    const int attempts = std::clamp(params_.repeatCount, kMinRepeatCount, kMaxRepeatCount);
    std::array<std::uint8_t, kIdentSize> block{};
    for (int i = 0; i < attempts; ++i) {
        block.fill(0);
        const int sent = SendCommand(1, 0, 0, 0, 0);
        if (waiter_.StopRequested()) {
            return code::kStopped;
        }
        const int r = sent == 1 ? ReadAnswer(block) : 0;
        if (waiter_.StopRequested()) {
            return code::kStopped;
        }
        if (r == 1) {
            identBlock_ = block;
            ident_ = *ParseIdentification(block);
            identified_ = true;
            return 1;
        }
    }
    return code::kDeviceNotFound;
}

int TLink::SearchPribor() {
    // Identification is cleared first, so a failed search leaves the link unidentified and the
    // next OpenPort announces protocol version 0.
    identified_ = false;
    ident_ = {};
    if (params_.portKind == PortKind::kCom && params_.baudCode == 0) {
        // Baud codes are tried from 12 down to 6, each in its own open, identify and close. A port
        // that will not open ends the search with its code, and a stop ends it at once. On success
        // the found code stays in params_, so later opens on this link use that speed without
        // searching.
        for (const int speed : {12, 11, 9, 6}) {
            params_.baudCode = speed;
            const int opened = OpenPort();
            if (opened != 1) {
                return opened;
            }
            const int r = TryIdentify();
            ClosePort();
            if (r == 1 || r == code::kStopped) {
                return r;
            }
        }
        return code::kDeviceNotFound;
    }
    const int opened = OpenPort();
    if (opened != 1) {
        return opened;
    }
    const int r = TryIdentify();
    ClosePort();
    return r;
}

// Falls back to slot 5 when the device is not identified, its type lies beyond the table or its
// slot is empty; slot 5 may itself be empty, which callers check.
ImportHandler TLink::HandlerForDevice() const {
    if (identified_ && ident_.deviceType < params_.importTable.size() &&
        params_.importTable[ident_.deviceType]) {
        return params_.importTable[ident_.deviceType];
    }
    return params_.importTable[5];
}

int TLink::StartRead(std::uint8_t command, std::uint16_t kind, std::uint32_t number,
                     const ReadCallbacks& cb) {
    // Protocols that IsKnownProtocol rejects read nothing and give 0.
    if (!IsKnownProtocol(ident_.protocolVersion)) {
        return 0;
    }
    return StartRead106(command, kind, number, cb);
}

int TLink::StartRead106(std::uint8_t command, std::uint16_t kind, std::uint32_t number,
                        const ReadCallbacks& cb) {
    // The object number is split into a high word sent as W2 and a low word sent as W3; W4 carries
    // 0 for the header and the block number 1..N for each block.
    const auto high = static_cast<std::uint16_t>(number >> 16);
    const auto low = static_cast<std::uint16_t>(number & 0xFFFF);
    log_.Write("StartRead106 " + std::to_string(low));
    int result = 0;
    // The lambda runs at once, so every exit, early or not, passes through the single Stop log
    // line and the return below.
    [&] {
        if (!cb.start || !cb.block || !cb.finish) {
            return;
        }
        log_.Write("StartRead106a");
        // complete_ is cleared before the port check, so a refused read never reports the previous
        // transfer as complete.
        complete_ = false;
        if (!PortOpened()) {
            return;
        }
        log_.Write("StartRead106b");
        std::array<std::uint8_t, kHeaderSize> answer{};
        const int r = SendCommandRepeat(answer, command, kind, high, low, 0);
        // header_ is parsed even when the command failed, so LastHeader then shows whatever the
        // answer holds, zeros if nothing arrived.
        header_ = *ParseHeader(answer);
        if (r != 1) {
            log_.Write("StartRead106 abort0 " + std::to_string(header_.n));
            result = r;
            return;
        }
        log_.Write("StartRead106c " + std::to_string(header_.n));
        // The test multiplies in 64 bits and only when S is at least 7, so neither overflow nor a
        // wrapped S - 7 can slip past it. For example, 2000 blocks of 65535 bytes announce
        // 131,056,000 payload bytes, above the 67,108,864-byte limit.
        if (header_.n != 0 && header_.s >= kBlockOverhead &&
            std::uint64_t{header_.n} * (header_.s - kBlockOverhead) > kMaxObjectBytes) {
            log_.Write("StartRead106 too large " + std::to_string(header_.n) + " x " +
                       std::to_string(header_.s));
            result = code::kObjectTooLarge;
            return;
        }
        // An empty announcement and a refusal by the start callback both end as
        // code::kEmptyObject; an S below 7 is reported as code::kDataRead only after the start
        // callback has accepted.
        if (header_.n == 0 || header_.s == 0 || cb.start(header_) != 1) {
            log_.Write("StartRead106 end2");
            result = code::kEmptyObject;
            return;
        }
        if (header_.s < kBlockOverhead) {
            // A block too short to hold its own frame cannot carry data.
            log_.Write("StartRead106 abort0 " + std::to_string(header_.n));
            result = code::kDataRead;
            return;
        }
        // One buffer of S bytes is reused for every block.
        std::vector<std::uint8_t> block(header_.s);
        int last = 0;
        for (int i = 1; i <= header_.n; ++i) {
            const int br = SendCommandRepeat(block, command, kind, high, low, static_cast<std::uint16_t>(i));
            if (br != 1) {
                log_.Write("StartRead106 abort " + std::to_string(i));
                result = br;
                return;
            }
            // The payload skips the five header bytes and the two checksum bytes: with S = 71 it
            // is the 64 bytes from offset 5.
            last =
                cb.block(std::span<const std::uint8_t>(block).subspan(5, block.size() - kBlockOverhead), i);
            if (last < 0) {
                log_.Write("StartRead106 abort " + std::to_string(i));
                result = last;
                return;
            }
        }
        // finish receives the result of the last block callback, and its own return is ignored.
        cb.finish(last);
        complete_ = true;
        result = 1;
        log_.Write("StartRead106 end1");
    }();
    log_.Write("Stop");
    return result;
}

int TLink::ReadList(std::vector<ListEntry>& entries, const std::function<bool(const ListEntry&)>& accept,
                    bool* overflow) {
    entries.clear();
    bool over = false;
    ReadCallbacks cb;
    cb.start = [](const HeaderAnswer& h) {
        // Every list block carries one whole 64-byte entry.
        return h.s >= kListBlockSize ? 1 : 0;
    };
    // Every block returns 1, even past the cap, so the list is always read to its end; an entry
    // the parser refuses is skipped.
    cb.block = [&](std::span<const std::uint8_t> payload, int) {
        const auto entry = ParseListEntry(payload);
        if (entry && (!accept || accept(*entry))) {
            // Entries past 5001 that pass the filter set the overflow flag instead of being
            // stored.
            if (entries.size() < kMaxListEntries) {
                entries.push_back(*entry);
            } else {
                over = true;
            }
        }
        return 1;
    };
    cb.finish = [](int) { return 1; };
    int r = StartRead(9, 0, 0, cb);
    // A header that announced blocks too small for an entry turns code::kEmptyObject into
    // code::kDataRead, so only a list with no blocks reads as empty.
    if (r == code::kEmptyObject && header_.n != 0 && header_.s != 0 && header_.s < kListBlockSize) {
        r = code::kDataRead;
    }
    if (overflow != nullptr) {
        *overflow = over;
    }
    if (over) {
        log_.Write("ReadList: more than 5001 entries, the rest left out");
    }
    return r;
}

int TLink::WriteObject(std::uint8_t command, std::uint32_t id, std::span<const std::uint8_t> data,
                       const WriteCallbacks& cb) {
    const std::uint32_t v = ident_.protocolVersion;
    // Protocol 106 has its own closing command and failure codes; other known protocols share the
    // rest of Write106.
    if (v == 106) {
        return Write106(command, id, data, cb, true);
    }
    if (IsKnownProtocol(v)) {
        return Write106(command, id, data, cb, false);
    }
    return 0;
}

int TLink::Write106(std::uint8_t command, std::uint32_t id, std::span<const std::uint8_t> data,
                    const WriteCallbacks& cb, bool v106) {
    if (!cb.start || !cb.block || !cb.finish) {
        return 0;
    }
    int result = 0;
    // Only the low 16 bits of the id are sent, in W3.
    const auto idWord = static_cast<std::uint16_t>(id & 0xFFFF);
    [&] {
        complete_ = false;
        if (!PortOpened()) {
            return;
        }
        std::array<std::uint8_t, kHeaderSize> answer{};
        // The opening command (W1 = 0) asks for the payload size per block, which the instrument
        // returns in the header's N.
        const int r = SendCommandRepeat(answer, command, 0, 0, idWord, 0);
        header_ = *ParseHeader(answer);
        if (r != 1) {
            result = r;
            return;
        }
        if (cb.start(header_) != 1) {
            result = code::kEmptyObject;
            return;
        }
        const std::size_t p = header_.n;
        std::size_t blocks = 0;
        // Empty data sends no blocks and goes straight to the closing command.
        if (!data.empty()) {
            // The payload size comes from the instrument: none, or more than a frame can carry, is refused
            // before anything is divided or copied.
            if (p == 0 || p > kMaxWritePayload) {
                result = code::kDataRead;
                return;
            }
            // Blocks round up: 20000 bytes with P = 8192 make 3 blocks, the last carrying 3616
            // bytes padded with zeros to 8192.
            blocks = (data.size() + p - 1) / p;
            // Block numbers travel in a 16-bit word, so more than 65535 blocks cannot be
            // addressed.
            if (blocks > 0xFFFF) {
                result = code::kDataRead;
                return;
            }
        }
        const int attempts = std::clamp(params_.repeatCount, kMinRepeatCount, kMaxRepeatCount);
        for (std::size_t i = 1; i <= blocks; ++i) {
            if (waiter_.StopRequested()) {
                result = code::kStopped;
                return;
            }
            const std::size_t from = (i - 1) * p;
            const auto chunk = data.subspan(from, std::min(p, data.size() - from));
            int tries = 0;
            while (true) {
                // Each try announces block i (W1 = 1, W4 = i) through SendCommandRepeat, then
                // sends the data frame and reads a 12-byte acknowledgement. Since each
                // announcement retries on its own, one block can cost up to attempts × attempts
                // announcements.
                const int rr =
                    SendCommandRepeat(answer, command, 1, 0, idWord, static_cast<std::uint16_t>(i));
                bool acknowledged = false;
                // A stop during the announcement ends the write at once instead of counting as a
                // failed try.
                if (rr == code::kStopped) {
                    result = code::kStopped;
                    return;
                }
                if (rr == 1) {
                    auto frame = BuildDataFrame(static_cast<std::uint16_t>(i), chunk, p);
                    if (SendFrame(frame) == 1) {
                        acknowledged = ReadAnswer(answer) == 1;
                    }
                }
                ++tries;
                if (acknowledged) {
                    break;
                }
                if (tries >= attempts) {
                    // When tries run out, protocol 106 reports code::kWriteNotAcknowledged; the
                    // others report a stop if one was requested, else code::kDeviceNotResponding.
                    // Between tries the wait is 100 ms for 106 and 10 ms otherwise.
                    result = v106 ? code::kWriteNotAcknowledged
                                  : (waiter_.StopRequested() ? code::kStopped : code::kDeviceNotResponding);
                    return;
                }
                waiter_.Pause(v106 ? 100 : 10);
            }
            // The block callback hears only of acknowledged chunks, and its result is ignored.
            cb.block(chunk, static_cast<int>(i));
        }
        // Protocol 106 closes with W2 = 1 and counts any good answer as success.
        if (v106) {
            const int er = SendCommandRepeat(answer, command, 0, 1, idWord, 0);
            header_ = *ParseHeader(answer);
            if (er != 1) {
                result = er;
                return;
            }
            cb.finish(1);
            complete_ = true;
            result = 1;
            return;
        }
        // Other protocols close with W1 = 2 and read the status from the answer.
        const int er = SendCommandRepeat(answer, command, 2, 0, idWord, 0);
        header_ = *ParseHeader(answer);
        if (er != 1) {
            result = er;
            return;
        }
        // A positive status means an object of that name exists: the result is the status plus
        // code::kObjectExistsBase, complete_ is set, and finish is not called.
        if (header_.status > 0) {
            complete_ = true;
            result = header_.status + code::kObjectExistsBase;
            return;
        }
        if (header_.status < 0) {
            // A negative status is a refusal, never an existing object or a success.
            result = code::kDataRead;
            return;
        }
        cb.finish(1);
        complete_ = true;
        result = 1;
    }();
    log_.Write("Stop");
    return result;
}

int TLink::DeleteObject(std::uint32_t number) {
    const auto low = static_cast<std::uint16_t>(number & 0xFFFF);
    const auto high = static_cast<std::uint16_t>(number >> 16);
    std::array<std::uint8_t, kHeaderSize> answer{};
    // Unlike reads, the delete sends the low word in W1 and the high word in W2.
    const int r = SendCommandRepeat(answer, 13, low, high, 0, 0);
    header_ = *ParseHeader(answer);
    if (r != 1) {
        // A stop is reported as such; every other failure is 0.
        return r == code::kStopped ? code::kStopped : 0;
    }
    // Success needs status 0, an available flag and N echoing the low word: deleting 0x00020005
    // must be answered with N = 5.
    return header_.status == 0 && header_.flag != 0xFF && header_.n == low ? 1 : 0;
}

}  // namespace velmar::link

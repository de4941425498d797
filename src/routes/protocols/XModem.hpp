#pragma once
// The XModem-CRC engine that carries bulk data to and from a collector: 128-byte blocks with a CRC-16, the
// receiver asking with "C". A transfer may span several calls: a receive stops when the caller's buffer is
// full and goes on at the next call; a send may hand its data over in portions and ends with the last one.
//
// Errors never escape: the engine keeps a state and a status text that the caller collects with TakeStatus.
// The engine blocks its calling thread; every wait runs on the link's Waiter, so that it is bounded by the
// times below, follows the link's clock (virtual in tests) and ends within a step when a stop is requested.
// A stop ends the transfer with state kError and a status that says so, and tells the far end with CAN CAN.
// A front end that must stay responsive on the waiting thread gives the Waiter a pump hook; it never frees
// the engine from inside that hook.
//
// The engine does not own the port: the stream is bound to its device (the "COM" number the user picked
// mapped to a device path by the link settings); OpenPort sets its speed and parity and opens it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "link/transport/ByteStream.hpp"
#include "link/transport/LinkClock.hpp"

namespace velmar::routes::xmodem {

enum XModemState : std::uint8_t {
    kReady = 0,             // the last operation is complete
    kNotInitialised = 1,    // no port opened yet
    kError = 2,             // the status says what went wrong
    kReceiveContinues = 3,  // the buffer filled up; the next ReceiveBlocks goes on with the next block
    kSendContinues = 4,     // a portion went out; the next SendBlocks goes on with the numbering
};

// The times of the engine, in milliseconds, and its retry limit.
struct XModemTimes {
    long interByte = 100;      // the longest gap between two bytes of one read
    long readTotal = 1000;     // the longest read
    long receiveStart = 5000;  // asking with "C" for the first block
    long sendStart = 10000;    // waiting for the receiver's "C"
    long answer = 3000;        // waiting for the answer to a block
    long endOfFile = 10000;    // repeating EOT until it is acknowledged
};
inline constexpr int kMaxRetries = 4;  // one more failure in a row is the end of the transfer
// A sender that repeats the block already stored, again and again, is as stuck as one that fails; this
// many repeats in a row end the transfer as too many failures do.
inline constexpr int kMaxRepeats = 16;

// Shows bytes in a log line: printable bytes (32 and up, as Windows-1251) and CR and LF as themselves, any
// other byte as "#" and its decimal value (ACK is "#6").
std::string ShowBytes(std::span<const std::uint8_t> bytes);

class TXModem {
  public:
    TXModem(link::ByteStream& port, link::Waiter& waiter, XModemTimes times = {});
    // Closes the port.
    ~TXModem();
    TXModem(const TXModem&) = delete;
    TXModem& operator=(const TXModem&) = delete;

    // Receives progress lines; may be empty.
    std::function<void(const std::string&)> OnLog;

    // Only in states kReady and kNotInitialised: closes the port and opens it at `baud` with `parity` (one of
    // "NOEMS", either case). True and kReady when it opened; otherwise kError with a status naming
    // `portNumber`, and false. In the other states nothing happens and the result is false.
    bool OpenPort(int baud, int portNumber, char parity);
    void ClosePort();

    // Receives blocks into `buffer` (its size is the capacity); `count` is set to the bytes stored by this
    // call, a multiple of 128. The state after the call: kReady when the sender ended the transfer,
    // kReceiveContinues when the buffer is full and the transfer goes on, kError. In states kError and
    // kSendContinues nothing happens and the state is returned.
    int ReceiveBlocks(std::span<std::uint8_t> buffer, std::size_t& count);

    // Sends `data` in blocks numbered on from the previous portion; the last block is filled up with zeros.
    // True when the portion went out (kReady when it was the last, kSendContinues otherwise); false on an
    // error (kError). In states kError and kReceiveContinues nothing happens and the result is false.
    bool SendBlocks(std::span<const std::uint8_t> data, bool lastPortion);

    // Hands over state and status, then sets the state to kReady and clears the status.
    void TakeStatus(int& state, std::string& status);

    int State() const { return state_; }
    const std::string& Status() const { return status_; }

  private:
    struct Failure {
        std::string text;
    };

    int Receive(std::span<std::uint8_t> buffer, std::size_t& count);
    void Send(std::span<const std::uint8_t> data, bool lastPortion);
    void Fail(const Failure& failure);

    // The port's operations: a read waits at most readTotal for its first byte and interByte between bytes.
    std::size_t ReadBytes(std::span<std::uint8_t> bytes);
    // One read of the stream until `deadline`; a read that ends early is the port's failure.
    std::size_t ReadPart(std::span<std::uint8_t> bytes, link::TimePoint deadline);
    // One byte, or -1 when none came within readTotal (or by `limit`, when that is earlier).
    int ReadByte(link::TimePoint limit);
    int ReadByte();
    void WriteBytes(std::span<const std::uint8_t> bytes);
    void WriteByte(std::uint8_t byte);
    void PurgeInput();
    void CheckOpen() const;
    void CheckStop();
    void Log(const std::string& line) const;

    link::ByteStream& port_;
    link::Waiter& waiter_;
    XModemTimes times_;
    int state_ = kNotInitialised;
    std::string status_;
    std::uint8_t lastReceived_ = 0;
    std::uint8_t lastSent_ = 0;
    bool stopped_ = false;
};

}  // namespace velmar::routes::xmodem

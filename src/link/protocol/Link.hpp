#pragma once
// The link to one Trelon instrument: the port opened for one action at a time, commands with retries, the
// identification with the automatic speed search, block reads and writes, deletes. Every operation answers
// a result code (LinkVocabulary.hpp) and never throws on what the wire brings.
//
// The port is a ByteStream made on demand by a factory, so that the same code talks to a serial port, a
// socket, a USB device, a parallel port or an in-process simulator; every wait runs on the Waiter.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "link/LinkLog.hpp"
#include "link/LinkParams.hpp"
#include "link/protocol/Frames.hpp"
#include "link/transport/ByteStream.hpp"

namespace velmar::link {

// The largest object a read accepts. The header announces N blocks of S bytes, up to 4 GB; no instrument
// keeps objects near this size, so a larger announcement is a damaged header, refused before any block is
// asked for and before any receiver has written a byte.
inline constexpr std::uint64_t kMaxObjectBytes = 64u << 20;

// Makes the stream of the port the settings select.
using StreamFactory = std::function<std::unique_ptr<ByteStream>(const LinkParams& params, Waiter& waiter)>;
// The factory of the real ports: termios, TCP, libusb, ppdev.
StreamFactory SystemStreams();

// Callbacks of a block read: the header (return 1 to go on), each block's payload with its number 1..N
// (a negative return ends the transfer with that code: the receiver could not keep the data), and the end.
struct ReadCallbacks {
    std::function<int(const HeaderAnswer&)> start;
    std::function<int(std::span<const std::uint8_t> payload, int block)> block;
    std::function<int(int lastBlockResult)> finish;
};

// Callbacks of a block write: the start answer (return 1 to go on), each block sent, the end.
struct WriteCallbacks {
    std::function<int(const HeaderAnswer&)> start;
    std::function<int(std::span<const std::uint8_t> data, int block)> block;
    std::function<int(int)> finish;
};

class TLink {
  public:
    TLink(LinkParams params, Waiter& waiter, StreamFactory factory, LinkLog& log);
    ~TLink();

    LinkParams& Params() { return params_; }
    const LinkParams& Params() const { return params_; }
    Waiter& Wait() { return waiter_; }
    LinkLog& Log() { return log_; }

    // ---- port layer ----
    int OpenPort();
    void ClosePort();
    bool PortOpened() const;
    int WriteData(std::span<const std::uint8_t> bytes);
    // Exactly answer.size() bytes with a good checksum in the last two: 1; 0 nothing or too little arrived;
    // -64 checksum; -69 stopped; -71 the USB device did not answer.
    int ReadAnswer(std::span<std::uint8_t> answer);
    void Pause(long ms) { waiter_.Pause(ms); }

    // ---- protocol ----
    int SendCommand(std::uint8_t command, std::uint16_t w1, std::uint16_t w2, std::uint16_t w3,
                    std::uint16_t w4);
    // Sends a data frame: "QX#" and the checksum are put in here, bytes 3..5 and the payload by the caller.
    int SendFrame(std::span<std::uint8_t> frame);
    // Up to RepeatCount attempts, closing and reopening the port between them: 1, -1 or -69.
    int SendCommandRepeat(std::span<std::uint8_t> answer, std::uint8_t command, std::uint16_t w1,
                          std::uint16_t w2, std::uint16_t w3, std::uint16_t w4);

    // Identification (command 1); with the automatic speed the four speeds are tried in turn and the one
    // found stays in the settings. The port is closed afterwards.
    int SearchPribor();
    int CheckPribor() { return identified_ ? 1 : SearchPribor(); }
    bool Identified() const { return identified_; }
    const Identification& Ident() const { return ident_; }
    const std::array<std::uint8_t, kIdentSize>& IdentBlock() const { return identBlock_; }
    // The handler of the connected device: its slot, or slot 5. Device types beyond the table have none.
    ImportHandler HandlerForDevice() const;

    // Block read on the open port (protocols 106..109, 201, 202; others 0). A header announcing more than
    // kMaxObjectBytes of payload gives code::kObjectTooLarge before the start callback.
    int StartRead(std::uint8_t command, std::uint16_t kind, std::uint32_t number,
                  const ReadCallbacks& callbacks);
    // The object list (command 9): the entries `accept` keeps, at most 5001; the port must be open.
    int ReadList(std::vector<ListEntry>& entries, const std::function<bool(const ListEntry&)>& accept,
                 bool* overflow = nullptr);
    // Block write on the open port; above 100 when an object of that name exists (number = result - 100).
    int WriteObject(std::uint8_t command, std::uint32_t id, std::span<const std::uint8_t> data,
                    const WriteCallbacks& callbacks);
    // Command 13 on the open port: 1 when the instrument confirmed the very number, else 0.
    int DeleteObject(std::uint32_t number);

    // Whether the last transfer ran to its end.
    bool Complete() const { return complete_; }
    const HeaderAnswer& LastHeader() const { return header_; }

  private:
    int StartRead106(std::uint8_t command, std::uint16_t kind, std::uint32_t number, const ReadCallbacks& cb);
    int Write106(std::uint8_t command, std::uint32_t id, std::span<const std::uint8_t> data,
                 const WriteCallbacks& cb, bool v106);
    int TryIdentify();

    LinkParams params_;
    Waiter& waiter_;
    StreamFactory factory_;
    LinkLog& log_;
    std::unique_ptr<ByteStream> stream_;
    std::array<std::uint8_t, kIdentSize> identBlock_{};
    Identification ident_;
    bool identified_ = false;
    HeaderAnswer header_;
    bool complete_ = false;
};

}  // namespace velmar::link

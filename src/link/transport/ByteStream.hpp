#pragma once
// The one byte-stream interface under every instrument and collector protocol: a port that opens, takes
// bytes, gives bytes until a deadline, throws away what is pending and waits until what was written has left.
// It knows nothing of frames or checksums; the protocols on top decide what a good answer is.
//
// Every wait inside a stream runs on the link's Waiter, so that it follows the link's clock (virtual in
// tests) and ends within a step when a stop is requested.

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/transport/LinkClock.hpp"

namespace velmar::link {

class ByteStream {
  public:
    virtual ~ByteStream() = default;

    // 1 when open; otherwise the link's code of the failure (-61 port, -82 parallel driver, -83 USB driver).
    virtual int Open() = 0;
    virtual void Close() noexcept = 0;
    virtual bool IsOpen() const = 0;

    // Hands every byte to the port; false when the port is closed or refused any of them.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    // Reads into `bytes` until they are full, the deadline passes, a stop is requested or the peer is gone;
    // the count read. Never reads beyond the span.
    virtual std::size_t Read(std::span<std::uint8_t> bytes, TimePoint deadline) = 0;
    // Input bytes that a Read would get without waiting.
    virtual std::size_t Available() = 0;
    // Throws away pending input and, where the port can, output not yet sent.
    virtual void Flush() = 0;
    // Waits until written bytes have left the port, at most until the deadline; false when they have not.
    virtual bool Drain(TimePoint deadline) = 0;

    // Line speed in bits per second, for ports that have one; taken at the next Open.
    virtual void SetBaud(int /*bitsPerSecond*/) {}
    // Changes the speed of an open port in place, once what was written has left at the old speed (a
    // collector that switches speed mid-exchange must not lose the last bytes of the old one); the speed is
    // kept for the next Open as well. A closed port only keeps it. False when the port has no speed (a
    // socket, USB, the parallel port), refused the new one, or could not send its output in time; the open
    // port then runs on at its old speed.
    virtual bool ChangeSpeed(int /*bitsPerSecond*/) { return false; }
    // The connected instrument's protocol version (x100), for ports whose packets depend on it.
    virtual void SetProtocolVersion(std::uint32_t /*version*/) {}
    // Parity for ports that have it (0 none, 1 odd, 2 even, 3 mark, 4 space); taken at the next Open.
    virtual void SetParity(int /*parity*/) {}
    // Throws away pending input only. Flush may also drop output still queued, which would lose an answer
    // just written (an acknowledgement on a slow line); ports that can tell the two apart override this.
    virtual void PurgeInput() { Flush(); }
};

}  // namespace velmar::link

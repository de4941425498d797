/*
 * Implements the host end of an in-process line as a ByteStream that works directly on the line's
 * queues and flags, and the far end's calls that feed and drain those queues. The stream holds
 * only references to the line and the waiter. Opening resets both queues and takes the pending
 * speed and parity, and the far end's bytes reach the host only while it is open and not hung up.
 */
#include "link/transport/InProcessLine.hpp"

#include <algorithm>

namespace velmar::link {

class InProcessStream final : public ByteStream {
  public:
    InProcessStream(InProcessLine& line, Waiter& waiter) : line_(line), waiter_(waiter) {}
    // Destruction closes the stream, and Close counts a close only when the line was still open.
    ~InProcessStream() override { Close(); }

    int Open() override {
        ++line_.opens_;
        if (!line_.plugged_) {
            return -61;
        }
        line_.hostOpen_ = true;
        line_.hungUp_ = false;
        // Speed and parity set while the line is closed take effect here; on an open line
        // ChangeSpeed sets the speed at once.
        line_.baud_ = line_.pendingBaud_;
        line_.parity_ = line_.pendingParity_;
        // Bytes left from an earlier session are dropped, so each open starts with both queues
        // empty.
        line_.toHost_.clear();
        line_.fromHost_.clear();
        return 1;
    }
    void Close() noexcept override {
        if (line_.hostOpen_) {
            ++line_.closes_;
        }
        line_.hostOpen_ = false;
    }
    bool IsOpen() const override { return line_.hostOpen_; }

    bool Write(std::span<const std::uint8_t> bytes) override {
        if (!line_.hostOpen_ || line_.hungUp_) {
            return false;
        }
        line_.fromHost_.insert(line_.fromHost_.end(), bytes.begin(), bytes.end());
        return true;
    }
    std::size_t Read(std::span<std::uint8_t> bytes, TimePoint deadline) override {
        std::size_t got = 0;
        while (true) {
            // Takes only what fits and what is queued: a 10-byte span with 4 bytes queued copies 4
            // and waits for the other 6.
            const std::size_t n = std::min(bytes.size() - got, line_.toHost_.size());
            std::copy_n(line_.toHost_.begin(), n, bytes.begin() + static_cast<std::ptrdiff_t>(got));
            line_.toHost_.erase(line_.toHost_.begin(),
                                line_.toHost_.begin() + static_cast<std::ptrdiff_t>(n));
            got += n;
            if (got == bytes.size() || !line_.hostOpen_ || line_.hungUp_ || waiter_.StopRequested() ||
                waiter_.Now() >= deadline) {
                return got;
            }
            // Each step advances the waiter's clock; on a virtual clock that runs the tickers,
            // which is where the far end gets its chance to answer.
            waiter_.Step();
        }
    }
    std::size_t Available() override { return line_.hostOpen_ ? line_.toHost_.size() : 0; }
    void Flush() override { line_.toHost_.clear(); }
    bool Drain(TimePoint) override { return line_.hostOpen_; }
    void SetBaud(int bitsPerSecond) override { line_.pendingBaud_ = bitsPerSecond; }
    bool ChangeSpeed(int bitsPerSecond) override {
        line_.pendingBaud_ = bitsPerSecond;
        if (line_.hostOpen_) {
            // What the host wrote is already with the far end, so the switch needs no drain here.
            line_.baud_ = bitsPerSecond;
            line_.speedChanges_.push_back(bitsPerSecond);
        }
        return true;
    }
    void SetParity(int parity) override { line_.pendingParity_ = parity; }

  private:
    InProcessLine& line_;
    Waiter& waiter_;
};

std::unique_ptr<ByteStream> InProcessLine::MakeHostStream(Waiter& waiter) {
    return std::make_unique<InProcessStream>(*this, waiter);
}

std::vector<std::uint8_t> InProcessLine::TakeFromHost() {
    std::vector<std::uint8_t> out;
    // Swapping hands over the bytes and leaves the queue empty for the next call.
    out.swap(fromHost_);
    return out;
}

void InProcessLine::SendToHost(std::span<const std::uint8_t> bytes) {
    // Bytes sent while the host end is closed or hung up are dropped, not kept for a later open.
    if (hostOpen_ && !hungUp_) {
        toHost_.insert(toHost_.end(), bytes.begin(), bytes.end());
    }
}

}  // namespace velmar::link

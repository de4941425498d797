#pragma once
// Time for the link: every wait of a transfer reads this clock and sleeps through it, so that tests run the
// five-second timeouts of a real instrument in no time on a virtual clock, and a stop request is seen within
// one step. The real clock is the steady one: a wall-clock jump or a wrapping tick count never shortens or
// stretches a wait.

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace velmar::link {

using Millis = std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

class LinkClock {
  public:
    virtual ~LinkClock() = default;
    virtual TimePoint Now() const = 0;
    // One wait step of `step`.
    virtual void Sleep(Millis step) = 0;
    // Sleeps until the descriptor has input (or can take output when `forWrite`) or `step` passed.
    virtual void WaitDescriptor(int fd, bool forWrite, Millis step) = 0;
};

class SteadyClock final : public LinkClock {
  public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void Sleep(Millis step) override;
    void WaitDescriptor(int fd, bool forWrite, Millis step) override;
};

// A clock that moves only when someone waits on it. Each step runs the tickers, which is where an in-process
// instrument reads what was sent and answers; single-threaded and deterministic.
class VirtualClock final : public LinkClock {
  public:
    TimePoint Now() const override { return now_; }
    void Sleep(Millis step) override;
    void WaitDescriptor(int, bool, Millis step) override { Sleep(step); }

    void AddTicker(std::function<void()> ticker) { tickers_.push_back(std::move(ticker)); }
    Millis Elapsed() const { return std::chrono::duration_cast<Millis>(now_ - TimePoint{}); }

  private:
    TimePoint now_{};
    std::vector<std::function<void()>> tickers_;
};

// The stop request of a transfer: set from anywhere (a Stop button, a signal), looked at by every wait.
using StopFlag = std::atomic<bool>;

// What the waits of one link share: the clock, the stop request and an optional hook run at every step (a
// front end that must stay responsive on the waiting thread).
class Waiter {
  public:
    Waiter(LinkClock& clock, const StopFlag& stop, std::function<void()> pump = {})
        : clock_(clock), stop_(stop), pump_(std::move(pump)) {}

    LinkClock& Clock() const { return clock_; }
    TimePoint Now() const { return clock_.Now(); }
    TimePoint After(long ms) const { return clock_.Now() + Millis(ms < 0 ? 0 : ms); }
    bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

    // One step of about a millisecond.
    void Step();
    // Steps until `ms` milliseconds passed; 0 or 1 make exactly one step. Ends early on a stop request.
    void Pause(long ms);

  private:
    LinkClock& clock_;
    const StopFlag& stop_;
    std::function<void()> pump_;
};

}  // namespace velmar::link

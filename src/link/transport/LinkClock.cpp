/*
 * Implements the clock waits and the Waiter's steps; each step runs the optional pump before
 * sleeping one millisecond on the link's clock.
 */
#include "link/transport/LinkClock.hpp"

#include <poll.h>

#include <thread>

namespace velmar::link {

void SteadyClock::Sleep(Millis step) {
    std::this_thread::sleep_for(step);
}

void SteadyClock::WaitDescriptor(int fd, bool forWrite, Millis step) {
    pollfd p{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    ::poll(&p, 1, static_cast<int>(step.count()));
}

void VirtualClock::Sleep(Millis step) {
    now_ += step;
    // A ticker may add tickers; index rather than iterate.
    for (std::size_t i = 0; i < tickers_.size(); ++i) {
        tickers_[i]();
    }
}

void Waiter::Step() {
    if (pump_) {
        pump_();
    }
    clock_.Sleep(Millis(1));
}

void Waiter::Pause(long ms) {
    const TimePoint end = After(ms);
    // The do-while makes at least one step, so a pause of 0 or 1 ms still steps once.
    do {
        Step();
    } while (clock_.Now() < end && !StopRequested());
}

}  // namespace velmar::link

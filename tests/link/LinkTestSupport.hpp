#pragma once
// A link to the simulated instrument over the in-process line on a virtual clock: every timeout of a real
// instrument passes in no time, and a run is the same every time.

#include <gtest/gtest.h>

#include <memory>

#include "link/LinkLog.hpp"
#include "link/protocol/Link.hpp"
#include "link/transport/InProcessLine.hpp"
#include "sim/instrument/InstrumentSim.hpp"
#include "sim/instrument/SimDrivers.hpp"

namespace velmar::test {

struct SimLink {
    explicit SimLink(std::uint32_t protocol = 201, link::PortKind kind = link::PortKind::kCom,
                     int simBaud = 0)
        : sim(sim::DemoIdentity(protocol), sim::DemoStore()), waiter(clock, stop) {
        sim::AttachToLine(sim, line, clock, simBaud);
        link::LinkParams params;
        params.portKind = kind;
        params.baudCode = 12;
        params.repeatCount = 3;
        params.ip = "127.0.0.1";
        link = std::make_unique<link::TLink>(
            params, waiter,
            [this](const link::LinkParams&, link::Waiter& w) { return line.MakeHostStream(w); }, log);
    }

    // Identifies and opens the port, as every action after the search does.
    void Connect() {
        ASSERT_EQ(link->SearchPribor(), 1);
        ASSERT_EQ(link->OpenPort(), 1);
    }

    // Sets the stop request once the virtual clock reaches `ms` from now.
    void StopAfter(long ms) {
        const link::TimePoint at = clock.Now() + link::Millis(ms);
        clock.AddTicker([this, at] {
            if (clock.Now() >= at) {
                stop = true;
            }
        });
    }

    bool LogHas(std::string_view text) const {
        for (const std::string& l : log.Lines()) {
            if (l == text) {
                return true;
            }
        }
        return false;
    }

    link::VirtualClock clock;
    link::StopFlag stop{false};
    link::InProcessLine line;
    sim::InstrumentSim sim;
    link::Waiter waiter;
    link::LinkLog log;
    std::unique_ptr<link::TLink> link;
};

}  // namespace velmar::test

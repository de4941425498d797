#pragma once
// The Vantor exchange against the simulated collector on the in-process line with a virtual clock, and
// route fixtures for it: machines with channel records as the route editor makes them.

#include <memory>
#include <string>
#include <vector>

#include "link/transport/InProcessLine.hpp"
#include "routes/collectors/VantorExchange.hpp"
#include "sim/collectors/VantorSim.hpp"

namespace velmar::routes::collectors::test {

struct VantorBench {
    explicit VantorBench(sim::VantorSim::CheckMode mode = sim::VantorSim::CheckMode::Crc16) : sim(mode) {
        sim::AttachToLine(sim, line, clock);
        stream = line.MakeHostStream(waiter);
        stream->Open();
        link = std::make_unique<VantorLink>(*stream, waiter);
    }

    link::VirtualClock clock;
    link::StopFlag stop{false};
    link::InProcessLine line;
    link::Waiter waiter{clock, stop};
    sim::VantorSim sim;
    std::unique_ptr<link::ByteStream> stream;
    std::unique_ptr<VantorLink> link;
};

inline TRouteItem Channel(std::string name, int kind, int quantity, int lines, double f0, double fn,
                          int averages = 1, bool tacho = false) {
    TRouteItem item;
    item.itemName = item.objectName = std::move(name);
    item.level = kRouteLevelChannel;
    item.kind = kind;
    item.quantity = quantity;
    item.lines = lines;
    item.f0 = f0;
    item.fn = fn;
    item.averages = averages;
    item.tacho = tacho ? 1 : 0;
    return item;
}

// A route of machines named `names`, each with `channels` velocity spectra named "1В", "2В", ...
inline CollectorRoute MakeRoute(const std::vector<std::string>& names, int channels = 2) {
    CollectorRoute route;
    int index = 1;
    for (const std::string& name : names) {
        CollectorMachine machine;
        machine.itemIndex = ++index;
        machine.machine.itemName = machine.machine.objectName = machine.machine.machine = name;
        machine.machine.level = kRouteLevelMachine;
        for (int c = 1; c <= channels; ++c) {
            machine.channels.push_back(Channel(std::to_string(c) + "В", 4, 2, 400, 0, 1000));
            ++index;
        }
        route.machines.push_back(std::move(machine));
    }
    return route;
}

// Keeps what a download hands over, machine by machine.
class RecordingSink final : public DownloadSink {
  public:
    Filing File(const CollectorMachine& machine, std::vector<import::CaptionedRecord> records) override {
        Filing filing;
        filing.written = true;
        filing.channels = static_cast<int>(records.size());
        filing.file = machine.machine.itemName + ".vib";
        filed.push_back({machine.machine.itemName, std::move(records)});
        return filing;
    }
    struct Machine {
        std::string name;
        std::vector<import::CaptionedRecord> records;
    };
    std::vector<Machine> filed;
};

}  // namespace velmar::routes::collectors::test

// The demo instrument's memory: two machines as folders, signals and spectra under them and a route, so
// that every link window has something real-looking to show without hardware. Object data start as the
// instruments' objects do (type, number, moment) followed by 16-bit samples of a machine-like vibration.

#include <cmath>
#include <numbers>

#include "sim/instrument/InstrumentSim.hpp"

namespace velmar::sim {
namespace {

link::ListEntry Entry(std::uint16_t number, std::uint16_t type, std::int32_t parent, const char* name,
                      int day, int hour) {
    link::ListEntry e;
    e.low = number;
    e.shownNumber = number;
    e.dataType = type;
    e.parent = parent;
    e.name = name;
    e.high = 0xFF;
    e.date = {0, 12, 30, hour, 2026, 11, day};
    return e;
}

std::vector<std::uint8_t> ObjectData(const link::ListEntry& e, std::size_t samples, double f1, double f2,
                                     bool spectrum) {
    std::vector<std::uint8_t> d(16 + samples * 2, 0);
    d[0] = static_cast<std::uint8_t>(e.dataType);
    link::PutWord(d, 4, e.low);
    d[6] = static_cast<std::uint8_t>(e.date.seconds);
    d[7] = static_cast<std::uint8_t>(e.date.minutes);
    d[8] = static_cast<std::uint8_t>(e.date.hours);
    link::PutWord(d, 9, static_cast<std::uint16_t>(e.date.year));
    d[11] = static_cast<std::uint8_t>(e.date.month);
    d[12] = static_cast<std::uint8_t>(e.date.day);
    link::PutWord(d, 14, static_cast<std::uint16_t>(samples));
    for (std::size_t i = 0; i < samples; ++i) {
        double v = 0;
        if (spectrum) {
            // Lines at the running speed and its second harmonic over a low floor.
            const double x = static_cast<double>(i);
            v = 40 + 9000 * std::exp(-0.5 * std::pow((x - f1) / 1.5, 2)) +
                3500 * std::exp(-0.5 * std::pow((x - f2) / 1.5, 2));
        } else {
            const double t = static_cast<double>(i) / 2048.0;
            v = 6000 * std::sin(2 * std::numbers::pi * f1 * t) +
                1800 * std::sin(2 * std::numbers::pi * f2 * t) +
                300 * std::sin(2 * std::numbers::pi * 397.0 * t);
        }
        link::PutWord(d, 16 + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
    return d;
}

}  // namespace

link::Identification DemoIdentity(std::uint32_t protocolVersion) {
    link::Identification id;
    id.deviceType = 71;
    id.serial = 1207;
    id.programVersion = 214;
    id.protocolVersion = protocolVersion;
    id.flash = 4u << 20;
    id.eeprom = 64u << 10;
    return id;
}

std::vector<SimObject> DemoStore() {
    std::vector<SimObject> store;
    auto add = [&](link::ListEntry e, std::vector<std::uint8_t> data) {
        store.push_back({std::move(e), std::move(data)});
    };
    add(Entry(1, 9, 0, "Насос Н-1", 2, 9), {});
    add(Entry(2, 9, 0, "Вентилятор В-3", 2, 9), {});
    const link::ListEntry s1 = Entry(3, 0, 1, "Н-1 т.1 верт.", 3, 10);
    add(s1, ObjectData(s1, 2048, 24.75, 49.5, false));
    const link::ListEntry s2 = Entry(4, 0, 1, "Н-1 т.2 попер.", 3, 10);
    add(s2, ObjectData(s2, 2048, 24.75, 99.0, false));
    const link::ListEntry p1 = Entry(5, 19, 1, "Н-1 т.1 спектр", 3, 11);
    add(p1, ObjectData(p1, 400, 25, 50, true));
    const link::ListEntry s3 = Entry(6, 0, 2, "В-3 т.1 верт.", 4, 14);
    add(s3, ObjectData(s3, 4096, 16.5, 33.0, false));
    const link::ListEntry p2 = Entry(7, 19, 2, "В-3 т.1 спектр", 4, 14);
    add(p2, ObjectData(p2, 800, 16, 33, true));
    link::ListEntry route = Entry(8, 5, 0, "Обход цеха 1", 5, 8);
    std::vector<std::uint8_t> routeData(133, 0);
    routeData[0] = 5;
    add(route, routeData);
    return store;
}

}  // namespace velmar::sim

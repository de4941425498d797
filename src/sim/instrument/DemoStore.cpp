// The demo instrument's memory: two machines as folders, signals and spectra under them and a route, so
// that every link window has something real-looking to show without hardware. The instrument is an Ordyn 8
// (device type 70), and its measurement objects are laid out as that family's are: a 45-byte start with its
// own checksum (type 0, the measurement number at 1), a 16-byte block, the 1228-byte channel table with its
// checksum at 1224, then the 16-bit values of each present channel.

#include <cmath>
#include <cstring>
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

void PutDouble(std::vector<std::uint8_t>& d, std::size_t at, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        d[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

void PutInt(std::vector<std::uint8_t>& d, std::size_t at, std::int32_t v) {
    link::PutDWord(d, at, static_cast<std::uint32_t>(v));
}

constexpr std::size_t kStart = 45;
constexpr std::size_t kTableAt = kStart + 16;
constexpr std::size_t kTableSize = 1228;

// One measurement with one channel (channel 1): a velocity signal of `count` samples at 2048 Hz, or a
// velocity spectrum of `count` lines 1 Hz apart, with lines at f1 and f2.
std::vector<std::uint8_t> ObjectData(const link::ListEntry& e, std::size_t count, double f1, double f2,
                                     bool spectrum) {
    std::vector<std::uint8_t> d(kTableAt + kTableSize + count * 2, 0);
    d[0] = 0;
    link::PutWord(d, 1, e.low);
    d[3] = static_cast<std::uint8_t>(e.date.hundredths);
    d[4] = static_cast<std::uint8_t>(e.date.seconds);
    d[5] = static_cast<std::uint8_t>(e.date.minutes);
    d[6] = static_cast<std::uint8_t>(e.date.hours);
    link::PutWord(d, 7, static_cast<std::uint16_t>(e.date.year));
    d[9] = static_cast<std::uint8_t>(e.date.month);
    d[10] = static_cast<std::uint8_t>(e.date.day);
    link::PutWord(d, 43, link::Checksum(std::span(d).first(43)));

    const std::size_t t = kTableAt;
    d[t + 5] = static_cast<std::uint8_t>(e.date.seconds);
    d[t + 6] = static_cast<std::uint8_t>(e.date.minutes);
    d[t + 7] = static_cast<std::uint8_t>(e.date.hours);
    link::PutWord(d, t + 8, static_cast<std::uint16_t>(e.date.year));
    d[t + 10] = static_cast<std::uint8_t>(e.date.month);
    d[t + 11] = static_cast<std::uint8_t>(e.date.day);
    PutInt(d, t + 64, 1);  // averages
    const double scale = spectrum ? 0.001 : 0.0005;
    std::vector<std::int16_t> raw(count);
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double v = 0;
        if (spectrum) {
            const double x = static_cast<double>(i);
            v = 40 + 4500 * std::exp(-0.5 * std::pow((x - f1) / 1.2, 2)) +
                1800 * std::exp(-0.5 * std::pow((x - f2) / 1.2, 2));
        } else {
            const double s = static_cast<double>(i) / 2048.0;
            v = 6000 * std::sin(2 * std::numbers::pi * f1 * s) +
                1800 * std::sin(2 * std::numbers::pi * f2 * s) +
                300 * std::sin(2 * std::numbers::pi * 397.0 * s);
        }
        raw[i] = static_cast<std::int16_t>(std::lround(v));
        sum += (raw[i] * scale) * (raw[i] * scale);
    }
    const std::size_t k = 1;
    const std::size_t entry = t + 116 * k;
    PutInt(d, entry + 72, 1);
    PutInt(d, entry + 76, spectrum ? 4 : 2);
    PutInt(d, entry + 80, 2);
    const double step = spectrum ? 1.0 : 1000.0 / 2048.0;  // Hz, or ms for signals
    PutDouble(d, entry + 84, 0.0);
    PutDouble(d, entry + 92, step);
    PutDouble(d, entry + 100, step * static_cast<double>(count - 1));
    PutInt(d, entry + 108, static_cast<std::int32_t>(count));
    PutDouble(d, entry + 112, spectrum ? std::sqrt(sum / 2) : std::sqrt(sum / static_cast<double>(count)));
    PutDouble(d, entry + 156, scale);
    PutInt(d, entry + 168, static_cast<std::int32_t>(count * 2));
    link::PutWord(d, t + 1224, 0);
    link::PutWord(d, t + 1224, link::Checksum(std::span(d).subspan(t, kTableSize)));
    for (std::size_t i = 0; i < count; ++i) {
        link::PutWord(d, t + kTableSize + 2 * i, static_cast<std::uint16_t>(raw[i]));
    }
    return d;
}

}  // namespace

link::Identification DemoIdentity(std::uint32_t protocolVersion, std::uint32_t deviceType) {
    link::Identification id;
    id.deviceType = deviceType;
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

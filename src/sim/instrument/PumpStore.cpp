// The pump demo: one centrifugal pump (shaft 1485 rpm, six vanes, an outer-race fault on its drive-end
// bearing) measured by an instrument of any family the import reads, with its objects laid out as that
// family lays them out: velocity spectra of 800 lines up to 1000 Hz, acceleration signals of 8192 samples at
// 25.6 kHz whose bearing impacts recur at the outer-race frequency, a tachometer-marker channel where the
// family has one, and a coast-down object where the family has run-ups.
//
// The objects are built here from the instruments' field tables alone, so that the import's readers are
// tried against bytes they did not make.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "sim/instrument/InstrumentSim.hpp"

namespace velmar::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr double kShaftHz = 24.75;         // 1485 rpm
constexpr double kOuterRaceOrder = 3.572;  // outer-race passing frequency per revolution
constexpr double kSampleRate = 25600.0;
constexpr std::size_t kSamples = 8192;
constexpr std::size_t kLines = 800;
constexpr double kSpan = 1000.0;
constexpr double kLineStep = kSpan / kLines;
constexpr double kMarkerVolts = 5.0;
constexpr int kRunupPoints = 60;

void Grow(Bytes& d, std::size_t size) {
    if (d.size() < size) {
        d.resize(size, 0);
    }
}
void PutU8(Bytes& d, std::size_t at, std::uint8_t v) {
    Grow(d, at + 1);
    d[at] = v;
}
void PutU16(Bytes& d, std::size_t at, std::uint16_t v) {
    Grow(d, at + 2);
    link::PutWord(d, at, v);
}
void PutI32(Bytes& d, std::size_t at, std::int32_t v) {
    Grow(d, at + 4);
    link::PutDWord(d, at, static_cast<std::uint32_t>(v));
}
void PutF32(Bytes& d, std::size_t at, double v) {
    const auto f = static_cast<float>(v);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Grow(d, at + 4);
    link::PutDWord(d, at, bits);
}
void PutF64(Bytes& d, std::size_t at, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Grow(d, at + 8);
    link::PutDWord(d, at, static_cast<std::uint32_t>(bits));
    link::PutDWord(d, at + 4, static_cast<std::uint32_t>(bits >> 32));
}
// The checksum of [from, from + size) with its own field at `at` counted as 0.
void Seal(Bytes& d, std::size_t from, std::size_t size, std::size_t at) {
    Grow(d, std::max(from + size, at + 2));
    PutU16(d, at, 0);
    PutU16(d, at, link::Checksum(std::span(d).subspan(from, size)));
}

// A small deterministic noise source, so that every run lays out the same bytes.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double Next() {  // uniform in [-1, 1)
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

  private:
    std::uint32_t state_;
};

// Acceleration at a bearing, m/s²: running speed, vane pass, and a decaying 3.15 kHz ring at each pass of
// a roller over the damaged outer race; `fault` scales the impacts (the far bearing hears them weaker).
std::vector<double> AccelerationSignal(double fault, std::uint32_t seed) {
    std::vector<double> a(kSamples);
    Noise noise(seed);
    const double impactPeriod = 1.0 / (kShaftHz * kOuterRaceOrder);
    for (std::size_t i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.8 * std::sin(2 * std::numbers::pi * kShaftHz * t) +
                   0.45 * std::sin(2 * std::numbers::pi * 6 * kShaftHz * t + 0.7) + 0.25 * noise.Next();
        const double since = std::fmod(t, impactPeriod);
        v += fault * 11.0 * std::exp(-since / 0.0006) * std::sin(2 * std::numbers::pi * 3150.0 * since);
        a[i] = v;
    }
    return a;
}

// Velocity spectrum, mm/s per line: 1×, 2×, vane pass and the bearing tone over a low floor.
std::vector<double> VelocitySpectrum(double level, std::uint32_t seed) {
    struct Peak {
        double hz;
        double amplitude;
    };
    const Peak peaks[] = {{kShaftHz, 3.2 * level},
                          {2 * kShaftHz, 1.35 * level},
                          {3 * kShaftHz, 0.4 * level},
                          {6 * kShaftHz, 0.9},
                          {kShaftHz * kOuterRaceOrder, 0.18 * level},
                          {2 * kShaftHz * kOuterRaceOrder, 0.08 * level}};
    std::vector<double> s(kLines);
    Noise noise(seed);
    for (std::size_t i = 0; i < kLines; ++i) {
        const double f = static_cast<double>(i) * kLineStep;
        double v = 0.02 + 0.008 * std::fabs(noise.Next());
        for (const Peak& p : peaks) {
            v += p.amplitude * std::exp(-0.5 * std::pow((f - p.hz) / (0.8 * kLineStep), 2));
        }
        s[i] = v;
    }
    return s;
}

// The tachometer: a 5 V pulse over the first 4 % of each revolution.
std::vector<double> MarkerSignal() {
    std::vector<double> m(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        const double turns = static_cast<double>(i) / kSampleRate * kShaftHz;
        m[i] = turns - std::floor(turns) < 0.04 ? kMarkerVolts : 0.0;
    }
    return m;
}

// 1-based sample positions of the marker's rising edges.
std::vector<std::uint16_t> MarkerPositions() {
    std::vector<std::uint16_t> p;
    const std::vector<double> m = MarkerSignal();
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] > 0 && (i == 0 || m[i - 1] == 0)) {
            p.push_back(static_cast<std::uint16_t>(i + 1));
        }
    }
    return p;
}

// Values as the instrument stores them: 16-bit integers and one scale per channel.
struct Quantised {
    std::vector<std::int16_t> raw;
    double scale = 1.0;
    double rms = 0.0;
};

Quantised Quantise(const std::vector<double>& v, bool spectrum) {
    Quantised q;
    double peak = 0;
    double sum = 0;
    for (double x : v) {
        peak = std::max(peak, std::fabs(x));
        sum += x * x;
    }
    q.scale = peak > 0 ? peak / 30000.0 : 1.0;
    q.raw.reserve(v.size());
    for (double x : v) {
        q.raw.push_back(static_cast<std::int16_t>(std::lround(x / q.scale)));
    }
    // A spectrum's lines are peak amplitudes: the RMS of the whole is the root of half their squares.
    q.rms = spectrum ? std::sqrt(sum / 2) : std::sqrt(sum / static_cast<double>(v.size()));
    return q;
}

void PutValues(Bytes& d, std::size_t at, const std::vector<std::int16_t>& raw) {
    Grow(d, at + 2 * raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        link::PutWord(d, at + 2 * i, static_cast<std::uint16_t>(raw[i]));
    }
}

// The date and time at 3 of a 45-byte start or a 287-byte head: hundredths, seconds, minutes, hours, year,
// month, day.
void PutStartDate(Bytes& d, const link::EntryDate& date) {
    PutU8(d, 3, static_cast<std::uint8_t>(date.hundredths));
    PutU8(d, 4, static_cast<std::uint8_t>(date.seconds));
    PutU8(d, 5, static_cast<std::uint8_t>(date.minutes));
    PutU8(d, 6, static_cast<std::uint8_t>(date.hours));
    PutU16(d, 7, static_cast<std::uint16_t>(date.year));
    PutU8(d, 9, static_cast<std::uint8_t>(date.month));
    PutU8(d, 10, static_cast<std::uint8_t>(date.day));
}

Bytes Start(std::uint8_t type, const link::ListEntry& e) {
    Bytes d(45, 0);
    d[0] = type;
    PutU16(d, 1, e.low);
    PutStartDate(d, e.date);
    Seal(d, 0, 43, 43);
    return d;
}

// ---- the 287-byte family: two channels of one kind ----

Bytes Family287(const link::ListEntry& e, bool spectrum) {
    const std::vector<double> v1 = spectrum ? VelocitySpectrum(1.0, 11) : AccelerationSignal(1.0, 11);
    const std::vector<double> v2 = spectrum ? VelocitySpectrum(0.6, 12) : AccelerationSignal(0.35, 12);
    const Quantised q1 = Quantise(v1, spectrum);
    const Quantised q2 = Quantise(v2, spectrum);
    Bytes d = Start(0, e);
    Grow(d, 287);
    PutU8(d, 45, 0x03);
    PutU8(d, 46, spectrum ? 1 : 2);
    PutU8(d, 47, spectrum ? 2 : 1);  // velocity or acceleration
    PutF32(d, 48, 1000.0 * kSamples / kSampleRate);
    PutF32(d, 52, kSpan);
    PutU16(d, 56, static_cast<std::uint16_t>(kSamples));
    PutU16(d, 58, static_cast<std::uint16_t>(kLines));
    PutF32(d, spectrum ? 92 : 60, q1.scale);
    PutF32(d, spectrum ? 96 : 64, q2.scale);
    PutF32(d, 188, q1.rms);
    PutF32(d, 192, q2.rms);
    PutValues(d, 287, q1.raw);
    PutValues(d, 287 + 2 * q1.raw.size(), q2.raw);
    return d;
}

// ---- Ordyn-S and Ordyn-2M: channels 0 and 1 and the marker channel 2 of one signal ----

Bytes ChannelHeadSignal(const link::ListEntry& e, bool ordyn2M) {
    const Quantised q0 = Quantise(AccelerationSignal(1.0, 21), false);
    const Quantised q1 = Quantise(AccelerationSignal(0.35, 22), false);
    const Quantised qm = Quantise(MarkerSignal(), false);
    Bytes d = Start(0, e);
    const std::size_t h = 45;
    const std::size_t headSize = ordyn2M ? 242 : 246;
    Grow(d, h + headSize);
    PutU8(d, h + 0, 0x07);
    PutU8(d, h + 1, 2);
    PutU8(d, h + 2, 4);  // acceleration
    PutF32(d, h + 3, 1000.0 * kSamples / kSampleRate);
    if (ordyn2M) {
        PutU16(d, h + 11, static_cast<std::uint16_t>(kSamples));
    } else {
        PutI32(d, h + 11, static_cast<std::int32_t>(kSamples));
    }
    const std::size_t signalScales = ordyn2M ? 15 : 19;
    PutF32(d, h + signalScales + 0, q0.scale);
    PutF32(d, h + signalScales + 4, q1.scale);
    PutF32(d, h + signalScales + 8, qm.scale);
    if (ordyn2M) {
        PutF32(d, h + 143 + 0, q0.rms);
        PutF32(d, h + 143 + 4, q1.rms);
        PutU8(d, h + 240, 0);  // metric units
    }
    std::size_t at = h + headSize;
    for (const Quantised* q : {&q0, &q1, &qm}) {
        PutValues(d, at, q->raw);
        at += 2 * q->raw.size();
    }
    return d;
}

// The curves of a coast-down through a resonance near 900 rpm: speed, then per channel the first three
// harmonics' amplitude (mm/s) and phase (degrees) and the RMS value, at point i of kRunupPoints (falling).
struct RunupPoint {
    double rpm;
    double a1, p1, a2, p2, a3, p3, rms;
};

RunupPoint CoastdownPoint(int i, double level) {
    RunupPoint p{};
    p.rpm = 1485.0 - (1485.0 - 300.0) * i / (kRunupPoints - 1);
    const double r = p.rpm / 900.0;
    const double damping = 0.12;
    const double gain = 1.0 / std::sqrt(std::pow(1 - r * r, 2) + std::pow(2 * damping * r, 2));
    p.a1 = level * 0.9 * r * r * gain;
    p.p1 = std::atan2(2 * damping * r, 1 - r * r) * 180.0 / std::numbers::pi;
    p.a2 = 0.3 * p.a1 * r;
    p.p2 = std::fmod(2 * p.p1 + 40.0, 360.0);
    p.a3 = 0.12 * p.a1 * r;
    p.p3 = std::fmod(3 * p.p1 + 75.0, 360.0);
    p.rms = std::sqrt(p.a1 * p.a1 + p.a2 * p.a2 + p.a3 * p.a3) / std::numbers::sqrt2 + 0.05;
    return p;
}

// The Ordyn-2M's run-up object: a 7-byte head and one 4937-byte block per channel, the first harmonic of
// each point, the last point first.
Bytes Ordyn2MRunup(const link::ListEntry& e) {
    Bytes d = Start(12, e);
    PutU8(d, 45, 0);  // coast-down
    PutU16(d, 46, 2);
    PutU16(d, 48, kRunupPoints);
    for (int c = 0; c < 2; ++c) {
        const std::size_t block = 52 + 4937 * static_cast<std::size_t>(c);
        Grow(d, block + 4937);
        PutU16(d, block + 2, static_cast<std::uint16_t>(1 + c));
        PutU16(d, block + 4, 64);
        PutU16(d, block + 6, 2);
        PutF32(d, block + 8, 1.0);
        PutF32(d, block + 12, 2560.0);
        for (int i = 0; i < kRunupPoints; ++i) {
            const RunupPoint p = CoastdownPoint(kRunupPoints - 1 - i, c == 0 ? 1.0 : 0.55);
            const std::size_t at = block + 50 + 16 * static_cast<std::size_t>(i);
            PutF32(d, at, p.rpm);
            PutF32(d, at + 4, p.a1);
            PutF32(d, at + 8, p.p1);
        }
        PutU16(d, block + 4935, link::Checksum(std::span(d).subspan(block, 4935)));
    }
    return d;
}

// ---- the block-file family ----

// Device time: seconds where day 1 is 1 January 2000.
std::uint32_t DeviceTime(const link::EntryDate& date) {
    // Days from 1 January 2000 by the civil-from-days rule.
    const int y = date.year - (date.month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int mp = (date.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + date.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int days = era * 146097 + doe - 730425;  // 0 for 2000-01-01
    return static_cast<std::uint32_t>((days + 1) * 86400 + date.hours * 3600 + date.minutes * 60 +
                                      date.seconds);
}

Bytes BlockFile(const link::ListEntry& e) {
    const Quantised spectrum = Quantise(VelocitySpectrum(1.0, 31), true);
    const Quantised signal = Quantise(AccelerationSignal(1.0, 32), false);
    const std::vector<std::uint16_t> marks = MarkerPositions();

    Bytes d(28, 0);
    PutI32(d, 4, e.low);
    PutI32(d, 8, static_cast<std::int32_t>(DeviceTime(e.date)));
    PutI32(d, 16, 4);
    PutI32(d, 20, 28);
    Seal(d, 0, 28, 24);

    // Four block heads one after the other, then their data.
    const std::size_t heads = 28;
    const std::size_t info = heads + 4 * 16;
    const std::size_t spectrumHead = info + 176;
    const std::size_t signalHead = spectrumHead + 192;
    const std::size_t markHead = signalHead + 192;
    const std::size_t spectrumValues = markHead + 192;
    const std::size_t signalValues = spectrumValues + 2 * spectrum.raw.size();
    const std::size_t markValues = signalValues + 2 * signal.raw.size();
    const std::int16_t types[] = {1, 2, 4, 3};
    const std::size_t data[] = {info, spectrumHead, signalHead, markHead};
    for (std::size_t b = 0; b < 4; ++b) {
        const std::size_t at = heads + 16 * b;
        Grow(d, at + 16);
        PutU16(d, at, static_cast<std::uint16_t>(types[b]));
        PutI32(d, at + 4, static_cast<std::int32_t>(data[b]));
        PutI32(d, at + 8, b == 3 ? 0 : static_cast<std::int32_t>(at + 16));
        Seal(d, at, 16, at + 12);
    }
    Grow(d, info + 176);
    Seal(d, info, 176, info + 172);

    auto channelHead = [&](std::size_t at, int kind, int quantity, std::size_t count, double step,
                           double scale, std::size_t values, std::size_t size, int channel) {
        Grow(d, at + 192);
        PutU16(d, at + 0, static_cast<std::uint16_t>(kind));
        PutU16(d, at + 2, static_cast<std::uint16_t>(quantity));
        PutI32(d, at + 4, static_cast<std::int32_t>(count));
        PutF64(d, at + 16, step);
        PutF64(d, at + 136, scale);
        PutI32(d, at + 156, static_cast<std::int32_t>(values));
        PutI32(d, at + 160, static_cast<std::int32_t>(size));
        PutU8(d, at + 169, static_cast<std::uint8_t>(channel));
        Seal(d, at, 192, at + 188);
    };
    channelHead(spectrumHead, 4, 2, kLines, kLineStep, spectrum.scale, spectrumValues, 2 * kLines, 1);
    // Kind code 1024 on a block of type 4: a signal followed by its marker block.
    channelHead(signalHead, 1024, 4, kSamples, 1000.0 / kSampleRate, signal.scale, signalValues, 2 * kSamples,
                2);
    channelHead(markHead, 2, 16, marks.size(), 0.0, 1.0, markValues, 2 * marks.size(), 0);
    PutValues(d, spectrumValues, spectrum.raw);
    PutValues(d, signalValues, signal.raw);
    Grow(d, markValues + 2 * marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        PutU16(d, markValues + 2 * i, marks[i]);
    }
    return d;
}

// ---- Ordyn-8 ----

constexpr std::size_t kO8Table = 45 + 16;
constexpr std::size_t kO8TableSize = 1228;

Bytes Ordyn8Measurement(const link::ListEntry& e) {
    constexpr int kAverages = 4;
    const Quantised marker = Quantise(MarkerSignal(), false);
    const Quantised spectrum = Quantise(VelocitySpectrum(1.0, 41), true);
    const Quantised signal = Quantise(AccelerationSignal(1.0, 42), false);
    Bytes d = Start(0, e);
    Grow(d, kO8Table + kO8TableSize);
    const std::size_t t = kO8Table;
    PutU8(d, t + 5, static_cast<std::uint8_t>(e.date.seconds));
    PutU8(d, t + 6, static_cast<std::uint8_t>(e.date.minutes));
    PutU8(d, t + 7, static_cast<std::uint8_t>(e.date.hours));
    PutU16(d, t + 8, static_cast<std::uint16_t>(e.date.year));
    PutU8(d, t + 10, static_cast<std::uint8_t>(e.date.month));
    PutU8(d, t + 11, static_cast<std::uint8_t>(e.date.day));
    PutI32(d, t + 64, kAverages);
    struct Channel {
        std::size_t k;
        int kind;
        int quantity;
        const Quantised* q;
        double step;  // ms for signals, Hz for the spectrum
        double scale;
        double rms;
    };
    const double ms = 1000.0 / kSampleRate;
    // Spectrum values are divided by the number of averages when read: the stored scale carries them.
    const Channel channels[] = {{0, 2, 16, &marker, ms, marker.scale, 0.0},
                                {1, 4, 2, &spectrum, kLineStep, spectrum.scale * kAverages, spectrum.rms},
                                {2, 2, 4, &signal, ms, signal.scale, signal.rms}};
    std::size_t at = t + kO8TableSize;
    for (const Channel& c : channels) {
        const std::size_t entry = t + 116 * c.k;
        const auto count = static_cast<std::int32_t>(c.q->raw.size());
        PutI32(d, entry + 72, 1);
        PutI32(d, entry + 76, c.kind);
        PutI32(d, entry + 80, c.quantity);
        PutF64(d, entry + 84, 0.0);
        PutF64(d, entry + 92, c.step);
        PutF64(d, entry + 100, c.step * (count - 1));
        PutI32(d, entry + 108, count);
        PutF64(d, entry + 112, c.rms);
        PutF64(d, entry + 156, c.scale);
        PutI32(d, entry + 168, 2 * count);
        PutValues(d, at, c.q->raw);
        at += 2 * c.q->raw.size();
    }
    Seal(d, t, kO8TableSize, t + 1224);
    return d;
}

// The Ordyn-8's run-up object: a 400-byte head, a 1260-byte table, then the curves of 12-byte points whose
// offsets count from the end of the 45-byte start.
Bytes Ordyn8Runup(const link::ListEntry& e) {
    Bytes d = Start(12, e);
    const std::size_t head = 45;
    const std::size_t table = head + 400;
    Grow(d, table + 1260);
    PutI32(d, head + 8, 2560);
    for (std::size_t k = 0; k <= 2; ++k) {
        PutI32(d, head + 44 + 24 * k, 1);
    }
    PutU8(d, table, 0);  // coast-down
    std::size_t at = table + 1260;
    auto curve = [&](std::size_t k, std::size_t j, auto value) {
        const std::size_t entry = table + 136 * k;
        PutU8(d, entry + 4, 1);
        PutI32(d, entry + 8 + 4 * j, static_cast<std::int32_t>(at - 45));
        PutI32(d, entry + 72 + 4 * j, kRunupPoints);
        for (int i = 0; i < kRunupPoints; ++i) {
            PutF32(d, at + 12 * static_cast<std::size_t>(i), value(i));
        }
        at += 12 * kRunupPoints;
    };
    curve(0, 0, [](int i) { return CoastdownPoint(i, 1.0).rpm; });
    for (std::size_t k = 1; k <= 2; ++k) {
        const double level = k == 1 ? 1.0 : 0.55;
        curve(k, 1, [&](int i) { return CoastdownPoint(i, level).a1; });
        curve(k, 2, [&](int i) { return CoastdownPoint(i, level).p1; });
        curve(k, 3, [&](int i) { return CoastdownPoint(i, level).a2; });
        curve(k, 4, [&](int i) { return CoastdownPoint(i, level).p2; });
        curve(k, 5, [&](int i) { return CoastdownPoint(i, level).a3; });
        curve(k, 6, [&](int i) { return CoastdownPoint(i, level).p3; });
        curve(k, 7, [&](int i) { return CoastdownPoint(i, level).rms; });
    }
    Seal(d, head, 400, head + 396);
    Seal(d, table, 1260, table + 1258);
    return d;
}

link::ListEntry PumpEntry(std::uint16_t number, std::uint16_t type, std::int32_t parent, const char* name,
                          int minute) {
    link::ListEntry e;
    e.low = number;
    e.shownNumber = number;
    e.dataType = type;
    e.parent = parent;
    e.name = name;
    e.high = 0xFF;
    e.date = {0, 5, minute, 9, 2026, 12, 7};
    return e;
}

}  // namespace

bool HasPumpDemo(int deviceType) {
    switch (deviceType) {
        case 10:
        case 50:
        case 60:
        case 120:
        case 20:
        case 140:
        case 12:
        case 71:
        case 11:
        case 51:
        case 61:
        case 70:
            return true;
        default:
            return false;
    }
}

std::vector<SimObject> PumpDemoStore(int deviceType) {
    std::vector<SimObject> store;
    if (!HasPumpDemo(deviceType)) {
        return store;
    }
    auto add = [&](link::ListEntry e, Bytes data) { store.push_back({std::move(e), std::move(data)}); };
    add(PumpEntry(1, 9, 0, "Насос НЦ-2", 0), {});
    switch (deviceType) {
        case 10:
        case 50:
        case 60: {
            const link::ListEntry s = PumpEntry(2, 0, 1, "НЦ-2 подш. спектр", 10);
            add(s, Family287(s, true));
            const link::ListEntry a = PumpEntry(3, 0, 1, "НЦ-2 подш. сигнал", 12);
            add(a, Family287(a, false));
            break;
        }
        case 120:
        case 11:
        case 51:
        case 61: {
            const link::ListEntry a = PumpEntry(2, 0, 1, "НЦ-2 подш. сигнал", 12);
            add(a, ChannelHeadSignal(a, deviceType != 120));
            if (deviceType != 120) {
                const link::ListEntry r = PumpEntry(3, 12, 1, "НЦ-2 выбег", 20);
                add(r, Ordyn2MRunup(r));
            }
            break;
        }
        case 70: {
            const link::ListEntry m = PumpEntry(2, 0, 1, "НЦ-2 подш. 1", 10);
            add(m, Ordyn8Measurement(m));
            const link::ListEntry r = PumpEntry(3, 12, 1, "НЦ-2 выбег", 20);
            add(r, Ordyn8Runup(r));
            break;
        }
        default: {  // the block-file family
            const link::ListEntry m = PumpEntry(2, 0, 1, "НЦ-2 подш. 1", 10);
            add(m, BlockFile(m));
            break;
        }
    }
    return store;
}

}  // namespace velmar::sim

/*
 * Turns a machine's measured channels into fault findings. Each channel gets a velocity spectrum,
 * an RMS and a zone, and then a running speed is chosen from an option, a passport, a tachometer
 * mark or the spectra themselves. The harmonics and half orders read off every velocity spectrum
 * drive the unbalance, misalignment and looseness checks; these are read on all channels first,
 * because axial channels are compared with the radial channels of the same point. An envelope
 * spectrum from each acceleration, velocity, displacement or recorded envelope channel is then
 * searched for bearing defect families. Each channel's findings are sorted by severity, and the
 * machine keeps the most severe finding of each fault and the worst zone.
 */
#include "diagnosis/Diagnosis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "common/Vocabulary.hpp"
#include "diagnosis/Envelope.hpp"
#include "diagnosis/SpectrumPeaks.hpp"

namespace velmar::diagnosis {

namespace {

using analysis::Series;

// Machines turn between these speeds; a family of peaks outside them is something else.
constexpr double kLowestRunningHz = 2.0;
constexpr double kHighestRunningHz = 200.0;
// A component counts when it stands this far above the median of its spectrum's lines.
constexpr double kPresentOverFloor = 4.0;
// ... and, on a velocity spectrum, above this many mm/s (a quiet collector's spectrum has no noise to speak
// of).
constexpr double kSmallestVelocity = 0.05;
// The harmonic arrays in Prepared hold indices 1..10 with index 0 unused, so this bound cannot
// grow without them.
constexpr double kHarmonicsSearched = 10;

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Whole orders print without decimals and others with one: 2.0 gives "2×", 0.5 gives "0.5×" and
// 2.54 gives "2.5×".
std::string OrderLabel(double order) {
    char buffer[32];
    if (order == std::floor(order)) {
        std::snprintf(buffer, sizeof buffer, "%d×", static_cast<int>(order));
    } else {
        std::snprintf(buffer, sizeof buffer, "%.1f×", order);
    }
    return buffer;
}

// Carries the series' lines, start and step together with the line shape; VelocityView may swap in
// the Hann lines.
SpectrumView ViewOf(const Series& s, LineShape shape) {
    return SpectrumView{s.y, s.xStart, s.xStep, shape};
}

// ---- running speed from a spectrum ----

struct SpeedEstimate {
    // Averaged from the family's members, each divided by its order and weighted by its amplitude.
    double hz = 0;
    double score = 0;  // the amplitudes of the orders standing out, to compare channels
};

// At least one and a half lines, or one per cent of f once that is wider. With 0.25 Hz lines, 25
// Hz gets 0.375 Hz and 100 Hz gets 1 Hz.
double OrderTolerance(const SpectrumView& v, double f) {
    return std::max(1.5 * v.dx, 0.01 * f);
}

// The floor around a component: the median of the lines within 0.4 orders of it, so that neither its
// neighbours at whole and half orders nor the slope of the spectrum's noise (velocity noise falls with
// frequency) decide whether it stands out.
double LocalFloor(const SpectrumView& v, double f, double runningHz) {
    // At least eight lines either side, so a slow machine on a coarse spectrum still leaves lines
    // for a median. With 0.5 Hz lines and 25 Hz running, half is 10 Hz and a 50 Hz component is
    // judged over 40..60 Hz.
    const double half = std::max(8.0 * v.dx, 0.4 * runningHz);
    return NoiseFloor(v, f - half, f + half);
}

std::optional<SpeedEstimate> EstimateSpeed(const SpectrumView& v) {
    // The search stays within 2..200 Hz, clear of the first three lines and low enough that its
    // third order lies on the spectrum. A spectrum reaching 300 Hz is searched only up to 100 Hz.
    const double top = v.Top();
    const double low = std::max(kLowestRunningHz, v.x0 + 3.0 * v.dx);
    const double high = std::min(kHighestRunningHz, top / 3.0);
    if (!(high > low)) {
        return std::nullopt;
    }
    // The floor is kept at no less than a millionth of the largest line, so a spectrum whose
    // median is zero can still be searched. An all-zero spectrum gives nothing.
    double floor = NoiseFloor(v, low, top);
    double largest = 0;
    for (double y : v.y) {
        largest = std::max(largest, y);
    }
    floor = std::max(floor, largest * 1e-6);
    if (!(floor > 0.0)) {
        return std::nullopt;
    }
    // A family is scored by the amplitudes of those of its three lowest orders that stand out of the noise
    // around them: a subharmonic family lacks its own first order, the family of a harmonic lacks the
    // orders between its members, and the comb of a bearing's impacts, rich in members, is weak in each.
    struct Candidate {
        double hz;
        int count;
        double sum;
    };
    std::vector<Candidate> candidates;
    // Each strong peak from low up to three times high is tried as the first, second and third
    // order of a fundamental, so a strong 2× still proposes its 1×.
    for (const Peak& p : LocalMaxima(v, low, 3.0 * high, kPresentOverFloor * floor, 12)) {
        for (int k = 1; k <= 3; ++k) {
            // p/k must fall in the search range: with high at 100 Hz, a 150 Hz peak proposes only
            // 75 and 50 Hz.
            const double f0 = p.frequency / k;
            if (f0 < low || f0 > high) {
                continue;
            }
            const Peak first = PeakNear(v, f0, OrderTolerance(v, f0));
            if (!first.found) {
                continue;
            }
            // The family is measured from its own first member, so that p/k lands where the tone is.
            const double base = first.frequency;
            // The first member must stand four times above both its local floor and the
            // spectrum-wide floor; this is what drops proposals whose own first order is missing.
            if (first.amplitude < kPresentOverFloor * std::max(LocalFloor(v, base, base), floor)) {
                continue;
            }
            // The first member is counted already; hz is set once the family is measured.
            Candidate c{0.0, 1, first.amplitude};
            double weighted = first.amplitude * base;
            double weights = first.amplitude;
            // Only the second and third orders join the score, each judged against its own local
            // floor with the family's base used as the running speed.
            for (int h = 2; h <= 3; ++h) {
                const Peak q = PeakNear(v, h * base, OrderTolerance(v, h * base));
                if (q.found &&
                    q.amplitude >= kPresentOverFloor * std::max(LocalFloor(v, h * base, base), floor)) {
                    ++c.count;
                    c.sum += q.amplitude;
                    weighted += q.amplitude * q.frequency / h;
                    weights += q.amplitude;
                }
            }
            // Example: 1× at 24.9 Hz with amplitude 2 and 2× at 50.0 Hz with amplitude 1 give
            // (2·24.9 + 1·25.0)/3 ≈ 24.93 Hz.
            c.hz = weighted / weights;
            candidates.push_back(c);
        }
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    // The largest sum wins, a tie goes to the family with more members, and on a full tie the
    // earlier candidate stays. The pointer is taken only after the vector has stopped growing.
    const Candidate* chosen = &candidates.front();
    for (const Candidate& c : candidates) {
        if (c.sum > chosen->sum || (c.sum == chosen->sum && c.count > chosen->count)) {
            chosen = &c;
        }
    }
    return SpeedEstimate{chosen->hz, chosen->sum};
}

// ---- the channels as prepared ----

struct Prepared {
    // Points into the channels span and stays valid for the call of Diagnose.
    const ChannelInput* input = nullptr;
    ChannelDiagnosis result;
    bool hasVelocity = false;
    Series velocity;
    // kHann only for a time signal whose spectrum carries phases; components are then read from
    // hann instead of the spectrum's own lines.
    LineShape velocityShape = LineShape::kWindowed;
    std::vector<double> hann;  // the lines the components are read from when the spectrum had no window
    bool hasEnvelope = false;
    Series envelope;  // envelope spectrum
    // The running harmonics read off the velocity spectrum, 1× .. 10×, and the half orders 0.5× .. 4.5×.
    double harmonic[11] = {};
    Peak harmonicPeak[11] = {};
    double half[5] = {};
    Peak halfPeak[5] = {};
    double harmonicFloor[11] = {};
    double halfFloor[5] = {};
};

// Keeps the spectrum's start and step but swaps in the Hann lines when they exist, so peaks are
// read from the same lines that are later kept for display.
SpectrumView VelocityView(const Prepared& p) {
    SpectrumView v = ViewOf(p.velocity, p.velocityShape);
    if (p.velocityShape == LineShape::kHann) {
        v.y = p.hann;
    }
    return v;
}

// Every direction other than kDirectionAxial counts as radial.
bool IsRadial(int direction) {
    return direction != kDirectionAxial;
}

// Harmonics stop at the first one past the top. Half orders also skip those within two lines of
// the start, so 0.5× on a spectrum starting at 0 Hz with 1 Hz lines needs f0 ≥ 4 Hz. All floors
// use f0 as the running speed for the window width.
void ReadHarmonics(Prepared& p, double f0) {
    const SpectrumView v = VelocityView(p);
    for (int h = 1; h <= kHarmonicsSearched; ++h) {
        const double f = h * f0;
        if (f > v.Top()) {
            break;
        }
        p.harmonicPeak[h] = PeakNear(v, f, OrderTolerance(v, f));
        p.harmonic[h] = p.harmonicPeak[h].found ? p.harmonicPeak[h].amplitude : 0.0;
        p.harmonicFloor[h] = LocalFloor(v, f, f0);
    }
    for (int k = 0; k < 5; ++k) {
        const double f = (k + 0.5) * f0;
        if (f > v.Top() || f < v.x0 + 2.0 * v.dx) {
            continue;
        }
        p.halfPeak[k] = PeakNear(v, f, OrderTolerance(v, f));
        p.half[k] = p.halfPeak[k].found ? p.halfPeak[k].amplitude : 0.0;
        p.halfFloor[k] = LocalFloor(v, f, f0);
    }
}

// Four times the local floor, but never below 0.05 mm/s: a floor of 0.01 gives a bar of 0.05, and
// a floor of 0.1 gives 0.4.
bool Present(double amplitude, double floor) {
    return amplitude >= std::max(kPresentOverFloor * floor, kSmallestVelocity);
}

// The order comes from the measured frequency while the label keeps the nominal one, so a 2× found
// at 50.4 Hz with f0 = 25 reads 2.016.
Evidence VelocityEvidence(const Peak& peak, double order, double f0) {
    Evidence e;
    e.spectrum = EvidenceSpectrum::kVelocity;
    e.label = OrderLabel(order);
    e.frequencyHz = peak.frequency;
    e.order = f0 > 0 ? peak.frequency / f0 : 0;
    e.amplitude = peak.amplitude;
    return e;
}

struct RunningFaults {
    bool looseness = false;
};

// Faults of the running frequency and its harmonics on one channel's velocity spectrum.
void VelocityFindings(Prepared& p, double f0, const ZoneLimits& limits, double radialFirstAtPoint) {
    const double a1 = p.harmonic[1];
    const double a2 = p.harmonic[2];
    const double reference = std::max(a1, a2);
    // Without a first or second order there is no reference to judge the others against, so no
    // running fault is reported.
    if (!(reference > 0.0)) {
        return;
    }
    // total, the sum of squares of every harmonic and half order read, gives the unbalance share
    // and the looseness severity.
    double total = 0.0;
    for (int h = 1; h <= kHarmonicsSearched; ++h) {
        total += p.harmonic[h] * p.harmonic[h];
    }
    for (double a : p.half) {
        total += a * a;
    }

    // Looseness: a run of harmonics well past the second, and half orders.
    int harmonics = 0;
    int halves = 0;
    double looseEnergy = 0.0;
    // Harmonics count from 3× up and each must reach 8% of the larger of 1× and 2×; half orders
    // need only 5%.
    for (int h = 3; h <= kHarmonicsSearched; ++h) {
        if (Present(p.harmonic[h], p.harmonicFloor[h]) && p.harmonic[h] >= 0.08 * reference) {
            ++harmonics;
            looseEnergy += p.harmonic[h] * p.harmonic[h];
        }
    }
    for (int k = 0; k < 5; ++k) {
        const double a = p.half[k];
        if (Present(a, p.halfFloor[k]) && a >= 0.05 * reference) {
            ++halves;
            looseEnergy += a * a;
        }
    }
    // Qualifying patterns: four harmonics and one half order, three harmonics and two half orders,
    // or six harmonics alone.
    const bool loosePattern =
        (harmonics >= 4 && halves >= 1) || (harmonics >= 3 && halves >= 2) || harmonics >= 6;
    // The pattern also needs energy, sqrt(looseEnergy/2) at least half of limits.ab. Two counted
    // harmonics of 2 mm/s give sqrt(8/2) = 2, enough for ab up to 4.
    const bool looseness = loosePattern && std::sqrt(looseEnergy / 2.0) >= 0.5 * limits.ab;
    if (looseness) {
        Finding f;
        f.fault = Fault::kLooseness;
        f.channel = p.result.channel;
        f.severity = ZoneScale(std::sqrt(total / 2.0), limits);
        // Confidence grows by 0.05 for each counted component, so four harmonics and one half
        // order give 0.70.
        f.confidence = std::clamp(0.45 + 0.05 * (harmonics + halves), 0.5, 0.95);
        // The evidence lists every present component, 1× and 2× included, not only the counted
        // ones, sorted by frequency so the half orders fall between the harmonics.
        for (int h = 1; h <= kHarmonicsSearched; ++h) {
            if (Present(p.harmonic[h], p.harmonicFloor[h])) {
                f.evidence.push_back(VelocityEvidence(p.harmonicPeak[h], h, f0));
            }
        }
        for (int k = 0; k < 5; ++k) {
            if (Present(p.half[k], p.halfFloor[k])) {
                f.evidence.push_back(VelocityEvidence(p.halfPeak[k], k + 0.5, f0));
            }
        }
        std::sort(f.evidence.begin(), f.evidence.end(),
                  [](const Evidence& x, const Evidence& y) { return x.frequencyHz < y.frequencyHz; });
        p.result.findings.push_back(std::move(f));
    }

    const bool radial = IsRadial(p.result.direction);
    // Unbalance: the first order carries most of the vibration in a radial direction, beyond zone A.
    const double share = total > 0 ? a1 * a1 / total : 0.0;
    // Also needs no looseness, 1× beyond ab after the √2, a share of at least 60% and 2× under
    // half of 1×. Example: a1 = 4 and a2 = 1 with nothing else give a share of 16/17 ≈ 0.94, which
    // is also the confidence.
    if (radial && !looseness && a1 / std::sqrt(2.0) >= limits.ab && share >= 0.6 && a2 < 0.5 * a1) {
        Finding f;
        f.fault = Fault::kUnbalance;
        f.channel = p.result.channel;
        f.severity = ZoneScale(a1 / std::sqrt(2.0), limits);
        f.confidence = std::clamp(share, 0.5, 0.97);
        f.evidence.push_back(VelocityEvidence(p.harmonicPeak[1], 1, f0));
        if (Present(a2, p.harmonicFloor[2])) {
            f.evidence.push_back(VelocityEvidence(p.harmonicPeak[2], 2, f0));
        }
        p.result.findings.push_back(std::move(f));
    }

    // Misalignment: the second order high against the first radially, or the first two orders high axially.
    const double pair = std::sqrt((a1 * a1 + a2 * a2) / 2.0);
    bool misaligned = false;
    double confidence = 0.0;
    if (radial) {
        // Radially, 2× must reach three quarters of 1× and, after the √2, three quarters of ab;
        // when looseness was found, 2× must be 1.5 times 1×.
        misaligned = Present(a2, p.harmonicFloor[2]) && a2 >= 0.75 * a1 &&
                     a2 / std::sqrt(2.0) >= 0.75 * limits.ab && (!looseness || a2 >= 1.5 * a1);
        // a2 = a1 gives 0.55 and a2 = 2·a1 gives 0.75; the 1e-12 keeps a zero 1× from dividing by
        // zero.
        confidence = std::clamp(0.5 + 0.2 * (a2 / std::max(a1, 1e-12) - 0.75), 0.5, 0.95);
    } else {
        // Axially, the larger of 1× and 2× is judged against its own floor. When a radial channel
        // at the same point has a 1×, the axial value must reach half of it: axial 3 against
        // radial 4 gives 0.5 + 0.3·0.75 = 0.725. Without such a channel the confidence is a flat
        // 0.6.
        const double axial = std::max(a1, a2);
        misaligned = Present(axial, a1 >= a2 ? p.harmonicFloor[1] : p.harmonicFloor[2]) &&
                     axial / std::sqrt(2.0) >= 0.75 * limits.ab && !looseness &&
                     (radialFirstAtPoint <= 0.0 || axial >= 0.5 * radialFirstAtPoint);
        confidence =
            radialFirstAtPoint > 0.0 ? std::clamp(0.5 + 0.3 * axial / radialFirstAtPoint, 0.5, 0.95) : 0.6;
    }
    if (misaligned) {
        Finding f;
        f.fault = Fault::kMisalignment;
        f.channel = p.result.channel;
        f.severity = ZoneScale(pair, limits);
        f.confidence = confidence;
        if (Present(a1, p.harmonicFloor[1])) {
            f.evidence.push_back(VelocityEvidence(p.harmonicPeak[1], 1, f0));
        }
        // 2× is listed even when not Present, since an axial finding may rest on 1× alone.
        f.evidence.push_back(VelocityEvidence(p.harmonicPeak[2], 2, f0));
        if (Present(p.harmonic[3], p.harmonicFloor[3])) {
            f.evidence.push_back(VelocityEvidence(p.harmonicPeak[3], 3, f0));
        }
        p.result.findings.push_back(std::move(f));
    }
}

// ---- bearings, on the envelope spectrum ----

struct Family {
    Fault fault = Fault::kBearing;
    std::string name;
    double hz = 0;
    // The defect rate as a multiple of f0, or 0 without a speed.
    double order = 0;
    // Sum of the members' peak-to-floor ratios; cleared to 0 when the family is not accepted.
    double score = 0;
    double strongest = 0;  // over the floor
    std::vector<Evidence> evidence;
    double measured = 0;  // the rate the peaks show (slip included)
};

double EnvelopeTolerance(const SpectrumView& e, double f) {
    // Rolling elements slip: their impacts come up to a couple of per cent late.
    return std::max(1.5 * e.dx, 0.02 * f);
}

// True when a peak lies closer to a whole running order than to the expected defect harmonic. With
// f0 = 25 and 101 Hz expected, a peak at 100.2 Hz is 0.2 from 4× against 0.8 from 101, so it is
// not taken as a member.
bool NearerToRunningOrder(double f, double expected, double f0) {
    if (!(f0 > 0.0)) {
        return false;
    }
    const double k = std::nearbyint(f / f0);
    return k >= 1.0 && std::fabs(f - k * f0) < std::fabs(f - expected);
}

Evidence EnvelopeEvidence(const Peak& peak, std::string label, double f0) {
    Evidence e;
    e.spectrum = EvidenceSpectrum::kEnvelope;
    e.label = std::move(label);
    e.frequencyHz = peak.frequency;
    e.order = f0 > 0 ? peak.frequency / f0 : 0;
    e.amplitude = peak.amplitude;
    return e;
}

Family MeasureFamily(const SpectrumView& e, double floor, Fault fault, const std::string& name, double fd,
                     double f0) {
    Family fam;
    fam.fault = fault;
    fam.name = name;
    fam.hz = fd;
    fam.order = f0 > 0 ? fd / f0 : 0;
    // A rate within three lines of the start leaves the family unscored.
    if (!(fd > e.x0 + 3.0 * e.dx)) {
        return fam;
    }
    int strong = 0;
    int fitting = 0;
    // Up to four harmonics, stopping at the first whose window would pass the top; fitting counts
    // those that fit.
    for (int h = 1; h <= 4; ++h) {
        const double f = h * fd;
        if (f + EnvelopeTolerance(e, f) > e.Top()) {
            break;
        }
        ++fitting;
        const Peak p = PeakNear(e, f, EnvelopeTolerance(e, f));
        // A member needs 3.5 times the floor to be scored and 4 times to count as strong.
        if (!p.found || p.amplitude < 3.5 * floor || NearerToRunningOrder(p.frequency, f, f0)) {
            continue;
        }
        const double snr = p.amplitude / floor;
        if (snr >= 4.0) {
            ++strong;
        }
        fam.score += snr;
        fam.strongest = std::max(fam.strongest, snr);
        fam.evidence.push_back(EnvelopeEvidence(p, h == 1 ? name : std::to_string(h) + "×" + name, f0));
        // measured comes from the lowest member found, divided by its order, so it follows the
        // rate the peaks show rather than the nominal one.
        if (fam.measured == 0) {
            fam.measured = p.frequency / h;
        }
    }
    // Accepted with two strong members and one at 6 times the floor or more, or with a single
    // member at 8 times or more when only the first harmonic fits below the top.
    const bool accepted = (strong >= 2 && fam.strongest >= 6.0) || (fitting == 1 && fam.strongest >= 8.0);
    if (!accepted) {
        fam.score = 0;
    }
    return fam;
}

Finding BearingFinding(const Family& fam, int channel, double confidence) {
    Finding f;
    f.fault = fam.fault;
    f.channel = channel;
    // Maps the strongest ratio in decibels onto 0..1: 4× (≈12 dB) clamps to 0.05, 10× (20 dB)
    // gives 8/28 ≈ 0.29, and 100× (40 dB) gives 1.
    f.severity = std::clamp((20.0 * std::log10(fam.strongest) - 12.0) / 28.0, 0.05, 1.0);
    f.confidence = confidence;
    f.evidence = fam.evidence;
    f.defectOrder = fam.order;
    return f;
}

void EnvelopeFindings(Prepared& p, double f0, const std::optional<BearingOrders>& orders) {
    const SpectrumView e = ViewOf(p.envelope, LineShape::kWindowed);
    // One floor over the spectrum past its first five lines serves every family and the fallback.
    const double floor = NoiseFloor(e, e.x0 + 5.0 * e.dx, e.Top());
    if (!(floor > 0.0)) {
        return;
    }
    std::vector<Family> accepted;
    // Defect families are searched only when there is both a valid geometry and a running speed.
    if (orders && f0 > 0.0) {
        std::vector<Family> families = {
            MeasureFamily(e, floor, Fault::kBearingOuterRace, "BPFO", orders->outerRace * f0, f0),
            MeasureFamily(e, floor, Fault::kBearingInnerRace, "BPFI", orders->innerRace * f0, f0),
            MeasureFamily(e, floor, Fault::kBearingRollingElement, "BSF", orders->rollingElement * f0, f0),
            MeasureFamily(e, floor, Fault::kBearingCage, "FTF", orders->cage * f0, f0),
        };
        // An impact train has every harmonic of its rate: a lower family that holds a higher one's peaks
        // among its harmonics explains them (the outer race's rate is the cage's times the elements).
        std::sort(families.begin(), families.end(),
                  [](const Family& a, const Family& b) { return a.hz < b.hz; });
        // Families are taken lowest rate first. One is dropped when each of its members lies
        // within two lines or 1% of a whole multiple of an already accepted family's measured
        // rate: with FTF accepted at 10 Hz, BPFO members at 80 and 160 Hz are explained by it.
        for (Family& fam : families) {
            if (fam.score <= 0) {
                continue;
            }
            bool explained = false;
            for (const Family& lower : accepted) {
                bool all = true;
                for (const Evidence& ev : fam.evidence) {
                    const double m = std::nearbyint(ev.frequencyHz / lower.measured);
                    all = all && m >= 1.0 &&
                          std::fabs(ev.frequencyHz - m * lower.measured) <=
                              std::max(2.0 * e.dx, 0.01 * ev.frequencyHz);
                }
                explained = explained || all;
            }
            if (!explained) {
                accepted.push_back(std::move(fam));
            }
        }
        for (Family& fam : accepted) {
            // 0.4 plus 0.12 per member: two members give 0.64 and four give 0.88.
            double confidence = std::clamp(0.4 + 0.12 * static_cast<double>(fam.evidence.size()), 0.5, 0.9);
            if (fam.fault == Fault::kBearingInnerRace) {
                // The inner race turns through the load zone: its tones are modulated at the running speed.
                const std::size_t count = fam.evidence.size();
                for (std::size_t i = 0; i < count; ++i) {
                    const double centre = fam.evidence[i].frequencyHz;
                    for (int side : {-1, 1}) {
                        const double f = centre + side * f0;
                        const Peak s = PeakNear(e, f, std::max(1.5 * e.dx, 0.01 * f));
                        if (s.found && s.amplitude >= 3.0 * floor) {
                            fam.evidence.push_back(
                                EnvelopeEvidence(s, fam.evidence[i].label + (side < 0 ? "−1×" : "+1×"), f0));
                            confidence = std::min(0.95, confidence + 0.05);
                        }
                    }
                }
                // Re-sorted so each side band sits beside its tone.
                std::sort(fam.evidence.begin(), fam.evidence.end(),
                          [](const Evidence& x, const Evidence& y) { return x.frequencyHz < y.frequencyHz; });
            }
            p.result.findings.push_back(BearingFinding(fam, p.result.channel, confidence));
        }
    }
    // The fallback runs only when no geometry family was accepted, including when there is no
    // geometry or no speed.
    if (!accepted.empty()) {
        return;
    }
    // No geometry, or a tone the geometry does not explain: a strong non-synchronous envelope tone with its
    // harmonics is a bearing defect of a place unknown.
    for (const Peak& tone : LocalMaxima(e, std::max(e.x0 + 5.0 * e.dx, 1.0), e.Top() / 2.0, 6.0 * floor, 6)) {
        if (f0 > 0.0) {
            const double k = std::nearbyint(tone.frequency / f0);
            if (k >= 1.0 &&
                std::fabs(tone.frequency - k * f0) <= std::max(1.5 * e.dx, 0.015 * tone.frequency)) {
                continue;
            }
        }
        Family fam;
        fam.fault = Fault::kBearing;
        fam.hz = tone.frequency;
        fam.order = f0 > 0 ? tone.frequency / f0 : 0;
        fam.strongest = tone.amplitude / floor;
        fam.evidence.push_back(EnvelopeEvidence(tone, "F", f0));
        int harmonics = 0;
        for (int h = 2; h <= 3; ++h) {
            const double f = h * tone.frequency;
            const Peak q = PeakNear(e, f, std::max(1.5 * e.dx, 0.01 * f));
            if (q.found && q.amplitude >= 4.0 * floor) {
                ++harmonics;
                fam.evidence.push_back(EnvelopeEvidence(q, std::to_string(h) + "×F", f0));
            }
        }
        // A tone needs 2F or 3F at four times the floor. The first tone with either is reported
        // and the search ends, with confidence 0.55 for one harmonic and 0.65 for two.
        if (harmonics == 0) {
            continue;
        }
        p.result.findings.push_back(
            BearingFinding(fam, p.result.channel, std::clamp(0.45 + 0.1 * harmonics, 0.5, 0.7)));
        return;
    }
}

// Markers are skipped by both the velocity and the envelope analyses.
bool IsMarker(const ChannelInput& c) {
    return c.marker || (c.data.kind == common::kKindSignal && c.data.quantity == common::kQuantityVoltage);
}

}  // namespace

// A value outside the enumerators also gets "bearing".
std::string_view FaultToken(Fault fault) noexcept {
    switch (fault) {
        case Fault::kUnbalance:
            return "unbalance";
        case Fault::kMisalignment:
            return "misalignment";
        case Fault::kLooseness:
            return "looseness";
        case Fault::kBearingOuterRace:
            return "bearing_outer_race";
        case Fault::kBearingInnerRace:
            return "bearing_inner_race";
        case Fault::kBearingRollingElement:
            return "bearing_rolling_element";
        case Fault::kBearingCage:
            return "bearing_cage";
        case Fault::kBearing:
            return "bearing";
    }
    return "bearing";
}

// kNone, and any value outside the enumerators, gives "none".
std::string_view SpeedSourceToken(SpeedSource source) noexcept {
    switch (source) {
        case SpeedSource::kOption:
            return "option";
        case SpeedSource::kPassport:
            return "passport";
        case SpeedSource::kTacho:
            return "tacho";
        case SpeedSource::kSpectrum:
            return "spectrum";
        case SpeedSource::kNone:
            break;
    }
    return "none";
}

std::optional<double> TachoSpeedHz(const Series& mark) {
    // Needs a time signal with at least 16 samples and a positive step; a flat or non-finite swing
    // gives nothing.
    if (mark.kind != common::kKindSignal || mark.Count() < 16 || !(mark.xStep > 0.0)) {
        return std::nullopt;
    }
    const auto [lo, hi] = std::minmax_element(mark.y.begin(), mark.y.end());
    if (!(*hi > *lo) || !std::isfinite(*hi - *lo)) {
        return std::nullopt;
    }
    const double threshold = 0.5 * (*lo + *hi);
    // Schmitt levels keep noise on a slow edge from counting twice.
    const double upper = *lo + 0.7 * (*hi - *lo);
    const double lower = *lo + 0.3 * (*hi - *lo);
    std::vector<double> rises;
    // Starting high when the first sample is already above 70% keeps a pulse in progress at the
    // start from counting as a rise.
    bool high = mark.y[0] >= upper;
    for (std::size_t i = 1; i < mark.Count(); ++i) {
        if (!high && mark.y[i] >= upper) {
            high = true;
            // The moment it crossed the middle, between the samples around it.
            std::size_t j = i;
            while (j > 0 && mark.y[j - 1] >= threshold) {
                --j;
            }
            double t = static_cast<double>(j);
            if (j > 0 && mark.y[j] != mark.y[j - 1]) {
                t = static_cast<double>(j - 1) + (threshold - mark.y[j - 1]) / (mark.y[j] - mark.y[j - 1]);
            }
            // Times count from the first sample without xStart, which only differences use.
            rises.push_back(t * mark.xStep);
        } else if (high && mark.y[i] <= lower) {
            high = false;
        }
    }
    // Three rises give two periods, and every period must lie within 10% of the median.
    if (rises.size() < 3) {
        return std::nullopt;
    }
    std::vector<double> periods;
    for (std::size_t i = 1; i < rises.size(); ++i) {
        periods.push_back(rises[i] - rises[i - 1]);
    }
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (double p : periods) {
        if (std::fabs(p - median) > 0.1 * median) {
            return std::nullopt;  // not a steady pulse train
        }
    }
    // Periods over the time they span: rises at 0, 0.04, 0.08 and 0.12 s give 3/0.12 = 25 Hz. The
    // rate must lie between 1 and 400 Hz, half and twice the running-speed range.
    const double hz = static_cast<double>(rises.size() - 1) / (rises.back() - rises.front());
    if (!(hz >= kLowestRunningHz * 0.5) || hz > kHighestRunningHz * 2) {
        return std::nullopt;
    }
    return hz;
}

Diagnosis Diagnose(const analysis::TransformEngine& engine, std::span<const ChannelInput> channels,
                   const MachineInfo& machine, const DiagnoseOptions& options) {
    Diagnosis d;
    // Any group other than 1 is treated as group 2.
    d.group = machine.group.value_or(kDefaultGroup) == 1 ? 1 : 2;
    d.foundation = machine.foundation.value_or(kDefaultFoundation);
    d.limits = ZoneBoundaries(d.group, d.foundation);

    std::vector<Prepared> prepared;
    std::optional<double> tacho;
    for (const ChannelInput& c : channels) {
        Prepared p;
        p.input = &c;
        p.result.channel = c.channel;
        p.result.name = c.name;
        p.result.point = c.point;
        p.result.direction = c.direction;
        if (IsMarker(c)) {
            // Only the first marker that yields a speed supplies the tachometer; later ones that
            // also yield one are still noted as tachometer marks.
            if (const auto hz = TachoSpeedHz(c.data); hz && !tacho) {
                tacho = hz;
                p.result.note = "tachometer mark";
            } else {
                p.result.note = hz ? "tachometer mark" : "not a vibration channel";
            }
            prepared.push_back(std::move(p));
            continue;
        }
        // A recorded envelope has no velocity spectrum or zone and only enters the bearing search.
        if (c.data.kind == common::kKindEnvelope) {
            p.result.note = "envelope: bearings only";
            prepared.push_back(std::move(p));
            continue;
        }
        // The spectrum needs more than 8 lines and a positive step; otherwise the channel gets no
        // zone and no running findings.
        if (engine.RmsSpectrum(c.data, p.velocity) && p.velocity.Count() > 8 && p.velocity.xStep > 0) {
            p.hasVelocity = true;
            if (c.data.kind == common::kKindSignal && p.velocity.HasPhases()) {
                p.velocityShape = LineShape::kHann;
                // Components are looked for up to ten orders of the fastest machine; the lines above
                // serve the RMS only.
                const std::size_t lines =
                    std::min(p.velocity.Count(), p.velocity.IndexOfX(kHighestRunningHz * 11) + 4);
                p.hann = HannLines(std::span<const double>(p.velocity.y).first(lines),
                                   std::span<const double>(p.velocity.phase)
                                       .first(std::min(lines, p.velocity.phase.size())));
            }
            // The RMS and zone come from the spectrum's own lines, not the Hann lines.
            const double rms = analysis::TransformEngine::BandRms(p.velocity, c.data, false);
            p.result.rmsVelocity = rms;
            p.result.zone = ZoneOf(rms, d.limits);
        } else {
            p.result.note = "no velocity spectrum";
        }
        prepared.push_back(std::move(p));
    }

    // The running speed.
    std::optional<double> f0;
    // An explicit speed wins, then the passport, then the tachometer, then the strongest family
    // across the velocity spectra.
    if (machine.runningSpeedHz && *machine.runningSpeedHz > 0) {
        f0 = machine.runningSpeedHz;
        d.speedSource = SpeedSource::kOption;
    } else if (machine.passportSpeedHz && *machine.passportSpeedHz > 0) {
        // A passport gives the nominal speed; the machine turns a little off it, which the harmonics show.
        const double nominal = *machine.passportSpeedHz;
        f0 = nominal;
        // A tachometer within 3% of the passport speed replaces it: 25.6 Hz against 25 Hz nominal
        // (2.4%) is taken. Otherwise the strongest peak within 2% of nominal that stands more than
        // six times above its spectrum's floor is taken, and failing that the nominal speed stays.
        if (tacho && std::fabs(*tacho - nominal) <= 0.03 * nominal) {
            f0 = tacho;
        } else {
            double bestSnr = 6.0;
            for (const Prepared& p : prepared) {
                if (!p.hasVelocity) {
                    continue;
                }
                const SpectrumView v = VelocityView(p);
                const Peak q = PeakNear(v, nominal, std::max(1.5 * v.dx, 0.02 * nominal));
                const double floor = NoiseFloor(v, analysis::kRmsLowHz, v.Top());
                if (q.found && floor > 0 && q.amplitude / floor > bestSnr) {
                    bestSnr = q.amplitude / floor;
                    f0 = q.frequency;
                }
            }
        }
        d.speedSource = SpeedSource::kPassport;
    } else if (tacho) {
        f0 = tacho;
        d.speedSource = SpeedSource::kTacho;
    } else {
        std::optional<SpeedEstimate> best;
        for (const Prepared& p : prepared) {
            if (!p.hasVelocity) {
                continue;
            }
            const auto e = EstimateSpeed(VelocityView(p));
            // Channels are compared by score, the summed amplitudes of each one's chosen family.
            if (e && (!best || e->score > best->score)) {
                best = e;
            }
        }
        if (best) {
            f0 = best->hz;
            d.speedSource = SpeedSource::kSpectrum;
        }
    }
    d.runningSpeedHz = f0;
    // Zero means no speed: the running checks are skipped, and the bearing search runs only its
    // geometry-free fallback, without skipping tones at running orders.
    const double speed = f0.value_or(0.0);

    // Harmonics first everywhere: the axial check compares with the radial channels of its point.
    if (speed > 0) {
        for (Prepared& p : prepared) {
            if (p.hasVelocity) {
                ReadHarmonics(p, speed);
            }
        }
        for (Prepared& p : prepared) {
            if (!p.hasVelocity) {
                continue;
            }
            // An axial channel takes the largest 1× among radial channels at its point. Point 0
            // never matches, so an axial channel there is judged without a radial comparison.
            double radialFirst = 0.0;
            if (!IsRadial(p.result.direction)) {
                for (const Prepared& q : prepared) {
                    if (q.hasVelocity && IsRadial(q.result.direction) && q.result.point == p.result.point &&
                        q.result.point != 0) {
                        radialFirst = std::max(radialFirst, q.harmonic[1]);
                    }
                }
            }
            VelocityFindings(p, speed, d.limits, radialFirst);
        }
    }

    // Bearings: the envelope of every acceleration signal, and envelopes recorded as such.
    const std::optional<BearingOrders> orders =
        machine.bearing ? DefectOrders(*machine.bearing) : std::nullopt;
    // A geometry that is not Valid leaves orders empty, which sends every channel to the fallback
    // search.
    for (Prepared& p : prepared) {
        const Series& data = p.input->data;
        if (IsMarker(*p.input)) {
            continue;
        }
        std::optional<Series> envelope;
        if (data.kind == common::kKindEnvelope) {
            envelope = data;
        } else if (data.kind == common::kKindSignal && data.quantity == common::kQuantityAcceleration) {
            // Velocity and displacement signals are first converted to acceleration; a failed
            // conversion leaves the channel without an envelope.
            envelope = BandEnvelope(data, DemodulationBand(data.xStep, speed));
        } else if (data.kind == common::kKindSignal && (data.quantity == common::kQuantityVelocity ||
                                                        data.quantity == common::kQuantityDisplacement)) {
            // Impacts ring at high frequencies, where acceleration shows them: the signal differentiated.
            Series acceleration;
            if (engine.ConvertTo(data, common::kKindSignal, common::kQuantityAcceleration, acceleration) ==
                analysis::ConvertStatus::kConverted) {
                envelope = BandEnvelope(acceleration, DemodulationBand(acceleration.xStep, speed));
            }
        }
        if (!envelope) {
            continue;
        }
        // The envelope's spectrum is taken with a Hann window and needs at least 16 lines.
        if (analysis::FourierStep(*envelope, p.envelope, analysis::FftWindow::kHann, {}) !=
                analysis::StepResult::kDone ||
            p.envelope.Count() < 16) {
            continue;
        }
        p.hasEnvelope = true;
        EnvelopeFindings(p, speed, orders);
    }

    for (Prepared& p : prepared) {
        std::sort(p.result.findings.begin(), p.result.findings.end(),
                  [](const Finding& a, const Finding& b) { return a.severity > b.severity; });
        if (options.keepSpectra) {
            if (p.hasVelocity) {
                // Shown as the components were read.
                if (p.velocityShape == LineShape::kHann) {
                    p.velocity.y = std::move(p.hann);
                    p.velocity.xEnd = p.velocity.X(p.velocity.Count() - 1);
                    p.velocity.phase.clear();
                    p.velocity.flags &= static_cast<std::uint8_t>(~Series::kComplexFlag);
                    p.velocity.RecomputePeak();
                }
                p.result.velocitySpectrum = std::move(p.velocity);
            }
            if (p.hasEnvelope) {
                p.result.envelopeSpectrum = std::move(p.envelope);
            }
        }
        // The machine keeps one finding per fault: the most severe across channels, a tie going to
        // the higher confidence and a full tie to the earlier channel.
        for (const Finding& f : p.result.findings) {
            auto same = std::find_if(d.findings.begin(), d.findings.end(),
                                     [&](const Finding& g) { return g.fault == f.fault; });
            if (same == d.findings.end()) {
                d.findings.push_back(f);
            } else if (f.severity > same->severity ||
                       (f.severity == same->severity && f.confidence > same->confidence)) {
                *same = f;
            }
        }
        // The worst zone is the largest across the channels that have one.
        if (p.result.zone && (!d.worstZone || *p.result.zone > *d.worstZone)) {
            d.worstZone = p.result.zone;
        }
        d.channels.push_back(std::move(p.result));
    }
    // Machine findings end most severe first, like each channel's.
    std::sort(d.findings.begin(), d.findings.end(),
              [](const Finding& a, const Finding& b) { return a.severity > b.severity; });
    return d;
}

}  // namespace velmar::diagnosis

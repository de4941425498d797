/*
 * Implements the run-up model's decisions without widgets. Open reads and classifies a record
 * file, SetRecord takes curves computed elsewhere, and both replace the one record that every
 * other method reads. DisplayCurve is the single path from stored curves to what is drawn, read
 * out and copied, so the unwrap setting reaches Readout and CopyTable through it. Save writes a
 * copy of the held record and leaves the model unchanged.
 */
#include "ui/history/runup/RazgonModel.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "analysis/runup/PhaseUnwrap.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/Errors.hpp"
#include "common/StringTable.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Numbers.hpp"
#include "common/io/IniFile.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {

namespace {

using archive::RazgonCurve;

// kShowKeys follows the order of archive::RazgonCurve, so show[k] and the key at k describe the
// same curve: amplitude then phase for orders 1 to 3, then RMS.
constexpr const char* kSection = "RazgonVibeg";
constexpr std::array<const char*, archive::kRazgonCurveCount> kShowKeys = {
    "Show1A", "Show1F", "Show2A", "Show2F", "Show3A", "Show3F", "ShowSKZ"};

bool IsPhase(RazgonCurve c) {
    return c == RazgonCurve::kPhase1 || c == RazgonCurve::kPhase2 || c == RazgonCurve::kPhase3;
}

// Shortest text that reads back exactly.
std::string Exact(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Compact(double v) {
    return common::FormatCompact(7, v);
}

}  // namespace

RazgonSettings RazgonSettings::Load(const common::IniFile& ini) {
    RazgonSettings s;
    // Each key falls back to the value s already holds, so a missing key keeps the struct default:
    // A1, F1 and RMS shown, phases unwrapped.
    for (std::size_t k = 0; k < kShowKeys.size(); ++k) {
        s.show[k] = ini.ReadBool(kSection, kShowKeys[k], s.show[k]);
    }
    s.splinePhase = ini.ReadBool(kSection, "SplinePhase", s.splinePhase);
    s.showData = ini.ReadBool(kSection, "ShowData", s.showData);
    return s;
}

void RazgonSettings::Store(common::IniFile& ini) const {
    for (std::size_t k = 0; k < kShowKeys.size(); ++k) {
        ini.WriteBool(kSection, kShowKeys[k], show[k]);
    }
    ini.WriteBool(kSection, "SplinePhase", splinePhase);
    ini.WriteBool(kSection, "ShowData", showData);
}

RazgonOpen RazgonModel::Open(const std::filesystem::path& file) {
    // A file that cannot be opened and one whose contents do not parse both count as kNoGraphs.
    // The assignment happens only after Read returns, so a failed read leaves the previously held
    // record in place.
    try {
        record_ = archive::TRazgonFile::Read(file);
    } catch (const archive::EFailOpenFile&) {
        return RazgonOpen::kNoGraphs;
    } catch (const common::FormatError&) {
        return RazgonOpen::kNoGraphs;
    }
    // Points are checked before channels, so a record with neither speeds nor channels reports
    // kNoPoints.
    if (record_.speeds.empty()) {
        return RazgonOpen::kNoPoints;
    }
    return record_.channels.empty() ? RazgonOpen::kNoGraphs : RazgonOpen::kOk;
}

void RazgonModel::SetRecord(archive::RazgonRecord record) {
    record_ = std::move(record);
}

std::vector<double> RazgonModel::DisplayCurve(int index, RazgonCurve curve) const {
    if (index < 0 || index >= ChannelCount()) {
        return {};
    }
    const std::vector<double>& values = record_.channels[static_cast<std::size_t>(index)].Curve(curve);
    // Only the three phase curves are unwrapped, and only with splinePhase on. Amplitudes and RMS
    // come back as stored, returned by value.
    if (IsPhase(curve) && settings_.splinePhase) {
        return analysis::UnwrapDegrees(values);
    }
    return values;
}

int RazgonModel::NearestPoint(double rpm) const {
    // A linear scan, so the speeds may be in any order. The strict comparison keeps the earlier
    // index on a tie: speeds 1000 and 1200 with rpm 1100 give 0.
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < PointCount(); ++i) {
        const double d = std::fabs(record_.speeds[static_cast<std::size_t>(i)] - rpm);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::uint32_t RazgonModel::Quantity(int index) const {
    if (index < 0 || index >= ChannelCount()) {
        return common::kQuantityVelocity;
    }
    // The code is read in host byte order. Only a value listed in kQuantityOrder is taken;
    // anything else, zero included, falls back to velocity.
    std::uint32_t code = 0;
    std::memcpy(&code, record_.channels[static_cast<std::size_t>(index)].params.data(), 4);
    for (std::uint32_t known : common::kQuantityOrder) {
        if (code == known) {
            return code;
        }
    }
    return common::kQuantityVelocity;
}

std::vector<std::string> RazgonModel::Readout(int index, int point, const std::string& unit) const {
    std::vector<std::string> lines;
    if (index < 0 || index >= ChannelCount() || point < 0 || point >= PointCount()) {
        return lines;
    }
    // A curve computed in the program may hold fewer values than there are speeds: its missing points
    // show no number.
    const auto at = [&](RazgonCurve c) {
        const std::vector<double> curve = DisplayCurve(index, c);
        return static_cast<std::size_t>(point) < curve.size()
                   ? Compact(curve[static_cast<std::size_t>(point)])
                   : std::string();
    };
    lines.push_back(Compact(record_.speeds[static_cast<std::size_t>(point)]) + UiText(text::kRunUpRpmUnit));
    static constexpr int kOrderTexts[] = {text::kRunUpOrder1, text::kRunUpOrder2, text::kRunUpOrder3};
    // The enum places order h+1's amplitude at 2h and its phase at 2h+1. For example, h = 1 reads
    // curves 2 and 3 for the second-order line.
    for (int h = 0; h < 3; ++h) {
        const auto amplitude = static_cast<RazgonCurve>(2 * h);
        const auto phase = static_cast<RazgonCurve>(2 * h + 1);
        lines.push_back(UiText(kOrderTexts[h]) + at(amplitude) + " " + unit + "  " + at(phase) +
                        UiText(text::kRunUpDegrees));
    }
    lines.push_back(UiText(text::kRunUpRmsReadout) + at(RazgonCurve::kRms) + " " + unit);
    return lines;
}

std::string RazgonModel::CopyTable(int index, const std::string& unit) const {
    std::string out;
    if (index < 0 || index >= ChannelCount()) {
        return out;
    }
    out += UiText(text::kRunUpTableRpm);
    static constexpr int kHeads[] = {text::kRunUpTableA1, text::kRunUpTableF1, text::kRunUpTableA2,
                                     text::kRunUpTableF2, text::kRunUpTableA3, text::kRunUpTableF3};
    // Only the amplitude columns (even k) carry the unit; phase headings stay bare.
    for (int k = 0; k < 6; ++k) {
        out += '\t';
        out += UiText(kHeads[k]);
        if (k % 2 == 0) {
            out += unit;
        }
    }
    out += '\t' + UiText(text::kRunUpTableRms) + unit + "\r\n";
    std::array<std::vector<double>, archive::kRazgonCurveCount> curves;
    // Columns follow the enum order, which matches the six headings above and then RMS.
    for (int k = 0; k < archive::kRazgonCurveCount; ++k) {
        curves[static_cast<std::size_t>(k)] = DisplayCurve(index, static_cast<RazgonCurve>(k));
    }
    for (int i = 0; i < PointCount(); ++i) {
        out += Exact(record_.speeds[static_cast<std::size_t>(i)]);
        for (const std::vector<double>& curve : curves) {
            out += '\t';
            // A missing value leaves an empty cell between the tabs, so later columns stay
            // aligned.
            if (static_cast<std::size_t>(i) < curve.size()) {
                out += Exact(curve[static_cast<std::size_t>(i)]);
            }
        }
        out += "\r\n";
    }
    return out;
}

std::filesystem::path RazgonModel::Save(const std::filesystem::path& machineDirectory, double moment) const {
    if (!CanSave()) {
        // A record that cannot be saved raises the same exception type as a failed write, so the
        // caller handles both cases in one place.
        throw archive::EFailOpenFile("Ops !");
    }
    // Moment and direction are set on a copy; the held record keeps its own.
    archive::RazgonRecord record = record_;
    record.moment = moment;
    record.runUp = archive::TRazgonFile::IsRunUp(record.speeds);
    return archive::TRazgonFile::WriteNew(machineDirectory, record);
}

}  // namespace velmar::ui

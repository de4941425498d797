/*
 * Turns the diagnosis of archive measurements into display strings. BuildReport opens a
 * measurement file, diagnoses it with spectra kept, and fills the caption, speed, zone limits,
 * summary and per-channel rows. Each finding line carries channel and finding indices back into
 * report.diagnosis, which SpectrumOfFinding uses to pick the spectrum and marks. BuildHistory
 * diagnoses every measurement child of a machine without spectra and sorts the rows by time.
 * ReportText and HistoryText flatten the results into tab-separated text, with a comma as the
 * decimal separator throughout.
 */
#include "ui/diagnosis/DiagnosisModel.hpp"

#include <algorithm>
#include <cstdio>

#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/codec/DayCount.hpp"
#include "diagnosis/DiagnosisTexts.hpp"
#include "diagnosis/MeasurementInputs.hpp"

namespace velmar::ui {

namespace {

using diagnosis::DiagnosisText;
namespace dtext = diagnosis::text;

// Russian decimals: a comma.
std::string Decimal(double v, int digits) {
    char buffer[64];
    // For example, Decimal(24.6, 2) prints "24.60", and the replace turns it into "24,60"; a
    // result longer than the buffer is cut by snprintf.
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
    std::string s = buffer;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// A format of the diagnosis texts with its %s and %d filled in order.
std::string Fill(std::string format, const std::vector<std::string>& args) {
    // Each argument replaces the next %s or %d found after the previous replacement, and other %
    // sequences are skipped. Because from moves past the inserted text, a % inside an argument is
    // never taken as a placeholder. Surplus arguments are dropped, and surplus placeholders stay
    // in the text. For example, Fill("a %s b %d", {"x", "7"}) gives "a x b 7".
    std::size_t from = 0;
    for (const std::string& arg : args) {
        std::size_t at = format.find('%', from);
        while (at != std::string::npos && at + 1 < format.size() && format[at + 1] != 's' &&
               format[at + 1] != 'd') {
            at = format.find('%', at + 1);
        }
        if (at == std::string::npos) {
            break;
        }
        format.replace(at, 2, arg);
        from = at + arg.size();
    }
    return format;
}

std::string EvidenceLine(const diagnosis::Evidence& e) {
    // The velocity spectrum gets two decimals in mm/s; any other spectrum gets three decimals in
    // m/s². The order is shown only when it is positive.
    const bool velocity = e.spectrum == diagnosis::EvidenceSpectrum::kVelocity;
    std::string line = e.label + " — " + Decimal(e.frequencyHz, 2) + " Гц";
    if (e.order > 0) {
        line += " (" + Decimal(e.order, 2) + "×)";
    }
    line += ", " + Decimal(e.amplitude, velocity ? 2 : 3) + (velocity ? " мм/с" : " м/с²");
    line += " — " + DiagnosisText(velocity ? dtext::kEvidenceVelocity : dtext::kEvidenceEnvelope);
    return line;
}

std::optional<diagnosis::Diagnosis> DiagnoseNode(const analysis::TransformEngine& engine,
                                                 archive::TZamerDBLevel& measurement, bool keepSpectra) {
    // Returns nullopt only when opening the file throws EFailOpenFile; exceptions from reading the
    // inputs or diagnosing reach the caller. keepSpectra must be true for SpectrumOfFinding to
    // have spectra to show.
    try {
        archive::TZamerFile file = archive::TZamerFile::OpenFile(measurement.GetPath());
        const diagnosis::MeasurementInputs inputs =
            diagnosis::ReadMeasurementInputs(file, measurement.Machine());
        diagnosis::DiagnoseOptions options;
        options.keepSpectra = keepSpectra;
        return diagnosis::Diagnose(engine, inputs.channels, inputs.machine, options);
    } catch (const archive::EFailOpenFile&) {
        return std::nullopt;
    }
}

std::string FaultList(const diagnosis::Diagnosis& d) {
    std::string out;
    // Uses the diagnosis-wide findings, not the per-channel ones, so the report summary and the
    // history agree.
    for (const diagnosis::Finding& f : d.findings) {
        out += (out.empty() ? "" : ", ") + diagnosis::FaultName(f.fault);
    }
    return out.empty() ? DiagnosisText(dtext::kNoFindings) : out;
}

}  // namespace

DiagnosisReport BuildReport(const analysis::TransformEngine& engine, archive::TZamerDBLevel& measurement) {
    DiagnosisReport report;
    // The caption is filled before the file is read, so even an unreadable measurement gets a
    // titled report.
    report.caption = Fill(DiagnosisText(dtext::kReportCaption), {measurement.GetName()});
    std::optional<diagnosis::Diagnosis> d = DiagnoseNode(engine, measurement, true);
    // On failure, read stays false, the rows, speed and limits stay empty, and only the summary
    // explains. The dialog relies on the empty speed and limits to skip those labels.
    if (!d) {
        report.summary = DiagnosisText(dtext::kNotAMeasurement);
        return report;
    }
    report.read = true;
    // The diagnosis is moved into the report. The indices in FindingLine and the Series pointers
    // from SpectrumOfFinding refer to this copy, so the report must outlive them.
    report.diagnosis = std::move(*d);
    const diagnosis::Diagnosis& dg = report.diagnosis;
    report.speed = dg.runningSpeedHz
                       ? Fill(DiagnosisText(dtext::kRunningSpeed),
                              {Decimal(*dg.runningSpeedHz, 2), diagnosis::SpeedSourceName(dg.speedSource)})
                       : DiagnosisText(dtext::kNoRunningSpeed);
    report.limits =
        Fill(DiagnosisText(dtext::kZoneLimits),
             {std::to_string(dg.group),
              DiagnosisText(dg.foundation == diagnosis::Foundation::kRigid ? dtext::kFoundationRigid
                                                                           : dtext::kFoundationFlexible),
              Decimal(dg.limits.ab, 1), Decimal(dg.limits.bc, 1), Decimal(dg.limits.cd, 1)});
    report.summary = FaultList(dg);
    for (std::size_t ci = 0; ci < dg.channels.size(); ++ci) {
        const diagnosis::ChannelDiagnosis& c = dg.channels[ci];
        ReportRow row;
        row.name = c.name;
        // RMS and zone are filled only when both exist. Otherwise rms stays empty, zoneIndex stays
        // -1, and the zone column shows the channel's note instead.
        if (c.rmsVelocity && c.zone) {
            row.rms = Decimal(*c.rmsVelocity, 2);
            row.zone = diagnosis::ZoneMeaning(*c.zone);
            row.zoneIndex = static_cast<int>(*c.zone);
        } else {
            row.zone = diagnosis::NoteText(c.note);
        }
        for (std::size_t fi = 0; fi < c.findings.size(); ++fi) {
            const diagnosis::Finding& f = c.findings[fi];
            FindingLine line;
            line.title =
                diagnosis::FaultName(f.fault) + ": " +
                Fill(DiagnosisText(dtext::kSeverity), {Decimal(f.severity, 2), Decimal(f.confidence, 2)});
            // Only bearing findings with a positive defect order get that order appended to the
            // title.
            if (f.fault == diagnosis::Fault::kBearing && f.defectOrder > 0) {
                line.title +=
                    "; " + Fill(DiagnosisText(dtext::kBearingUnknownOrder), {Decimal(f.defectOrder, 2)});
            }
            for (const diagnosis::Evidence& e : f.evidence) {
                line.evidence.push_back(EvidenceLine(e));
            }
            // Rows are built one per channel in the diagnosis order, so these two indices find the
            // same finding again in report.diagnosis.
            line.channelIndex = ci;
            line.findingIndex = fi;
            row.findings.push_back(std::move(line));
        }
        report.rows.push_back(std::move(row));
    }
    return report;
}

std::string ReportText(const DiagnosisReport& report) {
    // Lays out the caption, speed, limits and summary on one line each, then a blank line and a
    // column header. Findings are indented by one tab and their evidence by two.
    std::string out =
        report.caption + "\n" + report.speed + "\n" + report.limits + "\n" + report.summary + "\n\n";
    out += DiagnosisText(dtext::kColumnChannel) + "\t" + DiagnosisText(dtext::kColumnRms) + "\t" +
           DiagnosisText(dtext::kColumnZone) + "\n";
    for (const ReportRow& row : report.rows) {
        out += row.name + "\t" + row.rms + "\t" + row.zone + "\n";
        for (const FindingLine& f : row.findings) {
            out += "\t" + f.title + "\n";
            for (const std::string& e : f.evidence) {
                out += "\t\t" + e + "\n";
            }
        }
    }
    return out;
}

std::optional<FindingSpectrum> SpectrumOfFinding(const DiagnosisReport& report, const FindingLine& line) {
    const auto& channels = report.diagnosis.channels;
    // Out-of-range indices give nullopt rather than indexing past the channels or findings.
    if (line.channelIndex >= channels.size() ||
        line.findingIndex >= channels[line.channelIndex].findings.size()) {
        return std::nullopt;
    }
    const diagnosis::ChannelDiagnosis& c = channels[line.channelIndex];
    const diagnosis::Finding& f = c.findings[line.findingIndex];
    if (f.evidence.empty()) {
        return std::nullopt;
    }
    // Only the first evidence picks the spectrum: envelope if it lies there, velocity otherwise.
    // All marks are copied whatever their spectrum.
    const bool envelope = f.evidence.front().spectrum == diagnosis::EvidenceSpectrum::kEnvelope;
    FindingSpectrum s;
    s.spectrum = envelope ? &c.envelopeSpectrum : &c.velocitySpectrum;
    // An empty spectrum also gives nullopt, so the plot never receives a series without points.
    if (s.spectrum->Count() == 0) {
        return std::nullopt;
    }
    s.title = c.name + " — " + diagnosis::FaultName(f.fault) + " (" +
              DiagnosisText(envelope ? dtext::kEvidenceEnvelope : dtext::kEvidenceVelocity) + ")";
    s.unit = envelope ? "м/с²" : "мм/с";
    s.marks = f.evidence;
    return s;
}

std::vector<HistoryRow> BuildHistory(const analysis::TransformEngine& engine,
                                     archive::TAgregatDBLevel& machine) {
    std::vector<HistoryRow> rows;
    // Children are loaded first so that ChildCount covers them. Children that are not measurements
    // are skipped and give no row.
    machine.EnsureChildren();
    for (int i = 0; i < machine.ChildCount(); ++i) {
        auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(machine.ChildAt(i));
        if (measurement == nullptr) {
            continue;
        }
        HistoryRow row;
        row.moment = measurement->GetDateTime();
        const common::CivilTime t = common::DecodeDayCount(row.moment);
        char buffer[32];
        // Prints the decoded day count zero-padded as day.month.year hour:minute.
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour,
                      t.minute);
        row.date = buffer;
        const std::optional<diagnosis::Diagnosis> d = DiagnoseNode(engine, *measurement, false);
        if (!d) {
            row.findings = DiagnosisText(dtext::kNotAMeasurement);
        } else {
            // Without a worst zone, the row's zone stays empty and zoneIndex stays -1.
            if (d->worstZone) {
                row.zone = std::string(diagnosis::ZoneLetter(*d->worstZone));
                row.zoneIndex = static_cast<int>(*d->worstZone);
            }
            row.findings = FaultList(*d);
        }
        rows.push_back(std::move(row));
    }
    // The stable sort keeps archive order among equal moments.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const HistoryRow& a, const HistoryRow& b) { return a.moment < b.moment; });
    return rows;
}

std::string HistoryText(const std::vector<HistoryRow>& rows) {
    // A header line followed by one tab-separated line per row, in the given order.
    std::string out = DiagnosisText(dtext::kColumnDate) + "\t" + DiagnosisText(dtext::kColumnZone) + "\t" +
                      DiagnosisText(dtext::kColumnFindings) + "\n";
    for (const HistoryRow& r : rows) {
        out += r.date + "\t" + r.zone + "\t" + r.findings + "\n";
    }
    return out;
}

}  // namespace velmar::ui

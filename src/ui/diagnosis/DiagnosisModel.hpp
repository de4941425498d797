#pragma once
// What the diagnosis windows show, decided without Qt: the report of one measurement (per point and
// direction the RMS and its zone, the findings in words with their evidence), its plain text for the
// clipboard and the printer, the spectrum and marks a finding opens on, and the history of a machine.

#include <optional>
#include <string>
#include <vector>

#include "analysis/engine/TransformEngine.hpp"
#include "diagnosis/Diagnosis.hpp"

namespace velmar::archive {
class TAgregatDBLevel;
class TZamerDBLevel;
}  // namespace velmar::archive

namespace velmar::ui {

struct FindingLine {
    std::string title;  // "Дисбаланс: серьёзность 0,99, уверенность 0,97"
    std::vector<std::string> evidence;  // "1× — 24,60 Гц, 8,72 мм/с (спектр виброскорости)"
    std::size_t channelIndex = 0;  // into DiagnosisReport::diagnosis.channels
    std::size_t findingIndex = 0;
};

struct ReportRow {
    std::string name;
    std::string rms;     // "6,19", empty without one
    std::string zone;    // "D — недопустимая вибрация", or the note
    int zoneIndex = -1;  // 0 .. 3 (A .. D), -1 none
    std::vector<FindingLine> findings;
};

struct DiagnosisReport {
    bool read = false;  // false: the measurement could not be read (the rows are empty)
    std::string caption;
    std::string speed;  // "Частота вращения 24,60 Гц (по паспорту)"
    std::string limits;  // "Группа 2, фундамент жёсткий: границы зон 1,4, 2,8, 4,5 мм/с"
    std::string summary;  // the findings of the measurement, or "Дефектов не обнаружено"
    std::vector<ReportRow> rows;
    diagnosis::Diagnosis diagnosis;
};

DiagnosisReport BuildReport(const analysis::TransformEngine& engine, archive::TZamerDBLevel& measurement);

// The report as text: a heading, then one line per channel and its findings with their evidence.
std::string ReportText(const DiagnosisReport& report);

// The spectrum a finding lies on and where its evidence is, for the window that shows them.
struct FindingSpectrum {
    std::string title;
    std::string unit;
    const analysis::Series* spectrum = nullptr;
    std::vector<diagnosis::Evidence> marks;
};
std::optional<FindingSpectrum> SpectrumOfFinding(const DiagnosisReport& report, const FindingLine& line);

struct HistoryRow {
    double moment = 0;
    std::string date;
    std::string zone;  // the worst zone, letter
    int zoneIndex = -1;
    std::string findings;  // fault names joined by ", ", or "Дефектов не обнаружено"
};

// Every measurement of the machine, oldest first.
std::vector<HistoryRow> BuildHistory(const analysis::TransformEngine& engine,
                                     archive::TAgregatDBLevel& machine);
std::string HistoryText(const std::vector<HistoryRow>& rows);

}  // namespace velmar::ui

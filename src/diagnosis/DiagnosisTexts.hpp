#pragma once
// The Russian texts of the diagnosis: names of faults, zones, directions of evidence, notes. Ids 44000 ..
// 44999 are this layer's own; they are looked up in the program's string table first, so that a
// translation there wins.

#include <string>

#include "diagnosis/Diagnosis.hpp"

namespace velmar::diagnosis {

namespace text {
inline constexpr int kChannel = 44000;           // "Канал %d"
inline constexpr int kFaultFirst = 44010;        // + Fault, in enum order
inline constexpr int kZoneFirst = 44020;         // + Zone: what the zone means
inline constexpr int kSpeedSourceFirst = 44030;  // + SpeedSource
inline constexpr int kNoteTachometer = 44040;
inline constexpr int kNoteNotVibration = 44041;
inline constexpr int kNoteEnvelopeOnly = 44042;
inline constexpr int kNoteNoVelocity = 44043;
inline constexpr int kNoFindings = 44044;
inline constexpr int kSeverity = 44045;             // "серьёзность %s, уверенность %s"
inline constexpr int kEvidenceVelocity = 44046;     // "спектр виброскорости"
inline constexpr int kEvidenceEnvelope = 44047;     // "спектр огибающей"
inline constexpr int kBearingUnknownOrder = 44048;  // "тон огибающей %s× оборотной"
inline constexpr int kRunningSpeed = 44049;         // "Частота вращения %s Гц (%s)"
inline constexpr int kNoRunningSpeed = 44050;
inline constexpr int kZoneLimits = 44051;  // "Группа %d, фундамент %s: границы зон %s, %s, %s мм/с"
inline constexpr int kFoundationRigid = 44052;
inline constexpr int kFoundationFlexible = 44053;
inline constexpr int kReportCaption = 44054;   // "Диагностика: %s"
inline constexpr int kHistoryCaption = 44055;  // "Экспертная система: %s"
inline constexpr int kColumnChannel = 44056;
inline constexpr int kColumnRms = 44057;
inline constexpr int kColumnZone = 44058;
inline constexpr int kColumnFindings = 44059;
inline constexpr int kColumnDate = 44060;
inline constexpr int kCopy = 44061;
inline constexpr int kPrint = 44062;
inline constexpr int kClose = 44063;
inline constexpr int kOpenSpectrumHint = 44064;
inline constexpr int kNoMeasurements = 44065;
inline constexpr int kNotAMeasurement = 44066;
inline constexpr int kColumnMeasurement = 44067;
inline constexpr int kTrend = 44068;
}  // namespace text

std::string DiagnosisText(int id);

std::string FaultName(Fault fault);
std::string ZoneMeaning(Zone zone);
std::string SpeedSourceName(SpeedSource source);
// The note of a channel (its English key from ChannelDiagnosis::note) in Russian.
std::string NoteText(const std::string& note);

}  // namespace velmar::diagnosis

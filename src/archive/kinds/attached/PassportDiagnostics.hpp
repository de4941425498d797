#pragma once
// What the automatic diagnosis reads from a machine passport: the size group and foundation the severity
// zones depend on, the rolling bearing's geometry its defect frequencies follow from, and the nominal
// running speed of a passport in the INI form (the binary form keeps speeds in value 3).
//
// Binary form: two values that no passport of other origin uses (docs/passport-values.md):
//   240  machine class, 2 bytes: group (1 large, 2 medium), foundation (0 rigid, 1 flexible)
//   241  bearing, 4 Real48: number of rolling elements, rolling-element diameter (mm), pitch diameter (mm),
//        contact angle (degrees)
// INI form: section "Диагностика" with the keys named below (numbers with "." or ",").

#include <optional>
#include <string>

namespace velmar::common {
class IniFile;
}

namespace velmar::archive {

class TPspDBLevel;

struct PassportDiagnostics {
    std::optional<int> group;       // 1 or 2
    std::optional<int> foundation;  // 0 rigid, 1 flexible
    std::optional<int> rollingElements;
    std::optional<double> rollerDiameterMm;
    std::optional<double> pitchDiameterMm;
    std::optional<double> contactAngleDeg;
    std::optional<double> shaftSpeedRpm;

    bool HasBearing() const { return rollingElements && rollerDiameterMm && pitchDiameterMm; }
};

inline constexpr int kPspValueMachineClass = 240;
inline constexpr int kPspValueBearing = 241;

inline constexpr char kPspSectionDiagnostics[] = "Диагностика";
inline constexpr char kPspKeyGroup[] = "ГруппаМашины";
inline constexpr char kPspKeyFoundation[] = "Фундамент";
inline constexpr char kPspKeyRollingElements[] = "ЧислоТелКачения";
inline constexpr char kPspKeyRollerDiameter[] = "ДиаметрТелКачения";
inline constexpr char kPspKeyPitchDiameter[] = "ДиаметрОкружностиЦентров";
inline constexpr char kPspKeyContactAngle[] = "УголКонтакта";
inline constexpr char kPspKeyShaftSpeed[] = "ЧастотаВращения";

// The entries of the passport; a value out of its range is left out. The shaft speed is value 3's first
// speed for the binary form.
PassportDiagnostics ReadPassportDiagnostics(const TPspDBLevel& passport);
PassportDiagnostics ReadPassportDiagnostics(const common::IniFile& ini);

// The entries into an INI passport (what is not set is removed); the caller writes the file.
void WritePassportDiagnostics(common::IniFile& ini, const PassportDiagnostics& entries);

// The bytes of the two binary values (empty when nothing of theirs is set), for a writer of the binary form.
std::string MachineClassValue(const PassportDiagnostics& entries);
std::string BearingValue(const PassportDiagnostics& entries);

}  // namespace velmar::archive

/*
 * Reads a machine passport's diagnostic values from its INI form or from its binary records, and
 * writes them back as INI keys or as binary record bytes. Each value read passes a range check;
 * one that fails is left unset rather than clamped, so the result holds only usable numbers. Unset
 * fields delete their INI keys on writing, and some take fill values in the binary records.
 */
#include "archive/kinds/attached/PassportDiagnostics.hpp"

#include <cmath>

#include "archive/kinds/attached/PspDBLevel.hpp"
#include "common/codec/Numbers.hpp"
#include "common/codec/Real48.hpp"
#include "common/io/IniFile.hpp"

namespace velmar::archive {

namespace {

// NaN, infinities, zero and negatives are unset, and so is the -1 default of a missing key.
std::optional<double> Positive(double v) {
    return std::isfinite(v) && v > 0.0 ? std::optional<double>(v) : std::nullopt;
}

std::optional<int> Group(long v) {
    return v == 1 || v == 2 ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
}

std::optional<int> FoundationCode(long v) {
    return v == 0 || v == 1 ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
}

std::optional<int> Elements(double v) {
    return std::isfinite(v) && v >= 3 && v <= 1000 && v == std::floor(v)
               ? std::optional<int>(static_cast<int>(v))
               : std::nullopt;
}

// Accepts from 0 up to, but not including, 90 degrees.
std::optional<double> Angle(double v) {
    return std::isfinite(v) && v >= 0.0 && v < 90.0 ? std::optional<double>(v) : std::nullopt;
}

// Returned as a string so that BearingValue can build its record by concatenation.
std::string Real(double v) {
    const common::Real48Bytes b = common::DoubleToReal48(v);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// The caller must make sure the real lies wholly within the bytes read; ReadPassportDiagnostics
// reads at offset 18 only after getting at least 24 bytes.
double RealAt(const TPspDBLevel::ValueBuffer& buffer, std::size_t offset) {
    common::Real48Bytes b{};
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = buffer[offset + i];
    }
    return common::Real48ToDouble(b);
}

}  // namespace

PassportDiagnostics ReadPassportDiagnostics(const TPspDBLevel& passport) {
    if (passport.GetForm() == TPspDBLevel::Form::Ini) {
        return ReadPassportDiagnostics(common::IniFile(passport.GetPath()));
    }
    PassportDiagnostics d;
    TPspDBLevel::ValueBuffer buffer;
    // Values are taken only when the record holds every byte they occupy; otherwise they stay
    // unset.
    if (passport.PassportValue(kPspValueMachineClass, buffer) >= 2) {
        d.group = Group(buffer[0]);
        d.foundation = FoundationCode(buffer[1]);
    }
    if (passport.PassportValue(kPspValueBearing, buffer) >= 24) {
        d.rollingElements = Elements(RealAt(buffer, 0));
        d.rollerDiameterMm = Positive(RealAt(buffer, 6));
        d.pitchDiameterMm = Positive(RealAt(buffer, 12));
        d.contactAngleDeg = Angle(RealAt(buffer, 18));
    }
    if (const auto rpm = passport.ShaftSpeedRpm(1)) {
        d.shaftSpeedRpm = Positive(*rpm);
    }
    return d;
}

PassportDiagnostics ReadPassportDiagnostics(const common::IniFile& ini) {
    PassportDiagnostics d;
    const char* s = kPspSectionDiagnostics;
    // -1 fails every check below, so a missing key leaves its field unset.
    constexpr long kMissing = -1;
    d.group = Group(ini.ReadInteger(s, kPspKeyGroup, kMissing));
    d.foundation = FoundationCode(ini.ReadInteger(s, kPspKeyFoundation, kMissing));
    d.rollingElements = Elements(common::ReadIniReal(ini, s, kPspKeyRollingElements, -1));
    d.rollerDiameterMm = Positive(common::ReadIniReal(ini, s, kPspKeyRollerDiameter, -1));
    d.pitchDiameterMm = Positive(common::ReadIniReal(ini, s, kPspKeyPitchDiameter, -1));
    d.contactAngleDeg = Angle(common::ReadIniReal(ini, s, kPspKeyContactAngle, -1));
    d.shaftSpeedRpm = Positive(common::ReadIniReal(ini, s, kPspKeyShaftSpeed, -1));
    return d;
}

// Each unset field deletes its key, so an old value left in the file cannot be read back later.
void WritePassportDiagnostics(common::IniFile& ini, const PassportDiagnostics& e) {
    const char* s = kPspSectionDiagnostics;
    const auto number = [&](const char* key, const std::optional<double>& v) {
        if (v) {
            ini.WriteString(s, key, common::FormatRealExact(*v));
        } else {
            ini.DeleteKey(s, key);
        }
    };
    const auto integer = [&](const char* key, const std::optional<int>& v) {
        if (v) {
            ini.WriteInteger(s, key, *v);
        } else {
            ini.DeleteKey(s, key);
        }
    };
    integer(kPspKeyGroup, e.group);
    integer(kPspKeyFoundation, e.foundation);
    integer(kPspKeyRollingElements, e.rollingElements);
    number(kPspKeyRollerDiameter, e.rollerDiameterMm);
    number(kPspKeyPitchDiameter, e.pitchDiameterMm);
    number(kPspKeyContactAngle, e.contactAngleDeg);
    number(kPspKeyShaftSpeed, e.shaftSpeedRpm);
}

std::string MachineClassValue(const PassportDiagnostics& e) {
    if (!e.group && !e.foundation) {
        return {};
    }
    // Group unset with foundation 1 gives bytes 2, 1; group 1 with foundation unset gives 1, 0.
    std::string bytes(2, '\0');
    bytes[0] = static_cast<char>(e.group.value_or(2));
    bytes[1] = static_cast<char>(e.foundation.value_or(0));
    return bytes;
}

std::string BearingValue(const PassportDiagnostics& e) {
    if (!e.HasBearing()) {
        return {};
    }
    // Four reals in the order and at the offsets ReadPassportDiagnostics reads them; a missing
    // contact angle is written as 0.
    return Real(*e.rollingElements) + Real(*e.rollerDiameterMm) + Real(*e.pitchDiameterMm) +
           Real(e.contactAngleDeg.value_or(0.0));
}

}  // namespace velmar::archive

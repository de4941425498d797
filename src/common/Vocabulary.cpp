/*
 * Gives display names and units for data-kind and quantity codes, the unit of a kind's horizontal
 * axis, and the factor a value is scaled by for display. Names come from the string table by id;
 * the built-in text here is used when an id is 0 or the table returns nothing. Units and factors
 * also depend on the caller's ViewSettings.
 */
#include "common/Vocabulary.hpp"

#include "common/StringTable.hpp"
#include "common/TextIds.hpp"

namespace velmar::common {
namespace {

// One row per single kind bit: its string-table ids and the fallback full and short names.
struct KindEntry {
    std::uint32_t code;
    int nameId;
    int shortId;
    const char* name;
    const char* shortName;
};

// Built-in defaults; the string table replaces them when it has the id.
constexpr KindEntry kKinds[] = {
    {1, text::kKindNameRms, text::kKindShortRms, "СКЗ", "СКЗ"},
    {2, text::kKindNameSignal, text::kKindShortSignal, "Сигнал", "СИГ"},
    {4, text::kKindNameSpectrum, text::kKindShortSpectrum, "Спектр всего сигнала", "СП"},
    {8, text::kKindNamePowerSpectrum, text::kKindShortPowerSpectrum, "Спектр мощности", "СПМ"},
    {16, text::kKindNamePartSpectrum, text::kKindShortPartSpectrum, "Спектр части сигнала", "СПФ"},
    {512, text::kKindNameEnvelope, text::kKindShortEnvelope, "Огибающая", "ОГ"},
    {32, text::kKindNameEnvelopeSpectrum, text::kKindShortEnvelopeSpectrum, "Спектр огибающей", "СПО"},
    {64, text::kKindNameHarmonics, text::kKindShortHarmonics, "Гармоники", "ГАР"},
    {128, text::kKindNameCepstrum, text::kKindShortCepstrum, "Кепстр", "КЕП"},
    {256, text::kKindNameBandPower, text::kKindShortBandPower, "Мощность в полосе", "МП"},
};

struct QuantityEntry {
    std::uint32_t code;
    int nameId;  // 0: a fixed text
    const char* name;
    int unitId;
    const char* unit;
};

// Rows with nameId 0 always use the text here. The last two rows have an empty name, so
// QuantityName gives "" for 256 and 4096 while QuantityUnit still gives a unit.
constexpr QuantityEntry kQuantities[] = {
    {4, text::kQuantityNameAcceleration, "Виброускорение", text::kUnitAcceleration, "м/c2"},
    {2, text::kQuantityNameVelocity, "Виброскорость", text::kUnitVelocity, "мм/c"},
    {1, text::kQuantityNameDisplacement, "Виброперемещение", text::kUnitDisplacement, "мкм"},
    {16, text::kQuantityNameVoltage, "Напряжение", text::kUnitVoltage, "В"},
    {32, text::kQuantityNameCurrent, "Ток", text::kUnitCurrent, "А"},
    {64, text::kQuantityNameResistance, "Сопротивление", text::kUnitResistance, "Ом"},
    {512, text::kQuantityNamePower, "Мощность", text::kUnitPower, "Вт"},
    {1024, 0, "Температура", text::kUnitTemperature, "град"},
    {2048, 0, "Сила", text::kUnitForce, "Н"},
    // Units without a name.
    {256, 0, "", text::kUnitMass, "т"},
    {4096, 0, "", text::kUnitDecibel, "дБ"},
};

// An id of 0 skips the table, and an empty table entry also falls back.
std::string TextOr(int id, const char* fallback) {
    if (id != 0) {
        std::string text = LoadText(id);
        if (!text.empty()) {
            return text;
        }
    }
    return fallback;
}

// Matches the whole code exactly, so a mask of several kinds, such as 6, finds no row and KindName
// returns an empty string.
const KindEntry* FindKind(std::uint32_t code) {
    for (const auto& k : kKinds) {
        if (k.code == code) {
            return &k;
        }
    }
    return nullptr;
}

const QuantityEntry* FindQuantity(std::uint32_t code) {
    for (const auto& q : kQuantities) {
        if (q.code == code) {
            return &q;
        }
    }
    return nullptr;
}

// Mode 0 gives kSineRmsFactor and mode 2 doubles; mode 1 and any other value leave the value
// unchanged.
double ModeFactor(int mode) {
    switch (mode) {
        case 0:
            return kSineRmsFactor;
        case 2:
            return 2.0;
        default:
            return 1.0;
    }
}

}  // namespace

std::string KindName(std::uint32_t kind) {
    const KindEntry* k = FindKind(kind);
    return k ? TextOr(k->nameId, k->name) : std::string();
}

std::string KindShortName(std::uint32_t kind) {
    const KindEntry* k = FindKind(kind);
    return k ? TextOr(k->shortId, k->shortName) : std::string();
}

std::string QuantityName(std::uint32_t quantity) {
    const QuantityEntry* q = FindQuantity(quantity);
    return q ? TextOr(q->nameId, q->name) : std::string();
}

std::string QuantityUnit(std::uint32_t quantity, const ViewSettings& view) {
    // The inch unit is a fixed text that bypasses the string table. An unknown quantity gives "?",
    // unlike the name functions, which give an empty string.
    if (quantity == kQuantityVelocity && view.velocityViewMode == 1) {
        return "дюйм/с";
    }
    const QuantityEntry* q = FindQuantity(quantity);
    return q ? TextOr(q->unitId, q->unit) : std::string("?");
}

std::string AxisUnit(std::uint32_t kind) {
    // A kind in neither domain gets "?".
    if (IsTimeDomain(kind)) {
        return TextOr(text::kUnitSeconds, "с");
    }
    if (IsFrequencyDomain(kind)) {
        return TextOr(text::kUnitHertz, "Гц");
    }
    return "?";
}

bool IsTimeDomain(std::uint32_t kind) {
    return kind == kKindSignal || kind == kKindCepstrum || kind == kKindEnvelope;
}

bool IsFrequencyDomain(std::uint32_t kind) {
    switch (kind) {
        case kKindSpectrum:
        case kKindPowerSpectrum:
        case kKindPartSpectrum:
        case kKindEnvelopeSpectrum:
        case kKindHarmonics:
        case kKindBandPower:
            return true;
        default:
            return false;
    }
}

double DisplayFactor(std::uint32_t kind, std::uint32_t quantity, const ViewSettings& view) {
    const bool inches = view.velocityViewMode == 1;
    // Time-domain data ignores the spectral modes and only converts velocity to inches.
    if (IsTimeDomain(kind)) {
        return (quantity == kQuantityVelocity && inches) ? 1.0 / kMillimetresPerInch : 1.0;
    }
    // Kind 1 (a single RMS value) follows the spectral modes too; callers that show an RMS value as such
    // ask with the signal kind instead.
    switch (quantity) {
        case kQuantityAcceleration:
            return ModeFactor(view.spectrViewModeA);
        // Velocity uses the general SpectrViewMode, not a mode of its own; with mode 2 and inches
        // selected, the factor is 2.0 / kMillimetresPerInch.
        case kQuantityVelocity: {
            const double f = ModeFactor(view.spectrViewMode);
            return inches ? f / kMillimetresPerInch : f;
        }
        case kQuantityDisplacement:
            return ModeFactor(view.spectrViewModeS);
        // Other quantities are shown unscaled.
        default:
            return 1.0;
    }
}

}  // namespace velmar::common

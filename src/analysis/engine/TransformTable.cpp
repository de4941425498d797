/*
 * Reads the conversion chains of an INI file into one flat array of step codes, indexed by source
 * kind, source quantity, target kind and target quantity, and answers lookups from it. Load walks
 * every pair of kind codes whose section exists, reads each quantity-pair key, cuts the value into
 * three-character pieces and stores each as a step code. A second pass then marks the kind and
 * quantity matrices for every slot whose first step is not impossible. Chain and the CanConvert
 * queries turn codes into positions with KindPosition and QuantityPosition, then read the same
 * array. LoadTransformTable clears the table before anything else, so a missing or unreadable file
 * leaves only identities convertible.
 */
#include "analysis/engine/TransformTable.hpp"

#include <algorithm>
#include <charconv>
#include <span>
#include <string>
#include <vector>

#include "analysis/engine/Series.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"

namespace velmar::analysis {
namespace {

// Twelve characters hold four pieces of three, so anything past the twelfth character, such as a
// fifth step, is never read.
constexpr std::size_t kChainTextLength = 12;  // characters of a value that are read: four steps of three
constexpr std::size_t kPieceLength = 3;

struct CodeName {
    std::uint32_t code;
    std::string_view name;
};

constexpr CodeName kKindNames[] = {
    {1, "Skz"},  {2, "Sig"},   {4, "Spc"},   {16, "Spf"},  {32, "Spo"},
    {64, "Gar"}, {128, "Kep"}, {256, "Pwb"}, {512, "Env"},
};

// "Nkt" (128) has a code but no place in the quantity table, so no chain can use it.
constexpr CodeName kQuantityNames[] = {
    {1, "Dis"},  {2, "Vel"},   {4, "Acc"},   {16, "Vlt"},   {32, "Amp"},
    {64, "Oms"}, {128, "Nkt"}, {512, "Wat"}, {1024, "Tmp"}, {2048, "Frc"},
};

struct StepName {
    StepCode code;
    std::string_view name;
};

constexpr StepName kStepNames[] = {
    {StepCode::kIntegrate, "Int"}, {StepCode::kDifferentiate, "Dif"}, {StepCode::kFft, "Bpf"},
    {StepCode::kHarmonics, "Gar"}, {StepCode::kPartSpectrum, "Spf"},  {StepCode::kEnvelopeSpectrum, "Spo"},
    {StepCode::kBandPower, "Pwb"},
};

// An empty view means the code has no name; Load relies on this to skip kinds and quantities
// without a file code.
std::string_view FindName(std::span<const CodeName> names, std::uint32_t code) noexcept {
    for (const CodeName& entry : names) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return {};
}

// Only a..z are folded, so any other byte, including those of multi-byte characters, must match
// exactly; views of different byte length never match.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'a' && ca <= 'z') {
            ca = static_cast<char>(ca - 'a' + 'A');
        }
        if (cb >= 'a' && cb <= 'z') {
            cb = static_cast<char>(cb - 'a' + 'A');
        }
        if (ca != cb) {
            return false;
        }
    }
    return true;
}

// A name is tried first, then a decimal number, which must itself be a listed code. For example, "
// vel " trims to "vel" and matches "Vel", giving 2; "3" is not listed, so it gives nothing; "4x"
// fails because the parse stops before the end.
std::optional<std::uint32_t> ParseCode(std::span<const CodeName> names, std::string_view text) {
    const std::string trimmed = common::TrimSpaces(text);
    for (const CodeName& entry : names) {
        if (EqualsAsciiNoCase(trimmed, entry.name)) {
            return entry.code;
        }
    }
    std::uint32_t number = 0;
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last || trimmed.empty()) {
        return std::nullopt;
    }
    for (const CodeName& entry : names) {
        if (entry.code == number) {
            return number;
        }
    }
    // Kind 8 (power spectrum) has no file code but is a kind all the same.
    if (names.data() == kKindNames && number == common::kKindPowerSpectrum) {
        return number;
    }
    return std::nullopt;
}

// The value cut into characters (UTF-8 sequences), at most `limit` of them.
std::vector<std::string_view> Characters(std::string_view text, std::size_t limit) {
    // The length comes from the lead byte alone, so ASCII and stray continuation bytes count as
    // one character, and a sequence cut off at the end is clipped to the bytes left. "BpfInt"
    // gives six characters, and a three-letter piece in a two-byte script still counts as three.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < limit) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        length = std::min(length, text.size() - i);
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

// This is a row-major index with the four step slots last, so step k sits at Offset + k. With
// counts 10 and 9, (1, 0, 2, 3) gives (((1·9+0)·10+2)·9+3)·4 = 3324.
std::size_t TransformTable::Offset(int sk, int sq, int tk, int tq) noexcept {
    return ((((static_cast<std::size_t>(sk) * kQuantityCount + sq) * kKindCount + tk) * kQuantityCount + tq) *
            kStepCount);
}

// Zero is StepCode::kImpossible, so filling with zero makes every chain impossible, and clearing
// the matrices makes no kind or quantity be offered.
void TransformTable::Clear() {
    table_.fill(0);
    for (auto& row : kindMatrix_) {
        row.fill(false);
    }
    for (auto& row : quantityMatrix_) {
        row.fill(false);
    }
}

void TransformTable::Load(const common::IniFile& ini) {
    Clear();
    for (int sk = 0; sk < kKindCount; ++sk) {
        const std::string_view sourceKind = KindFileCode(common::kKindOrder[sk]);
        for (int tk = 0; tk < kKindCount; ++tk) {
            const std::string_view targetKind = KindFileCode(common::kKindOrder[tk]);
            // A kind without a file code, such as kind 8, has no section name, so its whole block
            // stays impossible.
            if (sourceKind.empty() || targetKind.empty()) {
                continue;
            }
            const std::string section = std::string(sourceKind) + std::string(targetKind);
            if (!ini.SectionExists(section)) {
                continue;
            }
            for (int sq = 0; sq < kQuantityCount; ++sq) {
                for (int tq = 0; tq < kQuantityCount; ++tq) {
                    // Every slot in an existing section starts as kNone. Each branch below that
                    // only continues leaves a no-operation chain; only an explicit kImpossible at
                    // step 0 blocks the conversion.
                    std::uint8_t* steps = &table_[Offset(sk, sq, tk, tq)];
                    for (int k = 0; k < kStepCount; ++k) {
                        steps[k] = static_cast<std::uint8_t>(StepCode::kNone);
                    }
                    // The identity slot stays kNone, not impossible, so the second pass marks a
                    // kind and a quantity as convertible into themselves.
                    if (sk == tk && sq == tq) {
                        continue;
                    }
                    const std::string_view sourceQuantity = QuantityFileCode(common::kQuantityOrder[sq]);
                    const std::string_view targetQuantity = QuantityFileCode(common::kQuantityOrder[tq]);
                    if (sourceQuantity.empty() || targetQuantity.empty()) {
                        steps[0] = static_cast<std::uint8_t>(StepCode::kImpossible);
                        continue;
                    }
                    const std::string key = std::string(sourceQuantity) + std::string(targetQuantity);
                    // The "*" default makes a missing key impossible, while a key present with an
                    // empty value yields no characters and stays a no-operation chain.
                    const std::string value = ini.ReadString(section, key, "*");
                    const std::vector<std::string_view> chars = Characters(value, kChainTextLength);
                    if (chars.empty()) {
                        continue;  // identity: nothing to do
                    }
                    if (chars.size() == 1 && chars[0] == "*") {
                        steps[0] = static_cast<std::uint8_t>(StepCode::kImpossible);
                        continue;
                    }
                    // A trailing piece shorter than three characters is dropped: "BpfIn" stores
                    // only Bpf, and the later slots keep kNone. An unknown piece becomes kNone
                    // too, so the steps after it still run.
                    for (int k = 0; k < kStepCount; ++k) {
                        const std::size_t first = static_cast<std::size_t>(k) * kPieceLength;
                        if (first + kPieceLength > chars.size()) {
                            break;
                        }
                        std::string piece;
                        for (std::size_t c = first; c < first + kPieceLength; ++c) {
                            piece += chars[c];
                        }
                        steps[k] = static_cast<std::uint8_t>(ParseStepCode(piece));
                    }
                }
            }
        }
    }
    // A kind pair is offered when any quantity pair between them has a chain, and a quantity pair
    // when any kind pair does; the matrices do not say that the combination itself converts.
    for (int sk = 0; sk < kKindCount; ++sk) {
        for (int sq = 0; sq < kQuantityCount; ++sq) {
            for (int tk = 0; tk < kKindCount; ++tk) {
                for (int tq = 0; tq < kQuantityCount; ++tq) {
                    if (table_[Offset(sk, sq, tk, tq)] != 0) {
                        kindMatrix_[sk][tk] = true;
                        quantityMatrix_[sq][tq] = true;
                    }
                }
            }
        }
    }
}

StepChain TransformTable::Chain(std::uint32_t sourceKind, std::uint32_t sourceQuantity,
                                std::uint32_t targetKind, std::uint32_t targetQuantity) const noexcept {
    // Starting from all impossible means an unknown code returns a chain that ends at its first
    // step.
    StepChain chain{StepCode::kImpossible, StepCode::kImpossible, StepCode::kImpossible,
                    StepCode::kImpossible};
    const int sk = KindPosition(sourceKind), sq = QuantityPosition(sourceQuantity);
    const int tk = KindPosition(targetKind), tq = QuantityPosition(targetQuantity);
    // A negative position marks a code that is not in the kind or quantity order.
    if (sk < 0 || sq < 0 || tk < 0 || tq < 0) {
        return chain;
    }
    const std::uint8_t* steps = &table_[Offset(sk, sq, tk, tq)];
    for (int k = 0; k < kStepCount; ++k) {
        chain[k] = static_cast<StepCode>(steps[k]);
    }
    return chain;
}

bool TransformTable::CanConvertKind(std::uint32_t sourceKind, std::uint32_t targetKind) const noexcept {
    const int s = KindPosition(sourceKind), t = KindPosition(targetKind);
    return s >= 0 && t >= 0 && kindMatrix_[s][t];
}

bool TransformTable::CanConvertQuantity(std::uint32_t sourceQuantity,
                                        std::uint32_t targetQuantity) const noexcept {
    const int s = QuantityPosition(sourceQuantity), t = QuantityPosition(targetQuantity);
    return s >= 0 && t >= 0 && quantityMatrix_[s][t];
}

bool TransformTable::CanConvert(std::uint32_t sourceKind, std::uint32_t sourceQuantity,
                                std::uint32_t targetKind, std::uint32_t targetQuantity) const noexcept {
    // The identity is answered before the table is read, because an empty or cleared table would
    // otherwise refuse it.
    if (sourceKind == targetKind && sourceQuantity == targetQuantity) {
        return true;
    }
    return Chain(sourceKind, sourceQuantity, targetKind, targetQuantity)[0] != StepCode::kImpossible;
}

TransformTableFile LoadTransformTable(TransformTable& table, const std::filesystem::path& iniDirectory) {
    // The table is cleared before the file is searched for, so every early return leaves only
    // identities. Until a file is found, result.path holds the path that was looked for.
    table.Clear();
    TransformTableFile result;
    result.path = iniDirectory / "PREOBR.INI";
    const std::optional<std::filesystem::path> found = common::FindEntryNoCase(iniDirectory, "PREOBR.INI");
    if (!found) {
        return result;
    }
    std::error_code error;
    // The error_code overload makes a filesystem error count as a missing file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(*found, error)) {
        return result;
    }
    const common::IniFile ini(*found);
    // The path is set to the file found even when parsing fails, so the caller can name it; found
    // stays false in that case.
    result.path = *found;
    if (!ini.Loaded()) {
        return result;
    }
    table.Load(ini);
    result.found = true;
    return result;
}

std::string_view KindFileCode(std::uint32_t kind) noexcept {
    return FindName(kKindNames, kind);
}

std::string_view QuantityFileCode(std::uint32_t quantity) noexcept {
    return FindName(kQuantityNames, quantity);
}

std::optional<std::uint32_t> ParseKindCode(std::string_view text) {
    return ParseCode(kKindNames, text);
}

std::optional<std::uint32_t> ParseQuantityCode(std::string_view text) {
    return ParseCode(kQuantityNames, text);
}

// A piece that is not one of the names, whatever its length, gives kNone, so it becomes a
// no-operation rather than ending the chain.
StepCode ParseStepCode(std::string_view piece) noexcept {
    for (const StepName& entry : kStepNames) {
        if (EqualsAsciiNoCase(piece, entry.name)) {
            return entry.code;
        }
    }
    return StepCode::kNone;
}

}  // namespace velmar::analysis

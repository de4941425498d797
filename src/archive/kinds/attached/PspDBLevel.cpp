/*
 * Builds a machine-passport node from one *.psp file. ReadContents tells the form from the first
 * four bytes and gathers the name, the point count and, for the INI form, the parameter names into
 * a Contents. The private constructor moves these into fields, and LookUpGroup then reads the
 * root's group tables. The binary form keeps the file's bytes so that PassportValue,
 * TechParamNames, GetPassport and ShaftSpeedRpm can read its values later through BinaryValue. The
 * INI form keeps only what was read up front, so those calls give nothing for it beyond the cached
 * names.
 */
#include "archive/kinds/attached/PspDBLevel.hpp"

#include <algorithm>
#include <cstring>

#include "archive/TextIds.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/ExpertSystem.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/Real48.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/IniFile.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// Only these four leading bytes mark the binary form; every other file, including one shorter than
// four bytes, is parsed as INI.
constexpr char kBinarySignature[] = {'P', 'S', 'P', '\\'};
// The machine name is a fixed 20-byte cp1251 field at byte 60 of the header, cut at its first zero
// byte and trimmed of blanks.
constexpr std::size_t kNameOffset = 60;
constexpr std::size_t kNameSize = 20;
// Values are addressed by a 16-bit offset and an 8-bit length: nothing beyond this is ever read.
constexpr std::size_t kBinaryReach = 0xFFFF + 0xFF;
// An INI passport is a page of text; anything this large is not one.
constexpr std::size_t kMaxIniSize = std::size_t{1} << 20;
// MaxTextLength gives this limit for the delete prompt only.
constexpr int kMaxPromptDeleteLength = 55;
// Each text of a PassportRecord takes a 256-byte slot: one length byte and up to 255 characters.
constexpr std::size_t kPassportTextSize = 256;

const char kSectionDesign[] = "ПараметрыКонструкции";
const char kSectionTech[] = "ТехнологическиеПараметры";

// For example, n = 3 gives "Параметр3Наименование".
std::string TechNameKey(int n) {
    return "Параметр" + std::to_string(n) + "Наименование";
}

// Value k of a binary passport held in `bytes`; 0 when absent or outside the bytes.
int BinaryValue(const std::vector<std::uint8_t>& bytes, int k, TPspDBLevel::ValueBuffer& buffer) {
    // The buffer is cleared first, so it is all zeros after any absent result and zero past the
    // length after a present one.
    buffer.fill(0);
    if (k < 0) {
        return 0;
    }
    const std::size_t entry = TPspDBLevel::kBinaryHeaderSize + 3 * static_cast<std::size_t>(k);
    // A file too short to hold entry k gives an absent value instead of reading past the bytes.
    if (entry + 3 > bytes.size()) {
        return 0;
    }
    const std::size_t offset = bytes[entry] | (static_cast<std::size_t>(bytes[entry + 1]) << 8);
    const std::size_t length = bytes[entry + 2];
    // An offset or length of 0 marks an unset value.
    if (offset == 0 || length == 0 || offset + length > bytes.size()) {
        return 0;
    }
    std::memcpy(buffer.data(), bytes.data() + offset, length);
    return static_cast<int>(length);
}

}  // namespace

// Gathered before the node exists, so the name can be handed to the base-class constructor.
struct TPspDBLevel::Contents {
    Form form = Form::Ini;
    std::string name;
    int pointCount = 0;
    std::vector<std::string> iniParamNames;
    std::vector<std::uint8_t> bytes;
};

// Every failure, whether an unreadable file, a short binary header or an INI file naming nothing,
// raises EFailOpenFile with the same no-passport text.
TPspDBLevel::Contents TPspDBLevel::ReadContents(const fs::path& file) {
    // A binary passport is read as far as its values can reach, whatever follows; a text one whole.
    const common::RegularFile opened = common::RegularFile::Open(file);
    const std::optional<std::string> start = opened.ReadPrefix(kBinaryHeaderSize);
    if (!start) {
        throw EFailOpenFile(common::LoadText(text::kNoPassport));
    }
    Contents contents;
    if (start->size() >= sizeof kBinarySignature &&
        std::memcmp(start->data(), kBinarySignature, sizeof kBinarySignature) == 0) {
        // A second read from the start, up to the furthest byte any value can address.
        const std::optional<std::string> all = opened.ReadPrefix(kBinaryReach);
        // The header must be complete, since the name field at bytes 60..79 is read from it
        // without further checks.
        if (!all || all->size() < kBinaryHeaderSize) {
            throw EFailOpenFile(common::LoadText(text::kNoPassport));
        }
        contents.form = Form::Binary;
        contents.bytes.assign(all->begin(), all->end());
        std::string_view field(all->data() + kNameOffset, kNameSize);
        // find gives npos when there is no zero byte; min then keeps all 20 bytes.
        field = field.substr(0, std::min(field.find('\0'), field.size()));
        contents.name = common::TrimSpaces(common::Cp1251ToUtf8(field));
        ValueBuffer value;
        // Value 20 is preferred, and 23 is tried only when 20 is absent. Only the value's first
        // byte is taken, so the count is 0..255.
        if (BinaryValue(contents.bytes, kValuePointCount, value) > 0 ||
            BinaryValue(contents.bytes, kValuePointCountOld, value) > 0) {
            contents.pointCount = value[0];
        }
        return contents;
    }

    // A text passport is read whole, up to 1 MiB; a larger or unreadable file fails.
    const common::FileContent text = opened.ReadWhole(kMaxIniSize);
    if (!text.Ok()) {
        throw EFailOpenFile(common::LoadText(text::kNoPassport));
    }
    const common::IniFile ini = common::IniFile::FromBytes(text.bytes, file);
    const std::string name = ini.ReadString(kSectionDesign, "Наименование", "");
    const std::string brand = ini.ReadString(kSectionDesign, "Марка", "");
    // A file that names no machine type is no passport (a stray or damaged file in PSP).
    if (name.empty() && brand.empty()) {
        throw EFailOpenFile(common::LoadText(text::kNoPassport));
    }
    // For example, name "Насос" and brand "К-90" give "Насос К-90". A brand without a name gives a
    // leading blank.
    contents.name = brand.empty() ? name : name + " " + brand;
    contents.pointCount =
        static_cast<int>(std::clamp(ini.ReadInteger(kSectionDesign, "КоличествоТочекЗамера", 0), 0L, 255L));
    // Names are read in order up to the first missing key. A gap ends the list, so any parameter
    // after it is not seen.
    for (int n = 1; n <= kTechParamCount; ++n) {
        if (!ini.ValueExists(kSectionTech, TechNameKey(n))) {
            break;
        }
        contents.iniParamNames.push_back(ini.ReadString(kSectionTech, TechNameKey(n), ""));
    }
    return contents;
}

// ReadContents runs before any base class is built, so a file that is no passport throws before a
// node exists.
TPspDBLevel::TPspDBLevel(ArchiveContext& context, TDBLevel* parent, const fs::path& file)
    : TPspDBLevel(context, parent, file, ReadContents(file)) {}

TPspDBLevel::TPspDBLevel(ArchiveContext& context, TDBLevel* parent, const fs::path& file, Contents contents)
    : TFileDBLevel(context, parent, file, contents.name),
      form_(contents.form),
      pointCount_(contents.pointCount),
      iniParamNames_(std::move(contents.iniParamNames)),
      bytes_(std::move(contents.bytes)) {
    SetLevel(kLevelFirstStation, kLevelKindMachine);
    SetIconKey("PSP");
    SetFlags(0);
    // This runs last because it needs the parent set by the base constructor; it also decides
    // whether the node is enabled.
    LookUpGroup();
}

void TPspDBLevel::LookUpGroup() {
    // The node stays disabled when the parent is not the program root or when no slot knows the
    // code.
    SetEnabled(false);
    const auto* root = dynamic_cast<const TProgDBLevel*>(Parent());
    if (root == nullptr) {
        return;
    }
    const std::string code = GroupCode();
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        // Slots without a program are skipped, and they do not end the INI search.
        if (!HasProgram(slot)) {
            continue;
        }
        const std::optional<TProgDBLevel::GroupMatch> match = root->FindGroup(slot, code);
        if (match) {
            groupNumber_ = match->number;
            SetEnabled(!match->disabled);
            noPassport_ = match->noPassport;
            return;
        }
        // The INI form asks the first slot only; the binary form the first slot that knows the code.
        if (form_ == Form::Ini) {
            return;
        }
    }
}

std::string TPspDBLevel::GroupCode() const {
    // For example, the file "ab123.psp" gives "AB".
    return common::UpperCase(common::Utf8Prefix(GetPath().filename().string(), 2));
}

bool TPspDBLevel::MatchesGroup(std::string_view code) const {
    // An empty code never matches. A longer code is compared by its first two characters only, so
    // "abx" matches a file starting "AB".
    return !code.empty() && common::EqualsNoCase(GroupCode(), common::Utf8Prefix(code, 2));
}

// INI form: the names cached when the file was read. Binary form: values 70..119 are read on each
// call and converted from cp1251, stopping at the first absent value.
std::vector<std::string> TPspDBLevel::TechParamNames() const {
    if (form_ == Form::Ini) {
        return iniParamNames_;
    }
    std::vector<std::string> names;
    ValueBuffer value;
    for (int n = 1; n <= kTechParamCount; ++n) {
        const int length = PassportValue(kValueFirstTechParamName + n - 1, value);
        if (length == 0) {
            break;
        }
        names.push_back(common::Cp1251ToUtf8(
            std::string_view(reinterpret_cast<const char*>(value.data()), static_cast<std::size_t>(length))));
    }
    return names;
}

// Texts are written at 256-byte strides. INI: each name plus "=000000", converted to cp1251,
// stopping at the first empty name. Binary: each value as stored.
bool TPspDBLevel::GetPassport(PassportRecord& record) const {
    record.fill(0);
    int stored = 0;
    const auto put = [&](std::string_view cp1251) {
        // Longer texts are cut to 255 characters so that the length fits its byte.
        const std::size_t length = std::min<std::size_t>(cp1251.size(), kPassportTextSize - 1);
        std::uint8_t* text = record.data() + kPassportTextSize * static_cast<std::size_t>(stored);
        text[0] = static_cast<std::uint8_t>(length);
        std::memcpy(text + 1, cp1251.data(), length);
        ++stored;
    };
    if (form_ == Form::Ini) {
        for (const std::string& name : iniParamNames_) {
            if (name.empty()) {
                break;
            }
            put(common::Utf8ToCp1251(name + "=000000"));
        }
    } else {
        ValueBuffer value;
        for (int n = 1; n <= kTechParamCount; ++n) {
            const int length = PassportValue(kValueFirstTechParamName + n - 1, value);
            if (length == 0) {
                break;
            }
            put(std::string_view(reinterpret_cast<const char*>(value.data()),
                                 static_cast<std::size_t>(length)));
        }
    }
    // False when nothing was stored; the record is then all zeros.
    return stored > 0;
}

int TPspDBLevel::PassportValue(int k, ValueBuffer& buffer) const {
    if (form_ != Form::Binary) {
        buffer.fill(0);
        return 0;
    }
    return BinaryValue(bytes_, k, buffer);
}

// Value 3 holds three Real48 speeds after one leading byte, with speed k at 1 + 6(k - 1). For
// example, k = 2 reads bytes 7..12, so the value must be at least 13 bytes long. The INI form
// always gives none, because PassportValue returns 0 for it.
std::optional<double> TPspDBLevel::ShaftSpeedRpm(int k) const {
    if (k < 1 || k > 3) {
        return std::nullopt;
    }
    ValueBuffer value;
    const int length = PassportValue(kValueShaftSpeeds, value);
    const std::size_t at = 1 + 6 * static_cast<std::size_t>(k - 1);
    if (length < static_cast<int>(at + 6)) {
        return std::nullopt;
    }
    const double rpm = common::Real48ToDouble(value.data() + at);
    // A speed of 0 is a speed nobody entered.
    if (rpm == 0) {
        return std::nullopt;
    }
    return rpm;
}

int TPspDBLevel::MaxTextLength(int prompt) const {
    if (prompt == kPromptDelete) {
        return kMaxPromptDeleteLength;
    }
    return TFileDBLevel::MaxTextLength(prompt);
}

}  // namespace velmar::archive

// The passport entries of the automatic diagnosis: machine class and bearing geometry in the binary form's
// values 240 and 241, the same in the INI form's section "Диагностика", and values out of range left out.

#include "archive/kinds/attached/PassportDiagnostics.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/kinds/ArchiveKindsSupport.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/Real48.hpp"
#include "common/io/IniFile.hpp"

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;
using test::FixtureArchive;

// Encodes a double in the Real48 form that the binary passport stores its numbers in.
std::string Real(double v) {
    const common::Real48Bytes b = common::DoubleToReal48(v);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Builds a 100-byte header, then `entries` table slots of 3 bytes, then the values appended in
// order. Slot k at 100+3k holds the value's offset, low byte first, and its length. With 242 slots
// the table ends at 100+3*242 = 826, so the first value lands at offset 826 = 0x033A and its slot
// gets 0x3A, 0x03.
std::string BinaryPassport(const std::vector<std::pair<int, std::string>>& values, int entries) {
    std::string bytes(100 + 3 * static_cast<std::size_t>(entries), '\0');
    std::memcpy(bytes.data(), "PSP\\", 4);
    std::memcpy(bytes.data() + 60, "DIAG", 4);
    for (const auto& [k, value] : values) {
        const std::size_t offset = bytes.size();
        bytes += value;
        // A key must be below `entries`, which is why the setup passes 242 to hold slots 240 and
        // 241.
        bytes[100 + 3 * k] = static_cast<char>(offset & 0xFF);
        bytes[101 + 3 * k] = static_cast<char>(offset >> 8);
        bytes[102 + 3 * k] = static_cast<char>(value.size());
    }
    return bytes;
}

class PassportDiagnosticsTest : public ::testing::Test {
  protected:
    // In NS_BIN, value 3 is one byte followed by three Real48 numbers, the first being the 2970
    // speed. Value 240 is group 1 and foundation 1. Value 241 is 9 elements, then roller diameter
    // 12.7, pitch diameter 62.1 and a 15° angle.
    void SetUp() override {
        const fs::path psp = fixture.Plant() / "Psp";
        velmar::test::WriteBytes(psp / "NS_BIN.psp",
                                 BinaryPassport({{3, std::string(1, '\1') + Real(2970) + Real(0) + Real(0)},
                                                 {240, std::string("\1\1", 2)},
                                                 {241, Real(9) + Real(12.7) + Real(62.1) + Real(15)}},
                                                242));
        // A group and an element count out of range; an angle of 90° is no bearing.
        velmar::test::WriteBytes(
            psp / "NS_BAD.psp",
            BinaryPassport(
                {{240, std::string("\3\0", 2)}, {241, Real(2) + Real(12.7) + Real(62.1) + Real(90)}}, 242));
        // The INI passport writes one diameter with a comma and the other with a point, to show
        // both separators are accepted.
        velmar::test::WriteBytes(
            psp / "NS_INI.psp",
            common::Utf8ToCp1251(
                "[ПараметрыКонструкции]\r\nНаименование=Насос\r\n"
                "[Диагностика]\r\nГруппаМашины=1\r\nФундамент=0\r\nЧислоТелКачения=8\r\n"
                "ДиаметрТелКачения=12,7\r\nДиаметрОкружностиЦентров=72.6\r\nУголКонтакта=0\r\n"
                "ЧастотаВращения=740\r\n"));
        // The passports are written before the archive is opened, so the session lists them.
        session = fixture.Open(&ui, nullptr);
    }

    // Looks a passport up by file name in the opened session's root; the name's case differs from
    // the written file in the tests below.
    TPspDBLevel& Passport(std::string_view file) {
        TPspDBLevel* passport = session->Root().FindPassport(file);
        EXPECT_NE(passport, nullptr) << file;
        return *passport;
    }

    FixtureArchive fixture;
    test::ScriptedUi ui;
    std::unique_ptr<ArchiveSession> session;
};

TEST_F(PassportDiagnosticsTest, BinaryForm_readsClassBearingAndSpeed) {
    const PassportDiagnostics d = ReadPassportDiagnostics(Passport("NS_BIN.PSP"));
    EXPECT_EQ(d.group, 1);
    EXPECT_EQ(d.foundation, 1);
    EXPECT_EQ(d.rollingElements, 9);
    // The three bearing numbers are optionals; each must be set before it is dereferenced below.
    ASSERT_TRUE(d.rollerDiameterMm && d.pitchDiameterMm && d.contactAngleDeg);
    EXPECT_NEAR(*d.rollerDiameterMm, 12.7, 1e-9);
    EXPECT_NEAR(*d.pitchDiameterMm, 62.1, 1e-9);
    EXPECT_NEAR(*d.contactAngleDeg, 15.0, 1e-9);
    // The speed comes from value 3, not from the diagnostics entries.
    EXPECT_NEAR(d.shaftSpeedRpm.value_or(0), 2970.0, 1e-9);
    EXPECT_TRUE(d.HasBearing());
}

TEST_F(PassportDiagnosticsTest, BinaryForm_leavesOutValuesOutOfRange) {
    const PassportDiagnostics d = ReadPassportDiagnostics(Passport("NS_BAD.PSP"));
    // Group 3 is out of range and is dropped entirely rather than clamped.
    EXPECT_FALSE(d.group);
    // The foundation byte 0 is still read, even though the group beside it was refused.
    EXPECT_EQ(d.foundation, 0);
    // Two rolling elements are out of range and dropped, and the 90° angle goes too; without them
    // HasBearing is false.
    EXPECT_FALSE(d.rollingElements);
    EXPECT_FALSE(d.contactAngleDeg);
    EXPECT_FALSE(d.HasBearing());
    // NS_BAD has no value 3, so there is no speed.
    EXPECT_FALSE(d.shaftSpeedRpm);
}

TEST_F(PassportDiagnosticsTest, IniForm_readsTheSectionWithEitherDecimalSeparator) {
    const PassportDiagnostics d = ReadPassportDiagnostics(Passport("NS_INI.PSP"));
    EXPECT_EQ(d.group, 1);
    EXPECT_EQ(d.foundation, 0);
    EXPECT_EQ(d.rollingElements, 8);
    // "12,7" with a comma reads the same as a point would.
    EXPECT_NEAR(d.rollerDiameterMm.value_or(0), 12.7, 1e-12);
    EXPECT_NEAR(d.pitchDiameterMm.value_or(0), 72.6, 1e-12);
    EXPECT_NEAR(d.shaftSpeedRpm.value_or(0), 740.0, 1e-12);
}

TEST(PassportDiagnosticsValues, writtenEntriesReadBackAndUnsetOnesAreRemoved) {
    // The starting INI already holds a contact angle, so the round trip can show that an unset
    // field removes its key.
    common::IniFile ini =
        common::IniFile::FromBytes(common::Utf8ToCp1251("[Диагностика]\r\nУголКонтакта=40\r\n"));
    PassportDiagnostics d;
    d.group = 2;
    d.foundation = 1;
    d.rollingElements = 12;
    d.rollerDiameterMm = 9.525;
    d.pitchDiameterMm = 46.5;
    // contactAngleDeg is left unset before writing.
    WritePassportDiagnostics(ini, d);
    const PassportDiagnostics back = ReadPassportDiagnostics(ini);
    EXPECT_EQ(back.group, 2);
    EXPECT_EQ(back.foundation, 1);
    EXPECT_EQ(back.rollingElements, 12);
    EXPECT_EQ(back.rollerDiameterMm, 9.525);
    EXPECT_EQ(back.pitchDiameterMm, 46.5);
    // The 40° written earlier is gone: an unset field erases its entry instead of leaving the old
    // one.
    EXPECT_FALSE(back.contactAngleDeg);
    // The binary values: two class bytes, four Real48.
    EXPECT_EQ(MachineClassValue(d), std::string("\2\1", 2));
    // The bearing value starts with the element count as a Real48 (12). The unset angle is written
    // as 0 here, while the INI form drops it.
    EXPECT_EQ(BearingValue(d), Real(12) + Real(9.525) + Real(46.5) + Real(0));
    // With no bearing data there is no value at all.
    EXPECT_EQ(BearingValue(PassportDiagnostics{}), "");
}

}  // namespace
}  // namespace velmar::archive

// Machine passports in their two forms: the INI files and the binary value tables, their group flags and
// the passport record built from them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "archive/kinds/ArchiveKindsSupport.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/codec/Codepage.hpp"

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;
using test::FixtureArchive;
using ::testing::ElementsAre;

// The text at index n (from 0) of a passport record: its length byte and bytes, as UTF-8.
std::string RecordText(const PassportRecord& record, int n) {
    // The record is a row of 256-byte slots, each a length byte followed by cp1251 text; n selects
    // the slot.
    const std::uint8_t* text = record.data() + 256 * n;
    return common::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
}

// A binary passport: "PSP\" and the name at 60 in a 100-byte header, then {u16 offset, u8 length} entries.
std::string BinaryPassport(std::string_view nameCp1251,
                           const std::vector<std::pair<int, std::string>>& values, int entries) {
    std::string bytes(100 + 3 * static_cast<std::size_t>(entries), '\0');
    std::memcpy(bytes.data(), "PSP\\", 4);
    // The name field at 60 takes at most 20 bytes with no terminator, so a 20-character name fills
    // it exactly, as VN_OLD's does.
    std::memcpy(bytes.data() + 60, nameCp1251.data(), std::min<std::size_t>(nameCp1251.size(), 20));
    for (const auto& [k, value] : values) {
        const std::size_t offset = bytes.size();
        bytes += value;
        bytes[100 + 3 * k] = static_cast<char>(offset & 0xFF);
        bytes[101 + 3 * k] = static_cast<char>(offset >> 8);
        // The length is one byte and the offset is cut to 16 bits, so values must stay under 256
        // bytes and within the first 64 KiB.
        bytes[102 + 3 * k] = static_cast<char>(value.size());
    }
    return bytes;
}

class PassportTest : public ::testing::Test {
  protected:
    // These three files join the fixture archive's own passports (NS_D320, VN_BIN, KM_4VU,
    // XX_OTHER and an empty one) before the session is opened.
    void SetUp() override {
        const fs::path psp = fixture.Plant() / "Psp";
        // Cut short before the end of its header.
        velmar::test::WriteBytes(psp / "ZZ_SHORT.psp", std::string("PSP\\") + std::string(50, '\1'));
        // Only the older point-count value, and a name filling its field.
        velmar::test::WriteBytes(psp / "VN_OLD.psp",
                                 BinaryPassport("ABCDEFGHIJKLMNOPQRST", {{23, std::string(1, '\5')}}, 30));
        // Parameter 1 has a 300-character name and parameter 3 is named, but parameter 2 is
        // absent.
        velmar::test::WriteBytes(
            psp / "NS_LONG.psp",
            common::Utf8ToCp1251("[ПараметрыКонструкции]\r\nНаименование=Насос без марки\r\n"
                                 "[ТехнологическиеПараметры]\r\nПараметр1Наименование=" +
                                 std::string(300, 'x') + "\r\nПараметр3Наименование=Третий\r\n"));
        session = fixture.Open(&ui, nullptr);
    }

    TPspDBLevel& Passport(std::string_view file) {
        TPspDBLevel* passport = session->Root().FindPassport(file);
        EXPECT_NE(passport, nullptr) << file;
        return *passport;
    }

    FixtureArchive fixture;
    test::ScriptedUi ui;
    std::unique_ptr<ArchiveSession> session;
};

TEST_F(PassportTest, IniForm_givesNameBrandPointsAndTheParameterRecord) {
    TPspDBLevel& psp = Passport("NS_D320.PSP");
    EXPECT_EQ(psp.GetForm(), TPspDBLevel::Form::Ini);
    EXPECT_EQ(psp.GetName(), "Насосный агрегат Д320-50");
    EXPECT_EQ(psp.PointCount(), 2);
    EXPECT_TRUE(psp.IsEnabled());
    EXPECT_EQ(psp.GroupNumber(), 1);
    EXPECT_FALSE(psp.NoPassport());
    PassportRecord record;
    // Filling with 0xEE first shows that GetPassport itself zeroes the slots it does not use.
    record.fill(0xEE);
    ASSERT_TRUE(psp.GetPassport(record));
    // Each slot holds "name=value", with the value written in zero-padded digits.
    EXPECT_EQ(RecordText(record, 0), "Частота вращения вала, об/мин=000000");
    EXPECT_EQ(RecordText(record, 1), "Нагрузка, %=000000");
    EXPECT_EQ(record[256 * 2], 0);
    // Only two parameters are named, so everything from slot 2 on stays zero.
    EXPECT_TRUE(std::all_of(record.begin() + 256 * 2, record.end(), [](std::uint8_t b) { return b == 0; }));
    TPspDBLevel::ValueBuffer value;
    // The INI form has no value table, so every PassportValue lookup gives length 0.
    EXPECT_EQ(psp.PassportValue(3, value), 0);
    EXPECT_FALSE(psp.ShaftSpeedRpm(1).has_value());
    EXPECT_EQ(psp.MaxTextLength(kPromptDelete), 55);
}

TEST_F(PassportTest, IniForm_endsTheRecordAtTheFirstMissingNameAndCutsLongTexts) {
    TPspDBLevel& psp = Passport("NS_LONG.psp");
    EXPECT_EQ(psp.GetName(), "Насос без марки");
    EXPECT_EQ(psp.PointCount(), 0);
    PassportRecord record;
    ASSERT_TRUE(psp.GetPassport(record));
    // The length byte caps a slot's text at 255, so the 300-character name is cut there.
    EXPECT_EQ(record[0], 255);
    EXPECT_EQ(RecordText(record, 0), std::string(255, 'x'));
    // Parameter 2 has no name, so parameter 3 never gets in.
    EXPECT_EQ(record[256], 0);
    // The cut applies only to the record; the parameter name list keeps the whole text.
    EXPECT_THAT(psp.TechParamNames(), ElementsAre(std::string(300, 'x')));
}

TEST_F(PassportTest, BinaryForm_readsItsValueTable) {
    TPspDBLevel& psp = Passport("VN_BIN.psp");
    EXPECT_EQ(psp.GetForm(), TPspDBLevel::Form::Binary);
    EXPECT_EQ(psp.GetName(), "Дымосос ДН-10");
    EXPECT_EQ(psp.PointCount(), 3);
    TPspDBLevel::ValueBuffer value;
    // Value 3 is 19 bytes long: a leading byte, then Real48 numbers from byte 1 on, the first
    // being point 1's speed.
    ASSERT_EQ(psp.PassportValue(3, value), 19);
    // 990 = 1.93359375 * 2^9: exponent 9 + 129; 0.93359375 = 0.11101111b at the top of the mantissa.
    EXPECT_THAT(std::vector<std::uint8_t>(value.begin(), value.begin() + 7),
                ElementsAre(0x00, 0x8A, 0x00, 0x00, 0x00, 0x80, 0x77));
    // The buffer past the value's length is cleared rather than left holding older bytes.
    EXPECT_TRUE(std::all_of(value.begin() + 19, value.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(psp.PassportValue(23, value), 0);   // zero entry
    EXPECT_EQ(psp.PassportValue(72, value), 0);   // points beyond the file
    EXPECT_EQ(psp.PassportValue(999, value), 0);  // beyond the table
    EXPECT_EQ(psp.PassportValue(-1, value), 0);
    // Each failed lookup returns 0 and leaves the whole buffer zeroed.
    EXPECT_TRUE(std::all_of(value.begin(), value.end(), [](std::uint8_t b) { return b == 0; }));
    // ShaftSpeedRpm is indexed by point from 1 and reads the numbers inside value 3.
    EXPECT_EQ(psp.ShaftSpeedRpm(1), 990.0);
    EXPECT_EQ(psp.ShaftSpeedRpm(2), 1480.0);
    EXPECT_FALSE(psp.ShaftSpeedRpm(3).has_value());
    PassportRecord record;
    ASSERT_TRUE(psp.GetPassport(record));
    // The binary form pads its values to four digits here, not to six as in the INI form.
    EXPECT_EQ(RecordText(record, 0), "Частота вращения=0990");
    EXPECT_EQ(RecordText(record, 1), "Температура подшипника=0045");
    EXPECT_EQ(record[512], 0);
}

TEST_F(PassportTest, BinaryForm_fallsBackToTheOlderPointCountAndReadsAFullNameField) {
    // The lookup ignores case: "vn_old.psp" finds VN_OLD.psp.
    TPspDBLevel& psp = Passport("vn_old.psp");
    // All 20 bytes of the full name field become the name.
    EXPECT_EQ(psp.GetName(), "ABCDEFGHIJKLMNOPQRST");
    // Without the newer point count, the count is the byte in value 23.
    EXPECT_EQ(psp.PointCount(), 5);
    PassportRecord record;
    // This passport names no parameters, so there is no record to give.
    EXPECT_FALSE(psp.GetPassport(record));
    // A file cut inside its header is no passport.
    EXPECT_EQ(session->Root().FindPassport("ZZ_SHORT.psp"), nullptr);
    EXPECT_EQ(session->Root().FindPassport("empty.psp"), nullptr);
}

TEST_F(PassportTest, Groups_decideEnabledAndNoPassportFlags) {
    struct Row {
        const char* file;
        bool enabled;
        bool noPassport;
        int group;
    };
    // Each row fixes which group's flags a passport takes and what IsEnabled and NoPassport make
    // of them; XX_OTHER belongs to no group, shown as group 0.
    const Row rows[] = {
        {"NS_D320.psp", true, false, 1},
        {"vn_bin.PSP", true, true, 2},    // flags 2: machines without passport
        {"KM_4VU.psp", false, false, 3},  // flags 1: disabled group
        {"XX_OTHER.psp", false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        TPspDBLevel& psp = Passport(row.file);
        EXPECT_EQ(psp.IsEnabled(), row.enabled);
        EXPECT_EQ(psp.NoPassport(), row.noPassport);
        EXPECT_EQ(psp.GroupNumber(), row.group);
    }
    TProgDBLevel& root = session->Root();
    // The group is found from the file name's leading letters, ignoring case. A new, unlisted file
    // such as "km_new.psp" already gets KM's disabled flag, and a bare "VN" prefix is enough.
    EXPECT_TRUE(root.GroupFlags(12, "km_new.psp").disabled);
    EXPECT_TRUE(root.GroupFlags(12, "VN").noPassport);
    EXPECT_FALSE(root.GroupFlags(12, "XX_OTHER.psp").disabled);
    EXPECT_FALSE(root.GroupFlags(3, "NS_D320.psp").disabled);
    EXPECT_EQ(root.GroupTableWidth(), 31);
    EXPECT_EQ(root.FindPassportByGroup("vn")->GetPath().filename(), "VN_OLD.psp");
    // MatchesGroup compares the group prefix ignoring case.
    EXPECT_TRUE(Passport("NS_D320.psp").MatchesGroup("ns"));
    EXPECT_FALSE(Passport("NS_D320.psp").MatchesGroup("NX"));
    EXPECT_EQ(root.FindPassportByGroup("QQ"), nullptr);
}

TEST(PassportGroups, PassportsOfGroupsSixteenToTwentyAreEnabled) {
    FixtureArchive fixture;
    // Twenty groups in the slot file, every one enabled; a passport for the 15th, 16th and 20th.
    std::string groups = "[Groups]\r\nKolGroup=20\r\n";
    // Group i is named "G" plus the letter 'A'+i-1: i=15 gives "GO", 16 gives "GP", 20 gives "GT",
    // matching the passport files below. Flags 0 leave every group enabled.
    for (int i = 1; i <= 20; ++i) {
        groups += "Group" + std::to_string(i) + "=G" + static_cast<char>('A' + i - 1) + ",0,Группа\r\n";
    }
    // The group table read by the session comes from INI/Archive12.ini under the fixture's home
    // folder.
    velmar::test::WriteBytes(fixture.Home() / "INI" / "Archive12.ini", common::Utf8ToCp1251(groups));
    for (const char* file : {"GO_P15.psp", "GP_P16.psp", "GT_P20.psp"}) {
        velmar::test::WriteBytes(fixture.Plant() / "Psp" / file,
                                 common::Utf8ToCp1251("[ПараметрыКонструкции]\r\nНаименование=Агрегат\r\n"));
    }
    test::ScriptedUi ui;
    const std::unique_ptr<ArchiveSession> session = fixture.Open(&ui, nullptr);
    const struct {
        const char* file;
        int group;
    } rows[] = {{"GO_P15.psp", 15}, {"GP_P16.psp", 16}, {"GT_P20.psp", 20}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // Groups 15, 16 and 20 are found, and their passports are enabled.
        const TPspDBLevel* psp = session->Root().FindPassport(row.file);
        ASSERT_NE(psp, nullptr);
        EXPECT_TRUE(psp->IsEnabled());
        EXPECT_EQ(psp->GroupNumber(), row.group);
    }
}

}  // namespace
}  // namespace velmar::archive

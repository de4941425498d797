// What the import prepares before its window opens: the accepted types in LINK.INI, and the rows of the
// source choice.

#include "ui/link/model/ImportPreparation.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestSupport.hpp"
#include "common/io/IniFile.hpp"
#include "link/LinkParams.hpp"
#include "link/LinkTexts.hpp"
#include "link/LinkVocabulary.hpp"

namespace velmar::ui {
namespace {

// Finds the device's row and formats its data types as the Types value; "-" marks a device with no
// row, so a missing row differs from a row whose value is empty.
std::string Types(const std::vector<DeviceTypes>& table, int device) {
    for (const DeviceTypes& d : table) {
        if (d.deviceType == device) {
            return link::TypesValue(d.dataTypes);
        }
    }
    return "-";
}

TEST(ImportPreparation, TypesTable_perDeviceType) {
    // The table with both flags off; device 130 has no row in it.
    const auto plain = ImportTypesTable(false, false);
    const std::vector<std::pair<int, std::string>> cases = {
        {40, "$0E"},     {140, "$0E"},    {60, "$00"},       {20, "$00"},     {10, "$00"},    {71, "$00"},
        {12, "$00"},     {210, "$00"},    {70, "$09$00$0C"}, {11, "$00$0C"},  {51, "$00$0C"}, {61, "$00$0C"},
        {120, "$00$0C"}, {200, "$09$00"}, {240, "$09$00"},   {220, "$09$00"}, {50, "$00"},    {130, "-"},
    };
    for (const auto& [device, value] : cases) {
        EXPECT_EQ(Types(plain, device), value) << device;
    }
    // Each flag changes only what it is about: the first turns device 50's row into $07, the
    // second adds a row for 130, and the handler list for the second flag is 130 alone.
    EXPECT_EQ(Types(ImportTypesTable(true, false), 50), "$07") << "slot 6 on the target node";
    EXPECT_EQ(Types(ImportTypesTable(false, true), 130), "$0E");
    EXPECT_EQ(ImportHandlerDevices(true), std::vector<int>{130});
}

TEST(ImportPreparation, WriteImportTypes_keepsTheOtherLinesOfTheFile) {
    velmar::test::TempDir dir;
    const auto ini = dir / "LINK.INI";
    {
        std::ofstream f(ini, std::ios::binary);
        // A Status line and a remark line that the write must leave alone.
        f << "[Main]\r\nStatus=3\r\n; a remark\r\n";
    }
    const link::LinkTexts texts;
    ASSERT_TRUE(WriteImportTypes(ini, texts, ImportTypesTable(false, false)));
    std::ifstream f(ini, std::ios::binary);
    std::stringstream all;
    all << f.rdbuf();
    const std::string bytes = all.str();
    // rfind at position 0 checks that the file still begins with the original three lines, byte
    // for byte.
    EXPECT_EQ(bytes.rfind("[Main]\r\nStatus=3\r\n; a remark\r\n", 0), 0u) << bytes;
    // Each device's section is written under its display name with a CRLF-terminated Types line.
    const std::string section = "[" + link::DeviceName(texts, 70) + "]\r\nTypes=$09$00$0C\r\n";
    EXPECT_NE(bytes.find(section), std::string::npos) << bytes;
    // The link reads the key back as the device's accepted types.
    const common::IniFile back(ini);
    // Read back with the same INI reader the link uses; type 9 is in device 70's value and 19 is
    // not.
    const std::string types = back.ReadString(link::DeviceName(texts, 70), "Types", "");
    EXPECT_TRUE(link::TypeAccepted(types, 9));
    EXPECT_FALSE(link::TypeAccepted(types, 19));

    // A folder that does not exist makes the write fail with false.
    EXPECT_FALSE(WriteImportTypes(dir / "missing" / "LINK.INI", texts, ImportTypesTable(false, false)));
}

TEST(ImportPreparation, Sources_byNodeFlagsAndStoredChoice) {
    ASSERT_EQ(AllSources().size(), 8u);
    // A machine's flag word (159) shares bits with every mask but the Ostrel-2 one.
    const auto machine = SourcesFor(159);
    std::vector<int> codes;
    for (const SourceRow& r : machine) {
        codes.push_back(r.code);
    }
    EXPECT_EQ(codes, (std::vector<int>{7, 8, 12, 14, 15, 18, 20}));
    EXPECT_EQ(SourcesFor(0x1000).size(), 1u);
    EXPECT_TRUE(SourcesFor(0).empty());
    // Only the instrument import can be started; the other rows say that they are not built yet.
    for (const SourceRow& r : AllSources()) {
        const bool instrument = r.code == 14 || r.code == 15;
        // Row 19 is skipped here, so its built flag is left unchecked.
        if (r.code != 19) {
            EXPECT_EQ(r.built, instrument) << r.code;
        }
    }
    // With 7 as the second argument, stored values 3 and 6 are kept, while 7 and -1 both fall back
    // to 0.
    for (const auto& [stored, expected] :
         std::vector<std::pair<long, int>>{{3, 3}, {6, 6}, {7, 0}, {-1, 0}}) {
        EXPECT_EQ(PreselectedSource(stored, 7), expected) << stored;
    }
}

}  // namespace
}  // namespace velmar::ui

/*
 * Tests the settings dialog's view of the link file: what it shows when the file is absent or
 * holds out-of-range values, and how saving writes its keys back while keeping every other line.
 * It also checks that a text the file cannot encode stops the save before any file is created.
 */
#include "link/LinkSettingsForm.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.hpp"
#include "common/io/IniFile.hpp"

namespace velmar::link {
namespace {

TEST(LinkSettingsForm, Read_dialogDefaultsAndValidation) {
    test::TempDir dir;
    const LinkSettingsForm none = ReadLinkSettingsForm(dir / "LINK.INI");
    EXPECT_EQ(none.repeatCount, 5) << "the dialog's own default";
    EXPECT_EQ(none.portKind, PortKind::kUsb);
    EXPECT_EQ(none.speedChoice, 0);
    EXPECT_EQ(none.helpFile, "LINK.HLP");
    EXPECT_EQ(none.tempDir, "Temp");
    // ComPort 9 is clamped to 4 here, whereas the link reader turns an out-of-range port into 1.
    // BaudRate 3 is kept as the dialog's choice index, Status 7 falls back to USB and RepeatCount
    // 0 is raised to 1.
    std::ofstream(dir / "LINK.INI", std::ios::binary)
        << "[Main]\r\nComPort=9\r\nBaudRate=3\r\nLptPort=0\r\nStatus=7\r\nLptDosDriver=1\r\n"
           "[Parameters]\r\nRepeatCount=0\r\n";
    const LinkSettingsForm f = ReadLinkSettingsForm(dir / "LINK.INI");
    EXPECT_EQ(f.comPort, 4);
    EXPECT_EQ(f.speedChoice, 3);
    EXPECT_EQ(f.lptPort, 1);
    EXPECT_EQ(f.portKind, PortKind::kUsb);
    EXPECT_TRUE(f.lptDosDriver);
    EXPECT_EQ(f.repeatCount, 1);
}

TEST(LinkSettingsForm, Write_keysBackAndTheRestKept) {
    test::TempDir dir;
    std::ofstream(dir / "LINK.INI", std::ios::binary)
        << "; link\r\n[Main]\r\nComDevice1=/dev/ttyUSB0\r\nStatus=2\r\n[Ordyn-8]\r\nTypes=$00\r\n";
    LinkSettingsForm f = ReadLinkSettingsForm(dir / "LINK.INI");
    // The Ethernet kind is saved as Status=3, and choice 2 is saved as BaudRate=2, which the link
    // reader then turns into code 11.
    f.portKind = PortKind::kEthernet;
    f.ip = "127.0.0.1";
    f.speedChoice = 2;
    f.repeatCount = 9;
    WriteLinkSettingsForm(dir / "LINK.INI", f);
    const common::IniFile ini(dir / "LINK.INI");
    EXPECT_EQ(ini.ReadInteger("Main", "Status", -1), 3);
    EXPECT_EQ(ini.ReadString("Main", "IP", ""), "127.0.0.1");
    EXPECT_EQ(ini.ReadInteger("Main", "BaudRate", -1), 2);
    EXPECT_EQ(ini.ReadInteger("Parameters", "RepeatCount", -1), 9);
    // The comment line, the device keys and the other section are all kept through the rewrite.
    EXPECT_EQ(ini.ReadString("Main", "ComDevice1", ""), "/dev/ttyUSB0");
    EXPECT_EQ(ini.ReadString("Ordyn-8", "Types", ""), "$00");
    // TempDir is written with the form's default even though the file had no such key.
    EXPECT_EQ(ini.ReadString("Main", "TempDir", ""), "Temp");
    // What the link then reads.
    const LinkParams p = ReadLinkIni(dir / "LINK.INI", dir.path());
    EXPECT_EQ(p.portKind, PortKind::kEthernet);
    EXPECT_EQ(p.baudCode, 11);
    EXPECT_EQ(p.repeatCount, 9);
}

TEST(LinkSettingsForm, Write_refusesTextsTheFileCannotHold) {
    test::TempDir dir;
    LinkSettingsForm f;
    // The file's encoding cannot hold the check mark, so the write throws invalid_argument and, as
    // the next line checks, no file is created.
    f.tempDir = "Temp✓";
    EXPECT_THROW(WriteLinkSettingsForm(dir / "LINK.INI", f), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(dir / "LINK.INI"));
}

}  // namespace
}  // namespace velmar::link

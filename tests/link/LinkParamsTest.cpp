/*
 * Tests how the link settings file is read into LinkParams: the values kept when the file is
 * absent, the range check on each key, the work folder and the Linux-only device keys, the baud
 * code tables, and the parsing of accepted data-type lists. Every test writes its file into a
 * fresh temporary folder, so no case sees another test's file.
 */
#include "link/LinkParams.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.hpp"

namespace velmar::link {
namespace {

// Writes the text byte for byte in binary mode, so the CRLF line ends of each case reach the
// reader unchanged. The temporary stream is closed at the end of the statement, before the file is
// read.
void WriteIni(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LinkParams, ReadLinkIni_missingFileKeepsDefaults) {
    test::TempDir dir;
    // The second argument is the base folder. With no file at all, the result is the in-memory
    // default, which is COM and not the USB that an empty file gives in the next test.
    const LinkParams p = ReadLinkIni(dir / "LINK.INI", dir.path());
    EXPECT_EQ(p.portKind, PortKind::kCom);
    EXPECT_EQ(p.baudCode, 6);
    EXPECT_EQ(p.repeatCount, 3);
    EXPECT_EQ(p.readTimeout, 5000);
    EXPECT_EQ(p.ip, "192.168.0.1");
    EXPECT_EQ(p.ethernetPort, 21173);
    EXPECT_EQ(p.comDevices[0], "/dev/ttyS0");
    EXPECT_EQ(p.lptDevices[3], "/dev/parport3");
}

TEST(LinkParams, ReadLinkIni_validatesEveryKey) {
    struct Case {
        const char* lines;
        int comPort, baudCode, lptPort, portKind, repeat;
    };
    // BaudRate in the file holds a choice index, not a code: 1 reads as code 12 and 4 as code 6,
    // as BaudCodeOfChoice maps them below, while 7 or -1 fall back to 0. ComPort keeps 4 but turns
    // 0 and 5 into 1, and LptPort 0 becomes 1.
    const Case cases[] = {
        // Missing keys: a file without Status means USB, unlike the in-memory default.
        {"[Main]\r\n", 1, 0, 1, 2, 3},
        {"[Main]\r\nBaudRate=7\r\nStatus=9\r\nComPort=0\r\n", 1, 0, 1, 2, 3},
        {"[Main]\r\nBaudRate=1\r\nStatus=0\r\nComPort=4\r\nLptPort=2\r\n", 4, 12, 2, 0, 3},
        {"[Main]\r\nBaudRate=4\r\nStatus=3\r\nComPort=5\r\nLptPort=0\r\n", 1, 6, 1, 3, 3},
        {"[Main]\r\nBaudRate=-1\r\nStatus=-1\r\n", 1, 0, 1, 2, 3},
        // A count that would never end the retries, or hang for hours, is brought into 1..100.
        {"[Parameters]\r\nRepeatCount=0\r\n", 1, 0, 1, 2, 1},
        {"[Parameters]\r\nRepeatCount=-5\r\n", 1, 0, 1, 2, 1},
        {"[Parameters]\r\nRepeatCount=100000\r\n", 1, 0, 1, 2, 100},
        {"[Parameters]\r\nRepeatCount=7\r\n", 1, 0, 1, 2, 7},
    };
    test::TempDir dir;
    // One folder serves all cases, and each pass overwrites the same file before reading it.
    for (const Case& c : cases) {
        WriteIni(dir / "LINK.INI", c.lines);
        const LinkParams p = ReadLinkIni(dir / "LINK.INI", dir.path());
        // Tags any failure below with the file text of the case.
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(p.comPort, c.comPort);
        EXPECT_EQ(p.baudCode, c.baudCode);
        EXPECT_EQ(p.lptPort, c.lptPort);
        // portKind is compared as an integer so that the table can give the expected kind as a
        // plain number.
        EXPECT_EQ(static_cast<int>(p.portKind), c.portKind);
        EXPECT_EQ(p.repeatCount, c.repeat);
    }
}

TEST(LinkParams, ReadLinkIni_workDirAndLinuxKeys) {
    test::TempDir dir;
    // An empty TempDir value keeps the work folder at the base folder itself, and the USB ids
    // accept both the 0x and the $ hexadecimal prefix. ComPort=2 makes ComDevice(p) answer
    // ComDevice2, and LptDevice(p) answers LptDevice1 because the LPT port stays at its default of
    // 1.
    WriteIni(dir / "LINK.INI",
             "[Main]\r\nTempDir=\r\nIP=127.0.0.1\r\nComDevice2=/dev/ttyUSB0\r\nLptDevice1=/dev/parport7\r\n"
             "EthernetPort=4000\r\nUsbVendorId=0x1234\r\nUsbProductId=$ABCD\r\nComPort=2\r\n");
    LinkParams p = ReadLinkIni(dir / "LINK.INI", dir / "base");
    EXPECT_EQ(p.workDir, dir / "base");
    EXPECT_EQ(p.ip, "127.0.0.1");
    EXPECT_EQ(ComDevice(p), "/dev/ttyUSB0");
    EXPECT_EQ(LptDevice(p), "/dev/parport7");
    EXPECT_EQ(p.ethernetPort, 4000);
    EXPECT_EQ(p.usbVendorId, 0x1234);
    EXPECT_EQ(p.usbProductId, 0xABCD);
    // Without a TempDir key the work folder is the base folder plus Temp, and a port number beyond
    // 65535 falls back to the default.
    WriteIni(dir / "LINK.INI", "[Main]\r\nEthernetPort=70000\r\n");
    p = ReadLinkIni(dir / "LINK.INI", dir / "base");
    EXPECT_EQ(p.workDir, dir / "base" / "Temp");
    EXPECT_EQ(p.ethernetPort, 21173);
}

TEST(LinkParams, BaudChoices_mapBothWays) {
    // Choice indexes 0 to 4 map to these codes and back again; code 0 stands for the automatic
    // speed, which BaudOfCode turns into 0.
    const int codes[] = {0, 12, 11, 9, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(BaudCodeOfChoice(i), codes[i]);
        EXPECT_EQ(ChoiceOfBaudCode(codes[i]), i);
    }
    // A code outside the five choices, or a speed with no code, answers -1.
    EXPECT_EQ(ChoiceOfBaudCode(8), -1);
    EXPECT_EQ(BaudOfCode(12), 115200);
    EXPECT_EQ(BaudOfCode(0), 0);
    EXPECT_EQ(CodeOfBaud(38400), 9);
    EXPECT_EQ(CodeOfBaud(12345), -1);
}

TEST(LinkParams, TypeAccepted_readsDollarTokens) {
    // Each type becomes a dollar sign and two upper-case hex digits, kept in the order given.
    EXPECT_EQ(TypesValue({9, 0, 12}), "$09$00$0C");
    struct Case {
        std::string types;
        int type;
        bool accepted;
    };
    // Only well-formed $ tokens count. An empty string, or one with no $, accepts nothing. An
    // unreadable token such as $XY is skipped without spoiling the rest, a truncated last token $0
    // matches nothing, and text before the first $ is ignored.
    const Case cases[] = {
        {"$09$00$0C", 12, true}, {"$09$00$0C", 0, true}, {"$09$00$0C", 5, false},
        {"$0E", 14, true},       {"", 0, false},         {"\xFF", 0, false},
        {"$XY$05", 5, true},     {"$05$0", 0, false},    {"0E $0E", 14, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeAccepted(c.types, c.type), c.accepted) << c.types << " " << c.type;
    }
}

}  // namespace
}  // namespace velmar::link

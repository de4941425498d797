// The link settings dialog on a real LINK.INI in a temporary directory.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <fstream>

#include "TestSupport.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/IniFile.hpp"
#include "ui/link/InterfaceSetupDlg.hpp"

namespace velmar::ui {
namespace {

// Looks up a child widget by object name and records a non-fatal failure naming it when the lookup
// finds nothing, so a missing widget shows up by name in the test output.
template <typename T>
T* Child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Each test gets its own temporary directory and LINK.INI. The file uses CRLF line endings and has
// a leading comment line and a ComDevice2 key, so the tests can check that content the dialog does
// not edit survives.
struct DialogFixture {
    velmar::test::TempDir dir;
    link::LinkTexts texts;
    std::filesystem::path ini = dir / "LINK.INI";
    DialogFixture() {
        std::ofstream(ini, std::ios::binary) << "; kept\r\n[Main]\r\nComPort=2\r\nBaudRate=4\r\nStatus=0\r\n"
                                                "IP=10.0.0.7\r\nComDevice2=/dev/ttyUSB1\r\n";
    }
};

TEST(InterfaceSetupDlg, Open_showsTheFileAndEnablesOnlyThePortsGroup) {
    DialogFixture f;
    T_InterfaceSetupDlg dialog(f.ini, f.texts);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Установки"));
    // Status=0 and BaudRate=4 select the buttons with the same index, while ComPort=2 is expected
    // to select ComGroup_1, one index lower.
    EXPECT_TRUE(Child<QAbstractButton>(dialog, "PortGroup_0")->isChecked());
    EXPECT_TRUE(Child<QAbstractButton>(dialog, "ComGroup_1")->isChecked());
    EXPECT_TRUE(Child<QAbstractButton>(dialog, "SpeedGroup_4")->isChecked());
    // The fixture has no RepeatCount, so 5 is the value the dialog is expected to show when the
    // key is absent.
    EXPECT_EQ(Child<QSpinBox>(dialog, "RepeatEdit")->value(), 5);
    EXPECT_EQ(Child<QLineEdit>(dialog, "EditIP")->text(), QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(Child<QGroupBox>(dialog, "ComGroup")->isEnabled());
    EXPECT_FALSE(Child<QGroupBox>(dialog, "LpTGroup")->isEnabled());
    EXPECT_FALSE(Child<QGroupBox>(dialog, "EthernetGroup")->isEnabled());
    // The second page cannot be reached.
    QTabWidget* pages = dialog.findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    // Asking for the second tab must leave the current index at 0.
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 0);

    // Port choice 3 is expected to disable the serial groups and enable only the Ethernet group.
    // Choice 1 then swaps that for the LPT group.
    QTest::mouseClick(Child<QAbstractButton>(dialog, "PortGroup_3"), Qt::LeftButton);
    EXPECT_FALSE(Child<QGroupBox>(dialog, "ComGroup")->isEnabled());
    EXPECT_FALSE(Child<QGroupBox>(dialog, "SpeedGroup")->isEnabled());
    EXPECT_TRUE(Child<QGroupBox>(dialog, "EthernetGroup")->isEnabled());
    QTest::mouseClick(Child<QAbstractButton>(dialog, "PortGroup_1"), Qt::LeftButton);
    EXPECT_TRUE(Child<QGroupBox>(dialog, "LpTGroup")->isEnabled());
    EXPECT_FALSE(Child<QGroupBox>(dialog, "EthernetGroup")->isEnabled());

    // Saves a screenshot to a fixed path for viewing by eye. Nothing asserts on it.
    std::filesystem::create_directories("/tmp/shots-link");
    dialog.grab().save(QStringLiteral("/tmp/shots-link/interface-setup.png"));
}

TEST(InterfaceSetupDlg, Ok_writesTheChoicesAndKeepsTheRest) {
    DialogFixture f;
    T_InterfaceSetupDlg dialog(f.ini, f.texts);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(Child<QAbstractButton>(dialog, "SpeedGroup_0"), Qt::LeftButton);
    QTest::mouseClick(Child<QAbstractButton>(dialog, "PortGroup_3"), Qt::LeftButton);
    // Surrounding spaces are expected to be trimmed on save, as the IP check below requires.
    Child<QLineEdit>(dialog, "EditIP")->setText(QStringLiteral(" 127.0.0.1 "));
    Child<QSpinBox>(dialog, "RepeatEdit")->setValue(12);
    QTest::mouseClick(Child<QPushButton>(dialog, "BtnOk"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Written());
    const common::IniFile ini(f.ini);
    // PortGroup_3 is stored as Status 3 and SpeedGroup_0 as BaudRate 0. ComPort keeps its value,
    // and RepeatCount lands in a separate Parameters section. TempDir is written even though the
    // fixture lacks it.
    EXPECT_EQ(ini.ReadInteger("Main", "Status", -1), 3);
    EXPECT_EQ(ini.ReadString("Main", "IP", ""), "127.0.0.1");
    EXPECT_EQ(ini.ReadInteger("Main", "BaudRate", -1), 0);
    EXPECT_EQ(ini.ReadInteger("Main", "ComPort", -1), 2);
    EXPECT_EQ(ini.ReadInteger("Parameters", "RepeatCount", -1), 12);
    EXPECT_EQ(ini.ReadString("Main", "TempDir", ""), "Temp");
    EXPECT_EQ(ini.ReadString("Main", "ComDevice2", ""), "/dev/ttyUSB1");
}

TEST(InterfaceSetupDlg, Cancel_writesNothing) {
    DialogFixture f;
    // Raw bytes are kept so that Cancel can be checked as leaving the file byte-for-byte
    // unchanged.
    const auto before = common::ReadWholeFile(f.ini);
    T_InterfaceSetupDlg dialog(f.ini, f.texts);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Changes a choice first, so there is an edit that Cancel must discard.
    QTest::mouseClick(Child<QAbstractButton>(dialog, "PortGroup_2"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(dialog, "BtnCancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.Written());
    EXPECT_EQ(common::ReadWholeFile(f.ini), before);
}

}  // namespace
}  // namespace velmar::ui

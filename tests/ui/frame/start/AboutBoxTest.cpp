// The about box's version line.

#include <gtest/gtest.h>

#include "common/codec/Codepage.hpp"
#include "common/io/IniFile.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/frame/start/AboutBox.hpp"

namespace velmar::ui {
namespace {

// INI text written here by hand in UTF-8 with CRLF, as the files hold it in cp1251.
common::IniFile IniOf(const std::string& utf8) {
    return common::IniFile::FromBytes(common::Utf8ToCp1251(utf8));
}

TEST(AboutBox, VersionComesFromTheProgramWhenItHasOne) {
    EXPECT_EQ(TVelmarAboutBox::VersionOf(IniOf(""), "0.1.0"), "0.1.0");
    EXPECT_EQ(TVelmarAboutBox::VersionOf(IniOf("[Main]\r\nVersion=4.2\r\n"), "12.3.45"), "12.3.45");
    EXPECT_EQ(TVelmarAboutBox::VersionOf(IniOf("[Main]\r\nVersion=4.2\r\n"), ""), "4.2");
    EXPECT_EQ(TVelmarAboutBox::VersionOf(IniOf(""), "dev"), "3.10");
}

}  // namespace
}  // namespace velmar::ui

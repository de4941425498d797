// Window placement read from and written to its INI section, and kept on the screen.

#include <gtest/gtest.h>

#include "common/codec/Codepage.hpp"
#include "common/io/IniFile.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/kit/WindowPlacement.hpp"

namespace velmar::ui {
namespace {

// INI text written here by hand in UTF-8 with CRLF, as the files hold it in cp1251.
common::IniFile IniOf(const std::string& utf8) {
    return common::IniFile::FromBytes(common::Utf8ToCp1251(utf8));
}

TEST(WindowPlacement, ReadsTheFourSizesAndTheState) {
    // The same keys in the earlier [Other] section are not read; only the named section counts. A
    // negative Left is accepted, and State=1 reads as Maximized.
    const auto placement =
        ReadWindowPlacement(IniOf("[Other]\r\nLeft=1\r\n\r\n[MainFormAxs]\r\nLeft=-5\r\nTop=20\r\nWidth="
                                  "1000\r\nHeight=700\r\nState=1\r\n"),
                            "MainFormAxs");
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->normal.left, -5);
    EXPECT_EQ(placement->normal.top, 20);
    EXPECT_EQ(placement->normal.width, 1000);
    EXPECT_EQ(placement->normal.height, 700);
    EXPECT_EQ(placement->state, PlacementState::Maximized);
}

TEST(WindowPlacement, IncompleteOrDamagedSectionsGiveNothing) {
    // An empty file, a section without Height, and a non-numeric Width each give no value at all
    // rather than a partial placement.
    for (const char* text : {"", "[MainFormAxs]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\n",
                             "[MainFormAxs]\r\nLeft=1\r\nTop=2\r\nWidth=wide\r\nHeight=4\r\n"}) {
        EXPECT_FALSE(ReadWindowPlacement(IniOf(text), "MainFormAxs").has_value()) << text;
    }
    // The section is asked for in lower case and still found. The unknown State 7 falls back to
    // Normal instead of failing the read.
    const auto strange =
        ReadWindowPlacement(IniOf("[MainFormAxs]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n"
                                  "State=7\r\n"),
                            "mainformaxs");
    ASSERT_TRUE(strange.has_value()) << "sections are found in any case";
    EXPECT_EQ(strange->state, PlacementState::Normal);
}

TEST(WindowPlacement, WritesTheSectionAsLaidOut) {
    common::IniFile ini = common::IniFile::FromBytes("");
    // Into an empty file the section is written with its keys in the order Left, Top, Width,
    // Height, State and CRLF line ends; Maximized is written as 1.
    WriteWindowPlacement(ini, "MainFormAxs", {{10, 20, 1000, 700}, PlacementState::Maximized});
    EXPECT_EQ(ini.ToBytes(), "[MainFormAxs]\r\nLeft=10\r\nTop=20\r\nWidth=1000\r\nHeight=700\r\nState=1\r\n");
}

TEST(WindowPlacement, FitKeepsTheWindowOnTheScreenAndAtLeastItsMinimum) {
    const PlacementRect screen{0, 0, 1400, 900};
    struct Case {
        PlacementRect in;
        PlacementState state;
        PlacementRect out;
        PlacementState outState;
    };
    const Case cases[] = {
        {{100, 50, 1000, 700}, PlacementState::Normal, {100, 50, 1000, 700}, PlacementState::Normal},
        {{3000, -200, 1000, 700}, PlacementState::Normal, {400, 0, 1000, 700}, PlacementState::Normal},
        {{10, 10, 200, 100}, PlacementState::Normal, {10, 10, 924, 400}, PlacementState::Normal},
        {{0, 0, 5000, 3000}, PlacementState::Maximized, {0, 0, 1400, 900}, PlacementState::Maximized},
        {{10, 10, 1000, 700}, PlacementState::Minimized, {10, 10, 1000, 700}, PlacementState::Normal},
    };
    for (const Case& c : cases) {
        // The screen is 1400 by 900 and the minimum is 924 by 400. Left 3000 with width 1000 is
        // pulled back to 1400 - 1000 = 400, and top -200 goes to 0. A 200 by 100 window grows to
        // the minimum, an oversized maximized one shrinks to the screen, and Minimized comes back
        // as Normal with its rectangle unchanged.
        const WindowPlacement fitted = FitPlacement({c.in, c.state}, screen, 924, 400);
        EXPECT_EQ(fitted.normal.left, c.out.left);
        EXPECT_EQ(fitted.normal.top, c.out.top);
        EXPECT_EQ(fitted.normal.width, c.out.width);
        EXPECT_EQ(fitted.normal.height, c.out.height);
        EXPECT_EQ(fitted.state, c.outState);
    }
}

}  // namespace
}  // namespace velmar::ui

// The program-wide settings the frame reads from MAIN.INI and writes back.

#include <gtest/gtest.h>

#include "common/codec/Codepage.hpp"
#include "common/io/IniFile.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/kit/FrameSettings.hpp"

namespace velmar::ui {
namespace {

// INI text written here by hand in UTF-8 with CRLF, as the files hold it in cp1251.
common::IniFile IniOf(const std::string& utf8) {
    return common::IniFile::FromBytes(common::Utf8ToCp1251(utf8));
}

// With an empty file every value falls back to its default: all three spectrum modes 1, velocity
// mode 0, sound scale 3, loop 0, volume 2, and newest-first off.
TEST(FrameSettings, DefaultsFollowTheSpectrumModeOfVelocity) {
    const FrameSettings none = ReadFrameSettings(IniOf(""));
    EXPECT_EQ(none.view.spectrViewMode, 1);
    EXPECT_EQ(none.view.spectrViewModeA, 1);
    EXPECT_EQ(none.view.spectrViewModeS, 1);
    EXPECT_EQ(none.view.velocityViewMode, 0);
    EXPECT_EQ(none.sound.scale, 3);
    EXPECT_EQ(none.sound.loop, 0);
    EXPECT_EQ(none.sound.volume, 2);
    EXPECT_FALSE(none.newestMeasurementsFirst);

    // SpectrViewModeA is absent here, so it takes the velocity mode just read (2) rather than the
    // fixed default of 1, while the explicit 0 for SpectrViewModeS is kept as written.
    const FrameSettings velocityOnly =
        ReadFrameSettings(IniOf("[View]\r\nSpectrViewMode=2\r\nSpectrViewModeS=0\r\n"));
    EXPECT_EQ(velocityOnly.view.spectrViewModeA, 2) << "acceleration takes the velocity mode read";
    EXPECT_EQ(velocityOnly.view.spectrViewModeS, 0);
}

TEST(FrameSettings, NewestFirstIsOnExactlyWhenOne) {
    // Only the exact text "1" turns the flag on; other numbers such as 2 and -1, zero, and
    // non-numeric text all leave it off.
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"2", false}, {"0", false}, {"yes", false}, {"-1", false}};
    for (const auto& [value, on] : cases) {
        const FrameSettings settings =
            ReadFrameSettings(IniOf(std::string("[View]\r\nNewMeasurementsFirst=") + value + "\r\n"));
        EXPECT_EQ(settings.newestMeasurementsFirst, on) << value;
    }
}

TEST(FrameSettings, WritesKeepTheRestOfTheFile) {
    // The file starts with a comment line and holds VelocityViewMode=1, so the expected bytes show
    // that writes leave lines they do not own untouched.
    common::IniFile ini = IniOf("; settings\r\n[View]\r\nSpectrViewMode=1\r\nVelocityViewMode=1\r\n");
    common::ViewSettings view;
    view.spectrViewMode = 2;
    view.spectrViewModeA = 0;
    view.spectrViewModeS = 1;
    view.velocityViewMode = 0;  // not written here
    WriteSpectrumModes(ini, view);
    WriteNewestMeasurementsFirst(ini, true);
    // SpectrViewMode is updated in place, the missing keys are appended to the end of [View] in
    // the order they were written, and VelocityViewMode keeps its old 1.
    EXPECT_EQ(ini.ToBytes(),
              "; settings\r\n[View]\r\nSpectrViewMode=2\r\nVelocityViewMode=1\r\nSpectrViewModeA=0\r\n"
              "SpectrViewModeS=1\r\nNewMeasurementsFirst=1\r\n");
}

}  // namespace
}  // namespace velmar::ui

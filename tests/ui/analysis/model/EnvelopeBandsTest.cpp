// The envelope filter's start lists and end field.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/analysis/model/EnvelopeBands.hpp"

namespace velmar::ui {
namespace {

using Texts = std::vector<std::string>;

// Checks the envelope filter helpers for the three band widths. EnvelopeStartList gives the start
// frequencies as texts padded to four characters, EnvelopeEndText gives the end of the band that
// starts at a list position, and EnvelopeStartPosition maps a stored MinFreq back to a position in
// the list. An unknown width such as 7 is handled as octave.
TEST(EnvelopeStartList, EachWidth_offersItsStartsUpToTheLastFullBand) {
    EXPECT_EQ(EnvelopeStartList(kEnvelopeOctave), (Texts{" 140", " 281", " 561", "1123", "2245", "4490"}));
    EXPECT_EQ(EnvelopeStartList(kEnvelopeHalfOctave), (Texts{" 140", " 198", " 281", " 397", " 561", " 793",
                                                             "1123", "1588", "2245", "3175", "4490"}));
    EXPECT_EQ(EnvelopeStartList(kEnvelopeThirdOctave),
              (Texts{" 140", " 177", " 223", " 281", " 354", " 445", " 561", " 707", " 891", "1123", "1414",
                     "1782", "2245", "2828", "3564", "4490", "5657"}));
    EXPECT_EQ(EnvelopeStartList(7), EnvelopeStartList(kEnvelopeOctave)) << "a damaged width reads as octave";
}

// The end is the next start in the list. For the last start it is one band above: at octave
// position 5, 4490 doubled gives 8980. A position past the last start, or a negative one, gives an
// empty text.
TEST(EnvelopeEndText, NextStartAndOneBandAboveTheLast) {
    struct Case {
        int width;
        int position;
        const char* end;
    };
    const Case cases[] = {
        {kEnvelopeOctave, 0, "281"},      {kEnvelopeOctave, 4, "4490"},
        {kEnvelopeOctave, 5, "8980"},  // one octave above 4490, not the table's 7128
        {kEnvelopeHalfOctave, 0, "198"},  {kEnvelopeHalfOctave, 10, "6350"},
        {kEnvelopeThirdOctave, 1, "223"}, {kEnvelopeThirdOctave, 16, "7128"},
        {kEnvelopeThirdOctave, 17, ""},   {kEnvelopeOctave, -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnvelopeEndText(c.width, c.position), c.end) << c.width << " " << c.position;
    }
}

// MinFreq is rounded and looked up in the width's own list. A value not in that list, such as 177
// for octave or 1e300, selects position 0.
TEST(EnvelopeStartPosition, RoundedMinFreqFindsItsStartElseTheFirst) {
    EXPECT_EQ(EnvelopeStartPosition(kEnvelopeOctave, 140), 0);
    EXPECT_EQ(EnvelopeStartPosition(kEnvelopeOctave, 1123.4), 3);
    EXPECT_EQ(EnvelopeStartPosition(kEnvelopeThirdOctave, 5656.6), 16);
    EXPECT_EQ(EnvelopeStartPosition(kEnvelopeOctave, 177), 0) << "177 is a third-octave start only";
    EXPECT_EQ(EnvelopeStartPosition(kEnvelopeHalfOctave, 1e300), 0);
}

}  // namespace
}  // namespace velmar::ui

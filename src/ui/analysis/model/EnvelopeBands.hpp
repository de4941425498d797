#pragma once
// The band of the envelope filter: a start frequency from a fixed table and a width of one octave, half an
// octave or a third of an octave; the end frequency is the next start of the same width.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::ui {

// The start frequencies in hertz, as the instruments' filters name them (four characters, blank-padded).
inline constexpr std::array<std::string_view, 24> kEnvelopeStartTexts = {
    " 140", " 177", " 198", " 223", " 281", " 354", " 397", " 445", " 561", " 707", " 793", " 891",
    "1123", "1414", "1588", "1782", "2245", "2828", "3175", "3564", "4490", "5657", "6350", "7128"};

inline constexpr int kEnvelopeOctave = 0;
inline constexpr int kEnvelopeHalfOctave = 1;
inline constexpr int kEnvelopeThirdOctave = 2;

// Entries of kEnvelopeStartTexts (0-based) offered for the width, in order. Another width is taken as the
// octave.
std::vector<int> EnvelopeStartEntries(int width);
// The texts of those entries.
std::vector<std::string> EnvelopeStartList(int width);
// The end of the band starting at list position `position`: the next start of the list, and after the
// last one the start one band further up ("8980" for the octave after 4490, "6350" for the half octave
// after 4490, "7128" for the third octave after 5657). Empty for a position outside the list.
std::string EnvelopeEndText(int width, int position);
// The list position whose start equals `minFreq` rounded to whole hertz; 0 when there is none.
int EnvelopeStartPosition(int width, double minFreq);

}  // namespace velmar::ui

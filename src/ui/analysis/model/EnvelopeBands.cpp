/*
 * Maps the envelope filter's width code to the start frequencies it offers, and derives the end
 * text of a band and the list position of a stored lower frequency. Each function goes through
 * EnvelopeStartEntries, so the start lists, the end texts and the position search all agree on one
 * set of table entries per width.
 */
#include "ui/analysis/model/EnvelopeBands.hpp"

#include <cmath>
#include <string>

#include "common/codec/Numbers.hpp"

namespace velmar::ui {
namespace {

// Drops only leading blanks, so the padded four-character table texts come out as bare digits.
std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

}  // namespace

std::vector<int> EnvelopeStartEntries(int width) {
    switch (width) {
        case kEnvelopeHalfOctave:
            // Every second entry up to 4490: 6350 would end beyond the table.
            return {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
        case kEnvelopeThirdOctave:
            // The table interleaves the half-octave steps; the third-octave ones leave every fourth out.
            return {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20, 21};
        default:
            return {0, 4, 8, 12, 16, 20};
    }
}

std::vector<std::string> EnvelopeStartList(int width) {
    std::vector<std::string> list;
    for (const int entry : EnvelopeStartEntries(width)) {
        list.emplace_back(kEnvelopeStartTexts[static_cast<std::size_t>(entry)]);
    }
    return list;
}

std::string EnvelopeEndText(int width, int position) {
    const std::vector<int> entries = EnvelopeStartEntries(width);
    if (position < 0 || position >= static_cast<int>(entries.size())) {
        return {};
    }
    // Example: octave, position 0 (140) takes entry 4, so the band ends at 281.
    if (position + 1 < static_cast<int>(entries.size())) {
        return Trimmed(
            kEnvelopeStartTexts[static_cast<std::size_t>(entries[static_cast<std::size_t>(position) + 1])]);
    }
    switch (width) {
        case kEnvelopeHalfOctave:
            return "6350";
        case kEnvelopeThirdOctave:
            return "7128";
        default:
            // One octave above 4490 Hz (the table stops at 7128, which would make the band narrower).
            return "8980";
    }
}

int EnvelopeStartPosition(int width, double minFreq) {
    // Values outside this range are refused before lrint, whose result is unspecified when the
    // rounded value does not fit a long.
    if (!std::isfinite(minFreq) || std::fabs(minFreq) > 1e9) {
        return 0;
    }
    const long wanted = std::lrint(minFreq);
    const std::vector<std::string> list = EnvelopeStartList(width);
    // Example: third octave and 354.4 Hz round to 354, which is entry 5 and list position 4; the
    // octave list has no 354, so there the result is 0.
    for (std::size_t i = 0; i < list.size(); ++i) {
        double value = 0;
        if (common::ParseReal(list[i], value) && std::lrint(value) == wanted) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

}  // namespace velmar::ui

/*
 * Keeps a report as a list of ended lines plus one open line, and measures and cuts UTF-8 text by
 * characters. A character here is any byte that is not a continuation byte (10xxxxxx). Each text
 * is cut to kMaxReportText characters as it is appended, so a line built from several texts may be
 * longer than that. PadRight and AlignRight cut first and then pad, so their result is exactly
 * `width` characters by this count.
 */
#include "import/report/ReportDocument.hpp"

namespace velmar::import::report {

namespace {

bool IsContinuation(unsigned char c) {
    // Continuation bytes have 10 in their top two bits, e.g. 0xA9 & 0xC0 = 0x80, while ASCII and
    // lead bytes give 0x00, 0x40 or 0xC0.
    return (c & 0xC0) == 0x80;
}

std::size_t CountCharacters(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        n += IsContinuation(c) ? 0 : 1;
    }
    return n;
}

}  // namespace

// Counts lead bytes and stops at the lead byte that would start character maxChars+1, so the
// continuation bytes of the last kept character stay with it; e.g. "hé!" (bytes h, C3, A9, !) cut
// to 2 returns "hé", three bytes.
std::string CutToCharacters(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            if (chars == maxChars) {
                return std::string(text.substr(0, i));
            }
            ++chars;
        }
    }
    return std::string(text);
}

std::string PadRight(std::string_view text, std::size_t width) {
    std::string s = CutToCharacters(text, width);
    // The cut leaves at most `width` characters, so the subtraction cannot go below zero.
    s.append(width - CountCharacters(s), ' ');
    return s;
}

std::string AlignRight(std::string_view text, std::size_t width) {
    std::string s = CutToCharacters(text, width);
    return std::string(width - CountCharacters(s), ' ') + s;
}

void ReportDocument::WriteText(std::string_view text) {
    open_ += CutToCharacters(text, kMaxReportText);
}

void ReportDocument::WriteLine(std::string_view text) {
    WriteText(text);
    lines_.push_back(std::move(open_));
    // The moved-from string is cleared so the next line starts empty whatever the move left in it.
    open_.clear();
}

std::vector<std::string> ReportDocument::Paragraphs() const {
    // A copy, so the open text stays open and can still be appended to after this call.
    std::vector<std::string> p = lines_;
    if (!open_.empty()) {
        p.push_back(open_);
    }
    return p;
}

}  // namespace velmar::import::report

/*
 * Computes, without widgets, where the graph area and the text block go on a printed page, how the
 * position form's box becomes scale and offset, and the text lines under the graphs. LayOutPage,
 * MapToPage, StartingBox and PlacementOfBox are plain arithmetic on millimetre or pixel
 * rectangles. FooterLines formats a MeasurementFooter, which ArchivePageFooterSource fills by
 * walking up to the measurement level and reading the machine's passport, the parameter record and
 * the long note.
 */
#include "ui/print/PrintLayout.hpp"

#include <algorithm>
#include <cmath>

#include "archive/files/LongNote.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"

namespace velmar::ui::print {

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a pattern's printed width
// is its character count, not its byte count.
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

PageLayout LayOutPage(double paperWidth, double paperHeight, double headerHeight, int clientWidth,
                      int clientHeight) {
    PageLayout p;
    p.header = {kMarginMm, kMarginMm, paperWidth - 2 * kMarginMm, headerHeight};
    // The detail band starts where the header ends and is 1 mm narrower and 1 mm lower than the
    // space inside the margins.
    p.detail = {kMarginMm, p.header.Bottom(), paperWidth - 2 * kMarginMm - 1,
                paperHeight - 2 * kMarginMm - headerHeight - 1};
    // Client sizes below 1 are raised to 1 so the proportion never divides by zero.
    const double cw = std::max(clientWidth, 1);
    const double ch = std::max(clientHeight, 1);
    // Example: 210 x 297 mm paper, a 20 mm header and a 1000 x 500 client give a 189 x 256 band;
    // height = 189 * 500 / 1000 = 94.5, times 0.99 gives 93.555, and the width is 187.11.
    double height = p.detail.width * ch / cw;
    height = std::min(height, p.detail.height) * 0.99;
    p.area = {p.detail.left, p.detail.top, height * cw / ch, height};
    return p;
}

PagePoint MapToPage(const RectMm& area, const AreaPlacement& a, double u, double v) {
    // u and v are scaled by sx, sy and shifted by ox, oy before they become fractions of the area,
    // so the identity maps (0, 0) to the area's top left and (1, 1) to its bottom right.
    return {area.left + area.width * (u * a.sx + a.ox), area.top + area.height * (v * a.sy + a.oy)};
}

BoxRect StartingBox(const BoxRect& page, int clientWidth, int clientHeight) {
    const double cw = std::max(clientWidth, 1);
    const double ch = std::max(clientHeight, 1);
    BoxRect box{page.left + 5, page.top + 5, page.width - 10, 0};
    // Example: page {10, 10, 280, 396} with a 1000 x 500 client gives width 270 and height
    // lrint(135) = 135, within 386, so the box is {15, 15, 270, 135}.
    box.height = static_cast<int>(std::lrint(box.width * ch / cw));
    if (box.height > page.height - 10) {
        box.height = page.height - 10;
        box.width = static_cast<int>(std::lrint(box.height * cw / ch));
    }
    return box;
}

AreaPlacement PlacementOfBox(const BoxRect& page, const BoxRect& box, const BoxRect& start) {
    const double pw = std::max(page.width, 1);
    const double ph = std::max(page.height, 1);
    // With the example above, w0 = 280 / 280 = 1, so a box 140 wide gives sx = 0.5, and a box at
    // left 15 gives ox = 5 / 280.
    const double w0 = (start.width + 10) / pw;
    const double h0 = (start.height + 10) / ph;
    return {box.width / pw / w0, box.height / ph / h0, (box.left - page.left) / pw / w0,
            (box.top - page.top) / ph / h0};
}

bool BoxInsidePage(const BoxRect& page, const BoxRect& box) {
    // A box that touches the page's edges still counts as inside.
    return box.left >= page.left && box.top >= page.top && box.left + box.width <= page.left + page.width &&
           box.top + box.height <= page.top + page.height;
}

std::optional<std::string> FormatTechParam(std::string_view text, double value) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(eq + 1);
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view pattern = rest.substr(0, blank);
    const std::size_t point = pattern.find('.');
    // decimals counts the digits right after the first point and stops at the first non-digit.
    int decimals = 0;
    if (point != std::string_view::npos) {
        for (std::size_t i = point + 1; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i) {
            ++decimals;
        }
    }
    const int width = static_cast<int>(CharacterCount(pattern));
    // Example: "Speed=0000.0 rpm" with 12.345 gives pattern "0000.0", width 6 and 1 decimal, so
    // "Speed=" + "  12.3" + " rpm"; the printf width is a minimum, so a larger value prints wider
    // than the pattern.
    return std::string(text.substr(0, eq + 1)) + common::FormatString("%*.*f", {width, decimals, value}) +
           std::string(rest.substr(blank));
}

std::vector<std::string> FooterLines(const MeasurementFooter& footer, int printParam,
                                     const std::string& techTitle, const std::string& noteTitle) {
    std::vector<std::string> lines;
    if ((printParam & print_bits::kTechParams) && footer.techParamsReadable) {
        lines.push_back("    " + techTitle + ":");
        for (std::size_t k = 0; k < footer.passport.size(); ++k) {
            // Empty passport texts and values of exactly 0 are skipped, and FooterOf stores 0 for
            // a parameter it could not read, so those are skipped too.
            if (footer.passport[k].empty() || footer.values[k] == 0) {
                continue;
            }
            if (auto line = FormatTechParam(footer.passport[k], footer.values[k])) {
                lines.push_back(std::move(*line));
            }
        }
        if (!footer.comment.empty()) {
            lines.push_back(footer.comment);
        }
        // A single blank line closes the parameter block; it is not empty, so the trailing-empty
        // pass below keeps it.
        lines.push_back(" ");
    }
    if ((printParam & print_bits::kLongNote) && !footer.longNote.empty()) {
        lines.push_back("    " + noteTitle + ":");
        std::size_t start = 0;
        const std::string& note = footer.longNote;
        // CR LF, a lone CR and a lone LF each end one line, so two line ends in a row give an
        // empty line.
        while (start <= note.size()) {
            std::size_t end = note.find_first_of("\r\n", start);
            if (end == std::string::npos) {
                end = note.size();
            }
            lines.push_back(note.substr(start, end - start));
            if (end == note.size()) {
                break;
            }
            start = end + ((note[end] == '\r' && end + 1 < note.size() && note[end + 1] == '\n') ? 2 : 1);
        }
        // Empty lines at the note's end are dropped, including the one a final line end produces;
        // title and parameter lines are never empty, so they stay.
        while (!lines.empty() && lines.back().empty()) {
            lines.pop_back();
        }
    }
    return lines;
}

std::optional<MeasurementFooter> ArchivePageFooterSource::FooterOf(const archive::TDBLevel& node) const {
    const archive::TDBLevel* level = &node;
    // Walks up from the node itself to the first level-8 node; with none, level becomes null and
    // so does the cast below.
    while (level != nullptr && level->GetLevelNumber() != 8) {
        level = level->Parent();
    }
    const auto* zamer = dynamic_cast<const archive::TZamerDBLevel*>(level);
    if (zamer == nullptr) {
        return std::nullopt;
    }
    MeasurementFooter footer;
    archive::PassportRecord passport;
    const archive::TAgregatDBLevel* machine = zamer->Machine();
    if (machine != nullptr && machine->GetPassport(passport)) {
        constexpr std::size_t kTextSize = 256;
        for (std::size_t k = 0; k < footer.passport.size(); ++k) {
            // The passport holds one 256-byte slot per text: a length byte, then that many CP1251
            // bytes, at most 255.
            const std::uint8_t* text = passport.data() + k * kTextSize;
            footer.passport[k] = common::Cp1251ToUtf8(std::string_view(
                reinterpret_cast<const char*>(text + 1), std::min<std::size_t>(text[0], 255)));
        }
        for (int k = 1; k <= archive::TZamerDBLevel::kTechParamCount; ++k) {
            // Parameters are numbered from 1; one that cannot be read becomes 0.
            footer.values[static_cast<std::size_t>(k - 1)] = zamer->TechParam(k).value_or(0.0);
        }
        const auto record = zamer->GetTechParams();
        const std::size_t at = archive::TZamerDBLevel::kTechParamCommentOffset;
        // The comment also starts with a length byte, capped at 50.
        const std::size_t length = std::min<std::size_t>(record[at], 50);
        footer.comment = common::Cp1251ToUtf8(
            std::string_view(reinterpret_cast<const char*>(record.data() + at + 1), length));
        // Set only when the machine's passport was read; otherwise the values stay 0 and the
        // comment empty, and FooterLines prints no parameter block.
        footer.techParamsReadable = true;
    }
    // A note that cannot be read leaves the note lines out; the graphs and parameters still print.
    if (std::optional<std::string> note = archive::ReadMeasurementNote(zamer->GetPath())) {
        footer.longNote = std::move(*note);
    }
    return footer;
}

}  // namespace velmar::ui::print

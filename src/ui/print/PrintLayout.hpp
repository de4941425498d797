#pragma once
// The arithmetic of graph printing, without Qt: what PrintParam asks for, where the header band, the graph
// area and the text block go on the page, how a window's pixels map onto the area, what the position form's
// box gives as scale and offset, and the lines under the graphs (technological parameters by their passport
// patterns, the long note). The page painter and the dialogs only apply it.
//
// Lengths on the page are in millimetres, from the paper's top left corner.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::ui::print {

// PrintParam bits.
namespace print_bits {
inline constexpr int kGrid = 1;
inline constexpr int kCursors = 2;
inline constexpr int kNames = 4;
inline constexpr int kCurve = 8;
inline constexpr int kTechParams = 16;
inline constexpr int kLongNote = 32;
inline constexpr int kDefault = 16383;
}  // namespace print_bits

// The caption under the graphs holds at most this many characters.
inline constexpr std::size_t kMaxCaption = 150;

struct RectMm {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
};

// Scale and offset of the graph area, as the position form gives them; the identity leaves it as laid out.
struct AreaPlacement {
    double sx = 1;
    double sy = 1;
    double ox = 0;
    double oy = 0;
};

inline constexpr double kMarginMm = 10;

struct PageLayout {
    RectMm header;  // the header band
    RectMm detail;  // the band below it
    RectMm area;    // the graph area inside the detail band
};

// The page's bands and the graph area for a paper of `paperWidth` x `paperHeight` mm with a header band
// `headerHeight` mm high, the area having the proportions of the main window's client area (`clientWidth` x
// `clientHeight` pixels): as wide as the band, unless that makes it higher than the band, then as high as
// the band; times 0.99 either way.
PageLayout LayOutPage(double paperWidth, double paperHeight, double headerHeight, int clientWidth,
                      int clientHeight);

// Where the point (u, v), fractions of the main window's client area, lands on the page.
struct PagePoint {
    double x = 0;
    double y = 0;
};
PagePoint MapToPage(const RectMm& area, const AreaPlacement& placement, double u, double v);

// The position form: the page and the box standing for the graph area in the form's pixels.
struct BoxRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
// The box a new (or "Ровнять") layout starts with: 5 pixels inside the page, as wide as the page less 10,
// as high as the client proportions give, at most the page's height less 10 (the width then following).
BoxRect StartingBox(const BoxRect& page, int clientWidth, int clientHeight);
// The scale and offset the box gives, relative to the starting box (w0, h0 are its width and height, each
// plus 10, as fractions of the page).
AreaPlacement PlacementOfBox(const BoxRect& page, const BoxRect& box, const BoxRect& startingBox);
// The box lies inside the page.
bool BoxInsidePage(const BoxRect& page, const BoxRect& box);

// One technological parameter as printed: the passport text splits at its first "=" (the label, "="
// included) and the rest at its first blank (a digit pattern such as "0000.0", then the unit, blank
// included); the value is written in fixed notation as wide as the pattern, with as many decimals as the
// pattern has after its point. Nothing for a text without "=" or without a blank after the pattern.
std::optional<std::string> FormatTechParam(std::string_view passportText, double value);

// What goes under the graphs for one measurement: its technological parameters and its long note.
struct MeasurementFooter {
    bool techParamsReadable = false;       // both the passport and the parameter record could be read
    std::array<std::string, 50> passport;  // passport texts 1 .. 50 (UTF-8)
    std::array<double, 50> values{};       // parameter values 1 .. 50
    std::string comment;                   // the parameter record's comment
    std::string longNote;                  // the measurement's long note, lines separated by line ends
};

// The lines of the text block: the technological parameters (bit 16) under a title line, then the long note
// (bit 32) under its title line. `techTitle` and `noteTitle` are the texts 9051 and 189.
std::vector<std::string> FooterLines(const MeasurementFooter& footer, int printParam,
                                     const std::string& techTitle, const std::string& noteTitle);

// Where the footer of a measurement comes from: the archive in the program, a fixed footer in tests.
class IPageFooterSource {
  public:
    virtual ~IPageFooterSource() = default;
    // The footer of the measurement (level 8) above `node`; nothing when there is none.
    virtual std::optional<MeasurementFooter> FooterOf(const archive::TDBLevel& node) const = 0;
};

// The footer read from the archive: the machine's passport texts, the measurement's parameter record and
// the long note kept in the measurement's file.
class ArchivePageFooterSource final : public IPageFooterSource {
  public:
    std::optional<MeasurementFooter> FooterOf(const archive::TDBLevel& node) const override;
};

// The text of a name line, fitted: the full text when it fits `available` (in the same units as `widthOf`
// measures), else the first part alone; the font scale (1 or less) that makes the chosen text fit.
struct FittedText {
    std::string text;
    double scale = 1;
};
template <typename WidthOf>
FittedText FitNameLine(const std::string& full, const std::string& firstPart, double available,
                       WidthOf widthOf) {
    if (widthOf(full) <= available) {
        return {full, 1};
    }
    const double w = widthOf(firstPart);
    if (w <= available || w <= 0) {
        return {firstPart, 1};
    }
    return {firstPart, available / w};
}

}  // namespace velmar::ui::print

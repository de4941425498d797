/*
 * Turns a model's state into the texts and tick lists a signal window draws and copies. XTicks and
 * YTicks give pixel positions and decide which ticks have room for a label. The range labels,
 * status line and caption read the cursors, units and view settings. SamplesText writes the
 * samples as tab-separated, CRLF-ended lines. The renderer computes the ticks once per picture and
 * draws all of these.
 */
#include "ui/signal/SignalTexts.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/codec/Numbers.hpp"
#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

namespace {

// Character width passed to FormatCompact for status-line and range-limit numbers.
constexpr int kStatusWidth = 7;

// Fixed-point text right-aligned in `width` characters, independent of the process locale.
std::string FixedText(double value, int width, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars fails when the fixed text does not fit in the buffer; the result is then "?".
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("?");
    // Shorter text is padded on the left up to the width; longer text is kept whole.
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width - static_cast<int>(text.size())), ' ');
    }
    return text;
}

// A status-line number; a remainder of rounding near zero shows as a plain 0, not as a tiny exponent.
std::string Number(double value) {
    if (std::fabs(value) < 1e-9) {
        return "0";
    }
    return common::FormatCompact(kStatusWidth, value);
}

}  // namespace

std::string AbscissaUnit(const SignalWindowModel& model) {
    return common::AxisUnit(model.Series().kind);
}

std::string ValueUnit(const SignalWindowModel& model) {
    return model.ShowsDecibels() ? std::string("dB")
                                 : common::QuantityUnit(model.Series().quantity, model.View());
}

std::vector<AxisTick> XTicks(const SignalWindowModel& model) {
    std::vector<AxisTick> ticks;
    if (!model.HasData()) {
        return ticks;
    }
    const PlotRect& p = model.Plot();
    const PlotGeometry& mapping = model.Mapping();
    // About one X tick per 50 pixels of plot width.
    const int wished = WishedTickCount(p.Width(), 50);
    std::vector<std::pair<double, bool>> values;  // abscissa, may carry a label
    if (model.Switches().logX) {
        // Decades with their 2 .. 9 subdivisions; only 1, 2 and 5 are labelled.
        const double lo = mapping.XAxisValue(model.XMin());
        const double hi = mapping.XAxisValue(model.XMax());
        // lo and hi are compared with log10 values below, so they are decade exponents. Spans of
        // 300 decades or more, or non-finite ones, produce no ticks.
        if (std::isfinite(lo) && std::isfinite(hi) && hi > lo && hi - lo < 300) {
            for (int k = static_cast<int>(std::floor(lo)); k <= static_cast<int>(std::ceil(hi)); ++k) {
                for (int m = 1; m <= 9; ++m) {
                    // For example, k = 2 and m = 5 give 500, which is a label candidate.
                    const double v = m * std::pow(10.0, k);
                    const double a = std::log10(v);
                    if (a >= lo && a <= hi) {
                        values.emplace_back(v, m == 1 || m == 2 || m == 5);
                    }
                }
            }
        }
    } else {
        for (double v : TickValues(model.XMin(), model.XMax(), wished)) {
            values.emplace_back(v, true);
        }
    }
    // Starting at half of INT_MIN leaves room for the + 19 below without overflow.
    int previousLabelled = std::numeric_limits<int>::min() / 2;
    for (const auto& [v, labelCandidate] : values) {
        AxisTick t;
        t.value = v;
        t.pixel = mapping.XToPixel(v);
        // A label needs 40 pixels clear of the left edge and 60 of the right, where the range
        // labels sit. Its left edge (pixel - 16) must also be more than 19 pixels past the last
        // labelled tick: after a label at 100, a tick at 130 gives 114, which is not above 119,
        // but a tick at 140 gives 124, which is.
        if (labelCandidate && t.pixel > p.left + 40 && t.pixel < p.right - 60 &&
            t.pixel - 16 > previousLabelled + 19) {
            t.labelled = true;
            t.label = XTickLabel(v);
            previousLabelled = t.pixel;
        }
        ticks.push_back(std::move(t));
    }
    return ticks;
}

std::vector<AxisTick> YTicks(const SignalWindowModel& model) {
    std::vector<AxisTick> ticks;
    if (!model.HasData()) {
        return ticks;
    }
    const PlotRect& p = model.Plot();
    const PlotGeometry& mapping = model.Mapping();
    // Ticks are chosen in axis units (dB levels on a logarithmic Y axis) and turned back into
    // linear values to find their pixels.
    const double lo = mapping.YAxisValue(model.YLo());
    const double hi = mapping.YAxisValue(model.YHi());
    // About one Y tick per 25 pixels of plot height.
    for (double a : TickValues(lo, hi, WishedTickCount(p.Height(), 25))) {
        AxisTick t;
        t.value = a;
        const double linear = model.Switches().logY ? LinearOfDecibel(a) : a;
        t.pixel = mapping.YToPixel(linear);
        // Labels are kept more than 16 pixels away from the plot's top and bottom, where the range
        // labels go.
        if (t.pixel > p.top + 16 && t.pixel < p.bottom - 16) {
            t.labelled = true;
            // On a logarithmic Y axis not shown as dB, the label gives the linear value; otherwise
            // it gives the axis value.
            t.label = YTickLabel(model.Switches().logY && !model.ShowsDecibels() ? linear : a);
        }
        ticks.push_back(std::move(t));
    }
    return ticks;
}

std::vector<PlacedText> RangeLabels(const SignalWindowModel& model) {
    std::vector<PlacedText> texts;
    if (!model.HasData()) {
        return texts;
    }
    const PlotRect& p = model.Plot();
    const auto y = [&model](double v) { return YTickLabel(model.ShownValue(v)); };
    // YHi goes just above the plot top and YLo just above its bottom, both at the left edge. XMin
    // and XMax go below the plot, XMax 40 pixels left of the right edge.
    texts.push_back({0, p.top - 6, colours::kLabels, y(model.YHi())});
    texts.push_back({0, p.bottom - 10, colours::kLabels, y(model.YLo())});
    texts.push_back({p.left, p.bottom, colours::kLabels, common::FormatCompact(kStatusWidth, model.XMin())});
    texts.push_back(
        {p.right - 40, p.bottom, colours::kLabels, common::FormatCompact(kStatusWidth, model.XMax())});
    return texts;
}

std::vector<PlacedText> StatusTexts(const SignalWindowModel& model) {
    std::vector<PlacedText> texts;
    if (!model.HasData()) {
        return texts;
    }
    // The status line sits 12 pixels below the plot, with each field at a fixed x position.
    const int y = model.Plot().bottom + 12;
    const std::string xUnit = " " + AbscissaUnit(model);
    const std::string yUnit = " " + ValueUnit(model);
    const MarkerRecord& c = model.Markers()[kMainCursorEntry];
    const MarkerRecord& s = model.Markers()[kSecondCursorEntry];
    texts.push_back({2, y, colours::kCursorText, "X=" + Number(c.x) + xUnit});
    texts.push_back({90, y, colours::kBlack, "Y=" + Number(model.ShownValue(c.value)) + yUnit});
    if (!model.SecondCursorOn()) {
        return texts;
    }
    texts.push_back({200, y, colours::kSecondCursor, "X2=" + Number(s.x) + xUnit});
    texts.push_back({298, y, colours::kBlack, "Y2=" + Number(model.ShownValue(s.value)) + yUnit});
    // The cursor distance is always shown as a non-negative value.
    texts.push_back({408, y, colours::kDifference, "X-X2=" + Number(std::fabs(c.x - s.x)) + xUnit});
    const std::uint32_t q = model.Series().quantity;
    // Spectra of acceleration, velocity or displacement show the power between the cursors. The
    // quantity picks its view mode, which is clamped to 0..2 and used as an offset from the first
    // amplitude-mode text.
    if (model.Series().kind == common::kKindSpectrum &&
        (q == common::kQuantityAcceleration || q == common::kQuantityVelocity ||
         q == common::kQuantityDisplacement)) {
        const int mode = q == common::kQuantityAcceleration ? model.View().spectrViewModeA
                         : q == common::kQuantityVelocity   ? model.View().spectrViewMode
                                                            : model.View().spectrViewModeS;
        const std::string word = common::LoadText(text::kAmplitudeModeRms + std::clamp(mode, 0, 2));
        texts.push_back({520, y, colours::kBlack,
                         common::LoadText(common::text::kQuantityNamePower) + "(" + word +
                             ")=" + Number(model.BandPowerBetweenCursors()) + " " +
                             common::QuantityUnit(q, model.View())});
    } else if (model.IsTimeDomain()) {
        // Time-domain signals show the Y difference in shown units, which is a dB difference in dB
        // mode.
        texts.push_back({520, y, colours::kBlack,
                         "Y-Y2=" + Number(model.ShownValue(c.value) - model.ShownValue(s.value)) + yUnit});
    }
    return texts;
}

std::string Caption(const SignalWindowModel& model, const std::string& longDescription,
                    const std::string& shortDescription) {
    if (!model.HasData()) {
        return "?";
    }
    const int width = model.Plot().Width();
    // The long description is used from a plot width of 281 pixels.
    std::string caption = width >= 281 ? longDescription : shortDescription;
    const double rms = model.Series().rms;
    // Plots of 80 pixels or less get no bracket. Neither does an RMS that is zero, negative, NaN
    // or infinite, because !(rms > 0) is also true for NaN.
    if (width <= 80 || !(rms > 0) || !std::isfinite(rms)) {
        return caption;
    }
    const double value =
        rms * common::DisplayFactor(common::kKindSignal, common::kQuantityVelocity, model.View());
    if (model.Series().quantity == common::kQuantityPower) {
        return caption + " [Кнб=" + FixedText(value, 6, 2) + "]";
    }
    // Widths up to 210 pixels show the bare number; wider plots add the amplitude-mode word and
    // the velocity unit.
    if (width <= 210) {
        return caption + " [" + FixedText(value, 5, 1) + "]";
    }
    return caption + " [" + common::LoadText(text::kAmplitudeModeRms) + ": " + FixedText(value, 5, 1) + " " +
           common::QuantityUnit(common::kQuantityVelocity, model.View()) + "]";
}

ClipboardText SamplesText(const SignalWindowModel& model, bool betweenCursors, char decimalSeparator) {
    ClipboardText out;
    if (!model.HasData()) {
        return out;
    }
    int first = 1;
    int last = model.Count();
    if (betweenCursors) {
        // The range runs from the main cursor to the second cursor, or to the last sample when the
        // second cursor is off. It is swapped if reversed, so cursors at 50 and 20 copy samples
        // 20..50.
        first = model.CursorIndex();
        last = model.SecondCursorOn() ? model.SecondCursorIndex() : model.Count();
        if (first > last) {
            std::swap(first, last);
        }
    }
    const bool withPhase = model.IsFrequencyDomain();
    // The reserve is only an estimate of about 40 or 60 characters per line.
    out.text.reserve(static_cast<std::size_t>(last - first + 1) * (withPhase ? 60 : 40));
    for (int i = first; i <= last; ++i) {
        const std::size_t lineStart = out.text.size();
        // Copies go on into spreadsheets and scripts: the shortest text that reads back to the same double,
        // where the compact screen format would merge neighbouring times and cut values to a few digits.
        out.text += common::FormatRealExact(model.X(i));
        out.text += '\t';
        out.text += common::FormatRealExact(model.Value(i));
        if (withPhase) {
            out.text += '\t';
            // Phase is copied in radians, converted from the model's degrees.
            out.text += common::FormatRealExact(model.PhaseOf(i) * std::numbers::pi / 180.0);
        }
        // Replacement starts at lineStart, so only this line's decimal points change.
        if (decimalSeparator != '.') {
            std::replace(out.text.begin() + static_cast<std::ptrdiff_t>(lineStart), out.text.end(), '.',
                         decimalSeparator);
        }
        // Lines end in CRLF, and each one adds to the line count.
        out.text += "\r\n";
        ++out.lines;
    }
    return out;
}

}  // namespace velmar::ui

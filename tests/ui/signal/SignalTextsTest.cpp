// What the signal window's picture says and copies: grid ticks, the status line, the caption and the
// clipboard text, read from a model driven without a widget. Expected texts are written out by hand.

#include "ui/signal/SignalTexts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "common/Vocabulary.hpp"
#include "common/codec/Numbers.hpp"
#include "ui/signal/SignalTestSupport.hpp"

namespace velmar::ui {
namespace {

using namespace signal_test;

// ---- Grid ticks -------------------------------------------------------------------------------------------

std::vector<double> TickValuesOf(const std::vector<AxisTick>& ticks) {
    // Keeps only the values, in order, so ExpectTicks compares the list position by position; the
    // callers check pixels and labels where they matter.
    std::vector<double> v;
    for (const AxisTick& t : ticks) {
        v.push_back(t.value);
    }
    return v;
}

void ExpectTicks(const std::vector<AxisTick>& ticks, const std::vector<double>& expected) {
    const std::vector<double> got = TickValuesOf(ticks);
    // The size is asserted first, so the loop below never indexes past either list, and the whole
    // list that came back is printed when the counts differ.
    ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The 1e-9 margin lets ticks computed from a step such as 8 or 20 differ from the written
        // integers by rounding alone.
        EXPECT_NEAR(got[i], expected[i], 1e-9) << "tick " << i;
    }
}

TEST(SignalWindowModel, Ticks_oneSignificantDigitStepsStrictlyAboveLowerLimit) {
    const OwnedSeries s = SpectrumTo500Hz(common::kQuantityVelocity);
    const auto m = Show(s);

    // X: 500 pixels wish 10 ticks; 234 / 10 = 23.4 -> 20.
    m->SetXRange(0, 234);
    // The last tick is 220 because 240 exceeds 234, and 0 is left out because it is not strictly
    // above the lower limit.
    ExpectTicks(XTicks(*m), {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220});
    // Y: 300 pixels wish 12 ticks; 91.2 / 12 = 7.6 -> 8; the first tick lies strictly above 8.
    m->SetYRange(8, 99.2);
    // 8 is excluded as the lower limit itself, and 96 is the last multiple of 8 not above 99.2.
    ExpectTicks(YTicks(*m), {16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96});

    // The step stays 8 with the range starting at 0, so the ticks run from 8 to 88, since 96
    // exceeds 91.2.
    m->SetYRange(0, 91.2);
    const std::vector<AxisTick> y = YTicks(*m);
    ExpectTicks(y, {8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88});
    // Tick 88 sits at pixel 8 + round(3.2 / 91.2 * 300) = 19, only 11 pixels below the top: no label.
    // Tick 8 sits at 8 + round(83.2 / 91.2 * 300) = 282, 26 pixels above the bottom: labelled.
    for (const AxisTick& t : y) {
        SCOPED_TRACE(::testing::Message() << "Y tick " << t.value);
        EXPECT_EQ(t.pixel, m->Mapping().YToPixel(t.value));
        // Tick 80 sits at 8 + round(11.2 / 91.2 * 300) = 45, 37 pixels below the top, and keeps
        // its label, so the threshold 85 separates it from the unlabelled 88.
        EXPECT_EQ(t.labelled, t.value < 85);
        if (t.labelled) {
            // ParseLabel turns a comma separator into a point and drops blanks, so a label
            // formatted for the user must still read back as the tick's value.
            EXPECT_NEAR(ParseLabel(t.label), t.value, 1e-9);
        }
    }

    // X 0 .. 150: 15 -> 20, ticks 66.5 pixels apart. Tick 20 at 46 + 67 is more than 40 pixels inside;
    // tick 140 at 46 + 466 is only 34 pixels from the right edge: no label.
    m->SetXRange(0, 150);
    const std::vector<AxisTick> x = XTicks(*m);
    // 160 would exceed 150, so the list stops at 140.
    ExpectTicks(x, {20, 40, 60, 80, 100, 120, 140});
    for (const AxisTick& t : x) {
        SCOPED_TRACE(::testing::Message() << "X tick " << t.value);
        EXPECT_EQ(t.pixel, m->Mapping().XToPixel(t.value));
        // Tick 120 lands at 46 + round(120 / 150 * 500) = 446, 100 pixels from the right edge at
        // 546, and is labelled; the threshold 130 splits it from 140.
        EXPECT_EQ(t.labelled, t.value < 130);
    }
}

TEST(SignalWindowModel, Ticks_degenerateRangesEndWithShortLists) {
    // Every value is 1e13, where adjacent doubles lie about 0.002 apart, so the ranges below leave
    // little room for distinct steps.
    const OwnedSeries s =
        MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 1, std::vector<double>(100, 1e13));
    // These cases pin no exact ticks: each list only has to stay at 50 entries or fewer and hold
    // finite values.
    const auto check = [](const std::vector<AxisTick>& ticks) {
        EXPECT_LE(ticks.size(), 50u);
        for (const AxisTick& t : ticks) {
            EXPECT_TRUE(std::isfinite(t.value));
        }
    };
    {
        const auto m = Show(s);
        check(YTicks(*m));  // -1.01e13 .. 1.01e13
        // An X range of zero width.
        m->SetXRange(5, 5);
        check(XTicks(*m));
        m->SetYRange(1e13, 1e13);
        check(YTicks(*m));
        // At 1e13 a width of 0.001 is less than one spacing of doubles, so the upper limit is at
        // most one representable step above the lower.
        m->SetYRange(1e13, 1e13 + 0.001);
        check(YTicks(*m));
        // The data's own Y range collapsed to a single value, after the shown-range cases above.
        m->SetDataYRange(1e13, 1e13);
        check(YTicks(*m));
    }
    {
        // A plot 10 pixels high wishes no Y tick at all.
        const auto m = Show(s, {}, kClientWidth, 8 + 10 + 24);
        // The standard client leaves 8 pixels above the plot and 332 - 308 = 24 below it, so a
        // client 42 high leaves a plot exactly 10 pixels high.
        EXPECT_EQ(m->Plot().Height(), 10);
        check(YTicks(*m));
        check(XTicks(*m));
    }
}

// ---- Status texts -----------------------------------------------------------------------------------------

TEST(SignalWindowModel, StatusTexts_spectrumShowsBandPowerWithAmplitudeWord) {
    // Each case pairs a quantity with a view whose factor is asserted below: spectrViewMode 0 with
    // velocity gives 0.7071, the defaults with displacement give 1, and spectrViewModeA 2 with
    // acceleration gives 2.
    ViewSettings rms;
    rms.spectrViewMode = 0;
    ViewSettings peak;
    ViewSettings peakToPeak;
    peakToPeak.spectrViewModeA = 2;
    struct Case {
        std::uint32_t quantity;
        ViewSettings view;
        const char* word;
        double factor;
    };
    const Case cases[] = {
        {common::kQuantityVelocity, rms, "СКЗ", 0.7071},
        {common::kQuantityDisplacement, peak, "Амплитуда", 1.0},
        {common::kQuantityAcceleration, peakToPeak, "Размах", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Lines 2 .. 5 hold 2, 2, 1, 4: the root of the sum of squares is 5.
        const OwnedSeries s = MakeSeries(common::kKindSpectrum, c.quantity, 0, 0.25, {1, 2, 2, 1, 4, 9, 9});
        const auto m = Show(s, c.view);
        ASSERT_DOUBLE_EQ(m->Factor(), c.factor);
        m->MoveCursor(5);       // 1 Hz, value 4
        m->SetSecondCursor(2);  // 0.25 Hz, value 2
        // The band power scales with the factor like any shown value, e.g. 5 * 0.7071 = 3.5355 in
        // the RMS case.
        EXPECT_NEAR(m->BandPowerBetweenCursors(), 5.0 * c.factor, 1e-12);

        const std::vector<PlacedText> texts = StatusTexts(*m);
        const std::string unit = common::QuantityUnit(c.quantity, c.view);
        const std::string hz = common::AxisUnit(common::kKindSpectrum);
        struct Want {
            int x;
            std::string text;
        };
        // TextAt finds each text by its fixed x alone. The expected numbers are 4 and 2 times the
        // factor, with the cursors 1 - 0.25 = 0.75 Hz apart.
        const Want wants[] = {
            {2, "X=" + common::FormatCompact(7, 1.0) + hz},
            {90, "Y=" + common::FormatCompact(7, 4.0 * c.factor) + unit},
            {200, "X2=" + common::FormatCompact(7, 0.25) + hz},
            {298, "Y2=" + common::FormatCompact(7, 2.0 * c.factor) + unit},
            {408, "X-X2=" + common::FormatCompact(7, 0.75) + hz},
            {520, std::string("Мощность(") + c.word + ")=" + common::FormatCompact(7, 5.0 * c.factor) + unit},
        };
        for (const Want& w : wants) {
            const PlacedText* t = TextAt(texts, w.x);
            ASSERT_NE(t, nullptr) << "no text at " << w.x;
            // Blanks are removed before comparing, so padding and digit grouping in the formatted
            // numbers do not matter.
            EXPECT_EQ(WithoutBlanks(t->text), w.text);
            // Every status text lies on one line, 12 pixels below the plot's bottom, which is 320
            // for the standard client.
            EXPECT_EQ(t->y, m->Plot().bottom + 12);
        }
        // Colours tell the texts apart: red for the cursor, magenta for the second cursor and navy
        // for their difference.
        EXPECT_EQ(TextAt(texts, 2)->colour, (Rgb{255, 0, 0}));
        EXPECT_EQ(TextAt(texts, 200)->colour, (Rgb{255, 0, 255}));
        EXPECT_EQ(TextAt(texts, 408)->colour, (Rgb{0, 0, 128}));

        // The same band with the cursors the other way round.
        m->MoveCursor(2);
        // With the two cursors swapped the band must stay the same, so the order of its ends does
        // not matter.
        m->SetSecondCursor(5);
        EXPECT_NEAR(m->BandPowerBetweenCursors(), 5.0 * c.factor, 1e-12);

        // Without the second cursor only the cursor's own two texts.
        m->HideSecondCursor();
        // Once the second cursor is hidden, the texts at 200, 298, 408 and 520 must all disappear.
        const std::vector<PlacedText> alone = StatusTexts(*m);
        EXPECT_NE(TextAt(alone, 2), nullptr);
        EXPECT_NE(TextAt(alone, 90), nullptr);
        for (int x : {200, 298, 408, 520}) {
            EXPECT_EQ(TextAt(alone, x), nullptr) << x;
        }
    }
}

TEST(SignalWindowModel, StatusTexts_timeSignalShowsValueDifference) {
    const OwnedSeries s =
        MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 0.001, {0.5, 3, -1.25, 7, 2});
    const auto m = Show(s);
    // Y - Y2 keeps its sign, -1.25 - 7 = -8.25, while X - X2 must read 0.001 even though 0.002 -
    // 0.003 is -0.001 with the cursor left of the second one.
    m->MoveCursor(3);       // 0.002 s, -1.25
    m->SetSecondCursor(4);  // 0.003 s, 7
    const std::vector<PlacedText> texts = StatusTexts(*m);
    const PlacedText* diff = TextAt(texts, 520);
    ASSERT_NE(diff, nullptr);
    EXPECT_EQ(WithoutBlanks(diff->text), "Y-Y2=" + common::FormatCompact(7, -8.25) +
                                             common::QuantityUnit(common::kQuantityAcceleration, {}));
    const PlacedText* dx = TextAt(texts, 408);
    ASSERT_NE(dx, nullptr);
    EXPECT_EQ(WithoutBlanks(dx->text),
              "X-X2=" + common::FormatCompact(7, 0.001) + common::AxisUnit(common::kKindSignal));

    // Values too small to mean anything read as 0.
    const OwnedSeries tiny = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 1, {1e-12, 5});
    // No cursor is moved here, so the expectation rests on a new model putting its cursor on the
    // first sample, 1e-12.
    const auto t = Show(tiny);
    const std::vector<PlacedText> tinyTexts = StatusTexts(*t);
    const PlacedText* y = TextAt(tinyTexts, 90);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(WithoutBlanks(y->text), "Y=0" + common::QuantityUnit(common::kQuantityAcceleration, {}));

    // A spectrum of other than the three mechanical quantities, and other frequency-domain kinds, have
    // nothing at 520.
    const OwnedSeries voltage = MakeSeries(common::kKindSpectrum, common::kQuantityVoltage, 0, 1, {1, 2, 3});
    const OwnedSeries power =
        MakeSeries(common::kKindPowerSpectrum, common::kQuantityVelocity, 0, 1, {1, 2, 3});
    // Both series keep the X difference at 408 but must lack the text at 520 that a velocity
    // spectrum or a time signal shows.
    for (const OwnedSeries* o : {&voltage, &power}) {
        const auto w = Show(*o);
        w->MoveCursor(3);
        w->SetSecondCursor(1);
        const std::vector<PlacedText> t = StatusTexts(*w);
        EXPECT_NE(TextAt(t, 408), nullptr);
        EXPECT_EQ(TextAt(t, 520), nullptr) << "kind " << o->kind << " quantity " << o->quantity;
    }
}

TEST(SignalWindowModel, StatusTexts_decibelDifferenceOfElectricalSignal) {
    // A voltage signal on a logarithmic Y axis shows its values as dB levels: 1 V is 120 dB, 0.1 V 100 dB.
    const OwnedSeries s =
        MakeSeries(common::kKindSignal, common::kQuantityVoltage, 0, 0.001, {1.0, 0.1, 0.5});
    const auto m = Show(s);
    // The logarithmic Y switch makes this voltage series show decibels, which is asserted before
    // any text is read.
    m->SetSwitch(SignalCommand::kLogY, true);
    ASSERT_TRUE(m->ShowsDecibels());
    m->MoveCursor(1);
    m->SetSecondCursor(2);
    const std::vector<PlacedText> texts = StatusTexts(*m);
    const PlacedText* y = TextAt(texts, 90);
    const PlacedText* y2 = TextAt(texts, 298);
    const PlacedText* diff = TextAt(texts, 520);
    ASSERT_NE(y, nullptr);
    ASSERT_NE(y2, nullptr);
    ASSERT_NE(diff, nullptr);
    const std::string yText = WithoutBlanks(y->text);
    const std::string yNumber = "Y=" + common::FormatCompact(7, 120.0);
    // rfind at position 0 tests that the text starts with the number. The rest is taken as the
    // unit, so the test never spells the dB unit out itself.
    ASSERT_EQ(yText.rfind(yNumber, 0), 0u) << y->text;
    const std::string unit = yText.substr(yNumber.size());
    // 1 V and 0.1 V lie one decade apart, at 120 and 100 dB, and the second value must carry the
    // same unit as the first.
    EXPECT_EQ(WithoutBlanks(y2->text), "Y2=" + common::FormatCompact(7, 100.0) + unit);
    // The difference carries the same unit as the two values beside it, so it is the difference of the
    // shown levels, 20 dB. (Fails at present: the model writes the linear difference 0.9 with "dB".)
    EXPECT_EQ(WithoutBlanks(diff->text), "Y-Y2=" + common::FormatCompact(7, 20.0) + unit);
}

// ---- Caption ----------------------------------------------------------------------------------------------

TEST(SignalWindowModel, Caption_descriptionAndRmsByPlotWidth) {
    OwnedSeries velocity = MakeSeries(common::kKindSpectrum, common::kQuantityVelocity, 0, 1, {1, 2, 3});
    // The velocity series shows its RMS with name and unit, while the power series shows Кнб with
    // two decimals, e.g. 2.50.
    velocity.rms = 2.5;
    OwnedSeries power = MakeSeries(common::kKindSignal, common::kQuantityPower, 0, 1, {1, 2, 3});
    power.rms = 2.5;
    // Copies of the velocity series that differ only in rms: 0 drops the bracket, and 25.4 mm/s
    // under velocityViewMode 1 must read 1.0 inch per second.
    OwnedSeries noRms = velocity;
    noRms.rms = 0;
    ViewSettings inches;
    inches.velocityViewMode = 1;
    OwnedSeries inInches = velocity;
    inInches.rms = 25.4;  // 1 inch/s

    struct Case {
        const char* what;
        const OwnedSeries* series;
        ViewSettings view;
        int plotWidth;
        std::string caption;  // blanks removed
    };
    // Widths 80/81, 210/211 and 280/281 pin each threshold from both sides: no value up to 80, the
    // bare value up to 210, value with name and unit from 211, and the long description from 281.
    const Case cases[] = {
        {"narrowest: short, no value", &velocity, {}, 80, "Short"},
        {"value alone", &velocity, {}, 81, "Short[2.5]"},
        {"value alone up to 210", &velocity, {}, 210, "Short[2.5]"},
        {"value with its name and unit", &velocity, {}, 211, "Short[СКЗ:2.5мм/c]"},
        {"short up to 280", &velocity, {}, 280, "Short[СКЗ:2.5мм/c]"},
        {"long from 281", &velocity, {}, 281, "Long[СКЗ:2.5мм/c]"},
        {"velocity in inches", &inInches, inches, 300, "Long[СКЗ:1.0дюйм/с]"},
        {"no RMS value", &noRms, {}, 300, "Long"},
        {"power: Кнб", &power, {}, 300, "Long[Кнб=2.50]"},
        {"power: Кнб, narrow", &power, {}, 150, "Short[Кнб=2.50]"},
        {"power: narrowest", &power, {}, 80, "Short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plot starts at x 46 and ends 8 pixels short of the client's right side, so a client
        // 46 + w + 8 wide gives a plot exactly w wide.
        const auto m = Show(*c.series, c.view, 46 + c.plotWidth + 8, kClientHeight);
        ASSERT_EQ(m->Plot().Width(), c.plotWidth);
        // The model's plot width decides between the long and the short description passed in.
        const std::string caption = Caption(*m, "Long", "Short");
        EXPECT_EQ(WithoutBlanks(caption), c.caption) << caption;
        // The bracket is set off by a blank.
        if (c.caption.find('[') != std::string::npos) {
            // This check uses the caption as returned, because the expected strings have their
            // blanks removed.
            EXPECT_NE(caption.find(" ["), std::string::npos) << caption;
        }
    }

    SignalWindowModel empty;
    empty.SetClientSize(600, 400);
    // A model that never received a series gives "?" even at this width.
    EXPECT_EQ(Caption(empty, "Long", "Short"), "?");
}

// ---- Clipboard text ---------------------------------------------------------------------------------------

// Splits clipboard text into its numbers, each read back with the separator turned into "." again.
std::vector<std::vector<double>> ReadBack(const std::string& text, char separator) {
    std::vector<std::vector<double>> lines;
    std::size_t start = 0;
    // Each pass reads one line up to its CR LF; text left without one is reported and the rest is
    // dropped.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at " << start;
            break;
        }
        std::vector<double> numbers;
        std::size_t field = start;
        // "<=" lets the last field, which ends at the CR rather than at a tab, be read; after it
        // field passes end and the loop stops.
        while (field <= end) {
            // Clamping to end stops the last field at the CR instead of at a tab on a later line.
            const std::size_t tab = std::min(text.find('\t', field), end);
            std::string number = text.substr(field, tab - field);
            std::replace(number.begin(), number.end(), separator, '.');
            double value = 0;
            // from_chars reads a point-separated number regardless of locale, and the check
            // demands the whole field, so stray characters or an empty field fail.
            const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
            EXPECT_TRUE(result.ec == std::errc() && result.ptr == number.data() + number.size())
                << "not a whole number: \"" << number << '"';
            numbers.push_back(value);
            field = tab + 1;
        }
        lines.push_back(std::move(numbers));
        // Skips both characters of CR LF.
        start = end + 2;
    }
    return lines;
}

TEST(SignalWindowModel, SamplesText_timeSignalAllAndBetweenCursors) {
    const OwnedSeries s =
        MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 0.5, {1.5, -2.25, 3, 4});
    const auto m = Show(s);
    // The second argument chooses every sample (false) or the band between the cursors (true); the
    // third is the decimal separator.
    ClipboardText all = SamplesText(*m, false, '.');
    // Times (i - 1) * 0.5 and the values are printed without trailing zeros, with a tab between
    // them and CR LF after each line.
    EXPECT_EQ(all.text, "0\t1.5\r\n0.5\t-2.25\r\n1\t3\r\n1.5\t4\r\n");
    EXPECT_EQ(all.lines, 4);
    // Both "." and "," become the user's separator.
    EXPECT_EQ(SamplesText(*m, false, ',').text, "0\t1,5\r\n0,5\t-2,25\r\n1\t3\r\n1,5\t4\r\n");

    struct Case {
        int cursor;
        int second;  // 0: off
        std::string text;
    };
    // Cursors are sample numbers from 1. The band runs upward whichever cursor lies left, and with
    // the second cursor off it runs from the cursor to the last sample.
    const Case cases[] = {
        {3, 1, "0\t1.5\r\n0.5\t-2.25\r\n1\t3\r\n"},  // second cursor to the left: still increasing
        {1, 3, "0\t1.5\r\n0.5\t-2.25\r\n1\t3\r\n"},
        {2, 0, "0.5\t-2.25\r\n1\t3\r\n1.5\t4\r\n"},  // no second cursor: to the end
        {4, 0, "1.5\t4\r\n"},
        {2, 2, "0.5\t-2.25\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cursor " << c.cursor << " second " << c.second);
        m->MoveCursor(c.cursor);
        if (c.second == 0) {
            m->HideSecondCursor();
        } else {
            m->SetSecondCursor(c.second);
        }
        const ClipboardText between = SamplesText(*m, true, '.');
        EXPECT_EQ(between.text, c.text);
        // The line count must equal the line ends in the expected text: 3 for the first two cases,
        // 1 for the last two.
        EXPECT_EQ(between.lines, static_cast<int>(std::count(c.text.begin(), c.text.end(), '\n')));
        // All samples whatever the cursors.
        EXPECT_EQ(SamplesText(*m, false, '.').text, all.text);
    }
}

TEST(SignalWindowModel, SamplesText_spectrumWithPhasesInRadiansTimesFactor) {
    ViewSettings rms;
    rms.spectrViewMode = 0;
    OwnedSeries s = MakeSeries(common::kKindSpectrum, common::kQuantityVelocity, 0, 0.25, {2, 4, 1, 8});
    s.phases = {0, 90, 180, 270};
    // spectrViewMode 0 sets the factor to 0.7071, and the phases are stored in degrees.
    const auto m = Show(s, rms);
    const std::string copied = SamplesText(*m, false, '.').text;
    const std::vector<std::vector<double>> lines = ReadBack(copied, '.');
    ASSERT_EQ(lines.size(), 4u);
    const double radians[] = {0, std::numbers::pi / 2, std::numbers::pi, 3 * std::numbers::pi / 2};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "line " << i);
        ASSERT_EQ(lines[i].size(), 3u);
        // 0.25 * i is exact in binary, so the copied time must read back to exactly that.
        EXPECT_EQ(lines[i][0], 0.25 * static_cast<double>(i));
        // Each amplitude is copied as shown, times the factor, and must read back to the same
        // product bit for bit.
        EXPECT_EQ(lines[i][1], s.values[i] * 0.7071);
        // Degrees times pi/180 may round differently from the closed form in the last bit.
        EXPECT_DOUBLE_EQ(lines[i][2], radians[i]);
    }
    std::string comma = copied;
    std::replace(comma.begin(), comma.end(), '.', ',');
    // The comma text must equal the point text with every point replaced, so only the separator
    // changes.
    EXPECT_EQ(SamplesText(*m, false, ',').text, comma);
}

TEST(SignalWindowModel, SamplesText_spectrumWithoutPhasesGivesZeroPhase) {
    const OwnedSeries s =
        MakeSeries(common::kKindEnvelopeSpectrum, common::kQuantityAcceleration, 0, 0.5, {3, 1});
    const auto m = Show(s);
    // The series has no phases, so each line's third field is 0, with times advancing by 0.5.
    EXPECT_EQ(SamplesText(*m, false, '.').text, "0\t3\t0\r\n0.5\t1\t0\r\n");
}

TEST(SignalWindowModel, SamplesText_harmonicsUseStoredFrequencies) {
    const OwnedSeries s = Harmonics();
    const auto m = Show(s);
    std::string expected;
    for (std::size_t i = 0; i < s.xs.size(); ++i) {
        // The X column is taken from xs, not firstX + i * step: the second line holds 50.1, not
        // 24.9 + 0.25.
        expected += common::FormatRealExact(s.xs[i]) + "\t" + common::FormatRealExact(s.values[i]) + "\t" +
                    common::FormatRealExact(s.phases[i] * std::numbers::pi / 180.0) + "\r\n";
    }
    EXPECT_EQ(SamplesText(*m, false, '.').text, expected);
    // The first line starts with 24.9 and value 1, and its phase of 10 degrees is about 0.17
    // radians, so it begins "0.".
    EXPECT_EQ(expected.substr(0, 9), "24.9\t1\t0.");
    // Between harmonics 2 and 4.
    m->MoveCursor(4);
    m->SetSecondCursor(2);
    // Cursor 4 with second 2 spans harmonics 2 to 4: three lines, the first at 50.1.
    const ClipboardText part = SamplesText(*m, true, '.');
    EXPECT_EQ(part.lines, 3);
    EXPECT_EQ(part.text.substr(0, 5), "50.1\t");
}

// 8,192 samples at 2,560 Hz run to 3.2 s: three decimals would merge the times from 1 s on, and a compact
// value would lose the digits that tell neighbouring samples apart.
TEST(SignalWindowModel, SamplesText_readsBackToTheSameTimesAndValues) {
    const int n = 8192;
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The drift of 1e-7 per sample and the 13-sample staircase make neighbouring values differ
        // in low digits that a shortened format would drop.
        values[static_cast<std::size_t>(i)] = 3.7 * std::sin(0.0123 * i) + 1e-7 * i - 2.5e-4 * (i % 13);
    }
    const OwnedSeries s =
        MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 1.0 / 2560, std::move(values));
    ViewSettings view;
    const auto m = Show(s, view);
    for (char separator : {'.', ','}) {
        SCOPED_TRACE(::testing::Message() << "separator " << separator);
        const ClipboardText copied = SamplesText(*m, false, separator);
        // With ',' chosen no point may remain, and with '.' no comma.
        EXPECT_EQ(copied.text.find(separator == '.' ? ',' : '.'), std::string::npos)
            << "only the user's separator";
        const std::vector<std::vector<double>> lines = ReadBack(copied.text, separator);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(n));
        std::set<double> times;
        int mismatches = 0;
        // The model's X and Value take indices from 1 to n, so sample i sits in line i - 1.
        for (int i = 1; i <= n; ++i) {
            const std::vector<double>& line = lines[static_cast<std::size_t>(i - 1)];
            ASSERT_EQ(line.size(), 2u) << "line " << i;
            times.insert(line[0]);
            // The comparison is exact: a time or value off even in the last bit counts as a
            // mismatch.
            if (line[0] != m->X(i) || line[1] != m->Value(i)) {
                ++mismatches;
            }
        }
        // All 8192 times must stay distinct, so no two lines merge.
        EXPECT_EQ(times.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(mismatches, 0) << "times or values that do not read back exactly";
    }
}

TEST(SignalWindowModel, SamplesText_copiesEverySampleOfLongSignals) {
    // More text than the 16,776,192 characters an older clipboard limit allowed: nothing may be dropped.
    // Abscissas from 100000 s and values of three integer digits make lines of more than 23 characters.
    const int n = 750000;
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // fabs of a sine lies in 0 .. 1, so the values run from -999.123457 to -100.123457; with
        // times from 100000 each line passes 23 characters, and 750000 lines exceed 17 million.
        values[static_cast<std::size_t>(i)] =
            -(100.0 + 899.0 * std::fabs(std::sin(0.001 * i + 0.3))) - 0.123457;
    }
    const OwnedSeries s =
        MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 100000, 0.001, values);
    const auto m = Show(s);
    const ClipboardText all = SamplesText(*m, false, '.');
    EXPECT_EQ(all.lines, n);
    ASSERT_GT(all.text.size(), 16776192u);
    EXPECT_EQ(std::count(all.text.begin(), all.text.end(), '\n'), n);
    // The last time is 100000 + 0.001 * 749999, built the same way the copy is expected to write
    // it.
    const std::string last = common::FormatRealExact(100000 + 0.001 * (n - 1)) + "\t" +
                             common::FormatRealExact(values.back()) + "\r\n";
    ASSERT_GE(all.text.size(), last.size());
    // The text must end with exactly that line, so the final sample is not cut off.
    EXPECT_EQ(all.text.substr(all.text.size() - last.size()), last);
}

}  // namespace
}  // namespace velmar::ui

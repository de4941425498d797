// The signal window's model with two cursors and harmonic markers, and cursors and views linked between
// windows. Expectations are worked out by hand from the window's rules on series built in the test itself.

#include "ui/signal/SignalWindowModel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Vocabulary.hpp"
#include "common/codec/Numbers.hpp"
#include "ui/signal/SignalTestSupport.hpp"

namespace velmar::ui {
namespace {

using namespace signal_test;

// ---- Markers ----------------------------------------------------------------------------------------------

struct MarkedSpectrum {
    OwnedSeries series;
    ViewSettings view;
    std::unique_ptr<SignalWindowModel> model;
};

// A velocity spectrum 0 .. 500 Hz in steps of 0.25 Hz shown as RMS (factor 0.7071), cursor at 25 Hz.
MarkedSpectrum SpectrumWithMarkers() {
    MarkedSpectrum m;
    m.series = SpectrumTo500Hz(common::kQuantityVelocity);
    m.series.phases.resize(m.series.values.size());
    for (std::size_t i = 0; i < m.series.phases.size(); ++i) {
        m.series.phases[i] = -100.0 + 0.5 * static_cast<double>(i);
    }
    m.series.values[200] = 0.0005;  // 50 Hz: below 0.001 of the visible top once scaled
    m.series.values[900] = 0.0002;  // 225 Hz, a high harmonic: hidden
    m.series.values[1000] = 0.002;  // 250 Hz: 0.0014 scaled, just above the 0.00114 threshold
    m.view.spectrViewMode = 0;
    m.model = Show(m.series, m.view);
    m.model->SetSwitch(SignalCommand::kMarkers, true);
    m.model->MoveCursor(101);
    return m;
}

TEST(SignalWindowModel, Markers_harmonicsOfCursorOnSpectrum) {
    MarkedSpectrum ms = SpectrumWithMarkers();
    SignalWindowModel& m = *ms.model;
    const double factor = 0.7071;
    ASSERT_DOUBLE_EQ(m.CursorX(), 25.0);
    ASSERT_NEAR(m.YHi(), 1.01 * 1.6 * factor, 1e-12);

    struct Expected {
        int entry;
        double x;
        int index;
    };
    // 1/3 of 25 Hz is 8.333 Hz, position 33.33 -> line 34 at 8.25 Hz (8.5 Hz is 0.167 away).
    const Expected visible[] = {
        {3, 75, 301},    {4, 100, 401},   {5, 125, 501},   {6, 150, 601},   {7, 175, 701},
        {8, 200, 801},   {9, 6.25, 26},   {10, 8.25, 34},  {11, 12.5, 51},  {18, 275, 1101},
        {19, 300, 1201}, {20, 325, 1301}, {21, 350, 1401}, {22, 375, 1501}, {23, 400, 1601},
    };
    const auto& markers = m.Markers();
    for (const Expected& e : visible) {
        SCOPED_TRACE(::testing::Message() << "entry " << e.entry << " (" << markers[e.entry].label << ")");
        const MarkerRecord& r = markers[static_cast<std::size_t>(e.entry)];
        EXPECT_TRUE(r.visible);
        EXPECT_EQ(r.index, e.index);
        EXPECT_DOUBLE_EQ(r.x, e.x);
        EXPECT_NEAR(r.value, ms.series.values[static_cast<std::size_t>(e.index - 1)] * factor, 1e-12);
        EXPECT_NEAR(r.phase, common::NormalizeAngle(ms.series.phases[static_cast<std::size_t>(e.index - 1)]),
                    1e-9);
        EXPECT_EQ(r.px, m.Mapping().XToPixel(e.x));
    }
    for (int entry = 12; entry <= 15; ++entry) {
        EXPECT_FALSE(markers[static_cast<std::size_t>(entry)].visible) << "entry " << entry;
    }
    EXPECT_FALSE(markers[kSecondCursorEntry].visible);

    // 2x at 50 Hz: 0.0005 x 0.7071 is below 0.001 x Yhi: shown as 0 with phase 0, but still shown.
    EXPECT_TRUE(markers[2].visible);
    EXPECT_EQ(markers[2].index, 201);
    EXPECT_EQ(markers[2].value, 0.0);
    EXPECT_EQ(markers[2].phase, 0.0);
    // 9x at 225 Hz is such a value too, and the high harmonics hide it.
    EXPECT_FALSE(markers[16].visible);
    // 10x at 250 Hz lies just above the threshold.
    EXPECT_TRUE(markers[17].visible);
    EXPECT_NEAR(markers[17].value, 0.002 * factor, 1e-12);

    // Labels and colours of the table.
    EXPECT_EQ(markers[2].label, "2x");
    EXPECT_EQ(markers[9].label, "1/4");
    EXPECT_EQ(markers[16].label, "9x");
    EXPECT_EQ(markers[0].label, "X2");
    EXPECT_EQ(markers[5].colour, (Rgb{0, 128, 0}));
    EXPECT_EQ(markers[10].colour, (Rgb{128, 128, 0}));
    EXPECT_EQ(markers[20].colour, (Rgb{0, 255, 0}));
    EXPECT_EQ(markers[0].colour, (Rgb{255, 0, 255}));
}

TEST(SignalWindowModel, Markers_onlyInsideViewAndAwayFromCursor) {
    MarkedSpectrum ms = SpectrumWithMarkers();
    SignalWindowModel& m = *ms.model;
    m.SetXRange(0, 100);
    m.UpdateMarkers();
    const auto& markers = m.Markers();
    for (int entry : {3, 9, 10, 11}) {
        EXPECT_TRUE(markers[static_cast<std::size_t>(entry)].visible) << "entry " << entry;
    }
    for (int entry : {5, 6, 7, 8, 17, 18, 23}) {
        EXPECT_FALSE(markers[static_cast<std::size_t>(entry)].visible) << "entry " << entry;
    }

    // A marker on the cursor itself is not drawn; one beside it is.
    m.SetMarker(3, 1.0, 0.0);
    EXPECT_FALSE(m.Markers()[3].visible);
    m.SetMarker(3, 1.0, 5.0);
    EXPECT_TRUE(m.Markers()[3].visible);
    EXPECT_DOUBLE_EQ(m.Markers()[3].x, 30.0);
    EXPECT_EQ(m.Markers()[3].index, 121);

    // Markers switched off: none of 2 .. 23.
    m.SetSwitch(SignalCommand::kMarkers, false);
    m.UpdateMarkers();
    for (int entry = 2; entry < kMarkerCount; ++entry) {
        EXPECT_FALSE(m.Markers()[static_cast<std::size_t>(entry)].visible) << "entry " << entry;
    }
}

// Labels measured as a plain 6-pixel font with 12-pixel lines.
const LabelMetrics kSixPixelFont{[](const std::string& text) { return 6 * static_cast<int>(text.size()); },
                                 12};

TEST(SignalWindowModel, MarkerLabels_doNotOverlapAndKeepWholeOrdersFirst) {
    struct Case {
        const char* what;
        int cursor;             // point index; 0.25 Hz per point
        bool allOnTopRow;       // nothing crowds: every label stays where it always was
        bool someLeftOut;       // more labels than three rows can hold
        std::vector<int> must;  // entries whose labels have to be there
    };
    const Case cases[] = {
        // 5 Hz over a 500 Hz view: one pixel per hertz, orders 5 px apart, 1/4 .. 1/2 within 2 px.
        {"low running speed", 21, false, true, {2, 3, 4, 5, 6, 7, 8}},
        {"25 Hz: staggered, all there", 101, false, false, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16}},
        // 300 Hz: 1/4, 1/3 and 1/2 at 75, 100 and 150 Hz; every whole order beyond the view.
        {"high running speed", 1201, true, false, {9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OwnedSeries s = SpectrumTo500Hz(common::kQuantityVelocity);
        const auto model = Show(s);
        SignalWindowModel& m = *model;
        m.SetSwitch(SignalCommand::kMarkers, true);
        m.MoveCursor(c.cursor);
        const std::vector<MarkerLabelPlacement> labels = m.MarkerLabels(kSixPixelFont);
        const auto& markers = m.Markers();
        std::vector<bool> labelled(kMarkerCount, false);
        for (const MarkerLabelPlacement& l : labels) {
            const MarkerRecord& r = markers[static_cast<std::size_t>(l.entry)];
            SCOPED_TRACE(r.label);
            ASSERT_TRUE(r.visible);
            EXPECT_FALSE(labelled[static_cast<std::size_t>(l.entry)]) << "labelled twice";
            labelled[static_cast<std::size_t>(l.entry)] = true;
            EXPECT_EQ(l.x, r.px + 2) << "just right of its line";
            const int row = (l.y - (m.Plot().top + 1)) / 12;
            EXPECT_EQ(l.y, m.Plot().top + 1 + 12 * row);
            EXPECT_TRUE(row >= 0 && row < kMarkerLabelRows) << "row " << row;
            if (c.allOnTopRow) {
                EXPECT_EQ(row, 0);
            }
            for (const MarkerLabelPlacement& other : labels) {
                if (&other == &l || other.y != l.y) {
                    continue;
                }
                const int w = 6 * static_cast<int>(r.label.size());
                const int ow =
                    6 * static_cast<int>(markers[static_cast<std::size_t>(other.entry)].label.size());
                EXPECT_TRUE(l.x + w + 2 <= other.x || other.x + ow + 2 <= l.x)
                    << "overlaps " << markers[static_cast<std::size_t>(other.entry)].label;
            }
        }
        for (int entry : c.must) {
            EXPECT_TRUE(labelled[static_cast<std::size_t>(entry)])
                << markers[static_cast<std::size_t>(entry)].label;
        }
        int visible = 0;
        for (int e = 2; e < kMarkerCount; ++e) {
            visible += markers[static_cast<std::size_t>(e)].visible ? 1 : 0;
        }
        if (!c.someLeftOut) {
            EXPECT_EQ(static_cast<int>(labels.size()), visible) << "no label left out";
        } else {
            // Seventeen markers in 80 pixels cannot all be labelled; those left out keep their lines.
            EXPECT_LT(static_cast<int>(labels.size()), visible);
        }
    }
}

TEST(SignalWindowModel, MarkerLabels_noneWithMarkersOff) {
    const OwnedSeries s = SpectrumTo500Hz(common::kQuantityVelocity);
    const auto m = Show(s);
    m->MoveCursor(101);
    EXPECT_TRUE(m->MarkerLabels(kSixPixelFont).empty());
}

TEST(SignalWindowModel, ReadableOnWhite_darkensFaintColoursInTheirOwnHue) {
    // Published contrast ratios against white.
    EXPECT_NEAR(ContrastOnWhite({0, 0, 0}), 21.0, 0.01);
    EXPECT_NEAR(ContrastOnWhite({255, 255, 255}), 1.0, 0.01);
    EXPECT_NEAR(ContrastOnWhite({0, 255, 0}), 1.37, 0.01);
    EXPECT_NEAR(ContrastOnWhite({0, 128, 0}), 5.14, 0.01);
    EXPECT_NEAR(ContrastOnWhite({128, 128, 0}), 4.20, 0.01);

    struct Case {
        Rgb colour;
        bool unchanged;
    };
    const Case cases[] = {
        {{0, 255, 0}, false},    // 9x .. 16x: lime
        {{128, 128, 0}, false},  // 1/4 .. 1/2: olive, just short of readable
        {{255, 0, 255}, false}, {{255, 255, 255}, false}, {{0, 128, 0}, true},  // 2x .. 8x
        {{0, 0, 0}, true},      {{0, 0, 255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.colour.r << "," << c.colour.g << "," << c.colour.b);
        const Rgb readable = ReadableOnWhite(c.colour);
        EXPECT_GE(ContrastOnWhite(readable), 4.5);
        if (c.unchanged) {
            EXPECT_EQ(readable, c.colour);
            continue;
        }
        // Darker in every channel, and the same hue: channels keep their proportions to within rounding.
        EXPECT_LE(readable.r, c.colour.r);
        EXPECT_LE(readable.g, c.colour.g);
        EXPECT_LE(readable.b, c.colour.b);
        const int strongest = std::max({c.colour.r, c.colour.g, c.colour.b});
        const double scale = std::max({readable.r, readable.g, readable.b}) / static_cast<double>(strongest);
        EXPECT_NEAR(readable.r, c.colour.r * scale, 1.0);
        EXPECT_NEAR(readable.g, c.colour.g * scale, 1.0);
        EXPECT_NEAR(readable.b, c.colour.b * scale, 1.0);
        // Steps of a percent move the contrast by a few percent: it stops just past readable.
        EXPECT_LT(ContrastOnWhite(readable), 4.5 * 1.1) << "darker than it needs to be";
    }
}

TEST(SignalWindowModel, ZoomXIn_onHarmonicsStopsAtTheSpectrumsLineSpacing) {
    // Harmonics 25 Hz apart from a spectrum of 0.25 Hz lines: zooming goes on down to 5 Hz views, not
    // to the spacing of the harmonics.
    const OwnedSeries h = Harmonics();
    const auto m = Show(h);
    int zooms = 0;
    while (m->ZoomXIn() && zooms < 50) {
        ++zooms;
    }
    EXPECT_GE(zooms, 4);
    EXPECT_LT(m->XMax() - m->XMin(), 10.0);
    EXPECT_GE((m->XMax() - m->XMin()) / 2, 10 * h.step * (1 - 1e-9));
}

TEST(SignalWindowModel, Markers_harmonicsDataTakeNearbyHarmonicOnly) {
    const OwnedSeries s = Harmonics();
    const auto m = Show(s);
    m->SetSwitch(SignalCommand::kMarkers, true);
    m->MoveCursor(1);
    ASSERT_DOUBLE_EQ(m->CursorX(), 24.9);
    EXPECT_DOUBLE_EQ(m->XMin(), 24.9);
    EXPECT_DOUBLE_EQ(m->XMax(), 130.0);
    // 24.9 Hz is 0.1 Hz off the step multiple 25: multiplier m searches within 0.2 m.
    const auto& markers = m->Markers();
    struct Expected {
        int entry;
        bool visible;
        int index;
    };
    const Expected cases[] = {
        {2, true, 2},    // 49.8: 50.1 is 0.3 away, within 0.4
        {3, true, 3},    // 74.7: 75.2 is 0.5 away, within 0.6
        {4, true, 4},    // 99.6 itself
        {5, false, 0},   // 124.5: 130 is 5.5 away, beyond 1.0
        {9, false, 0},   // 6.2: outside the view
        {11, false, 0},  // 12.45: outside the view
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(::testing::Message() << "entry " << e.entry);
        const MarkerRecord& r = markers[static_cast<std::size_t>(e.entry)];
        EXPECT_EQ(r.visible, e.visible);
        if (e.visible) {
            EXPECT_EQ(r.index, e.index);
            EXPECT_DOUBLE_EQ(r.x, s.xs[static_cast<std::size_t>(e.index - 1)]);
            EXPECT_DOUBLE_EQ(r.value, s.values[static_cast<std::size_t>(e.index - 1)]);
            EXPECT_DOUBLE_EQ(r.phase, s.phases[static_cast<std::size_t>(e.index - 1)]);
        }
    }
}

// ---- Linked cursors ---------------------------------------------------------------------------------------

TEST(SignalWindowModel, LinkedCursors_followSameAbscissaInCompatibleKinds) {
    const OwnedSeries spectrum = SpectrumTo500Hz(common::kQuantityVelocity);  // 0.25 Hz lines
    const OwnedSeries envelope = MakeSeries(common::kKindEnvelopeSpectrum, common::kQuantityAcceleration, 0,
                                            0.5, std::vector<double>(1001, 1.0));  // 0.5 Hz lines
    const OwnedSeries signal =
        MakeSeries(common::kKindSignal, common::kQuantityVelocity, 0, 0.25, std::vector<double>(2001, 1.0));
    const OwnedSeries harmonics = Harmonics();
    const auto a = Show(spectrum);
    const auto b = Show(envelope);
    const auto c = Show(signal);
    const auto h = Show(harmonics);
    c->MoveCursor(7);
    for (SignalWindowModel* m : {a.get(), b.get(), c.get(), h.get()}) {
        m->SetLinkMode(1, a->CursorX());
    }

    struct Case {
        int aIndex;  // where the user puts the spectrum's cursor
        int bIndex;  // where the envelope spectrum's cursor follows
        int hIndex;  // and the harmonics' cursor
    };
    const Case cases[] = {
        {101, 51, 1},  // 25 Hz
        {102, 51, 1},  // 25.25 Hz: position 50.5 -> 50
        {104, 53, 1},  // 25.75 Hz: position 51.5 -> 52
        {193, 97, 2},  // 48 Hz: nearest harmonic 50.1
        {2001, 1001, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "spectrum line " << k.aIndex);
        a->MoveCursor(k.aIndex);
        const CursorAnnouncement said = a->Announcement(a.get());
        EXPECT_EQ(said.source, a.get());
        EXPECT_EQ(said.kind, common::kKindSpectrum);
        EXPECT_DOUBLE_EQ(said.x, a->CursorX());
        EXPECT_TRUE(b->Follow(said, b.get()));
        EXPECT_EQ(b->CursorIndex(), k.bIndex);
        EXPECT_TRUE(h->Follow(said, h.get()));
        EXPECT_EQ(h->CursorIndex(), k.hIndex);
        // A time signal is not of a compatible kind; a window does not follow itself.
        EXPECT_FALSE(c->Follow(said, c.get()));
        EXPECT_EQ(c->CursorIndex(), 7);
        EXPECT_FALSE(a->Follow(said, a.get()));
        EXPECT_EQ(a->CursorIndex(), k.aIndex);
    }

    // Without a link nothing follows.
    b->SetLinkMode(0, a->CursorX());
    b->MoveCursor(3);
    a->MoveCursor(101);
    EXPECT_FALSE(b->Follow(a->Announcement(a.get()), b.get()));
    EXPECT_EQ(b->CursorIndex(), 3);
}

TEST(SignalWindowModel, SynchronisedCursors_keepOffsetsWithoutPingPong) {
    const OwnedSeries s1 = SpectrumTo500Hz(common::kQuantityVelocity);
    const OwnedSeries s2 = SpectrumTo500Hz(common::kQuantityAcceleration);
    OwnedSeries s3 = SpectrumTo500Hz(common::kQuantityVelocity);
    s3.kind = common::kKindPowerSpectrum;
    const auto a = Show(s1);
    const auto b = Show(s2);
    const auto c = Show(s3);
    a->MoveCursor(101);  // 25 Hz, the active window
    b->MoveCursor(121);  // 30 Hz: offset +5
    c->MoveCursor(61);   // 15 Hz: offset -10
    for (SignalWindowModel* m : {a.get(), b.get(), c.get()}) {
        m->SetLinkMode(2, a->CursorX());
    }
    EXPECT_DOUBLE_EQ(a->LinkOffset(), 0.0);
    EXPECT_DOUBLE_EQ(b->LinkOffset(), 5.0);
    EXPECT_DOUBLE_EQ(c->LinkOffset(), -10.0);

    a->MoveCursor(201);  // 50 Hz
    const CursorAnnouncement fromA = a->Announcement(a.get());
    ASSERT_TRUE(b->Follow(fromA, b.get()));
    ASSERT_TRUE(c->Follow(fromA, c.get()));
    EXPECT_DOUBLE_EQ(b->CursorX(), 55.0);
    EXPECT_DOUBLE_EQ(c->CursorX(), 40.0);

    // Whatever a follower would say carries the common reference, so nobody drifts, however often
    // the announcements go round.
    for (int round = 0; round < 10; ++round) {
        const CursorAnnouncement fromB = b->Announcement(b.get());
        EXPECT_DOUBLE_EQ(fromB.x, 50.0);
        a->Follow(fromB, a.get());
        c->Follow(fromB, c.get());
        const CursorAnnouncement fromC = c->Announcement(c.get());
        EXPECT_DOUBLE_EQ(fromC.x, 50.0);
        a->Follow(fromC, a.get());
        b->Follow(fromC, b.get());
    }
    EXPECT_DOUBLE_EQ(a->CursorX(), 50.0);
    EXPECT_DOUBLE_EQ(b->CursorX(), 55.0);
    EXPECT_DOUBLE_EQ(c->CursorX(), 40.0);

    // The user moves a follower: the others keep their own offsets to it.
    c->MoveCursor(401);  // 100 Hz, reference 110 Hz
    const CursorAnnouncement fromC = c->Announcement(c.get());
    EXPECT_DOUBLE_EQ(fromC.x, 110.0);
    a->Follow(fromC, a.get());
    b->Follow(fromC, b.get());
    EXPECT_DOUBLE_EQ(a->CursorX(), 110.0);
    EXPECT_DOUBLE_EQ(b->CursorX(), 115.0);
}

TEST(SignalWindowModel, KindsCompatible_sameKindOrBothFrequencyDomain) {
    struct Case {
        std::uint32_t a;
        std::uint32_t b;
        bool compatible;
    };
    const Case cases[] = {
        {4, 4, true},    {4, 8, true},  {4, 32, true},    {16, 64, true},
        {64, 256, true}, {2, 2, true},  {512, 512, true}, {2, 512, false},
        {2, 128, false}, {2, 4, false}, {128, 32, false}, {512, 32, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindsCompatible(c.a, c.b), c.compatible) << c.a << " and " << c.b;
        EXPECT_EQ(KindsCompatible(c.b, c.a), c.compatible) << c.b << " and " << c.a;
    }
}

// ---- Scale synchronisation and view copy ------------------------------------------------------------------

TEST(SignalWindowModel, CopyViewFrom_onlyCompatibleKindAndEqualQuantity) {
    const OwnedSeries source = MakeSeries(4, 2, 0, 1, {1, 2, 3, 4});
    const OwnedSeries envelopeVelocity = MakeSeries(32, 2, 0, 1, {7, 8});
    const OwnedSeries spectrumAcceleration = MakeSeries(4, 4, 0, 1, {7, 8});
    const OwnedSeries signalVelocity = MakeSeries(2, 2, 0, 1, {7, 8});
    const auto a = Show(source);
    a->SetDataYRange(-1, 9);
    a->SetYRange(0.2, 0.5);
    a->SetSwitch(SignalCommand::kLogY, true);
    a->SetSwitch(SignalCommand::kMarkers, true);
    a->SetSwitch(SignalCommand::kPhaseDial, true);
    a->SetSwitch(SignalCommand::kPowerBells, true);

    struct Case {
        const OwnedSeries* series;
        bool copies;
    };
    const Case cases[] = {
        {&envelopeVelocity, true}, {&spectrumAcceleration, false}, {&signalVelocity, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.series->kind << " quantity " << c.series->quantity);
        const auto b = Show(*c.series);
        const double lo = b->YLo();
        const double hi = b->YHi();
        const DisplaySwitches before = b->Switches();
        EXPECT_EQ(b->ScaleCompatible(*a), c.copies);
        EXPECT_EQ(b->CopyViewFrom(*a), c.copies);
        if (c.copies) {
            EXPECT_DOUBLE_EQ(b->DataYMin(), -1);
            EXPECT_DOUBLE_EQ(b->DataYMax(), 9);
            EXPECT_DOUBLE_EQ(b->YLo(), 0.2);
            EXPECT_DOUBLE_EQ(b->YHi(), 0.5);
            EXPECT_EQ(b->Switches(), a->Switches());
            EXPECT_TRUE(b->Mapping().LogY());
        } else {
            EXPECT_DOUBLE_EQ(b->YLo(), lo);
            EXPECT_DOUBLE_EQ(b->YHi(), hi);
            EXPECT_EQ(b->Switches(), before);
        }
    }
}

TEST(SignalWindowModel, SetDataYRange_givesDataAndVisibleRange) {
    const OwnedSeries s = MakeSeries(2, 4, 0, 1, {1, -2, 3});
    const auto m = Show(s);
    m->SetDataYRange(-7.5, 12.25);
    EXPECT_DOUBLE_EQ(m->DataYMin(), -7.5);
    EXPECT_DOUBLE_EQ(m->DataYMax(), 12.25);
    EXPECT_DOUBLE_EQ(m->YLo(), -7.5);
    EXPECT_DOUBLE_EQ(m->YHi(), 12.25);
}

// ---- Time range for a spectrum of a part ------------------------------------------------------------------

TEST(SignalWindowModel, TimeRange_fromCursorToSecondCursorOrEnd) {
    const OwnedSeries s = MakeSeries(common::kKindSignal, common::kQuantityAcceleration, 0, 0.001,
                                     std::vector<double>(1000, 1.0));
    const auto m = Show(s);
    m->MoveCursor(101);  // 0.1 s
    struct Case {
        int second;  // 0: off
        double begin;
        double end;
    };
    const Case cases[] = {{0, 0.1, 0.999}, {51, 0.05, 0.1}, {501, 0.1, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "second cursor " << c.second);
        if (c.second == 0) {
            m->HideSecondCursor();
        } else {
            m->SetSecondCursor(c.second);
        }
        const auto [begin, end] = m->TimeRange(common::kKindSignal, 0.001, 0.999);
        EXPECT_NEAR(begin, c.begin, 1e-12);
        EXPECT_NEAR(end, c.end, 1e-12);
    }
    // Only a time-domain source has a time range.
    const auto [b, e] = m->TimeRange(common::kKindSpectrum, 0.25, 500);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(e, 0.0);

    // No cursor at all (nothing shown): from the source's step.
    SignalWindowModel empty;
    empty.SetClientSize(kClientWidth, kClientHeight);
    const auto [b2, e2] = empty.TimeRange(common::kKindSignal, 0.001, 0.999);
    EXPECT_DOUBLE_EQ(b2, 0.001);
    EXPECT_DOUBLE_EQ(e2, 0.999);
}

}  // namespace
}  // namespace velmar::ui

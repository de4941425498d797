// The waterfall's arithmetic as tables worked out by hand: frames of the projection, pixel mapping, the
// Y limit, markers looked up by frequency, cursor moves across spectra of different resolutions, zoom, and
// the guards against empty ranges and frames.

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "common/io/IniFile.hpp"
#include "ui/history/waterfall/WaterfallModel.hpp"

namespace velmar::ui {
namespace {

WaterfallSpectrum Spectrum(double step, int count, double peakAt10, double elsewhere) {
    WaterfallSpectrum s;
    s.xStart = 0;
    s.xStep = step;
    s.y.assign(static_cast<std::size_t>(count), elsewhere);
    s.y[static_cast<std::size_t>(s.IndexOfX(10) - 1)] = peakAt10;
    return s;
}

// Three spectra up to 100, 100 and 50 Hz at steps 1, 0.5 and 2; peaks at 10 Hz of 7.3, 2 and 4.
WaterfallModel ThreeSpectra() {
    WaterfallModel model;
    std::vector<WaterfallSpectrum> spectra = {Spectrum(1, 101, 7.3, 1), Spectrum(0.5, 201, 2, 0.5),
                                              Spectrum(2, 26, 4, 0)};
    model.SetSpectra(std::move(spectra), 1.0);
    return model;
}

TEST(WaterfallModel, Projection_framesAndPixelsOfTheDefaultSettings) {
    const WaterfallModel model = ThreeSpectra();
    EXPECT_DOUBLE_EQ(model.DepthStep(), 0.5);
    struct Row {
        int position, x0, y0;
    };
    for (const Row& r : {Row{0, 39, 19}, Row{1, 164, 128}, Row{2, 289, 237}}) {
        EXPECT_EQ(model.Frame(r.position).x0, r.x0) << r.position;
        EXPECT_EQ(model.Frame(r.position).y0, r.y0) << r.position;
    }
    // The first entry is at the front.
    EXPECT_EQ(model.PositionOf(0), 2);
    EXPECT_EQ(model.PositionOf(2), 0);
    struct Pixel {
        double value;
        int px;
    };
    // Halves go to the even neighbour.
    for (const Pixel& p : {Pixel{0, 0}, Pixel{25, 108}, Pixel{50, 215}, Pixel{100, 430}}) {
        EXPECT_EQ(model.ProjectX(p.value), p.px) << p.value;
    }
    // Y window [0, 8]: 7.3 with a step of 2 rounds up to 8.
    EXPECT_DOUBLE_EQ(model.YLimit(), 8);
    for (const Pixel& p : {Pixel{8, 0}, Pixel{4, 74}, Pixel{2, 112}, Pixel{0, 149}}) {
        EXPECT_EQ(model.ProjectY(p.value), p.px) << p.value;
    }
}

TEST(WaterfallModel, Markers_lookTheirPointUpByFrequencyInEverySpectrum) {
    WaterfallModel model = ThreeSpectra();
    model.MoveCursor(10);
    EXPECT_DOUBLE_EQ(model.CursorX(), 10);
    EXPECT_DOUBLE_EQ(model.CursorY(), 7.3);
    struct Row {
        int entry;
        double x;
        int px, py;
    };
    const Row rows[] = {
        {0, 10, 289 + 43, 237 + 13},  // 7.3 of 8 over 149 pixels: 149 - 135.96 = 13.04
        {1, 10, 164 + 43, 128 + 112},
        {2, 10, 39 + 43, 19 + 74},
        {2, 60, 39 + 258, 19 + 149},  // beyond the spectrum's 50 Hz: on its base line
    };
    for (const Row& r : rows) {
        const MarkerPoint m = model.MarkerOn(r.entry, r.x);
        EXPECT_EQ(m.x, r.px) << r.entry << " at " << r.x;
        EXPECT_EQ(m.y, r.py) << r.entry << " at " << r.x;
    }
    for (int h = 0; h < WaterfallModel::kHarmonicCount; ++h) {
        EXPECT_DOUBLE_EQ(model.HarmonicX(h), 10.0 * (h + 2));
    }
}

TEST(WaterfallModel, Cursor_keepsItsFrequencyAcrossSpectraAndStaysInside) {
    WaterfallModel model = ThreeSpectra();
    model.MoveCursor(10);
    struct Step {
        int current, index;
    };
    for (const Step& s : {Step{1, 21}, Step{2, 6}, Step{0, 11}}) {
        model.NextSpectrum(1);
        EXPECT_EQ(model.Current(), s.current);
        EXPECT_EQ(model.CursorIndex(), s.index);
        EXPECT_DOUBLE_EQ(model.CursorX(), 10);
    }
    model.NextSpectrum(-1);
    EXPECT_EQ(model.Current(), 2);
    model.MoveCursor(1000);
    EXPECT_EQ(model.CursorIndex(), 26);
    model.MoveCursor(-1000);
    EXPECT_EQ(model.CursorIndex(), 1);

    // A click in the current (rear) spectrum's frame.
    model.CursorToPixel(39 + 215);
    EXPECT_DOUBLE_EQ(model.CursorX(), 50);

    // Zoomed to [0, 60], the cursor at the end pulls the window along and it stops at the limit.
    WaterfallModel other = ThreeSpectra();
    other.MoveCursor(10);
    other.ZoomXIn();
    EXPECT_DOUBLE_EQ(other.XLo(), 0);
    EXPECT_DOUBLE_EQ(other.XHi(), 60);
    EXPECT_DOUBLE_EQ(other.HarmonicX(5), -1) << "70 Hz is outside the window";
    other.CursorEnd();
    EXPECT_DOUBLE_EQ(other.XLo(), 40);
    EXPECT_DOUBLE_EQ(other.XHi(), 100);

    // One spectrum: a depth step of 1 and nothing to cycle.
    WaterfallModel single;
    single.SetSpectra({Spectrum(1, 11, 3, 1)}, 1);
    single.NextSpectrum(1);
    EXPECT_EQ(single.Current(), 0);
    EXPECT_DOUBLE_EQ(single.DepthStep(), 1);
}

TEST(WaterfallZoom, InAndOut_asTables) {
    struct Row {
        double lo, hi, centre, limit, wantLo, wantHi;
    };
    const Row in[] = {
        {0, 100, 50, 100, 25, 75},
        {0, 100, 10, 100, 0, 60},
        {0, 100, 95, 100, 45, 100},
        {40, 44, 42, 100, 40, 44},  // narrower than 1/20 of the limit: stays
    };
    for (const Row& r : in) {
        const ZoomWindow w = ZoomIn(r.lo, r.hi, r.centre, r.limit);
        EXPECT_DOUBLE_EQ(w.lo, r.wantLo) << "in " << r.lo << ".." << r.hi << " at " << r.centre;
        EXPECT_DOUBLE_EQ(w.hi, r.wantHi) << "in " << r.lo << ".." << r.hi << " at " << r.centre;
    }
    const Row out[] = {
        {25, 75, 50, 100, 0, 100},
        {0, 20, 5, 100, 0, 85},
        {80, 100, 95, 100, 15, 100},
        {0, 100, 3, 100, 0, 100},
    };
    for (const Row& r : out) {
        const ZoomWindow w = ZoomOut(r.lo, r.hi, r.centre, r.limit);
        EXPECT_DOUBLE_EQ(w.lo, r.wantLo) << "out " << r.lo << ".." << r.hi << " at " << r.centre;
        EXPECT_DOUBLE_EQ(w.hi, r.wantHi) << "out " << r.lo << ".." << r.hi << " at " << r.centre;
    }
}

TEST(WaterfallLabel, PaddedToFiveCharactersNotBytes) {
    struct Case {
        const char* name;
        const char* label;
    };
    for (const Case& c : {Case{"", "     "}, Case{"1В", "1В   "}, Case{"ВЕРТ", "ВЕРТ "},
                          Case{"1ВЕРТИК", "1ВЕРТИК"}, Case{"ab", "ab   "}}) {
        EXPECT_EQ(PaddedLabel(c.name), c.label) << c.name;
    }
}

TEST(WaterfallModel, EmptyRangesAndFramesNeverDivideByZero) {
    WaterfallModel flat;
    flat.SetSpectra({Spectrum(1, 11, 0, 0)}, 1);
    EXPECT_DOUBLE_EQ(flat.YLimit(), 1);
    EXPECT_EQ(flat.ProjectY(0), 149);

    WaterfallModel point;
    WaterfallSpectrum s;
    s.xStart = 0;
    s.xStep = 0;
    s.y = {2};
    point.SetSpectra({s}, 1);
    EXPECT_DOUBLE_EQ(point.XHi(), 1);
    EXPECT_EQ(point.ProjectX(1), 430);
    point.CursorToPixel(500);
    EXPECT_EQ(point.CursorIndex(), 1);

    WaterfallModel none;
    none.MoveCursor(3);
    none.ZoomXIn();
    none.NextSpectrum(1);
    EXPECT_EQ(none.Count(), 0);

    velmar::test::TempDir dir;
    velmar::test::WriteBytes(dir / "MAIN.INI", "[Waterfall]\r\nLenX=0\r\nLenY=-5\r\nCosX=-100\r\n");
    const WaterfallProjection p = WaterfallProjection::Load(common::IniFile(dir / "MAIN.INI"));
    EXPECT_EQ(p.lenX, WaterfallProjection::kMinFrame);
    EXPECT_EQ(p.lenY, WaterfallProjection::kMinFrame);
    EXPECT_EQ(p.cosX, -100);
    EXPECT_EQ(p.baseX, 39);
}

}  // namespace
}  // namespace velmar::ui

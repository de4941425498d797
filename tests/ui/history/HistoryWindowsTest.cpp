// The run-up window and the waterfall on a copy of the demo archive: real nodes, real files, the program's
// own conversions. Pictures of each go to /tmp/shots-history/ for a look.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "analysis/runup/PhaseUnwrap.hpp"
#include "analysis/runup/RunUpConversion.hpp"
#include "archive/files/RazgonFile.hpp"
#include "archive/kinds/attached/RazgonVibegDBLevel.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "archive/node/TransformEngine.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/browser/ArchiveTreeWidget.hpp"
#include "ui/browser/SelAnythingForm.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/history/HistoryRegistration.hpp"
#include "ui/history/runup/ChildRazgon.hpp"
#include "ui/history/runup/FormRazgonVibeg.hpp"
#include "ui/history/trend/FormTrend.hpp"
#include "ui/history/waterfall/FormWaterfall.hpp"
#include "ui/history/waterfall/FormWaterfallData.hpp"
#include "ui/history/waterfall/WaterfallSelection.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;
using archive::CommandMenu;
using archive::RazgonCurve;

// The program's engine, with a record of the threads it was called on and, on request, a refusal.
class RecordingEngine final : public archive::ITransformEngine {
  public:
    // The wrapped engine is not owned here; the test that installs the wrapper puts this pointer
    // back into the archive context before the wrapper goes out of scope.
    explicit RecordingEngine(archive::ITransformEngine* real) : real_(real) {}

    // Each call's thread is noted first, so a refused call is still counted. A call is refused
    // only when refuseQuantity is nonzero and equals the target quantity; every other call goes
    // unchanged to the real engine. With refuseQuantity set to the displacement code, a switch to
    // displacement fails while one to acceleration converts.
    bool Convert(const archive::TDataHeader& sourceHeader, std::span<const double> sourceElements,
                 archive::TransformParams& params, archive::TDataHeader& resultHeader,
                 std::vector<double>& resultElements, const archive::TransformProgress& progress) override {
        {
            // Conversions arrive on worker threads while the test thread may read the list through
            // Threads(), so both sides take the same mutex.
            const std::lock_guard<std::mutex> lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
        }
        // Zero means refuse nothing, so a quantity whose code is zero can never be refused.
        if (refuseQuantity != 0 && params.TargetQuantity == refuseQuantity) {
            return false;
        }
        return real_->Convert(sourceHeader, sourceElements, params, resultHeader, resultElements, progress);
    }

    // Lets the test hand the real engine back to the context once it is done.
    archive::ITransformEngine* Real() const noexcept { return real_; }

    // Returns a copy taken under the lock, so the caller can walk it while conversions are still
    // running.
    std::vector<std::thread::id> Threads() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

    // Set directly by the test between calls; it takes effect on the next Convert.
    std::int32_t refuseQuantity = 0;

  private:
    archive::ITransformEngine* real_;
    std::mutex mutex_;
    std::vector<std::thread::id> threads_;
};

// The result of save is not checked, so a picture that cannot be written fails no test; the
// pictures are only for looking at.
void Shot(const QImage& image, const char* name) {
    QDir().mkpath("/tmp/shots-history");
    image.save(QString("/tmp/shots-history/%1.png").arg(name));
}

// Each test opens a fresh session over a fresh test home and finds the demo pump by its chain of
// names; messages the program would show land in ui_ instead.
class HistoryWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = session::ProgramSession::Open(home_.Base(), home_.Archive(), &ui_);
        // The cast gives null when the node found is not a machine, which the assertion below
        // stops on.
        machine_ = dynamic_cast<archive::TAgregatDBLevel*>(
            test::ChildNamed(*test::ChildNamed(*test::ChildNamed(session_->Root(), "Насосная станция №1"),
                                               "Цех водоподготовки"),
                             "Н-1 питательный"));
        ASSERT_NE(machine_, nullptr);
    }

    // A coast-down through a resonance at 1500 rpm on two channels, written as a record of the machine.
    archive::TRazgonVibegDBLevel* WriteRecord(int points) {
        archive::RazgonRecord r;
        r.moment = 45000.5;
        for (int i = 0; i < points; ++i) {
            // Speeds fall evenly from 3000 to 600 rpm: with 120 points, point 0 is 3000 and point
            // 119 is 3000 − 2400 = 600. max(1, …) keeps a single point from dividing by zero; with
            // no points the loop does not run at all.
            r.speeds.push_back(3000 - 2400.0 * i / std::max(1, points - 1));
        }
        // One time per speed, all zero.
        r.seconds.assign(r.speeds.size(), 0);
        // Taken from the speeds themselves, so these falling speeds make a coast-down, as the
        // first run-up test expects.
        r.runUp = archive::TRazgonFile::IsRunUp(r.speeds);
        for (int c = 1; c <= 2; ++c) {
            archive::RazgonChannel ch;
            ch.number = c;
            ch.shown = c;
            for (double rpm : r.speeds) {
                // q is the speed over the 1500 rpm resonance; the amplitude is 1 / √((1 − q²)² +
                // (0.1q)²), which peaks at 10 where q = 1 and is about 0.33 at 3000 rpm, where q =
                // 2.
                const double q = rpm / 1500;
                const double a = 1.0 / std::hypot(1 - q * q, 0.1 * q);
                // Scaled by the channel number, so channel 2 reads twice channel 1.
                ch.Curve(RazgonCurve::kAmplitude1).push_back(a * c);
                // The lag goes from 0 to 180 degrees through the resonance; adding 300 makes the
                // phase cross 360 and wrap, e.g. 90 degrees of lag at 1500 rpm gives (360 + 300 +
                // 90) mod 360 = 30. The extra 360 keeps fmod's argument positive.
                ch.Curve(RazgonCurve::kPhase1)
                    .push_back(std::fmod(360 + 300 + std::atan2(0.1 * q, 1 - q * q) * 180 / 3.141592653589793,
                                         360.0));
                ch.Curve(RazgonCurve::kAmplitude2).push_back(0.3 * a);
                ch.Curve(RazgonCurve::kPhase2).push_back(40);
                ch.Curve(RazgonCurve::kAmplitude3).push_back(0.1);
                ch.Curve(RazgonCurve::kPhase3).push_back(80);
                ch.Curve(RazgonCurve::kRms).push_back(1.2 * a * c);
            }
            r.channels.push_back(ch);
        }
        // The node list is dropped and rebuilt so the new file shows up as a child; it is then
        // found by path because nothing here fixes its place among the children. Null comes back
        // if no child has that path, and the callers assert on it.
        const fs::path file = archive::TRazgonFile::WriteNew(machine_->GetPath(), r);
        machine_->FreeChildren();
        machine_->EnsureChildren();
        for (int i = 0; i < machine_->ChildCount(); ++i) {
            auto* node = dynamic_cast<archive::TRazgonVibegDBLevel*>(machine_->ChildAt(i));
            if (node != nullptr && node->GetPath() == file) {
                return node;
            }
        }
        return nullptr;
    }

    // Point 1, vertical, of the first `measurements` (newest) measurements of the pump.
    std::vector<WaterfallEntry> FirstPointEntries(int measurements) {
        WaterfallSelection selection;
        // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
        // returning void.
        EXPECT_TRUE(selection.Load(*machine_));
        // Measurement i stays checked only when i < measurements; with 2, indices 0 and 1 stay
        // checked.
        for (std::size_t i = 0; i < selection.Measurements().size(); ++i) {
            selection.Measurements()[i].checked = static_cast<int>(i) < measurements;
        }
        // Index 0 is left as Load set it; the tests expect one entry per checked measurement, so
        // they rely on the first point and direction being checked after Load.
        for (std::size_t i = 1; i < selection.Points().size(); ++i) {
            selection.Points()[i].checked = false;
        }
        for (std::size_t i = 1; i < selection.Directions().size(); ++i) {
            selection.Directions()[i].checked = false;
        }
        // Add turns what is checked into entries, which are returned by value.
        selection.Add();
        return selection.Entries();
    }

    // Members are destroyed in reverse order, so session_ goes before the ui_ and home_ it was
    // opened with.
    test::TestHome home_;
    test::ScriptedUi ui_;
    std::unique_ptr<session::ProgramSession> session_;
    // Belongs to the session's tree; it is not freed here.
    archive::TAgregatDBLevel* machine_ = nullptr;
};

TEST_F(HistoryWindowsTest, RunUpWindow_showsEveryChannelAndKeepsTheCurveChoice) {
    archive::TRazgonVibegDBLevel* node = WriteRecord(120);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->IsRunUp());
    // The form reads and writes its curve settings in the test home's MAIN.INI.
    TFormRazgonVibeg form(ui_, home_.MainIni());
    ASSERT_TRUE(form.OpenRecord(*node));
    ASSERT_EQ(form.Children().size(), 2u);
    // rfind(prefix, 0) == 0 tests that the caption starts with the prefix.
    EXPECT_EQ(form.Children()[0]->Caption().rfind("Ампл и Фаза : Канал 1 : ", 0), 0u)
        << form.Children()[0]->Caption();
    EXPECT_FALSE(form.SaveButton()->isVisible()) << "an opened record is not saved again";

    // The amplitude-2 box maps to show[2], and the model's settings follow the box at once, before
    // the form is accepted.
    form.CurveBox(static_cast<int>(RazgonCurve::kAmplitude2))->setChecked(true);
    EXPECT_TRUE(form.Model().Settings().show[2]);
    form.resize(1000, 640);
    form.show();
    // Lets the shown form lay out and paint before it is grabbed.
    QCoreApplication::processEvents();
    // Point 60 of 120 sits at 3000 − 2400·60/119 ≈ 1790 rpm, above the resonance.
    form.Children()[0]->SetCursorPoint(60);
    Shot(form.grab().toImage(), "runup-window");
    Shot(form.Children()[0]->Picture(), "runup-channel1");
    // Accepting writes the settings to MAIN.INI; SplinePhase is still at its default of 1.
    form.accept();
    const std::string ini = velmar::test::ReadBytes(home_.MainIni());
    EXPECT_NE(ini.find("Show2A=1"), std::string::npos);
    EXPECT_NE(ini.find("SplinePhase=1"), std::string::npos);
}

TEST_F(HistoryWindowsTest, RunUpWindow_recordWithoutPointsShowsWhyAndNoWindow) {
    // Even an empty record is written and becomes a node; it is the window that refuses it.
    archive::TRazgonVibegDBLevel* node = WriteRecord(0);
    ASSERT_NE(node, nullptr);
    // An empty settings path: this window neither reads nor writes MAIN.INI.
    TFormRazgonVibeg form(ui_, {});
    EXPECT_FALSE(form.OpenRecord(*node));
    EXPECT_TRUE(ui_.Said("В файле нет расчитанных значений Разгона-Выбега"));
}

TEST_F(HistoryWindowsTest, Waterfall_ofTheDemoPumpsTwelveMeasurementsLeavesNoLockBehind) {
    TFormWaterfallData data({});
    ASSERT_TRUE(data.LoadMachine(*machine_));
    EXPECT_EQ(data.MeasurementList()->count(), 12);
    // Point 1, vertical: one spectrum per measurement.
    for (int i = 1; i < data.PointList()->count(); ++i) {
        data.PointList()->item(i)->setCheckState(Qt::Unchecked);
    }
    for (int i = 1; i < data.DirectionList()->count(); ++i) {
        data.DirectionList()->item(i)->setCheckState(Qt::Unchecked);
    }
    data.AddChecked();
    ASSERT_EQ(data.WaterfallList()->count(), 12);
    EXPECT_TRUE(data.RemoveAllButton()->isEnabled());

    std::vector<WaterfallEntry>& entries = data.Selection().Entries();
    TFormWaterfall waterfall(ui_, entries, home_.MainIni());
    // Prepare loads the spectra; the loop below checks that it releases each lock it takes on
    // them.
    ASSERT_TRUE(waterfall.Prepare());
    EXPECT_EQ(waterfall.Model().Count(), 12);
    EXPECT_TRUE(ui_.messages.empty());
    for (const WaterfallEntry& e : entries) {
        archive::TNaprPreobrDBLevel* direction = e.measurement->FindChannel(e.channel);
        ASSERT_NE(direction, nullptr);
        for (int i = 0; i < direction->ChildCount(); ++i) {
            EXPECT_EQ(direction->ChildAt(i)->LockCount(), 0) << "a spectrum stayed locked";
        }
    }
    // Going to acceleration and back must keep all twelve spectra.
    waterfall.SetQuantity(common::kQuantityAcceleration);
    waterfall.SetQuantity(common::kQuantityVelocity);
    EXPECT_EQ(waterfall.Model().Count(), 12);
    // Onto the running speed's line, then in to the first orders.
    WaterfallModel& model = waterfall.Model();
    // MoveCursor moves by a step, so the target index less the current one lands the cursor on the
    // line at 24.6.
    model.MoveCursor(model.Spectrum(0).IndexOfX(24.6) - model.CursorIndex());
    for (int i = 0; i < 4; ++i) {
        model.ZoomXIn();
    }
    // Four steps in must leave less than a tenth of the full width, with the cursor still inside
    // the window.
    EXPECT_LT(model.XHi() - model.XLo(), model.XLimit() / 10);
    EXPECT_GE(model.CursorX(), model.XLo());
    EXPECT_LE(model.CursorX(), model.XHi());
    // Harmonic marks are switched on only for the picture.
    waterfall.SetShowHarmonics(true);
    waterfall.resize(1000, 640);
    waterfall.show();
    QCoreApplication::processEvents();
    Shot(waterfall.grab().toImage(), "waterfall-pump");
}

TEST_F(HistoryWindowsTest, Waterfall_keysStepSpectraAndCursorAndEnterGoesBackToTheSelection) {
    TFormWaterfallData data({});
    ASSERT_TRUE(data.LoadMachine(*machine_));
    // Only measurements 0 to 2 stay checked.
    for (int i = 3; i < data.MeasurementList()->count(); ++i) {
        data.MeasurementList()->item(i)->setCheckState(Qt::Unchecked);
    }
    for (int i = 1; i < data.PointList()->count(); ++i) {
        data.PointList()->item(i)->setCheckState(Qt::Unchecked);
    }
    for (int i = 1; i < data.DirectionList()->count(); ++i) {
        data.DirectionList()->item(i)->setCheckState(Qt::Unchecked);
    }
    data.AddChecked();
    // Adding the same checked lines twice gives 3 + 3 = 6 entries, with no merging of repeats.
    data.AddChecked();  // the same lines again: entries repeat
    ASSERT_EQ(data.Selection().Entries().size(), 6u);
    data.WaterfallList()->clearSelection();
    data.WaterfallList()->item(1)->setSelected(true);
    data.WaterfallList()->item(2)->setSelected(true);
    // Rows 1 and 2 go, leaving 4, and the current row ends up on row 1.
    data.RemoveSelected();
    EXPECT_EQ(data.WaterfallList()->count(), 4);
    EXPECT_EQ(data.WaterfallList()->currentRow(), 1);

    TFormWaterfall waterfall(ui_, data.Selection().Entries(), {});
    ASSERT_TRUE(waterfall.Prepare());
    waterfall.show();
    QCoreApplication::processEvents();
    const WaterfallModel& model = waterfall.Model();
    // Tab steps from spectrum 0 to 1; two Shift+Tabs then go 1 → 0 → 3, wrapping to the last of
    // the four.
    QTest::keyClick(&waterfall, Qt::Key_Tab);
    EXPECT_EQ(model.Current(), 1);
    QTest::keyClick(&waterfall, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&waterfall, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(model.Current(), 3) << "previous from the first is the last";
    // The cursor starts at index 1, as the next-but-one test shows: Right adds one and PageDown
    // twenty, so 1 + 1 + 20 = 22.
    QTest::keyClick(&waterfall, Qt::Key_Right);
    QTest::keyClick(&waterfall, Qt::Key_PageDown);
    EXPECT_EQ(model.CursorIndex(), 22);
    QTest::keyClick(&waterfall, Qt::Key_End);
    // End puts the cursor on the last point of the current spectrum; indexes count from 1, so that
    // is its count.
    EXPECT_EQ(model.CursorIndex(), model.Spectrum(3).Count());
    const double width = model.XHi() - model.XLo();
    QTest::keyClick(&waterfall, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_LT(model.XHi() - model.XLo(), width);
    // Return accepts the dialog, which hands control back to the selection.
    QTest::keyClick(&waterfall, Qt::Key_Return);
    EXPECT_EQ(waterfall.result(), QDialog::Accepted);
}

// The waterfall drew every spectrum as peak amplitudes in mm/s whatever the program was set to, so that the
// same line read another value there than in a signal window.
TEST_F(HistoryWindowsTest, Waterfall_takesTheProgramsAmplitudeModeAndVelocityUnitLikeTheSignalWindows) {
    common::ViewSettings view;
    view.spectrViewMode = 0;    // RMS
    view.velocityViewMode = 1;  // inch/s
    // The view settings are set on the program before the entries are made, so the window has them
    // to read when it prepares.
    session_->Program().view = view;
    std::vector<WaterfallEntry> entries = FirstPointEntries(2);
    ASSERT_EQ(entries.size(), 2u);
    TFormWaterfall waterfall(ui_, entries, {});
    ASSERT_TRUE(waterfall.Prepare());
    const double factor = common::DisplayFactor(common::kKindSpectrum, common::kQuantityVelocity, view);
    // Guards the test: were the factor the same as with default settings, the checks below would
    // prove nothing.
    ASSERT_NE(factor, common::DisplayFactor(common::kKindSpectrum, common::kQuantityVelocity, {}));
    WaterfallModel& model = waterfall.Model();
    EXPECT_DOUBLE_EQ(model.Factor(), factor);
    model.MoveCursor(model.Spectrum(0).IndexOfX(24.6) - model.CursorIndex());
    const WaterfallSpectrum& front = model.Spectrum(model.Current());
    // Spectra keep their values as loaded, and the factor applies only when a value is read; the
    // cursor index counts from 1, hence the − 1.
    EXPECT_DOUBLE_EQ(model.CursorY(), front.y[static_cast<std::size_t>(model.CursorIndex() - 1)] * factor);
    EXPECT_EQ(waterfall.View().velocityViewMode, 1);
}

// A switch to a quantity the entries cannot be converted into emptied the list and left the old spectra
// under the new quantity's name.
TEST_F(HistoryWindowsTest, Waterfall_quantitySwitchThatFailsKeepsSpectraCursorAndList) {
    archive::ArchiveContext& context = session_->Root().Context();
    RecordingEngine engine(context.transformEngine);
    // Every conversion the window asks for now goes through the recorder.
    context.transformEngine = &engine;
    std::vector<WaterfallEntry> entries = FirstPointEntries(3);
    ASSERT_EQ(entries.size(), 3u);
    TFormWaterfall waterfall(ui_, entries, {});
    ASSERT_TRUE(waterfall.Prepare());
    WaterfallModel& model = waterfall.Model();
    // From the starting index 1, a step of 4 puts the cursor on 5, which must still hold after the
    // failed switch.
    model.MoveCursor(4);
    const std::vector<double> before = model.Spectrum(0).y;
    const double factor = model.Factor();

    // Every conversion into displacement now fails.
    engine.refuseQuantity = static_cast<std::int32_t>(common::kQuantityDisplacement);
    ui_.messages.clear();
    waterfall.SetQuantity(common::kQuantityDisplacement);
    // One message for the whole switch, counting the three signals that failed, and the window
    // stays in velocity with spectra, cursor, factor and the caller's list as they were.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Не смог преобразовать сигналов: 3\nКаскад оставлен в прежних единицах.");
    EXPECT_EQ(waterfall.Quantity(), common::kQuantityVelocity);
    EXPECT_EQ(entries.size(), 3u) << "the list is the user's";
    ASSERT_EQ(model.Count(), 3);
    EXPECT_EQ(model.Spectrum(0).y, before);
    EXPECT_EQ(model.CursorIndex(), 5);
    EXPECT_DOUBLE_EQ(model.Factor(), factor);

    // With no refusal the same kind of switch goes through.
    engine.refuseQuantity = 0;
    waterfall.SetQuantity(common::kQuantityAcceleration);
    EXPECT_EQ(waterfall.Quantity(), common::kQuantityAcceleration);
    EXPECT_EQ(model.Count(), 3);
    // Whole channels are converted off the window's thread.
    const std::vector<std::thread::id> threads = engine.Threads();
    ASSERT_FALSE(threads.empty());
    for (const std::thread::id id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
    // Puts the real engine back, since the recorder is destroyed at the end of the test while the
    // context lives on in the session.
    context.transformEngine = engine.Real();
}

// A long direction name was cut after 60 bytes, through the middle of a Cyrillic letter.
TEST_F(HistoryWindowsTest, WaterfallSelection_cutsLongNamesByCharacters) {
    WaterfallSelection selection;
    ASSERT_TRUE(selection.Load(*machine_));
    ASSERT_TRUE(selection.DirectionsShown());
    // "x" and 70 Cyrillic letters, each two bytes in UTF-8, 141 bytes in all.
    std::string name = "x";
    for (int i = 0; i < 70; ++i) {
        name += "д";
    }
    selection.Directions()[0].text = name;
    for (std::size_t i = 1; i < selection.Measurements().size(); ++i) {
        selection.Measurements()[i].checked = false;
    }
    for (std::size_t i = 1; i < selection.Points().size(); ++i) {
        selection.Points()[i].checked = false;
    }
    for (std::size_t i = 1; i < selection.Directions().size(); ++i) {
        selection.Directions()[i].checked = false;
    }
    // Add returns how many entries it made; only the first measurement, point and direction are
    // checked.
    ASSERT_EQ(selection.Add(), 1);
    // The name cut to 60 characters, "x" and 59 letters, after two spaces; only the tail is
    // compared, as the entry text begins with other parts.
    std::string expected = "  x";
    for (int i = 0; i < 59; ++i) {
        expected += "д";
    }
    const std::string& text = selection.Entries()[0].text;
    // Checked first so that the subtraction inside substr cannot wrap around.
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

TEST_F(HistoryWindowsTest, WaterfallSelection_ofANameSetMachineListsItsNamedChannelsWithoutDirections) {
    auto* named = dynamic_cast<archive::TAgregatDBLevel*>(test::ChildNamed(
        *test::ChildNamed(*test::ChildNamed(session_->Root(), "Насосная станция №1"), "Цех водоподготовки"),
        "Н-2 питательный"));
    ASSERT_NE(named, nullptr);
    TFormWaterfallData data({});
    ASSERT_TRUE(data.LoadMachine(*named));
    EXPECT_FALSE(data.Selection().DirectionsShown());
    // Four points of the name set, two directions each: eight named channels; the point entries name none.
    ASSERT_EQ(data.PointList()->count(), 8);
    for (int i = 0; i < data.MeasurementList()->count(); ++i) {
        // Every state is set, so only the first measurement is checked whatever Load left.
        data.MeasurementList()->item(i)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
    }
    data.AddChecked();
    EXPECT_EQ(data.Selection().Entries().size(), 8u) << "one entry per channel holding data";
    // Another machine joins the same list.
    data.LoadMachine(*machine_);
    EXPECT_TRUE(data.Selection().DirectionsShown());
    EXPECT_EQ(data.WaterfallList()->count(), 8);
}

TEST_F(HistoryWindowsTest, Trend_ofTheUnbalancedPumpRisesThroughItsPassportLimits) {
    TFormTrend form(*machine_);
    const TrendModel& model = form.Model();
    ASSERT_EQ(model.Trends().size(), 1u);
    const analysis::ChannelTrendResult& trend = model.Trends()[0];
    EXPECT_EQ(trend.channel, 1);
    // Compared within a tolerance, since the limits come from six-byte reals and need not convert
    // exactly.
    EXPECT_NEAR(trend.limits.b, 2.8, 1e-9);  // six-byte reals
    EXPECT_NEAR(trend.limits.c, 4.5, 1e-9);
    ASSERT_EQ(trend.points.size(), 12u);
    EXPECT_EQ(trend.points.front().state, 0);
    EXPECT_EQ(trend.points.back().state, 6);
    EXPECT_TRUE(std::any_of(trend.points.begin(), trend.points.end(), [](const analysis::TrendPoint& p) {
        return p.state == 3;
    })) << "the pump passes through yellow on its way";
    EXPECT_LT(trend.points.front().rms, trend.points.back().rms);
    const std::string table = model.CopyTable();
    // One header line and one line per each of the twelve points: 13 line ends.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 13);
    form.resize(1000, 520);
    form.show();
    QCoreApplication::processEvents();
    Shot(form.grab().toImage(), "trend-pump");
}

TEST_F(HistoryWindowsTest, Coastdown_ofTheDemoFanConvertsIntoItsResonanceAndOpensAsARecord) {
    auto* fan = dynamic_cast<archive::TAgregatDBLevel*>(
        test::ChildNamed(*test::ChildNamed(session_->Root(), "Котельная"), "ДВ-1 дутьевой"));
    ASSERT_NE(fan, nullptr);
    archive::TZamerDBLevel* recording = nullptr;
    archive::TRazgonVibegDBLevel* record = nullptr;
    fan->EnsureChildren();
    // When a kind occurs more than once, the last child of that kind is the one kept.
    for (int i = 0; i < fan->ChildCount(); ++i) {
        if (auto* m = dynamic_cast<archive::TZamerDBLevel*>(fan->ChildAt(i))) {
            recording = m;
        }
        if (auto* r = dynamic_cast<archive::TRazgonVibegDBLevel*>(fan->ChildAt(i))) {
            record = r;
        }
    }
    ASSERT_NE(recording, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->IsRunUp());
    EXPECT_EQ(record->GetIconKey(), "VIBEG");

    CommandMenu menu;
    recording->FillCommandMenu(menu);
    EXPECT_NE(menu.Find(archive::kCommandMakeRunUp), nullptr);
    const archive::RazgonRecord converted = analysis::RunUpFromMeasurement(*recording);
    ASSERT_EQ(converted.channels.size(), 3u);
    ASSERT_GT(converted.speeds.size(), 50u);
    const std::vector<double>& a1 = converted.channels[0].Curve(RazgonCurve::kAmplitude1);
    const std::vector<double>& p1 = converted.channels[0].Curve(RazgonCurve::kPhase1);
    // Index of the first largest first-order amplitude.
    const std::size_t peak = static_cast<std::size_t>(std::max_element(a1.begin(), a1.end()) - a1.begin());
    EXPECT_NEAR(converted.speeds[peak], 600, 18) << "the support's resonance";
    EXPECT_NEAR(a1[peak], 6.5, 0.4);
    // Unwrapped so that a swing through 0/360 degrees counts as the turn it is.
    const std::vector<double> unwrapped = analysis::UnwrapDegrees(p1);
    EXPECT_GT(unwrapped.front() - unwrapped.back(), 160) << "the phase swings by almost half a turn";

    TFormRazgonVibeg form(ui_, home_.MainIni());
    ASSERT_TRUE(form.OpenRecord(*record));
    EXPECT_EQ(form.Children().size(), 3u);
    form.resize(1000, 700);
    form.show();
    QCoreApplication::processEvents();
    form.Children()[0]->SetCursorPoint(static_cast<int>(peak));
    Shot(form.grab().toImage(), "runup-demo-fan");

    TFormRazgonVibeg computed(ui_, {});
    // ShowComputed takes curves not yet on disk; saving must add them to the fan's children
    // without a refresh.
    ASSERT_TRUE(computed.ShowComputed(*fan, converted));
    EXPECT_TRUE(computed.SaveButton()->isEnabled());
    ASSERT_TRUE(computed.SaveRecord());
    int records = 0;
    for (int i = 0; i < fan->ChildCount(); ++i) {
        records += dynamic_cast<archive::TRazgonVibegDBLevel*>(fan->ChildAt(i)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(records, 2) << "the saved curves join the machine as a record";
}

// Curves converted from a recording (on the window's thread, which froze meanwhile) and saved from the
// window did not show in the browser until it was refreshed by hand.
TEST(HistoryFrameTest, MakeRunUp_savedRecordShowsInTheBrowserAtOnce) {
    test::TestHome home;
    test::ScriptedUi ui;
    FrameRegistry registry;
    test::RegisterProgramFeatures(registry);
    RegisterHistory(registry);
    auto window = test::OpenMainWindow(home, ui, registry);
    window->resize(1200, 800);
    window->show();
    auto* browser = qobject_cast<TSelAnythingForm*>(window->BrowserWindow()->widget());
    ASSERT_NE(browser, nullptr);
    ArchiveTreeWidget& tree = *browser->OutlineAnything();

    archive::TDBLevel* station = test::ChildNamed(window->ArchiveRoot(), "Котельная");
    ASSERT_NE(station, nullptr);
    archive::TDBLevel* fan = test::ChildNamed(*station, "ДВ-1 дутьевой");
    ASSERT_NE(fan, nullptr);
    // Expanding builds the tree items, so the recording and the fan have items to select and
    // count.
    browser->ExpandNode(*station);
    browser->ExpandNode(*fan);
    archive::TDBLevel* recording = test::FirstChildAtLevel(*fan, archive::kLevelMeasurement);
    ASSERT_NE(recording, nullptr);
    ASSERT_NE(dynamic_cast<archive::TZamerDBLevel*>(recording), nullptr);
    tree.setCurrentItem(tree.ItemOf(recording));
    ASSERT_EQ(browser->SelectedNode(), recording);
    ASSERT_NE(tree.ItemOf(fan), nullptr);
    const int before = tree.ItemOf(fan)->childCount();

    // The handler runs once a modal run-up window comes up: it saves, then closes the window;
    // saved tells whether it got that far.
    const auto saved = test::WhenModal<TFormRazgonVibeg>([](TFormRazgonVibeg& form) {
        EXPECT_TRUE(form.SaveRecord());
        form.accept();
    });
    // The conversion of every revolution of the recording runs off the window's thread: the window's own
    // timers fire while it works, before the curves' window comes up.
    bool servedWhileConverting = false;
    // A zero-delay timer fires only once an event loop runs; if it fires while saved is still
    // false, the window served events during the conversion, before the curves' window opened.
    QTimer::singleShot(0, [&servedWhileConverting, saved] { servedWhileConverting = !*saved; });
    // Returns only after the modal window has been closed.
    browser->RunCommand(archive::kCommandMakeRunUp);
    EXPECT_TRUE(servedWhileConverting);
    ASSERT_TRUE(*saved);
    ASSERT_NE(tree.ItemOf(fan), nullptr);
    EXPECT_EQ(tree.ItemOf(fan)->childCount(), before + 1) << "the new record is in the tree";

    window.reset();
    // Runs the deletions Qt deferred while the window was torn down, before the test's home and
    // interface go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace velmar::ui

namespace velmar::ui {
namespace {

// The node kinds offer these commands in their menus and hand them to the frame; a command without a
// handler would show in the menu and do nothing.
TEST(HistoryRegistration, Register_handlesEveryWindowCommandTheArchiveOffers) {
    // Only the history features are registered, so each handler found comes from RegisterHistory.
    FrameRegistry registry;
    RegisterHistory(registry);
    for (const int command : {archive::kCommandMakeRunUp, archive::kCommandWaterfall,
                              archive::kCommandViewRunUp, archive::kCommandTrend}) {
        EXPECT_NE(registry.FindWindowCommand(command), nullptr) << "command " << command;
    }
}

}  // namespace
}  // namespace velmar::ui

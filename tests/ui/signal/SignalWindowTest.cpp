// The real signal window inside the real main window, over a copy of the demo archive: opening a channel,
// switching it to a spectrum through its parameters, keys, mouse, links between windows and the clipboard.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "archive/kinds/PathDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Numbers.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/frame/FrameButtons.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/signal/FormChildAxs.hpp"

namespace velmar::ui {
namespace {

using archive::TDBLevel;
namespace fs = std::filesystem;

// Fixture that builds a fresh main window for each test over the test home's base directory, with
// the program's features registered. Windows, links and archive state therefore never carry from
// one test to the next.
class SignalWindowTest : public ::testing::Test {
  protected:
    // The splash screen is turned off and the browser window is minimised before any test runs.
    // Each test then opens its signal windows into the MDI area of a main window that is already
    // shown at 1200×800.
    void SetUp() override {
        MainFormSetup setup;
        setup.baseDir = home_.Base();
        setup.ui = &ui_;
        setup.splash = false;
        test::RegisterProgramFeatures(registry_);
        setup.registry = &registry_;
        // The setup holds pointers to ui_ and registry_, so both must outlive window_. They do,
        // because they are declared before window_ and members are destroyed in reverse order.
        window_ = std::make_unique<TMainFormAxs>(std::move(setup));
        window_->resize(1200, 800);
        window_->show();
        window_->BrowserWindow()->showMinimized();
    }

    void TearDown() override {
        // The main window is destroyed first. Then any posted deferred deletions are run, so
        // widgets released with deleteLater are gone before home_ and registry_ are destroyed.
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TDBLevel* Measurement() {
        // Walks the demo archive by level names from station to machine, then takes the last child
        // at measurement level.
        TDBLevel* station = test::ChildNamed(window_->ArchiveRoot(), "Котельная");
        TDBLevel* machine = test::ChildNamed(*station, "К-1 воздушный");
        return test::LastChildAtLevel(*machine, archive::kLevelMeasurement);
    }

    // The first channel of the newest measurement holding data of this kind and quantity.
    TDBLevel* Channel(std::int32_t kind, std::int32_t quantity) {
        TDBLevel* measurement = Measurement();
        // Each loop restarts its parent with FirstChild and steps it with NextChild. The inner
        // walk advances point, not measurement, so the outer walk keeps its place.
        for (TDBLevel* point = measurement->FirstChild(); point != nullptr;
             point = measurement->NextChild(1)) {
            for (TDBLevel* d = point->FirstChild(); d != nullptr; d = point->NextChild(1)) {
                // The first level in point order whose header matches both kind and quantity wins.
                // If none matches, the caller gets null.
                if (d->Header().Kind == kind && d->Header().Quantity == quantity) {
                    return d;
                }
            }
        }
        return nullptr;
    }

    TFormChildAxs* Open(TDBLevel* node) {
        // EXPECT rather than ASSERT, because this helper returns a value. The test's own ASSERT_NE
        // on the returned form stops the test instead.
        EXPECT_NE(node, nullptr);
        if (node == nullptr) {
            return nullptr;
        }
        QMdiSubWindow* sub = window_->OpenSignalWindowOn(*node, true);
        EXPECT_NE(sub, nullptr);
        if (sub == nullptr) {
            return nullptr;
        }
        // The sub-window is given a fixed size and made active, then pending events are processed.
        // Only after that do the model's plot rectangle, decimation and columns reflect this size,
        // and only then do the tests read them.
        sub->resize(760, 460);
        window_->MdiArea()->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        // Yields null if the sub-window's widget is not a signal form.
        return dynamic_cast<TFormChildAxs*>(sub->widget());
    }

    // The centre pixel column of point i.
    static QPoint PixelOf(const TFormChildAxs& form, int i) {
        const SignalWindowModel& m = form.Model();
        // The x pixel comes from the model's own mapping of sample i. The y pixel is the vertical
        // middle of the plot rectangle, so a click there always lands inside the plot.
        return {m.Mapping().XToPixel(m.X(i)), (m.Plot().top + m.Plot().bottom) / 2};
    }

    test::TestHome home_;
    test::ScriptedUi ui_;
    FrameRegistry registry_;
    std::unique_ptr<TMainFormAxs> window_;
};

TEST_F(SignalWindowTest, OpensAChannelWithItsDataCaptionStatusAndCopyCommands) {
    TDBLevel* channel = Channel(common::kKindSignal, common::kQuantityAcceleration);
    TFormChildAxs* form = Open(channel);
    ASSERT_NE(form, nullptr);
    const SignalWindowModel& m = form->Model();
    ASSERT_TRUE(m.HasData());
    EXPECT_EQ(m.Kind(), common::kKindSignal);
    EXPECT_EQ(m.Count(), channel->Header().Count);
    // Cursor indices are one-based: a new window starts at the first sample, and End later gives
    // Count.
    EXPECT_EQ(m.CursorIndex(), 1);
    EXPECT_TRUE(m.Decimated()) << "thousands of samples in a few hundred pixels";
    EXPECT_TRUE(m.Switches().minMax && !m.Switches().single) << "a decimated view shows the band";
    EXPECT_TRUE(window_->Action(FrameButton::UpDown)->isChecked());
    EXPECT_TRUE(window_->Action(FrameButton::Home)->isEnabled());
    EXPECT_FALSE(window_->Action(FrameButton::PlaySound)->isEnabled()) << "playback is not built yet";
    EXPECT_FALSE(window_->Action(FrameButton::GarmOn)->isEnabled()) << "no markers on a time signal";
    EXPECT_TRUE(window_->StantionPanel()->text().contains(QStringLiteral("К-1 воздушный")));

    const QString caption = form->windowTitle();
    EXPECT_TRUE(caption.startsWith(QString::fromStdString(channel->GetLevelName(0)).trimmed()))
        << caption.toStdString();
    EXPECT_TRUE(caption.contains(QStringLiteral("[СКЗ: "))) << "a wide window names the RMS value";

    QMenu* menu = qobject_cast<QMdiSubWindow*>(form->parentWidget())->systemMenu();
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    // The system menu must carry the three copy commands, looked up by their text ids in the
    // string table rather than by literal text.
    for (int id : {703, 705, 704}) {
        EXPECT_TRUE(texts.contains(QString::fromStdString(common::LoadText(id)))) << id;
    }
}

TEST_F(SignalWindowTest, VelocitySpectrumThroughParametersWithKeysZoomAndClipboard) {
    TDBLevel* channel = Channel(common::kKindSignal, common::kQuantityAcceleration);
    TFormChildAxs* form = Open(channel);
    ASSERT_NE(form, nullptr);
    archive::TransformParams params = window_->ActiveWindowParameters();
    params.TargetKind = common::kKindSpectrum;
    params.TargetQuantity = common::kQuantityVelocity;
    // The parameters are passed by reference, and the record is expected back holding what was
    // applied.
    ASSERT_TRUE(window_->ApplyToActiveWindow(params));
    EXPECT_EQ(params.TargetKind, common::kKindSpectrum) << "the record as applied comes back";
    const SignalWindowModel& m = form->Model();
    ASSERT_EQ(m.Kind(), common::kKindSpectrum);
    ASSERT_EQ(m.Quantity(), common::kQuantityVelocity);
    EXPECT_TRUE(window_->Action(FrameButton::GarmOn)->isEnabled());
    EXPECT_FALSE(window_->Action(FrameButton::PlaySound)->isEnabled());
    EXPECT_EQ(m.YLo(), 0) << "spectra start at zero";

    // Keys come through the frame's key handler, as a user presses them in the window.
    QTest::keyClick(form, Qt::Key_End);
    EXPECT_EQ(m.CursorIndex(), m.Count());
    QTest::keyClick(form, Qt::Key_Home);
    EXPECT_EQ(m.CursorIndex(), 1);
    int zooms = 0;
    // The loop is capped at twenty presses, so a zoom that never ends decimation fails at the next
    // assertion instead of looping forever.
    while (m.Decimated() && zooms < 20) {
        QTest::keyClick(form, Qt::Key_Plus, Qt::KeypadModifier);
        ++zooms;
    }
    ASSERT_FALSE(m.Decimated()) << "zooming in ends with one point per column";
    EXPECT_TRUE(m.Switches().single || !m.Decimated());
    // The sampling step is read once decimation has ended. The twenty further zoom-ins below must
    // then hit the limit.
    const double step = m.Series().sampling.step;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(form, Qt::Key_Plus, Qt::KeypadModifier);
    }
    // The lower bound for half the view width is ten steps. For example, with a step of 0.5 the
    // full view can shrink to no less than 10. The factor 1−1e-9 allows for floating-point
    // rounding.
    EXPECT_GE((m.XMax() - m.XMin()) / 2, 10 * step * (1 - 1e-9)) << "zoom stops at ten steps per half view";
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(form, Qt::Key_Right);
    }
    // Home left the cursor at 1, and three presses of Right move it to 4.
    EXPECT_EQ(m.CursorIndex(), 4);
    const double yBefore = m.YHi() - m.YLo();
    QTest::keyClick(form, Qt::Key_Up);
    EXPECT_LT(m.YHi() - m.YLo(), yBefore) << "Up zooms Y in";

    // The second cursor by the right button, then the samples between the cursors, second cursor first.
    QTest::mouseClick(form, Qt::RightButton, {}, PixelOf(*form, 9));
    ASSERT_TRUE(m.SecondCursorOn());
    ASSERT_EQ(m.SecondCursorIndex(), 9);
    QTest::mouseClick(form, Qt::LeftButton, {}, PixelOf(*form, 12));
    ASSERT_EQ(m.CursorIndex(), 12);
    // The second copy action copies the samples between the cursors, both ends included. Here that
    // is four lines, for samples 9 through 12.
    form->CopyActions()[1]->trigger();
    const QString copied = QGuiApplication::clipboard()->text();

    // Expected from the derived level's own accessors, independent of the model.
    const TDBLevel* derived = form->DerivedNode();
    ASSERT_NE(derived, nullptr);
    // Each expected line is built as abscissa, amplitude scaled by the display factor for velocity
    // spectra under the current view settings, then phase converted from degrees to radians. The
    // three values are tab-separated.
    const double factor =
        common::DisplayFactor(common::kKindSpectrum, common::kQuantityVelocity, window_->Settings().view);
    const QString point = QLocale::system().decimalPoint();
    std::string expected;
    for (int i = 9; i <= 12; ++i) {
        std::string line = common::FormatRealExact(derived->X(i)) + "\t" +
                           common::FormatRealExact(derived->Y(i) * factor) + "\t" +
                           common::FormatRealExact(derived->Phase(i) * std::numbers::pi / 180);
        // Every '.' or ',' becomes the system locale's decimal point. With a comma locale, for
        // example, "12.5\t0.03\t1.57" becomes "12,5\t0,03\t1,57".
        for (char& c : line) {
            if (c == '.' || c == ',') {
                c = point.at(0).toLatin1();
            }
        }
        // Lines end in CR LF, the separator also counted in the full copy below.
        expected += line + "\r\n";
    }
    EXPECT_EQ(copied.toStdString(), expected);

    form->CopyActions()[0]->trigger();
    // The first copy action writes the whole spectrum, so there is one CR LF per point and the
    // count equals Count.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), m.Count())
        << "every line of the spectrum";
}

TEST_F(SignalWindowTest, MouseWheelZoomsAndMiddleDragPansInsideTheData) {
    TFormChildAxs* form = Open(Channel(common::kKindSignal, common::kQuantityAcceleration));
    ASSERT_NE(form, nullptr);
    const SignalWindowModel& m = form->Model();
    const double fullWidth = m.XMax() - m.XMin();
    // The click lands near the middle sample. The allowed error of one percent of the points plus
    // one covers pixel rounding when many samples share a column.
    QTest::mouseClick(form, Qt::LeftButton, {}, PixelOf(*form, m.Count() / 2));
    const int cursor = m.CursorIndex();
    EXPECT_NEAR(cursor, m.Count() / 2, m.Count() / 100 + 1);

    // An angle delta of 120 is one standard wheel notch. One notch up is expected to halve the X
    // span while leaving the cursor index unchanged.
    QWheelEvent wheel(QPointF(200, 100), form->mapToGlobal(QPointF(200, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form, &wheel);
    EXPECT_NEAR(m.XMax() - m.XMin(), fullWidth / 2, fullWidth * 1e-9) << "wheel up zooms X in";
    EXPECT_EQ(m.CursorIndex(), cursor);

    // A fine-grained wheel sends a notch in parts: one zoom step per whole notch, not one per part.
    const double halfWidth = m.XMax() - m.XMin();
    // Eight parts of 15 add up to one notch of 120, so the span halves once. If each part zoomed
    // on its own, the span would shrink by a factor of 2^8.
    for (int part = 0; part < 8; ++part) {
        QWheelEvent fine(QPointF(200, 100), form->mapToGlobal(QPointF(200, 100)), QPoint(), QPoint(0, 15),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form, &fine);
    }
    EXPECT_NEAR(m.XMax() - m.XMin(), halfWidth / 2, fullWidth * 1e-9);

    // Dragging to the right by 100 pixels shows earlier data, keeping the cursor where it was.
    const double before = m.XMin();
    // The X span is spread over Width()−1 pixel steps across the plot, which gives the value of
    // one pixel.
    const double perPixel = (m.XMax() - m.XMin()) / (m.Plot().Width() - 1);
    QTest::mousePress(form, Qt::MiddleButton, {}, QPoint(300, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 100), form->mapToGlobal(QPointF(400, 100)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &move);
    QTest::mouseRelease(form, Qt::MiddleButton, {}, QPoint(400, 100));
    // A drag 100 pixels to the right moves XMin left by 100 pixel widths, so earlier data comes
    // into view.
    EXPECT_NEAR(m.XMin(), before - 100 * perPixel, perPixel * 1e-6);
    EXPECT_EQ(m.CursorIndex(), cursor);

    // However far it is dragged, the view stays inside the data.
    QTest::mousePress(form, Qt::MiddleButton, {}, QPoint(100, 100));
    QMouseEvent far(QEvent::MouseMove, QPointF(5000, 100), form->mapToGlobal(QPointF(5000, 100)),
                    Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &far);
    EXPECT_DOUBLE_EQ(m.XMin(), m.X(1));
}

TEST_F(SignalWindowTest, SynchronisedCursorsKeepTheirOffsetsAndDoNotChaseEachOther) {
    TDBLevel* channel = Channel(common::kKindSignal, common::kQuantityAcceleration);
    TFormChildAxs* a = Open(channel);
    TFormChildAxs* b = Open(channel);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    const double step = a->Model().Series().sampling.step;
    // Both windows show the same channel, so they share a sampling step. Window b starts 100
    // samples ahead of window a.
    b->Model().MoveCursor(101);
    a->Model().MoveCursor(1);
    window_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    // Link mode 2 keeps each window's offset from the leader as it was when the link was taken.
    // For b that offset is 100 steps.
    window_->SetLinkMode(2);
    EXPECT_EQ(b->Model().CursorIndex(), 101) << "taking the link moves nobody";
    EXPECT_NEAR(b->Model().LinkOffset(), 100 * step, step * 1e-6);

    QTest::keyClick(a, Qt::Key_End);
    QTest::keyClick(a, Qt::Key_Home);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(a, Qt::Key_Right);
    }
    const int aCursor = a->Model().CursorIndex();
    // After Home and five presses of Right, a is at 6. Window b must sit at a's abscissa plus 100
    // steps. Both sides are compared as indices, which absorbs rounding in the abscissa.
    EXPECT_EQ(b->Model().IndexOfX(b->Model().CursorX()),
              b->Model().IndexOfX(a->Model().CursorX() + 100 * step));
    EXPECT_EQ(a->Model().CursorIndex(), aCursor) << "the follower does not push the leader back";

    window_->SetLinkMode(1);
    // Mode 1 drops the offsets. Both windows show one channel, so the same abscissa means the same
    // index.
    EXPECT_EQ(b->Model().CursorIndex(), a->Model().CursorIndex()) << "linked cursors meet at one abscissa";
    window_->SetLinkMode(0);
    QTest::keyClick(a, Qt::Key_Home);
    // Mode 0 unlinks the windows: Home in a leaves b where mode 1 put it.
    EXPECT_NE(b->Model().CursorIndex(), a->Model().CursorIndex());
}

// The click goes through the top-level window as the window system delivers it, so that Qt also sends the
// context-menu request that follows a right press. A pop-up menu runs its own event loop: a timer closes any
// that opens, so that the fault shows as a failure instead of a test that never ends.
TEST_F(SignalWindowTest, RightClick_movesSecondCursorWithoutOpeningTheFramePopup) {
    TFormChildAxs* form = Open(Channel(common::kKindSignal, common::kQuantityAcceleration));
    ASSERT_NE(form, nullptr);
    const SignalWindowModel& m = form->Model();
    ASSERT_FALSE(m.SecondCursorOn());
    // The target point lies a third of the way into the data. The expected index comes from the
    // model's own pixel-to-index mapping, so it matches whatever rounding the click goes through.
    // Requiring it above 1 keeps it apart from the first sample.
    const QPoint at = PixelOf(*form, m.Count() / 3);
    const int expected = m.IndexAtPixel(at.x(), at.y());
    ASSERT_GT(expected, 1);

    QStringList popups;
    // Every 5 ms the watcher records the name of any active pop-up and closes it. This ends the
    // pop-up's event loop, so the click call below can return.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&popups] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popups << popup->objectName();
            popup->close();
        }
    });
    watcher.start(5);
    QWindow* handle = window_->windowHandle();
    ASSERT_NE(handle, nullptr);
    // The point is mapped from the form into main-window coordinates, because the click is
    // delivered to the top-level window.
    QTest::mouseClick(handle, Qt::RightButton, {}, form->mapTo(window_.get(), at));
    // The wait gives Qt time to send the context-menu request that follows the press, and gives
    // the watcher several ticks to catch any menu.
    QTest::qWait(50);
    watcher.stop();

    EXPECT_TRUE(popups.isEmpty()) << "opened: " << popups.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(m.SecondCursorOn());
    EXPECT_EQ(m.SecondCursorIndex(), expected);
}

TEST_F(SignalWindowTest, TheClipboardPictureIsWhatTheScreenShows) {
    TDBLevel* channel = Channel(common::kKindSignal, common::kQuantityAcceleration);
    TFormChildAxs* form = Open(channel);
    ASSERT_NE(form, nullptr);
    // The third copy action puts a picture on the clipboard. Both images are converted to one
    // pixel format, so the comparison looks only at pixels.
    form->CopyActions()[2]->trigger();
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    const QImage shown = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), shown.size());
    EXPECT_TRUE(copied == shown);
    // The picture holds the curve's band colour and the grey margins.
    EXPECT_TRUE(copied.pixelColor(2, 2) == QColor(190, 190, 190));
    bool band = false;
    // The scan covers only the plot's interior, leaving out its border lines, and stops at the
    // first pixel of the band colour.
    for (int x = form->Model().Plot().left + 1; x < form->Model().Plot().right && !band; ++x) {
        for (int y = form->Model().Plot().top + 1; y < form->Model().Plot().bottom && !band; ++y) {
            band = copied.pixelColor(x, y) == QColor(0, 0, 130);
        }
    }
    EXPECT_TRUE(band);
}

TEST_F(SignalWindowTest, AnUnreadableChannelIsReportedAndNoWindowStays) {
    TDBLevel* channel = Channel(common::kKindSignal, common::kQuantityAcceleration);
    ASSERT_NE(channel, nullptr);
    // The measurement file goes away behind the program's back.
    const auto* pathNode = dynamic_cast<const archive::TPathDBLevel*>(channel);
    ASSERT_NE(pathNode, nullptr);
    const fs::path file = pathNode->GetPath();
    ASSERT_TRUE(fs::remove(file));
    // The open must fail and show message 702. It must leave no sub-window behind and an empty
    // station panel.
    EXPECT_EQ(window_->OpenSignalWindowOn(*channel, true), nullptr);
    EXPECT_TRUE(ui_.Said(common::LoadText(702)));
    EXPECT_TRUE(window_->SignalSubWindows().empty());
    EXPECT_TRUE(window_->StantionPanel()->text().isEmpty());
}

TEST_F(SignalWindowTest, DeletingTheMeasurementClosesItsWindowsWithoutTouchingFreedLevels) {
    TFormChildAxs* form = Open(Channel(common::kKindSignal, common::kQuantityAcceleration));
    ASSERT_NE(form, nullptr);
    archive::TransformParams params = window_->ActiveWindowParameters();
    params.TargetKind = common::kKindSpectrum;
    params.TargetQuantity = common::kQuantityVelocity;
    // A spectrum is applied before the deletion, so the window holds a derived level as well as
    // the channel.
    ASSERT_TRUE(window_->ApplyToActiveWindow(params));
    TDBLevel* measurement = Measurement();
    ASSERT_EQ(measurement->Parent()->DeleteChild(*measurement), archive::DeleteResult::Deleted);
    // The windows close in response to the deletion, driven by events, so the test processes
    // events until no signal sub-window is left.
    EXPECT_TRUE(test::SpinUntil([this] { return window_->SignalSubWindows().empty(); }));
}

// A long seeded run of everything a user can do to signal windows, in any order: no operation may leave a
// window pointing at data that went (the sanitizers watch), and every window keeps a sane view.
TEST_F(SignalWindowTest, RandomUseLeavesEveryWindowSane) {
    TDBLevel* signal = Channel(common::kKindSignal, common::kQuantityAcceleration);
    TDBLevel* envelope = Channel(common::kKindEnvelope, common::kQuantityAcceleration);
    ASSERT_TRUE(signal != nullptr && envelope != nullptr);
    // Two windows share one signal channel, so links between windows on the same data are
    // exercised. The third window shows an envelope.
    std::vector<TFormChildAxs*> forms = {Open(signal), Open(signal), Open(envelope)};
    std::uint64_t state = 20261211;
    // This is a 64-bit linear congruential step. It keeps the high bits, shifted down by 33, and
    // reduces them modulo n. A fixed seed makes every run take the same path.
    const auto next = [&state](int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    };
    // These are the kind and quantity pairs that case 6 applies to the chosen window.
    const std::pair<std::int32_t, std::int32_t> targets[] = {{0, 0},  {4, 2},   {4, 4}, {4, 1}, {32, 4},
                                                             {64, 2}, {128, 4}, {2, 2}, {8, 2}};
    for (int step = 0; step < 600; ++step) {
        TFormChildAxs* form = forms[static_cast<std::size_t>(next(3))];
        window_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
        const SignalWindowModel& m = form->Model();
        // Draws run from 0 to 8. Draw 8 falls to the default branch and copies samples.
        switch (next(9)) {
            case 0: {
                using C = SignalCommand;
                const C commands[] = {C::kScaleXMore, C::kScaleXLess, C::kScaleYMore,     C::kScaleYLess,
                                      C::kHome,       C::kPageLeft,   C::kLeft,           C::kRight,
                                      C::kPageRight,  C::kEnd,        C::kCentreOnMaximum};
                form->RunCommand(commands[next(11)], true);
                break;
            }
            case 1:
                form->RunCommand(SwitchAt(static_cast<std::size_t>(next(9))), next(2) == 0);
                break;
            case 2: {
                // Clicks may land anywhere in the form, margins included, not only inside the
                // plot.
                const QPoint at(next(form->width()), next(form->height()));
                QTest::mouseClick(form, next(2) == 0 ? Qt::LeftButton : Qt::RightButton, {}, at);
                break;
            }
            case 3: {
                QTest::mousePress(form, Qt::MiddleButton, {}, QPoint(200, 100));
                // The drag target ranges over x from −1000 to 999, far beyond both edges of the
                // form.
                const QPointF to(next(2000) - 1000, 100);
                QMouseEvent move(QEvent::MouseMove, to, form->mapToGlobal(to), Qt::NoButton, Qt::MiddleButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(form, &move);
                QTest::mouseRelease(form, Qt::MiddleButton, {}, to.toPoint());
                break;
            }
            case 4:
                window_->SetLinkMode(next(3));
                break;
            case 5:
                window_->SetWindowsSynchronised(next(2) == 0);
                break;
            case 6: {
                archive::TransformParams params = form->Params();
                const auto& [kind, quantity] = targets[next(9)];
                params.TargetKind = kind;
                params.TargetQuantity = quantity;
                form->ApplyParams(params);
                break;
            }
            case 7:
                // The sub-window can shrink to as little as 60×40, which tests plots too small to
                // hold many columns.
                form->parentWidget()->resize(60 + next(900), 40 + next(600));
                break;
            default:
                form->CopySamples(true);
                break;
        }
        QCoreApplication::processEvents();
        // The invariants are checked only while the window has data. The cursor must stay within
        // 1..Count, the ranges must stay ordered, and the columns must not exceed kMaxColumns.
        // Rendering the picture then draws the current state.
        if (m.HasData()) {
            ASSERT_GE(m.CursorIndex(), 1);
            ASSERT_LE(m.CursorIndex(), m.Count());
            ASSERT_LE(m.XMin(), m.XMax());
            ASSERT_LE(m.YLo(), m.YHi());
            ASSERT_LE(m.Columns().columns.size(), static_cast<std::size_t>(kMaxColumns));
            (void)form->Picture();
        }
    }
    // The measurement goes with its windows open.
    TDBLevel* measurement = Measurement();
    // Deleting the measurement with all three windows open must close every one of them.
    ASSERT_EQ(measurement->Parent()->DeleteChild(*measurement), archive::DeleteResult::Deleted);
    EXPECT_TRUE(test::SpinUntil([this] { return window_->SignalSubWindows().empty(); }));
}

}  // namespace
}  // namespace velmar::ui

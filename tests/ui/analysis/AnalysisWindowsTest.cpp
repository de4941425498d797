// The analysis windows in the real main window over a copy of the demo archive: the transform control
// form changing windows, the power band dialog's answers to bad input, the harmonics list following the
// markers and the RMS table of a measurement. With VELMAR_SHOTS_DIR set, each window is saved as a PNG.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "archive/node/ArchiveContext.hpp"
#include "archive/node/TransformEngine.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/Numbers.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/IniFile.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/analysis/ControlForm.hpp"
#include "ui/analysis/InputFreqDlg.hpp"
#include "ui/analysis/OgibDlg.hpp"
#include "ui/analysis/PowerBandDlg.hpp"
#include "ui/analysis/ShowGarmForm.hpp"
#include "ui/analysis/SkzDlg.hpp"
#include "ui/frame/FrameButtons.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/kit/text/UiText.hpp"
#include "ui/signal/FormChildAxs.hpp"

namespace velmar::ui {
namespace {

using archive::TDBLevel;

// Saves the window over the frame's picture when VELMAR_SHOTS_DIR names a directory.
void Shot(QWidget& frame, QWidget& window, const char* name) {
    // Reads the variable on each call, so a test run without it writes no files and the checks are
    // the same either way.
    const char* dir = std::getenv("VELMAR_SHOTS_DIR");
    if (dir == nullptr) {
        return;
    }
    // Lets pending layout and paint events run first, so the grab shows the window as it stands
    // after the test's last step.
    QCoreApplication::processEvents();
    QImage picture = frame.grab().toImage();
    QPainter painter(&picture);
    // A top-level window such as a dialog is placed where it sits over the frame, by mapping its
    // global position into frame coordinates; a child widget, and any position that maps off the
    // left or top edge, is drawn at 40 pixels in. For example, a dialog that maps to (-15, 200) is
    // drawn at (40, 200).
    const QPoint at = window.isWindow() ? frame.mapFromGlobal(window.pos()) : QPoint(40, 40);
    painter.drawPixmap(at.x() < 0 ? 40 : at.x(), at.y() < 0 ? 40 : at.y(), window.grab());
    painter.end();
    // Writes `<dir>/<name>.png`; the result of the save is not checked, so a failed write does not
    // fail the test.
    picture.save(
        QString::fromStdString((std::filesystem::path(dir) / (std::string(name) + ".png")).string()));
}

// Each test gets a fresh base directory with its own copy of the demo archive, a scripted user
// with no answers queued (so every question gets `defaultAnswer`), a registry with the program's
// features, and a main window over them.
class AnalysisWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MainFormSetup setup;
        setup.baseDir = home_.Base();
        setup.ui = &ui_;
        setup.splash = false;
        // The features must be registered before the window is built, since the window takes the
        // registry through `setup`.
        test::RegisterProgramFeatures(registry_);
        setup.registry = &registry_;
        window_ = std::make_unique<TMainFormAxs>(std::move(setup));
        window_->resize(1200, 800);
        window_->show();
        // The browser is minimized; the signal windows that the tests open then become the MDI
        // area's active subwindows.
        window_->BrowserWindow()->showMinimized();
    }

    void TearDown() override {
        // The window goes first, while `home_` still holds the archive it has open.
        window_.reset();
        // Objects queued with deleteLater by the closing window are destroyed here, so none of
        // them outlives the test or reaches into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Finds the station by name under the archive root, then the machine by name under the
    // station. If it is not there, each child of the station is searched one level down. Returns
    // the last shown child at measurement level, or null when any step finds nothing.
    TDBLevel* Measurement(const char* station, const char* machine) {
        TDBLevel* s = test::ChildNamed(window_->ArchiveRoot(), station);
        if (s == nullptr) {
            return nullptr;
        }
        TDBLevel* m = test::ChildNamed(*s, machine);
        if (m == nullptr) {
            // Machines of a shop stand one level further down.
            for (TDBLevel* shop = s->FirstChild(); shop != nullptr && m == nullptr; shop = s->NextChild(1)) {
                m = test::ChildNamed(*shop, machine);
            }
        }
        return m != nullptr ? test::LastChildAtLevel(*m, archive::kLevelMeasurement) : nullptr;
    }

    // Looks only in the fixed boiler-house measurement. It walks points, then their channels, and
    // returns the first channel whose header matches both kind and quantity. Returns null when
    // none matches, which `Open` reports.
    TDBLevel* Channel(std::int32_t kind, std::int32_t quantity) {
        TDBLevel* measurement = Measurement("Котельная", "К-1 воздушный");
        for (TDBLevel* point = measurement->FirstChild(); point != nullptr;
             point = measurement->NextChild(1)) {
            for (TDBLevel* d = point->FirstChild(); d != nullptr; d = point->NextChild(1)) {
                if (d->Header().Kind == kind && d->Header().Quantity == quantity) {
                    return d;
                }
            }
        }
        return nullptr;
    }

    TFormChildAxs* Open(TDBLevel* node) {
        // A non-fatal expectation, so the failure is recorded and the caller's ASSERT on the
        // result then ends the test.
        EXPECT_NE(node, nullptr);
        if (node == nullptr) {
            return nullptr;
        }
        // The window opened here becomes the one that the frame's actions and the control form act
        // on once it is made active below.
        QMdiSubWindow* sub = window_->OpenSignalWindowOn(*node, true);
        EXPECT_NE(sub, nullptr);
        if (sub == nullptr) {
            return nullptr;
        }
        // A fixed size keeps the plots and the screenshots the same from run to run.
        sub->resize(700, 420);
        window_->MdiArea()->setActiveSubWindow(sub);
        // Lets the activation signals reach the frame, so the state of its buttons reflects the
        // new window before the test reads it.
        QCoreApplication::processEvents();
        // Null if the subwindow holds something other than a signal form.
        return dynamic_cast<TFormChildAxs*>(sub->widget());
    }

    void Activate(TFormChildAxs* form) {
        // The form's parent is its MDI subwindow; activating that subwindow is what makes the
        // control form and the harmonics list switch to this form.
        window_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
        QCoreApplication::processEvents();
    }

    TControlForm* ControlForm() {
        window_->Action(FrameButton::ShowControl)->trigger();
        QCoreApplication::processEvents();
        // Triggering the action again gives back the form that is already open; the first test
        // relies on this when it checks that at most one control form exists.
        return window_->findChild<TControlForm*>();
    }

    TShowGarmForm* HarmonicsList() {
        window_->Action(FrameButton::GarmDialog)->trigger();
        QCoreApplication::processEvents();
        return window_->findChild<TShowGarmForm*>();
    }

    // Item data under Qt::UserRole holds the kind or quantity code. If no item carries `code`, a
    // non-fatal failure is added and the current row stays as it was.
    static void Choose(QListWidget& list, std::uint32_t code) {
        for (int i = 0; i < list.count(); ++i) {
            if (list.item(i)->data(Qt::UserRole).toULongLong() == code) {
                list.setCurrentRow(i);
                return;
            }
        }
        ADD_FAILURE() << "no item with code " << code;
    }

    // Codes in the list's display order, so comparisons also check the order of the items.
    static std::vector<std::uint32_t> CodesOf(const QListWidget& list) {
        std::vector<std::uint32_t> codes;
        for (int i = 0; i < list.count(); ++i) {
            codes.push_back(static_cast<std::uint32_t>(list.item(i)->data(Qt::UserRole).toULongLong()));
        }
        return codes;
    }

    // Declared first, so the temporary directory is removed only after every other member is gone.
    test::TestHome home_;
    test::ScriptedUi ui_;
    FrameRegistry registry_;
    std::unique_ptr<TMainFormAxs> window_;
};

TEST_F(AnalysisWindowsTest, ControlForm_turnsASignalIntoAVelocitySpectrumAndBack) {
    // The button stays disabled until a signal window exists.
    EXPECT_TRUE(window_->Action(FrameButton::ShowControl)->isEnabled() == false) << "no window yet";
    TFormChildAxs* form = Open(Channel(common::kKindSignal, common::kQuantityAcceleration));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(window_->Action(FrameButton::ShowControl)->isEnabled()) << "the family made the button live";

    TControlForm* control = ControlForm();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->windowTitle(), QString::fromStdString(UiText(1101)));
    EXPECT_TRUE(control->KindList()->isEnabled());
    // For an acceleration signal the kinds are offered in this order, and the quantities from
    // acceleration (4) down to 1.
    EXPECT_EQ(CodesOf(*control->KindList()), (std::vector<std::uint32_t>{2, 4, 16, 64, 128, 256}));
    EXPECT_EQ(CodesOf(*control->QuantityList()), (std::vector<std::uint32_t>{4, 2, 1}));
    // Before any choice, the current items are the kind and quantity of the opened channel: 2 and
    // 4.
    EXPECT_EQ(control->KindList()->currentItem()->data(Qt::UserRole).toUInt(), 2u);
    EXPECT_EQ(control->QuantityList()->currentItem()->data(Qt::UserRole).toUInt(), 4u);
    Shot(*window_, *control, "control-form");

    Choose(*control->KindList(), common::kKindSpectrum);
    Choose(*control->QuantityList(), common::kQuantityVelocity);
    // Apply converts the active window in place.
    QTest::mouseClick(control->ApplyButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Model().Kind(), common::kKindSpectrum);
    EXPECT_EQ(form->Model().Quantity(), common::kQuantityVelocity);
    // The record sent to the window carries the kind code as TargetKind, so spectrum is 4 here,
    // the same code as in the list.
    EXPECT_EQ(form->Params().TargetKind, 4);
    EXPECT_EQ(control->CurrentRecord().TargetKind, 4);
    EXPECT_EQ(control->KindList()->currentItem()->data(Qt::UserRole).toUInt(), 4u)
        << "the form follows the window";

    Choose(*control->KindList(), common::kKindSignal);
    Choose(*control->QuantityList(), common::kQuantityAcceleration);
    QTest::mouseClick(control->ApplyButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Model().Kind(), common::kKindSignal);
    EXPECT_EQ(form->Model().Quantity(), common::kQuantityAcceleration);
    // The round trip from spectrum back to signal raises no question or warning.
    EXPECT_TRUE(ui_.messages.empty());

    // Revert puts back what the window shows, after a choice that was not applied.
    Choose(*control->KindList(), common::kKindCepstrum);
    // Revert works at once, with no event processing: the selection returns to 2, the kind the
    // window shows.
    QTest::mouseClick(control->RevertButton(), Qt::LeftButton);
    EXPECT_EQ(control->KindList()->currentItem()->data(Qt::UserRole).toUInt(), 2u);

    // Open in a new window: the old one keeps its signal.
    Choose(*control->KindList(), common::kKindSpectrum);
    // Opens a second window with the chosen kind; the new one becomes the active window.
    QTest::mouseClick(control->OpenNewButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(window_->SignalWindows().size(), 2u);
    EXPECT_EQ(form->Model().Kind(), common::kKindSignal);
    EXPECT_EQ(window_->ActiveSignalWindow()->Status().kind, common::kKindSpectrum);

    // Closing every window leaves the form with nothing to choose.
    window_->CloseAllSignalWindowsNow();
    QCoreApplication::processEvents();
    // The form empties its lists only after the windows are gone, so the loop keeps processing
    // events until it does. The boolean result is ignored, because the next lines check the same
    // state.
    test::SpinUntil([&] { return !control->KindList()->isEnabled(); });
    EXPECT_FALSE(control->KindList()->isEnabled());
    EXPECT_EQ(control->KindList()->count(), 0);
    EXPECT_EQ(ControlForm(), control) << "at most one control form";
}

TEST_F(AnalysisWindowsTest, ApplyToAll_leavesAWindowItsDataCannotReachAlone) {
    TDBLevel* envelope = Channel(common::kKindEnvelope, common::kQuantityAcceleration);
    // The test is skipped rather than failed when the demo data has no envelope channel.
    if (envelope == nullptr) {
        GTEST_SKIP() << "the demo measurement has no envelope channel";
    }
    TFormChildAxs* envelopeWindow = Open(envelope);
    // Opened second, so the signal window is the active one when the control form appears.
    TFormChildAxs* signal = Open(Channel(common::kKindSignal, common::kQuantityAcceleration));
    ASSERT_NE(envelopeWindow, nullptr);
    ASSERT_NE(signal, nullptr);
    TControlForm* control = ControlForm();
    ASSERT_NE(control, nullptr);
    Choose(*control->KindList(), common::kKindSpectrum);
    Choose(*control->QuantityList(), common::kQuantityVelocity);
    // Apply-to-all converts each window that can reach the chosen target. The envelope window
    // keeps its kind and its data instead of ending up empty.
    QTest::mouseClick(control->ApplyAllButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(signal->Model().Kind(), common::kKindSpectrum);
    EXPECT_EQ(signal->Model().Quantity(), common::kQuantityVelocity);
    EXPECT_EQ(envelopeWindow->Model().Kind(), common::kKindEnvelope) << "an envelope has no such spectrum";
    EXPECT_TRUE(envelopeWindow->Model().HasData());

    // The envelope window offers the envelope spectrum, taken without the filter dialog.
    Activate(envelopeWindow);
    // Once the envelope window is active, the lists are rebuilt for it: a different set of kinds
    // from the one a plain signal gets.
    EXPECT_EQ(CodesOf(*control->KindList()), (std::vector<std::uint32_t>{512, 32, 64}));
    Choose(*control->KindList(), common::kKindEnvelopeSpectrum);
    Choose(*control->QuantityList(), common::kQuantityAcceleration);
    QTest::mouseClick(control->ApplyButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(envelopeWindow->Model().Kind(), common::kKindEnvelopeSpectrum);
    // No modal dialog is left open, which shows that the envelope spectrum was built without
    // asking anything.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AnalysisWindowsTest, PartSpectrumAndEnvelopeDialogs_presetFromTheWindowAndRemembered) {
    TFormChildAxs* form = Open(Channel(common::kKindSignal, common::kQuantityAcceleration));
    ASSERT_NE(form, nullptr);
    TControlForm* control = ControlForm();
    ASSERT_NE(control, nullptr);
    // The pair of times the window shows; its ends may come in either order, so the dialog's begin
    // time is checked against the smaller one.
    const auto range = form->TimeRange();

    Choose(*control->KindList(), common::kKindPartSpectrum);
    Choose(*control->QuantityList(), common::kQuantityAcceleration);
    // Cancel leaves the window and MAIN.INI as they were.
    auto cancelled = test::WhenModal<TInputFreqDlg>([](TInputFreqDlg& dialog) { dialog.reject(); });
    QTest::mouseClick(control->ApplyButton(), Qt::LeftButton);
    // ASSERT, because if the dialog never came up the checks below would say nothing about
    // cancelling.
    ASSERT_TRUE(*cancelled);
    EXPECT_EQ(form->Model().Kind(), common::kKindSignal);
    EXPECT_EQ(control->CurrentRecord().TargetKind, form->Params().TargetKind)
        << "a cancelled build keeps the record";
    // The step in MAIN.INI is still the 10 that was there before, so cancelling wrote nothing.
    EXPECT_EQ(common::IniFile(home_.MainIni()).ReadString("Preobr", "StepFreq", ""), "10");

    auto done = test::WhenModal<TInputFreqDlg>([&](TInputFreqDlg& dialog) {
        Shot(*window_, dialog, "part-spectrum-dialog");
        // The dialog is preset from the window: its begin time from the earlier end of the
        // window's range, its high frequency at 5000.
        EXPECT_DOUBLE_EQ(dialog.BeginTime()->value(), std::min(range.first, range.second));
        EXPECT_EQ(dialog.HighFrequency()->value(), 5000);
        // A reversed grid is refused and the dialog stays.
        dialog.LowFrequency()->setValue(900);
        dialog.HighFrequency()->setValue(100);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        // Valid values: low 100, high 400, step 5, over 0 to 0.2 s. This accept closes the dialog
        // and builds the part spectrum.
        dialog.LowFrequency()->setValue(100);
        dialog.HighFrequency()->setValue(400);
        dialog.FrequencyStep()->setValue(5);
        dialog.BeginTime()->setValue(0);
        dialog.EndTime()->setValue(0.2);
        dialog.accept();
    });
    QTest::mouseClick(control->ApplyButton(), Qt::LeftButton);
    ASSERT_TRUE(*done);
    // Only the refused accept asked anything: exactly one message, the bad-range text.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, UiText(text::kBadPartRange));
    EXPECT_EQ(form->Model().Kind(), common::kKindPartSpectrum);
    EXPECT_DOUBLE_EQ(form->Params().StepFreq, 5);
    const common::IniFile ini(home_.MainIni());
    // Accepting wrote the band end and the step back to MAIN.INI.
    EXPECT_EQ(ini.ReadString("Preobr", "EndFreq", ""), "400");
    EXPECT_EQ(ini.ReadString("Preobr", "StepFreq", ""), "5");

    // The envelope dialog: third octave from 5657 ends at 7128, and OK remembers the band.
    home_.EditMainIni([](common::IniFile& i) { i.WriteString("Preobr", "MinFreq", "5657"); });
    archive::TransformParams record;
    // A no-op change through the window, run after the file edit and before the dialog is built;
    // the dialog then shows the 5657 from the file.
    window_->UpdateMainIni([](common::IniFile&) {});
    TOgibDlg dialog(*window_, record, window_.get());
    // With index 2 (a third octave, as the comment above puts it), the end is the start times
    // 2^(1/3): 5657 × 1.2599 ≈ 7127.5, shown as 7128.
    dialog.WidthList()->setCurrentIndex(2);
    EXPECT_EQ(dialog.StartList()->currentText(), QStringLiteral("5657"));
    EXPECT_EQ(dialog.EndField()->text(), QStringLiteral("7128"));
    // With index 0 and the last start, the end is twice the start: the record's 4490 gives 8980,
    // an octave.
    dialog.WidthList()->setCurrentIndex(0);
    dialog.StartList()->setCurrentIndex(dialog.StartList()->count() - 1);
    EXPECT_EQ(dialog.EndField()->text(), QStringLiteral("8980"));
    dialog.show();
    Shot(*window_, dialog, "envelope-dialog");
    dialog.reject();  // Esc is OK: the dialog has no cancel
    // Closing this dialog counts as acceptance, so the record and MAIN.INI take the last band
    // shown.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(record.MinFreq, 4490);
    EXPECT_EQ(record.MaxFreq, 8980);
    // Usredn is not edited by this dialog; it keeps the value read from MAIN.INI.
    EXPECT_EQ(record.Usredn, 391) << "the method's values come from MAIN.INI unchanged";
    EXPECT_EQ(common::IniFile(home_.MainIni()).ReadString("Preobr", "MaxFreq", ""), "8980");
}

TEST_F(AnalysisWindowsTest, PowerBandDialog_refusesBadBandsAndComputesWithoutTouchingTheWindow) {
    // Writes values that the dialog cannot take, for both the width and the band count.
    home_.EditMainIni([](common::IniFile& ini) {
        ini.WriteString("PowBand", "Polosa", "9");
        ini.WriteString("PowBand", "CountFreq", "40");
    });
    TFormChildAxs* form = Open(Channel(common::kKindSignal, common::kQuantityAcceleration));
    ASSERT_NE(form, nullptr);
    // The same no-op update as in the envelope test, made before the dialog reads MAIN.INI.
    window_->UpdateMainIni([](common::IniFile&) {});
    archive::TransformParams target;
    target.Valid = 1;
    target.TargetKind = 256;
    target.TargetQuantity = 2;
    TPowerBandDlg dialog(*window_, target, form->SourceNode(), window_.get());
    // Both refused keys are named in a single message, each as key=value, as they stand in the
    // file.
    ASSERT_EQ(ui_.messages.size(), 1u) << "the INI values it could not take are named";
    EXPECT_NE(ui_.messages[0].text.find("Polosa=9"), std::string::npos) << ui_.messages[0].text;
    EXPECT_NE(ui_.messages[0].text.find("CountFreq=40"), std::string::npos);
    // After refusing the INI width, the list falls back to its first entry.
    EXPECT_EQ(dialog.WidthList()->currentIndex(), 0);
    // The standard bands fit a start of 22 that doubles each row: row 14's upper edge is 22 × 2^15
    // = 720896.
    EXPECT_EQ(dialog.Grid()->item(0, 1)->text(), QStringLiteral("22.0"));
    EXPECT_EQ(dialog.Grid()->item(14, 2)->text(), QStringLiteral("720896.0"));

    // Standard octave bands over the window's data: values for the bands that end inside the spectrum.
    EXPECT_TRUE(dialog.Calculate());
    EXPECT_FALSE(dialog.Grid()->item(0, 3)->text().isEmpty());
    EXPECT_TRUE(dialog.Grid()->item(14, 3)->text().isEmpty());
    EXPECT_TRUE(dialog.Grid()->horizontalHeaderItem(3)->text().contains(QStringLiteral(", ")));
    EXPECT_EQ(form->Model().Kind(), common::kKindSignal) << "the calculation leaves the window alone";
    dialog.show();
    Shot(*window_, dialog, "power-band-dialog");

    // In user mode with every band cleared, Calculate refuses with the no-bands message and
    // computes nothing.
    dialog.SetMode(kBandModeUser);
    dialog.ClearBands();
    ui_.messages.clear();
    EXPECT_FALSE(dialog.Calculate());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, UiText(text::kNoBands));

    // Rows 0 and 2 are filled and row 1 is left empty; row 2 runs from 500 down to 300.
    dialog.Grid()->item(0, 1)->setText(QStringLiteral("100"));
    dialog.Grid()->item(0, 2)->setText(QStringLiteral("200"));
    dialog.Grid()->item(2, 1)->setText(QStringLiteral("500"));
    dialog.Grid()->item(2, 2)->setText(QStringLiteral("300"));
    ui_.messages.clear();
    EXPECT_FALSE(dialog.Calculate());
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The message counts bands from 1, so grid row 2 is the third band.
    EXPECT_EQ(ui_.messages[0].text, "Некорректные значения частот в 3 полосе");
    // The values from the earlier standard calculation are cleared when the list is refused.
    EXPECT_TRUE(dialog.Grid()->item(0, 3)->text().isEmpty()) << "a refused list shows no values";

    // 150–300 is now in order but overlaps 100–200 in row 0; the message names both bands by their
    // 1-based numbers.
    dialog.Grid()->item(2, 1)->setText(QStringLiteral("150"));
    ui_.messages.clear();
    EXPECT_FALSE(dialog.Calculate());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Обнаружено перекрытие диапазонов 1 и 3 полос");

    // The user's bands survive a visit to the standard bands, and are remembered renumbered.
    dialog.Grid()->item(2, 1)->setText(QStringLiteral("250"));
    dialog.Grid()->item(2, 2)->setText(QStringLiteral("400"));
    // Switching to the standard bands and back must not lose what the user typed.
    dialog.SetMode(kBandModeStandard);
    dialog.SetMode(kBandModeUser);
    EXPECT_EQ(dialog.Grid()->item(2, 1)->text(), QStringLiteral("250"));
    ui_.messages.clear();
    // Preview validates the list, accepts the dialog and saves it, all without a message.
    dialog.Preview();
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Record().PowType, 1);
    // The empty row is dropped: two bands are saved, and the one typed in grid row 2 becomes band
    // 2 (`Bands[1]`, and keys `Order21`/`Order22`).
    EXPECT_EQ(dialog.Record().CountFreq, 2);
    EXPECT_EQ(dialog.Record().Bands[1].Low, 250);
    const common::IniFile ini(home_.MainIni());
    EXPECT_EQ(ini.ReadString("PowBand", "CountFreq", ""), "2");
    EXPECT_EQ(ini.ReadString("PowBand", "Order21", ""), "250");
    EXPECT_EQ(ini.ReadString("PowBand", "Order22", ""), "400");
    EXPECT_EQ(ini.ReadString("PowBand", "PowType", ""), "1");
    // The width key is rewritten as 0, the entry the dialog fell back to.
    EXPECT_EQ(ini.ReadString("PowBand", "Polosa", ""), "0");

    // The record shows in the window.
    archive::TransformParams record = dialog.Record();
    // The saved record, applied to the window, turns it into band power.
    ASSERT_TRUE(window_->ApplyToActiveWindow(record));
    EXPECT_EQ(form->Model().Kind(), common::kKindBandPower);
}

// The program's engine, noting the threads it runs on; `hold` keeps it working (asking the progress) until
// it is told to stop, as a conversion of millions of samples does for seconds.
class ThreadNotingEngine final : public archive::ITransformEngine {
  public:
    // Keeps a pointer to the engine it replaces and does not own it; the test puts that engine
    // back when it is done.
    explicit ThreadNotingEngine(archive::ITransformEngine* real) : real_(real) {}

    bool Convert(const archive::TDataHeader& sourceHeader, std::span<const double> sourceElements,
                 archive::TransformParams& params, archive::TDataHeader& resultHeader,
                 std::vector<double>& resultElements, const archive::TransformProgress& progress) override {
        // Stores the id of the thread of the latest call; with the call count, this tells the test
        // where the work ran.
        thread = std::this_thread::get_id();
        calls.fetch_add(1);
        if (hold) {
            // In hold mode the engine asks the progress callback about every 2 ms. A false answer
            // means the caller wants it to stop, which is noted in `stopped`. After 10 s it gives
            // up without a result.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < until) {
                if (progress && !progress(0.5)) {
                    stopped = true;
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return false;
        }
        // When not held, it forwards every argument to the real engine, so the results are the
        // program's own.
        return real_->Convert(sourceHeader, sourceElements, params, resultHeader, resultElements, progress);
    }

    archive::ITransformEngine* real_;
    // Atomic, because the worker thread writes these fields while the test thread reads them.
    std::atomic<std::thread::id> thread{};
    std::atomic<int> calls{0};
    std::atomic<bool> hold{false};
    std::atomic<bool> stopped{false};
};

// «Расчет» converted the whole signal on the window's thread: seconds of a frozen window for a long signal,
// and an exception of the engine went straight into the event loop.
TEST_F(AnalysisWindowsTest, PowerBandCalculation_runsOffTheWindowsThreadAndStopsWhenTheDialogCloses) {
    TFormChildAxs* form = Open(Channel(common::kKindSignal, common::kQuantityAcceleration));
    ASSERT_NE(form, nullptr);
    // The engine is reached through the archive context of the window's source node; swapping the
    // pointer there makes the dialog's calculation use the wrapper.
    archive::ArchiveContext& context = form->SourceNode()->Context();
    ThreadNotingEngine engine(context.transformEngine);
    context.transformEngine = &engine;
    archive::TransformParams target;
    target.Valid = 1;
    target.TargetKind = 256;
    target.TargetQuantity = 2;
    {
        TPowerBandDlg dialog(*window_, target, form->SourceNode(), window_.get());
        ui_.messages.clear();
        // Calculate returns only once the work is done: by then the single engine call has run on
        // another thread and its values are in the grid.
        EXPECT_TRUE(dialog.Calculate());
        EXPECT_EQ(engine.calls.load(), 1);
        EXPECT_NE(engine.thread.load(), std::this_thread::get_id());
        EXPECT_FALSE(dialog.Grid()->item(0, 3)->text().isEmpty()) << "the values come back to the grid";
        EXPECT_TRUE(ui_.messages.empty());
    }
    {
        // A second dialog with the same target, shown so that closing it is a real user action.
        TPowerBandDlg dialog(*window_, target, form->SourceNode(), window_.get());
        dialog.show();
        engine.hold = true;
        // The window's thread stays free: a timer of its own closes the dialog half way.
        QTimer::singleShot(100, &dialog, [&dialog] { dialog.reject(); });
        ui_.messages.clear();
        // The result is not checked; what counts is that the held work ended because of the close.
        dialog.Calculate();
        EXPECT_TRUE(engine.stopped.load()) << "closing the dialog stopped the work";
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.Grid()->item(0, 3)->text().isEmpty());
        EXPECT_TRUE(ui_.messages.empty()) << "a stopped calculation is no failure";
        // Cleared before the scope ends, so the real engine answers any later call.
        engine.hold = false;
    }
    // Puts the real engine back before `engine`, a local, goes out of scope.
    context.transformEngine = engine.real_;
}

TEST_F(AnalysisWindowsTest, HarmonicsList_followsTheActiveWindowsMarkers) {
    TFormChildAxs* form = Open(Channel(common::kKindSignal, common::kQuantityAcceleration));
    ASSERT_NE(form, nullptr);
    // The harmonics button stays disabled while the window shows a time signal.
    EXPECT_FALSE(window_->Action(FrameButton::GarmDialog)->isEnabled()) << "a time signal has no harmonics";
    archive::TransformParams spectrum;
    spectrum.Valid = 1;
    spectrum.TargetKind = 4;
    spectrum.TargetQuantity = 2;
    // Kind 4 and quantity 2 make the window a spectrum, which enables the harmonics list.
    ASSERT_TRUE(window_->ApplyToActiveWindow(spectrum));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window_->Action(FrameButton::GarmDialog)->isEnabled());
    TShowGarmForm* list = HarmonicsList();
    ASSERT_NE(list, nullptr);
    // Grid row 1 shows the main cursor; rows 2 and up show the markers, empty while markers are
    // off.
    EXPECT_FALSE(list->Grid()->item(1, 1)->text().isEmpty()) << "the main cursor is always listed";
    EXPECT_TRUE(list->Grid()->item(2, 1)->text().isEmpty()) << "markers are off";

    form->RunCommand(SignalCommand::kMarkers, true);
    // Harmonics of the strongest line: the cursor on 0 Hz has none.
    form->RunCommand(SignalCommand::kCentreOnMaximum, false);
    QCoreApplication::processEvents();
    const auto markers = form->MarkerTable();
    // The table has 24 entries, and grid row e shows entry e: entry 1 is the cursor, formatted by
    // FormatCompact with 7.
    ASSERT_EQ(markers.size(), 24u);
    const QString cursorX = list->Grid()->item(1, 1)->text();
    EXPECT_FALSE(cursorX.isEmpty());
    EXPECT_EQ(cursorX.trimmed().toStdString(), common::FormatCompact(7, markers[1].x));
    int shownMarkers = 0;
    // Each marker row is filled exactly when its marker is visible, and at least one is.
    for (int e = 2; e < 24; ++e) {
        shownMarkers += list->Grid()->item(e, 1)->text().isEmpty() ? 0 : 1;
        EXPECT_EQ(list->Grid()->item(e, 1)->text().isEmpty(), !markers[static_cast<std::size_t>(e)].visible)
            << e;
    }
    EXPECT_GT(shownMarkers, 0);
    Shot(*window_, *list, "harmonics-list");

    // Two steps to the right move the cursor; the list's cursor row must follow.
    form->RunCommand(SignalCommand::kRight, false);
    form->RunCommand(SignalCommand::kRight, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->Grid()->item(1, 1)->text().trimmed().toStdString(),
              common::FormatCompact(7, form->MarkerTable()[1].x));
    EXPECT_NE(list->Grid()->item(1, 1)->text(), cursorX) << "the list moved with the cursor";

    // Back to a time signal: the list empties.
    archive::TransformParams signal;
    signal.Valid = 1;
    signal.TargetKind = 2;
    signal.TargetQuantity = 4;
    // Kind 2 and quantity 4 turn the window back into an acceleration time signal, which empties
    // the list.
    ASSERT_TRUE(window_->ApplyToActiveWindow(signal));
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->Grid()->item(1, 1)->text().isEmpty());
    ASSERT_TRUE(window_->ApplyToActiveWindow(spectrum));
    // Read with no event processing in between, so the list is refilled as soon as the window
    // changes back.
    EXPECT_FALSE(list->Grid()->item(1, 1)->text().isEmpty());

    window_->CloseAllSignalWindowsNow();
    QCoreApplication::processEvents();
    // The list empties only after the windows are closed, so events are processed until it does.
    test::SpinUntil([&] { return list->Grid()->item(1, 1)->text().isEmpty(); });
    EXPECT_TRUE(list->Grid()->item(1, 1)->text().isEmpty());
}

TEST_F(AnalysisWindowsTest, RmsTable_opensFromTheMeasurementWithItsLayout) {
    TDBLevel* measurement = Measurement("Насосная станция №1", "Н-2 питательный");
    ASSERT_NE(measurement, nullptr);
    // Registered before ShowInfo, which runs the RMS dialog modally and returns only after it
    // closes.
    auto done = test::WhenModal<TSKZDlg>([&](TSKZDlg& dialog) {
        // This measurement is laid out by a name set; the plain one below is not.
        EXPECT_TRUE(dialog.Table().byNameSet);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("СКЗ сигналов (") +
                                            QString::fromStdString(common::QuantityUnit(2, {})) + ")");
        EXPECT_GT(dialog.Grid()->rowCount(), 0);
        EXPECT_TRUE(dialog.PrintButton()->isEnabled()) << "the program prints through the reports";
        Shot(*window_, dialog, "rms-table-name-set");
        dialog.reject();
    });
    EXPECT_TRUE(measurement->ShowInfo(1));
    EXPECT_TRUE(*done);

    TDBLevel* plain = Measurement("Котельная", "К-1 воздушный");
    ASSERT_NE(plain, nullptr);
    done = test::WhenModal<TSKZDlg>([&](TSKZDlg& dialog) {
        EXPECT_FALSE(dialog.Table().byNameSet);
        Shot(*window_, dialog, "rms-table-points");
        dialog.reject();
    });
    EXPECT_TRUE(plain->ShowInfo(1));
    EXPECT_TRUE(*done);
    // Neither opening raised a message through the scripted user.
    EXPECT_TRUE(ui_.messages.empty()) << "no 'not available' any more";
}

// The printed RMS table in the plain report: report.txt under BASE holds the table's rows as the dialog
// shows them, each cell right-aligned in 20 characters, in Windows-1251 with LF CR line ends.
TEST_F(AnalysisWindowsTest, RmsTablePrint_plainReportHoldsTheTableRows) {
    TDBLevel* measurement = Measurement("Насосная станция №1", "Н-2 питательный");
    ASSERT_NE(measurement, nullptr);
    std::vector<std::vector<std::string>> cells;
    QString caption;
    bool previewed = false;
    // `cells` and `caption` are copied while the dialog exists, to be compared later with the
    // file.
    auto done = test::WhenModal<TSKZDlg>([&](TSKZDlg& dialog) {
        cells = dialog.Table().cells;
        caption = dialog.windowTitle();
        // A second watcher, registered inside the first dialog before the print click, because
        // printing opens its preview as a further modal dialog.
        const auto preview = test::WhenModal<QPrintPreviewDialog>([](QPrintPreviewDialog& p) { p.reject(); });
        dialog.PrintButton()->click();
        previewed = *preview;
        dialog.reject();
    });
    EXPECT_TRUE(measurement->ShowInfo(1));
    ASSERT_TRUE(*done);
    EXPECT_TRUE(previewed) << "the plain report is shown in its preview";
    ASSERT_GT(cells.size(), 1u);

    const common::FileContent file =
        common::ReadBoundedFile(home_.Base() / "BASE" / "report.txt", std::size_t{1} << 20);
    ASSERT_TRUE(file.Ok());
    const std::string& bytes = file.bytes;
    EXPECT_EQ(bytes.find("\r\n"), std::string::npos) << "line ends are LF CR, never CR LF";
    // The caption in Windows-1251: "СКЗ" is D1 CA C7 there.
    EXPECT_NE(bytes.find("\xD1\xCA\xC7"), std::string::npos);
    std::vector<std::string> lines;
    // Splits on the LF CR pair and converts each line to UTF-8. Bytes at the end without that pair
    // fail the ASSERT.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\n\r", at);
        ASSERT_NE(end, std::string::npos) << "every line is ended";
        lines.push_back(common::Cp1251ToUtf8(bytes.substr(at, end - at)));
        at = end + 2;
    }
    // The dialog's caption appears as a line of its own.
    EXPECT_NE(std::find(lines.begin(), lines.end(), caption.toStdString()), lines.end());
    // Each row: its cells padded on the left to the column's width (20 characters, or the longest cell of
    // the column: a long row name is never cut), then the blank that ends every printed row.
    std::vector<qsizetype> widths(cells[0].size(), 20);
    for (const auto& row : cells) {
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], QString::fromStdString(row[c]).size());
        }
    }
    for (const auto& row : cells) {
        std::string expected;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const QString text = QString::fromStdString(row[c]);
            // The pad comes from the QString length, while the cell is appended as UTF-8, matching
            // the converted lines.
            expected += std::string(static_cast<std::size_t>(widths[c] - text.size()), ' ') + row[c];
        }
        // Each printed row ends with one blank after its last cell.
        expected += " ";
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << "row: " << expected;
    }
}

}  // namespace
}  // namespace velmar::ui

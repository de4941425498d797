// The diagnosis windows on the demo archive: the report of a pump's newest measurement names its story with
// zones and evidence, a finding opens on its spectrum with marks where the evidence is, the history of a
// machine follows its year, and the commands are offered on a fresh archive.

#include "ui/diagnosis/DiagnosisWindows.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/Commands.hpp"
#include "diagnosis/DiagnosisTexts.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/diagnosis/DiagnosisModel.hpp"
#include "ui/diagnosis/DiagnosisRegistration.hpp"
#include "ui/frame/FrameRegistry.hpp"

namespace velmar::ui {
namespace {

// Pictures for the documentation when VELMAR_SCREENSHOT_DIR names a directory.
void Shot(QWidget& widget, const char* name) {
    // Nothing is saved unless the variable names a non-empty directory. mkpath creates that
    // directory first, so the PNG has a place to go.
    const char* dir = std::getenv("VELMAR_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0') {
        return;
    }
    QDir().mkpath(dir);
    widget.grab().save(QString("%1/%2.png").arg(dir, name));
}

class DiagnosisWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The session gets the scripted UI, so its messages are collected rather than shown. The
        // engine is built from the session's transform table and serves every window these tests
        // open.
        session_ = session::ProgramSession::Open(home_.Base(), home_.Archive(), &ui_);
        engine_ = std::make_unique<analysis::TransformEngine>(session_->TransformTable());
    }

    // Walks the names one level at a time from the root. It returns nullptr as soon as a name is
    // missing, or when the last node is not a TAgregatDBLevel.
    archive::TAgregatDBLevel* Machine(const std::vector<std::string>& path) {
        archive::TDBLevel* node = &session_->Root();
        for (const std::string& name : path) {
            node = test::ChildNamed(*node, name);
            if (node == nullptr) {
                return nullptr;
            }
        }
        return dynamic_cast<archive::TAgregatDBLevel*>(node);
    }

    // Loads the machine's children first, then keeps the TZamerDBLevel with the greatest
    // GetDateTime. Other children are skipped, and on a tie the earlier child wins because the
    // comparison is strict.
    archive::TZamerDBLevel* Newest(archive::TAgregatDBLevel& machine) {
        archive::TZamerDBLevel* newest = nullptr;
        machine.EnsureChildren();
        for (int i = 0; i < machine.ChildCount(); ++i) {
            auto* m = dynamic_cast<archive::TZamerDBLevel*>(machine.ChildAt(i));
            if (m != nullptr && (newest == nullptr || m->GetDateTime() > newest->GetDateTime())) {
                newest = m;
            }
        }
        return newest;
    }

    test::TestHome home_;
    test::ScriptedUi ui_;
    std::unique_ptr<session::ProgramSession> session_;
    std::unique_ptr<analysis::TransformEngine> engine_;
};

TEST_F(DiagnosisWindowsTest, Report_ofTheBearingPumpNamesTheOuterRaceAndOpensItsEnvelopeSpectrum) {
    archive::TAgregatDBLevel* pump =
        Machine({"Насосная станция №1", "Цех водоподготовки", "Н-2 питательный"});
    ASSERT_NE(pump, nullptr);
    archive::TZamerDBLevel* newest = Newest(*pump);
    ASSERT_NE(newest, nullptr);
    TFormDiagnosis form(*engine_, *newest);
    const DiagnosisReport& report = form.Report();
    // report.read must be true, meaning the newest measurement was read at all, before its summary
    // can be compared.
    ASSERT_TRUE(report.read);
    EXPECT_EQ(report.summary, diagnosis::FaultName(diagnosis::Fault::kBearingOuterRace));
    // The form's tree has one top-level item per report row.
    EXPECT_EQ(form.Tree()->topLevelItemCount(), static_cast<int>(report.rows.size()));
    // row starts one past the end to mean "none found". The loop leaves it at the last row that
    // has findings, so the ASSERT_LT fails when no row has any.
    std::size_t row = report.rows.size();
    for (std::size_t r = 0; r < report.rows.size(); ++r) {
        if (!report.rows[r].findings.empty()) {
            row = r;
        }
        // Every vibration channel of a pump in zone A or B shows its RMS with the zone's words.
        if (report.rows[r].zoneIndex >= 0) {
            EXPECT_FALSE(report.rows[r].rms.empty());
        }
    }
    ASSERT_LT(row, report.rows.size());
    // The first evidence line of that row's first finding must contain "BPFO — "; the line is
    // printed when the check fails.
    EXPECT_NE(report.rows[row].findings[0].evidence[0].find("BPFO — "), std::string::npos)
        << report.rows[row].findings[0].evidence[0];
    form.show();
    QCoreApplication::processEvents();
    Shot(form, "diagnosis-report");

    // Opening finding 0 of that row must give a spectrum window.
    TFormFindingSpectrum* spectrum = form.OpenFinding(row, 0);
    ASSERT_NE(spectrum, nullptr);
    QCoreApplication::processEvents();
    Shot(*spectrum, "diagnosis-finding-spectrum");
    // SpectrumOfFinding derives the same data with no window. It uses the acceleration unit m/s²
    // and has at least two marks where the evidence lies.
    const std::optional<FindingSpectrum> shown = SpectrumOfFinding(report, report.rows[row].findings[0]);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->unit, "м/с²");
    EXPECT_GE(shown->marks.size(), 2u);

    // CopyReport puts the report text on the application clipboard, where it is read back and
    // searched for the fault name and BPFO.
    form.CopyReport();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_NE(copied.find(diagnosis::FaultName(diagnosis::Fault::kBearingOuterRace)), std::string::npos);
    EXPECT_NE(copied.find("BPFO"), std::string::npos);
}

TEST_F(DiagnosisWindowsTest, History_ofTheUnbalancedPumpGoesFromHealthyToUnbalanceInZoneD) {
    archive::TAgregatDBLevel* pump =
        Machine({"Насосная станция №1", "Цех водоподготовки", "Н-1 питательный"});
    ASSERT_NE(pump, nullptr);
    bool trendOpened = false;
    // The last argument is the callback the Trend button calls; it only records that it ran.
    TFormExpertHistory form(*engine_, *pump, nullptr, [&trendOpened] { trendOpened = true; });
    const std::vector<HistoryRow>& rows = form.Rows();
    // Twelve history rows: the first with no findings, the last naming unbalance in zone D.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front().findings, diagnosis::DiagnosisText(diagnosis::text::kNoFindings));
    EXPECT_EQ(rows.back().findings, diagnosis::FaultName(diagnosis::Fault::kUnbalance));
    EXPECT_EQ(rows.back().zone, "D");
    EXPECT_EQ(form.Table()->rowCount(), 12);
    // The trend opens beside the history.
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->text() == QString::fromStdString(diagnosis::DiagnosisText(diagnosis::text::kTrend))) {
            button->click();
        }
    }
    EXPECT_TRUE(trendOpened);
    form.show();
    QCoreApplication::processEvents();
    Shot(form, "diagnosis-history");
}

TEST_F(DiagnosisWindowsTest, Commands_areOfferedOnAFreshArchive) {
    archive::TAgregatDBLevel* fan = Machine({"Котельная", "Тягодутьевые машины", "ДС-2"});
    ASSERT_NE(fan, nullptr);
    archive::CommandMenu machineMenu;
    fan->FillCommandMenu(machineMenu);
    // The machine's menu must offer the expert command, and its newest measurement's menu the
    // diagnose command; Find gives nullptr for a command that is not there.
    const archive::MenuCommand* expert = machineMenu.Find(archive::kCommandExpertOrdyn);
    ASSERT_NE(expert, nullptr);
    archive::TZamerDBLevel* newest = Newest(*fan);
    ASSERT_NE(newest, nullptr);
    archive::CommandMenu measurementMenu;
    newest->FillCommandMenu(measurementMenu);
    EXPECT_NE(measurementMenu.Find(archive::kCommandDiagnose), nullptr);
}

TEST(DiagnosisRegistration, Register_handlesBothCommands) {
    FrameRegistry registry;
    // After registration, the registry finds a window command for each of the two commands.
    RegisterDiagnosis(registry);
    EXPECT_NE(registry.FindWindowCommand(archive::kCommandDiagnose), nullptr);
    EXPECT_NE(registry.FindWindowCommand(archive::kCommandExpertOrdyn), nullptr);
}

}  // namespace
}  // namespace velmar::ui

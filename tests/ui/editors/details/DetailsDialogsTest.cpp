// The detail windows of a node over a real archive: the long note, the technological parameters, the
// expert systems and requirements, and packing from them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "archive/ArchiveSession.hpp"
#include "archive/TextIds.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/TextIds.hpp"
#include "common/codec/Codepage.hpp"
#include "import/report/PlainReport.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/browser/ArchiveTreeWidget.hpp"
#include "ui/editors/details/FormEditLongNotes.hpp"
#include "ui/editors/details/PackToArchive.hpp"
#include "ui/editors/details/TechParamDlg.hpp"
#include "ui/editors/details/ViewProgDlg.hpp"
#include "ui/editors/details/ViewZamParamDlg.hpp"
#include "ui/kit/IconStore.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;
using archive::TDBLevel;

// Screenshots for a person to look at, when VELMAR_SHOT_DIR names a directory.
void Shot(QWidget& widget, const char* name) {
    // A PNG is saved only when the variable is set; this helper does not create the directory.
    if (const char* dir = std::getenv("VELMAR_SHOT_DIR")) {
        widget.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
}

// Opens a fresh demo archive, then finds the station, the machine and its first measurement in
// member order. Each lookup is skipped when the one before it failed, so checking Ok() covers all
// three.
struct DemoNodes {
    test::TestHome home;
    std::unique_ptr<archive::ArchiveSession> session = archive::ArchiveSession::Open(home.Base());
    TDBLevel* station = test::ChildNamed(session->Root(), "Котельная");
    TDBLevel* machine = station != nullptr ? test::ChildNamed(*station, "К-1 воздушный") : nullptr;
    archive::TZamerDBLevel* measurement = machine != nullptr
                                              ? dynamic_cast<archive::TZamerDBLevel*>(test::FirstChildAtLevel(
                                                    *machine, archive::kLevelMeasurement))
                                              : nullptr;

    bool Ok() const { return measurement != nullptr; }
};

// Returns the raw bytes of the measurement file's long-note block, or an empty string when the
// file has none.
std::string Block6(const fs::path& file) {
    archive::TZamerFile zamer = archive::TZamerFile::OpenFile(file);
    const auto block = zamer.ReadBlock(archive::kBlockLongNote);
    return block ? std::string(block->begin(), block->end()) : std::string();
}

TEST(FormEditLongNotes, EditLongNote_storesTheTextAndTheBrowserHintShowsIt) {
    DemoNodes demo;
    ASSERT_TRUE(demo.Ok());
    test::ScriptedUi ui;
    // WhenModal runs the lambda once a dialog of that type goes modal, and *done tells whether it
    // ran. Here the lambda types the note and presses OK.
    auto done = test::WhenModal<TFormEditLongNotes>([](TFormEditLongNotes& dialog) {
        dialog.Memo()->setPlainText(QStringLiteral("Шум подшипника\nпроверить"));
        Shot(dialog, "long-note");
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    EditLongNote(*demo.measurement, ui, nullptr);
    ASSERT_TRUE(*done);
    EXPECT_TRUE(ui.messages.empty());
    // Ш у м, blank, п о д ш и п н и к а, CR LF, п р о в е р и т ь, NUL
    const std::string expected =
        "\xD8\xF3\xEC \xEF\xEE\xE4\xF8\xE8\xEF\xED\xE8\xEA\xE0\r\n\xEF\xF0\xEE\xE2\xE5\xF0\xE8\xF2\xFC";
    // The stored block is cp1251, the typed newline becomes CRLF, and exactly one NUL ends it.
    EXPECT_EQ(Block6(demo.measurement->GetPath()), expected + '\0');

    // The machine's note goes to lnotes.txt.
    done = test::WhenModal<TFormEditLongNotes>([](TFormEditLongNotes& dialog) {
        dialog.Memo()->setPlainText(QStringLiteral("Замена муфты 03.2026"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    EditLongNote(*demo.machine, ui, nullptr);
    ASSERT_TRUE(*done);
    // A machine's note goes to lnotes.txt in its folder: cp1251, ending in CRLF, with no NUL.
    const fs::path notes = static_cast<archive::TAgregatDBLevel*>(demo.machine)->GetPath() / "lnotes.txt";
    EXPECT_EQ(velmar::test::ReadBytes(notes), "\xC7\xE0\xEC\xE5\xED\xE0 \xEC\xF3\xF4\xF2\xFB 03.2026\r\n");

    IconStore icons;
    // A fresh tree over the same root shows the notes as hints. The machine's hint is its note,
    // the measurement's hint ends with its note after a newline, and the station, which has no
    // note, has no hint.
    ArchiveTreeWidget tree(demo.session->Root(), icons, {});
    tree.Rebuild();
    tree.ExpandNode(*demo.station);
    tree.ExpandNode(*demo.machine);
    EXPECT_EQ(tree.HintText(tree.ItemOf(demo.machine)), QStringLiteral("Замена муфты 03.2026"));
    const QString hint = tree.HintText(tree.ItemOf(demo.measurement));
    EXPECT_TRUE(hint.endsWith(QStringLiteral("\nШум подшипника\nпроверить"))) << StdStr(hint);
    EXPECT_TRUE(tree.HintText(tree.ItemOf(demo.station)).isEmpty());
}

TEST(FormEditLongNotes, EditLongNote_textOutsideCp1251IsRefusedAndTheWindowStays) {
    DemoNodes demo;
    ASSERT_TRUE(demo.Ok());
    test::ScriptedUi ui;
    // The file's bytes are kept so the refused OK can be shown to leave them unchanged.
    const std::string before = velmar::test::ReadBytes(demo.measurement->GetPath());
    bool stayedOpen = false;
    auto done = test::WhenModal<TFormEditLongNotes>([&](TFormEditLongNotes& dialog) {
        // The degree Celsius sign has no cp1251 code, so OK must refuse the text.
        dialog.Memo()->setPlainText(QStringLiteral("градусы 20 ℃"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
        // isVisible right after the click shows the window stayed open; reject then closes it so
        // that EditLongNote returns.
        stayedOpen = dialog.isVisible();
        dialog.reject();
    });
    EditLongNote(*demo.measurement, ui, nullptr);
    ASSERT_TRUE(*done);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(ui.Said(common::FormatText(common::text::kCharactersNotInCp1251, {"℃"})));
    EXPECT_EQ(velmar::test::ReadBytes(demo.measurement->GetPath()), before);
}

// "Печать" hands the report the parameters as the grid shows them, the one being edited included, under the
// measurement's name; the plain report's bytes are laid out here by hand.
TEST(TTechParamDlg, Print_reportHoldsTheGridValuesUnderTheMeasurementName) {
    DemoNodes demo;
    ASSERT_TRUE(demo.Ok());
    test::ScriptedUi ui;
    std::optional<import::report::TechParamsDocument> printed;
    std::vector<std::string> names;
    // Column 0 holds the parameter names and column 1 the values. The names are read before
    // editing, to build the expected report.
    auto done = test::WhenModal<TTechParamDlg>([&](TTechParamDlg& dialog) {
        for (int row = 0; row < dialog.ParamStringGrid()->rowCount(); ++row) {
            names.push_back(StdStr(dialog.ParamStringGrid()->item(row, 0)->text()));
        }
        // The fourth parameter gets blanks around its value, and Print is pressed without saving.
        dialog.ParamStringGrid()->item(3, 1)->setText(QStringLiteral(" 77.5 "));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("PrintButton")), Qt::LeftButton);
        dialog.reject();
    });
    const std::string before = velmar::test::ReadBytes(demo.measurement->GetPath());
    // The last argument takes the place of printing: it receives the TechParamsDocument the dialog
    // built.
    EditTechParams(*demo.measurement, ui, nullptr, {},
                   [&](const import::report::TechParamsDocument& params) { printed = params; });
    ASSERT_TRUE(*done);
    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(velmar::test::ReadBytes(demo.measurement->GetPath()), before) << "printing writes nothing";
    ASSERT_EQ(names.size(), 4u);
    EXPECT_TRUE(printed->ofMeasurement);
    EXPECT_EQ(printed->measurementName, demo.measurement->GetLevelName(archive::kLevelMeasurement));
    // rows[0] is the header. Parameter rows start at 1, with the value text in column 2.
    ASSERT_EQ(printed->rows.size(), 5u) << "a header row and one row per parameter";

    import::report::ReportDocument report;
    import::report::WriteTechParams(report, *printed, "Технологические параметры");
    // Pads text with blanks to 64 characters, counted as QString characters, not cp1251 bytes. It
    // then encodes the text as cp1251 and ends it with "\n\r". For example, "Технологические
    // параметры" has 25 characters and gets 39 blanks.
    const auto line = [](std::string text) {
        const std::size_t characters = QString::fromStdString(text).size();
        text.append(characters < 64 ? 64 - characters : 0, ' ');
        return common::Utf8ToCp1251(text) + "\n\r";
    };
    // The expected report is the title, then the measurement name, then a line holding one blank,
    // then one "name = value" line per parameter.
    std::string expected = line("Технологические параметры") + line(printed->measurementName) + " \n\r";
    for (std::size_t row = 0; row < names.size(); ++row) {
        expected += line(names[row] + " = " + printed->rows[row + 1][2]);
    }
    // rows[4] is the fourth parameter, holding the typed " 77.5 " trimmed.
    EXPECT_EQ(printed->rows[4][2], "77.5") << "the edited text, trimmed";
    EXPECT_EQ(import::report::PlainReportBytes(report), expected);
}

TEST(TTechParamDlg, EditTechParams_writesTheEditedValueAndRefusesANonNumber) {
    DemoNodes demo;
    ASSERT_TRUE(demo.Ok());
    test::ScriptedUi ui;
    int rows = 0;
    bool stayedOnBadValue = false;
    auto done = test::WhenModal<TTechParamDlg>([&](TTechParamDlg& dialog) {
        rows = dialog.ParamStringGrid()->rowCount();
        Shot(dialog, "tech-params");
        // "сто" is not a number. Record must show one message naming it and leave the window open.
        dialog.ParamStringGrid()->item(3, 1)->setText(QStringLiteral("сто"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("RecordButton")), Qt::LeftButton);
        stayedOnBadValue = dialog.isVisible();
        // A decimal comma is accepted: "85,5" is stored as 85.5.
        dialog.ParamStringGrid()->item(3, 1)->setText(QStringLiteral("85,5"));
        dialog.EditComment()->setText(QStringLiteral("после ремонта"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("RecordButton")), Qt::LeftButton);
    });
    const std::string before = velmar::test::ReadBytes(demo.measurement->GetPath());
    EditTechParams(*demo.measurement, ui, nullptr, {});
    ASSERT_TRUE(*done);
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(stayedOnBadValue);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("сто"), std::string::npos);

    // Only parameter 4 (identifier 73) and the comment changed on disk.
    const std::string after = velmar::test::ReadBytes(demo.measurement->GetPath());
    archive::TZamerFile file = archive::TZamerFile::OpenFile(demo.measurement->GetPath());
    EXPECT_EQ(file.GetTechParam(73), 85.5);
    EXPECT_EQ(file.GetDescription().Comment(), "после ремонта");
    std::size_t changedOutside = 0;
    // The test treats bytes 171–670 as the parameter table and 675–725 as the comment. Any
    // differing byte outside both is counted.
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool inTable = i >= 171 && i < 671;
        const bool inComment = i >= 675 && i < 726;
        changedOutside += (!inTable && !inComment && after[i] != before[i]) ? 1 : 0;
    }
    EXPECT_EQ(changedOutside, 0u);
}

// A comment cp1251 cannot hold is refused with its characters named before anything is written, and a write
// the file refuses changes neither the values nor the comment; either way the window keeps what was typed.
TEST(TTechParamDlg, EditTechParams_refusedCommentOrFailedWriteChangesNothingAndKeepsTheTyping) {
    DemoNodes demo;
    ASSERT_TRUE(demo.Ok());
    test::ScriptedUi ui;
    const fs::path path = demo.measurement->GetPath();
    const std::string before = velmar::test::ReadBytes(path);
    std::string afterRefusal;
    std::string afterFailure;
    QString commentKept;
    QString valueKept;
    bool stayedOpen = false;
    auto done = test::WhenModal<TTechParamDlg>([&](TTechParamDlg& dialog) {
        dialog.ParamStringGrid()->item(3, 1)->setText(QStringLiteral("77"));
        // The check mark and the CJK character have no cp1251 code. This Record is refused before
        // any write, and the message names both.
        dialog.EditComment()->setText(QStringLiteral("Проба ✓ 漢"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("RecordButton")), Qt::LeftButton);
        afterRefusal = velmar::test::ReadBytes(path);

        dialog.EditComment()->setText(QStringLiteral("Проба"));
        ::chmod(path.c_str(), 0444);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("RecordButton")), Qt::LeftButton);
        ::chmod(path.c_str(), 0644);
        afterFailure = velmar::test::ReadBytes(path);
        stayedOpen = dialog.isVisible();
        commentKept = dialog.EditComment()->text();
        valueKept = dialog.ParamStringGrid()->item(3, 1)->text();
        // The third press, with the file writable again, saves both the value and the comment, and
        // the modal call returns.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("RecordButton")), Qt::LeftButton);
    });
    EditTechParams(*demo.measurement, ui, nullptr, {});
    ASSERT_TRUE(*done);
    // Exactly two messages: the refusal of the comment, then the failed write.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓ 漢");
    EXPECT_EQ(ui.messages[1].text, common::LoadText(archive::text::kCantWriteReadOnly));
    EXPECT_EQ(afterRefusal, before);
    EXPECT_EQ(afterFailure, before);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(commentKept, QStringLiteral("Проба"));
    EXPECT_EQ(valueKept, QStringLiteral("77"));

    // Pressed again once the file can be written, both land.
    archive::TZamerFile file = archive::TZamerFile::OpenFile(path);
    EXPECT_EQ(file.GetTechParam(73), 77.0);
    EXPECT_EQ(file.GetDescription().Comment(), "Проба");
}

TEST(TViewZamParamDlg, RowsColourTheVerdictAndPackWritesOnlyTheMeasurement) {
    DemoNodes demo;
    ASSERT_TRUE(demo.Ok());
    test::ScriptedUi ui;
    const fs::path out = demo.home.Base() / "packs";
    fs::create_directories(out);
    std::optional<fs::path> answer;
    fs::path proposed;
    // The last argument answers instead of a save dialog. It records the proposed path and returns
    // answer, which starts out empty, meaning cancel.
    TViewZamParamDlg dialog(*demo.measurement, ui, nullptr, [&](QWidget*, const fs::path& offered) {
        proposed = offered;
        return answer;
    });
    dialog.show();
    ASSERT_GT(dialog.ProgCheckListBox()->count(), 0);
    // The list items here are not checkable.
    EXPECT_EQ(dialog.ProgCheckListBox()->item(0)->flags() & Qt::ItemIsUserCheckable, Qt::ItemFlags{});
    // Column 2 holds each requirement's verdict. Yes is drawn in (0,128,0) and anything else in
    // (200,0,0).
    ASSERT_EQ(dialog.ParamGrid()->rowCount(), 11);
    for (int row = 0; row < 11; ++row) {
        const QTableWidgetItem* verdict = dialog.ParamGrid()->item(row, 2);
        const bool yes = verdict->text() == Text(text::kYes);
        EXPECT_EQ(verdict->foreground().color(), yes ? QColor(0, 128, 0) : QColor(200, 0, 0)) << row;
    }
    EXPECT_TRUE(dialog.TotalLabel()->text().startsWith(Text(text::kSufficient)));
    EXPECT_EQ(dialog.MemoPath()->toPlainText(), QStr(demo.measurement->GetPath().string()));
    Shot(dialog, "measurement-requirements");

    // Cancel in the save dialog: nothing written anywhere.
    QTest::mouseClick(dialog.ToArchiveButton(), Qt::LeftButton);
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(proposed.extension(), ".7z");
    EXPECT_EQ(proposed.filename().string().rfind(demo.session->Root().GetName() + "_", 0), 0u);

    answer = out / "one.7z";
    QTest::mouseClick(dialog.ToArchiveButton(), Qt::LeftButton);
    ASSERT_TRUE(fs::exists(out / "one.7z"));
    EXPECT_TRUE(ui.Said(UiFormat(text::kPackDone, {(out / "one.7z").string()})));
    // When the 7z tool is installed, its technical listing is read with the C.UTF-8 locale, and
    // the Path lines containing an M are counted; exactly one is expected.
    if (std::system("command -v 7z >/dev/null 2>&1") == 0) {
        const std::string command =
            "LC_ALL=C.UTF-8 7z l -slt '" + (out / "one.7z").string() + "' | grep -c '^Path = .*M'";
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[32] = {};
        std::fgets(line, sizeof line, pipe);
        ::pclose(pipe);
        EXPECT_EQ(std::atoi(line), 1);
    }

    // The same name again: refused, the file as it was.
    const std::string first = velmar::test::ReadBytes(out / "one.7z");
    // Packing to the same name again is refused with kPackExists, and the existing pack keeps its
    // bytes.
    QTest::mouseClick(dialog.ToArchiveButton(), Qt::LeftButton);
    EXPECT_TRUE(ui.Said(UiFormat(text::kPackExists, {(out / "one.7z").string()})));
    EXPECT_EQ(velmar::test::ReadBytes(out / "one.7z"), first);
}

// The save dialog never offers to replace a file the packing would refuse: a taken name is refused in the
// dialog itself, which stays open for another one.
TEST(TPackFileDialog, AskPackFile_refusesATakenNameAndStaysOpen) {
    velmar::test::TempDir dir;
    const fs::path taken = dir / "old.7z";
    velmar::test::WriteBytes(taken, "old pack");
    QString said;
    bool stayedOpen = false;
    auto done = test::WhenModal<TPackFileDialog>([&](TPackFileDialog& dialog) {
        // With DontConfirmOverwrite set, Qt never asks about replacing a file; the dialog refuses
        // a taken name on its own.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        // A second WhenModal catches the message box shown when the taken name is accepted,
        // records its text and closes it.
        auto box = test::WhenModal<QMessageBox>([&](QMessageBox& message) {
            said = message.text();
            message.accept();
        });
        dialog.selectFile(QStr(taken.string()));
        dialog.accept();
        // Counts as staying open only if the dialog is still visible and the message box really
        // appeared.
        stayedOpen = dialog.isVisible() && *box;
        dialog.selectFile(QStr((dir / "new.7z").string()));
        dialog.accept();
    });
    // AskPackFile returns the path finally accepted: new.7z, after the refused old.7z.
    const std::optional<fs::path> chosen = AskPackFile(nullptr, dir / "proposed.7z");
    ASSERT_TRUE(*done);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(StdStr(said), "Файл " + taken.string() + " уже есть, он не заменяется");
    EXPECT_EQ(chosen, dir / "new.7z");
    EXPECT_EQ(velmar::test::ReadBytes(taken), "old pack");
}

TEST(TViewProgDlg, ShowsTheNodeSlotsCheckedAndItsPath) {
    DemoNodes demo;
    ASSERT_TRUE(demo.Ok());
    test::ScriptedUi ui;
    TViewProgDlg dialog(*demo.machine, ui, nullptr, [](QWidget*, const fs::path&) { return std::nullopt; });
    dialog.show();
    ASSERT_GT(dialog.ProgCheckListBox()->count(), 0);
    int checked = 0;
    for (int i = 0; i < dialog.ProgCheckListBox()->count(); ++i) {
        const QListWidgetItem* item = dialog.ProgCheckListBox()->item(i);
        // Each item stores its slot under Qt::UserRole. Its check state must equal that slot's bit
        // in the machine's Programs().
        const int slot = item->data(Qt::UserRole).toInt();
        EXPECT_EQ(item->checkState() == Qt::Checked,
                  demo.machine->Programs().test(static_cast<std::size_t>(slot)));
        checked += item->checkState() == Qt::Checked ? 1 : 0;
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(dialog.MemoPath()->toPlainText(),
              QStr(static_cast<archive::TAgregatDBLevel*>(demo.machine)->GetPath().string()));
    Shot(dialog, "expert-systems");
}

TEST(TViewProgDlg, ToArchive_stopInTheProgressWindowLeavesNoFile) {
    DemoNodes demo;
    ASSERT_TRUE(demo.Ok());
    test::ScriptedUi ui;
    const fs::path out = demo.home.Base() / "packs";
    fs::create_directories(out);
    // The save callback always answers all.7z, so packing starts at once.
    TViewProgDlg dialog(demo.session->Root(), ui, nullptr,
                        [&](QWidget*, const fs::path&) { return std::optional<fs::path>(out / "all.7z"); });
    dialog.show();
    bool stopped = false;
    // The progress window runs its own event loop inside mouseClick. This timer, firing every 5
    // ms, cancels it the first time it is seen, and stopped prevents a second cancel.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            if (progress != nullptr && progress->isVisible() && !stopped) {
                Shot(*progress, "pack-progress");
                stopped = true;
                progress->cancel();
            }
        }
    });
    poll.start(5);
    QTest::mouseClick(dialog.ToArchiveButton(), Qt::LeftButton);
    poll.stop();
    ASSERT_TRUE(stopped);
    // A stopped pack leaves no file behind and shows no message.
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace velmar::ui

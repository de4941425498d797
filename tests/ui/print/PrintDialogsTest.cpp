// The print dialogs as the user drives them, and the page collected from the real main window.

#include "ui/print/PrintDialogs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>

#include "archive/files/LongNote.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/kit/text/UiText.hpp"
#include "ui/print/PageOutput.hpp"
#include "ui/print/PrintRegistration.hpp"

namespace velmar::ui::print {
namespace {

TEST(TPrintPosSetupForm, BoxOutsidePage_refusedFormStaysOpen) {
    test::ScriptedUi ui;
    // The client is 1000×500 on a 210×297 page with no caption. The starting box is the page box
    // inset by 5 on each side, and it is half as tall as wide because the client is twice as wide
    // as tall.
    TPrintPosSetupForm form(ui, 1000, 500, 210, 297, {});
    form.show();
    // Handles the events posted by show() before the boxes are read.
    QCoreApplication::processEvents();
    const BoxRect page = form.PageBox();
    const BoxRect start = form.Box();
    EXPECT_EQ(start.left, page.left + 5);
    EXPECT_EQ(start.width, page.width - 10);
    EXPECT_NEAR(start.height, start.width / 2, 1);

    // Moves the box so that its left edge is 50 short of the page's right edge, so its unchanged
    // width runs past the page.
    form.SetBox({page.left + page.width - 50, start.top, start.width, start.height});
    form.Finish(TPrintPosSetupForm::kPrint);
    EXPECT_TRUE(ui.Said(UiText(text::kPrintOutsidePage)));
    EXPECT_TRUE(form.isVisible()) << "the form stays open";

    // Align puts the box back to the starting left and width, so the next Finish is accepted.
    form.Align();
    EXPECT_EQ(form.Box().left, start.left);
    EXPECT_EQ(form.Box().width, start.width);
    const AreaPlacement a = form.Placement();
    // Since start.width + 10 equals page.width, the divisor is 1 and ox is 5 / page.width. For
    // example, ox is 0.0125 on a 400-wide page box.
    EXPECT_NEAR(a.ox, 5.0 / page.width / ((start.width + 10.0) / page.width), 1e-12);
    form.Finish(TPrintPosSetupForm::kPreview);
    EXPECT_EQ(form.result(), TPrintPosSetupForm::kPreview);
}

TEST(TPrintPosSetupForm, CaptionButton_opensNoteAndToggles) {
    test::ScriptedUi ui;
    // The caption is given as off with a kept text, so the button offers to turn it on.
    TPrintPosSetupForm form(ui, 800, 600, 210, 297, {false, "старая"});
    form.show();
    EXPECT_EQ(form.CaptionButton()->text().toStdString(), UiText(text::kPrintCaptionOn));
    // WhenModal arms a handler for the next TDlgMemoNote shown modally, so it must be set before
    // the click that opens the note. *done is checked afterwards to show that the handler ran.
    const auto done = test::WhenModal<TDlgMemoNote>([](TDlgMemoNote& note) {
        EXPECT_EQ(note.Edit()->text().toStdString(), "старая");
        EXPECT_EQ(note.Edit()->maxLength(), 150);
        note.Edit()->setText("Подпись под графиками");
        note.accept();
    });
    form.CaptionButton()->click();
    EXPECT_TRUE(*done);
    EXPECT_EQ(form.CaptionText(), "Подпись под графиками");
    EXPECT_EQ(form.CaptionButton()->text().toStdString(), UiText(text::kPrintNoCaption));
    form.CaptionButton()->click();
    EXPECT_EQ(form.CaptionText(), "") << "off: no caption printed";
    EXPECT_EQ(form.Caption().text, "Подпись под графиками") << "the text is kept for next time";
}

TEST(TDlgPrintMark, PresetFromBitsAndKeepsHigherBits) {
    // 16383 sets the low 14 bits, and clearing 2 and 16 leaves boxes 1 and 4 unchecked, since box
    // i stands for bit 1 << i.
    TDlgPrintMark dialog(16383 & ~(2 | 16));
    EXPECT_TRUE(dialog.Box(0)->isChecked());
    EXPECT_FALSE(dialog.Box(1)->isChecked());
    EXPECT_FALSE(dialog.Box(4)->isChecked());
    EXPECT_TRUE(dialog.Box(5)->isChecked());
    dialog.Box(0)->setChecked(false);
    dialog.Box(1)->setChecked(true);
    // Turning box 0 off and box 1 on changes 16365 into 16366, which is 16383 with bits 1 and 16
    // clear. The other bits come through unchanged.
    EXPECT_EQ(dialog.PrintParam(), (16383 & ~(1 | 16)));
    // With no PrintParam key the value read is 16383, while a CRLF-ended [View] entry gives its
    // own value.
    EXPECT_EQ(ReadPrintParam(common::IniFile::FromBytes("")), 16383);
    EXPECT_EQ(ReadPrintParam(common::IniFile::FromBytes("[View]\r\nPrintParam=5\r\n")), 5);
}

TEST(CollectPage, PrintAllLeavesMinimisedWindowsOut) {
    test::TestHome home;
    test::ScriptedUi ui;
    FrameRegistry registry;
    test::RegisterProgramFeatures(registry);
    RegisterPrint(registry);
    auto window = test::OpenMainWindow(home, ui, registry);
    window->resize(1100, 760);
    window->show();
    // Minimised like subs[1] below, the browser window is left out of the printed page.
    window->BrowserWindow()->showMinimized();
    // Walks the test archive down to the first point of the last measurement of one machine.
    archive::TDBLevel* station = test::ChildNamed(window->ArchiveRoot(), "Котельная");
    archive::TDBLevel* machine = test::ChildNamed(*station, "К-1 воздушный");
    archive::TDBLevel* measurement = test::LastChildAtLevel(*machine, archive::kLevelMeasurement);
    archive::TDBLevel* point = measurement->FirstChild();
    std::vector<QMdiSubWindow*> subs;
    // Opens signal windows on the point's children until three are open, skipping children on
    // which none opens.
    for (archive::TDBLevel* d = point->FirstChild(); d != nullptr && subs.size() < 3;
         d = point->NextChild(1)) {
        if (QMdiSubWindow* sub = window->OpenSignalWindowOn(*d, true)) {
            subs.push_back(sub);
        }
    }
    ASSERT_EQ(subs.size(), 3u);
    window->Tile();
    QCoreApplication::processEvents();
    // One of the three tiled windows is minimised, so printing all gives two.
    subs[1]->showMinimized();
    QCoreApplication::processEvents();
    const ArchivePageFooterSource footers;
    const PageContent all = CollectPage(*window, true, print_bits::kDefault, footers);
    EXPECT_EQ(all.windows.size(), 2u);
    EXPECT_FALSE(all.archiveName.empty());
    // The page's client size is taken from the MDI area, and each window's left edge must lie
    // inside it.
    EXPECT_EQ(all.clientWidth, window->MdiArea()->width());
    for (const PrintedWindow& w : all.windows) {
        EXPECT_GE(w.left, 0);
        EXPECT_LT(w.left, all.clientWidth);
        EXPECT_FALSE(w.channelName.empty());
    }
    window->MdiArea()->setActiveSubWindow(subs[2]);
    // Printing one takes the active window, subs[2].
    const PageContent one = CollectPage(*window, false, 0, footers);
    ASSERT_EQ(one.windows.size(), 1u);
    EXPECT_TRUE(one.footerLines.empty()) << "PrintParam 0 asks for no footer";
    // With VELMAR_SHOTS_DIR set, the main window, the collected page and each print dialog are
    // saved as pictures.
    if (const char* shots = std::getenv("VELMAR_SHOTS_DIR")) {
        window->grab().save(QString::fromUtf8(shots) + "/main-window-before-print.png");
        PageContent shot = all;
        PageImage(shot, 110).save(QString::fromUtf8(shots) + "/page-print-all.png");
        TPrintPosSetupForm form(ui, all.clientWidth, all.clientHeight, 210, 297, {true, "Подпись"});
        form.show();
        QCoreApplication::processEvents();
        form.grab().save(QString::fromUtf8(shots) + "/position-form.png");
        TPreparePrintDlg prepare;
        prepare.show();
        QCoreApplication::processEvents();
        prepare.grab().save(QString::fromUtf8(shots) + "/prepare-dialog.png");
        TDlgPrintMark marks(print_bits::kDefault);
        marks.show();
        QCoreApplication::processEvents();
        marks.grab().save(QString::fromUtf8(shots) + "/print-options.png");
    }
    // Destroying the window and then delivering pending DeferredDelete events lets deleteLater
    // deletions finish before the test ends.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Without a printer the page goes to a PDF file. "Графики сохранены в …" was said for a file that was never
// written, and the session's printer stayed in PDF mode with that file's name, so that the next print went
// over the old file even once a printer had been installed.
TEST(PrintToPdf, FileIsCheckedAndThePrinterOfTheSessionIsLeftAlone) {
    // With a printer installed the page goes to it instead of to a file, so this flow cannot be
    // driven.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        GTEST_SKIP() << "a printer is installed: the page goes to it";
    }
    test::TestHome home;
    test::ScriptedUi ui;
    FrameRegistry registry;
    test::RegisterProgramFeatures(registry);
    RegisterPrint(registry);
    auto window = test::OpenMainWindow(home, ui, registry);
    window->resize(1100, 760);
    window->show();
    // This is the handler RegisterPrint registered for the print action, and each case calls it
    // with its dialogs armed below.
    const FrameRegistry::FrameActionHandler* print = registry.FindFrameAction(frame_action::kPrint);
    ASSERT_NE(print, nullptr);

    struct Case {
        bool writable;
        const char* said;
    };
    // The format is recorded once, so each case can check that the shared printer's format is
    // unchanged.
    const QPrinter::OutputFormat formatBefore = SharedPrinter().outputFormat();
    velmar::test::TempDir dir;
    for (const Case c :
         {Case{false, "Не удалось записать %s: нет прав на запись"}, Case{true, "Графики сохранены в %s"}}) {
        const std::filesystem::path folder = dir / (c.writable ? "open" : "closed");
        std::filesystem::create_directory(folder);
        // A read-only folder makes writing the PDF fail, which gives the no-permission message
        // with the file's path.
        common::SetReadOnly(folder, !c.writable);
        const std::filesystem::path file = folder / "graphs.pdf";
        ui.messages.clear();
        const bool writable = c.writable;
        // Handlers are armed in the order the action opens the dialogs: preparation, file choice,
        // then placement. writable is copied into the lambda because the handler runs later,
        // inside the action.
        const auto prepared = test::WhenModal<TPreparePrintDlg>([writable](TPreparePrintDlg& dialog) {
            if (!writable) {
                // A file not written brings the preparation back, for another try.
                test::WhenModal<TPreparePrintDlg>([](TPreparePrintDlg& again) { again.reject(); });
            }
            dialog.done(kPrintOne);
        });
        const auto chosen = test::WhenModal<QFileDialog>([file](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(file.string()));
            static_cast<QDialog&>(dialog).accept();  // the file dialog's own accept, as its button does
        });
        const auto placed = test::WhenModal<TPrintPosSetupForm>(
            [](TPrintPosSetupForm& form) { form.Finish(TPrintPosSetupForm::kPrint); });
        (*print)(*window);
        EXPECT_TRUE(*prepared && *chosen && *placed);
        ASSERT_FALSE(ui.messages.empty());
        // The expected message is the case's pattern with %s replaced by the file path.
        EXPECT_EQ(ui.messages.back().text, common::FormatString(c.said, {file.string()}));
        EXPECT_EQ(ui.messages.back().type,
                  c.writable ? common::DialogType::Information : common::DialogType::Error);
        EXPECT_EQ(std::filesystem::exists(file), c.writable);
        if (c.writable) {
            std::ifstream in(file, std::ios::binary);
            std::string head(4, '\0');
            in.read(head.data(), 4);
            // A PDF file starts with %PDF, so its first four bytes show that a PDF was written.
            EXPECT_EQ(head, "%PDF");
        }
        // Qt makes a printer without any installed one a PDF printer: what matters is that it names no file.
        EXPECT_EQ(SharedPrinter().outputFormat(), formatBefore) << "the session's printer is left as it was";
        EXPECT_TRUE(SharedPrinter().outputFileName().isEmpty())
            << SharedPrinter().outputFileName().toStdString();
        // Write permission is given back so the temporary directory is not left holding a
        // read-only folder.
        common::SetReadOnly(folder, false);
    }
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PrintToPdf, ReasonsAreSaidInRussian) {
    struct Case {
        int error;
        const char* reason;
    };
    // EIO is expected in the general wording with its numeric code, which is 5 here.
    for (const Case c : {Case{EACCES, "нет прав на запись"}, Case{ENOSPC, "на диске нет места"},
                         Case{ENOENT, "папка не существует"}, Case{EROFS, "диск доступен только для чтения"},
                         Case{EIO, "ошибка системы, код 5"}}) {
        EXPECT_EQ(FileErrorReason(std::error_code(c.error, std::generic_category())), c.reason) << c.error;
    }
}

// Runs command through the shell and returns all of its standard output, reading 4096 bytes at a
// time. The result is empty when popen fails.
std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

// The long note kept in a measurement's file is printed under its graphs: the footer the archive gives
// holds it line by line, and so does the page's PDF.
TEST(ArchivePageFooterSource, MeasurementWithNote_footerAndPageHoldTheNote) {
    test::TestHome home;
    test::ScriptedUi ui;
    FrameRegistry registry;
    test::RegisterProgramFeatures(registry);
    RegisterPrint(registry);
    auto window = test::OpenMainWindow(home, ui, registry);
    window->resize(1100, 760);
    window->show();
    window->BrowserWindow()->showMinimized();
    archive::TDBLevel* station = test::ChildNamed(window->ArchiveRoot(), "Котельная");
    ASSERT_NE(station, nullptr);
    archive::TDBLevel* machine = test::ChildNamed(*station, "К-1 воздушный");
    ASSERT_NE(machine, nullptr);
    archive::TDBLevel* measurement = test::LastChildAtLevel(*machine, archive::kLevelMeasurement);
    // The measurement must be backed by a file path for its note to be written into it.
    auto* file = dynamic_cast<archive::TPathDBLevel*>(measurement);
    ASSERT_NE(file, nullptr);
    // The note has two lines, so the footer and the page can be checked line by line.
    ASSERT_TRUE(archive::WriteMeasurementNote(file->GetPath(), "Подшипник греется\nЗаменить смазку").Ok());

    // The direction two levels below the measurement is what FooterOf is asked about, and its
    // footer carries the measurement's note.
    archive::TDBLevel* direction = measurement->FirstChild()->FirstChild();
    ASSERT_NE(direction, nullptr);
    const ArchivePageFooterSource footers;
    const std::optional<MeasurementFooter> footer = footers.FooterOf(*direction);
    ASSERT_TRUE(footer.has_value());
    EXPECT_EQ(footer->longNote, "Подшипник греется\nЗаменить смазку");

    ASSERT_NE(window->OpenSignalWindowOn(*direction, true), nullptr);
    QCoreApplication::processEvents();
    // CollectPage splits the note at its newline into separate footer lines.
    const PageContent page = CollectPage(*window, false, print_bits::kDefault, footers);
    for (const char* line : {"Подшипник греется", "Заменить смазку"}) {
        EXPECT_NE(std::find(page.footerLines.begin(), page.footerLines.end(), line), page.footerLines.end())
            << line;
    }
    const PageContent noNote =
        CollectPage(*window, false, print_bits::kDefault & ~print_bits::kLongNote, footers);
    EXPECT_EQ(std::find(noNote.footerLines.begin(), noNote.footerLines.end(), "Заменить смазку"),
              noNote.footerLines.end())
        << "the note's mark off leaves it out";

    // The PDF half is skipped without pdftotext, after the footer checks have already run.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps.sh installs poppler-utils)";
    }
    velmar::test::TempDir dir;
    WritePageFile(dir / "page.pdf", PagePdf(page));
    // The note's lines must come through as text that a PDF reader extracts.
    const std::string text = CommandOutput("pdftotext -layout '" + (dir / "page.pdf").string() + "' -");
    EXPECT_NE(text.find("Подшипник греется"), std::string::npos) << text;
    EXPECT_NE(text.find("Заменить смазку"), std::string::npos) << text;
}

}  // namespace
}  // namespace velmar::ui::print

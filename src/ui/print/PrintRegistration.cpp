/*
 * Runs the graph print command and the report printouts of a frame. RunPrintCommand loops on the
 * preparation dialog. Printing goes through PrintGraphs, which opens the position form and then
 * prints on SharedPrinter, shows a preview, or writes a PDF when no printer is installed. Printer
 * set-up changes the shared printer, and the options dialog changes MAIN.INI [View] PrintParam.
 * CollectPage gathers the page from the frame's signal windows, and RunReport connects a ReportRun
 * to dialogs, a busy splash and document opening before it calls a printout.
 */
#include "ui/print/PrintRegistration.hpp"

#include <filesystem>
#include <memory>
#include <optional>

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

#include "archive/TextIds.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/ProgramContext.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "common/io/IniFile.hpp"
#include "import/TextIds.hpp"
#include "import/report/ReportRun.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/text/UiText.hpp"
#include "ui/print/PageOutput.hpp"
#include "ui/print/PageTexts.hpp"
#include "ui/print/PrintDialogs.hpp"
#include "ui/print/ReportPreview.hpp"
#include "ui/signal/SignalWindowModel.hpp"

namespace velmar::ui {

namespace print {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Without a program context this gives a default IniFile with no path, and RunPrintCommand does
// not write to it.
common::IniFile MainIni(IFrame& frame) {
    const common::ProgramContext* program = frame.ArchiveRoot().Context().program;
    return program != nullptr ? common::IniFile(program->mainIni) : common::IniFile();
}

// Window positions and the page's proportions come from the main window's central widget when
// there is one, else from the frame widget itself.
QWidget* ClientArea(IFrame& frame) {
    auto* main = qobject_cast<QMainWindow*>(frame.FrameWidget());
    return main != nullptr && main->centralWidget() != nullptr ? main->centralWidget() : frame.FrameWidget();
}

bool PrinterInstalled() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void Paint(QPrinter& printer, const PageContent& content) {
    QPainter painter(&printer);
    PaperGeometry paper;
    const QRectF rect = printer.paperRect(QPrinter::Millimeter);
    paper.widthMm = rect.width();
    paper.heightMm = rect.height();
    // resolution() is in dots per inch, so dividing by 25.4 gives dots per millimetre; e.g. 600
    // dpi gives about 23.6.
    paper.dotsPerMm = printer.resolution() / 25.4;
    PaintPage(painter, paper, content);
}

// The print run: position form, then print or preview. Returns whether the preparation dialog comes back.
bool PrintGraphs(IFrame& frame, bool all) {
    common::IniFile mainIni = MainIni(frame);
    // Without a printer the page goes to a PDF file of the user's choice. The session's printer is left as
    // it is: once a printer appears, the next print goes to it, not over the old file. A stand-in of the
    // same page set-up serves the position form and the preview.
    std::optional<std::filesystem::path> pdfFile;
    // Made on every run, but set up and used only when no printer is installed.
    QPrinter pdfStandIn(QPrinter::HighResolution);
    if (!PrinterInstalled()) {
        if (frame.Ui().MessageDialog(UiText(text::kPrintToPdf), common::DialogType::Confirmation,
                                     common::kButtonYes | common::kButtonNo) != common::kResultYes) {
            // Declining here, or cancelling the file dialog below, returns true, so the
            // preparation dialog shows again.
            return true;
        }
        const QString file =
            QFileDialog::getSaveFileName(frame.FrameWidget(), Q(UiText(text::kSavePdfCaption)),
                                         QStringLiteral("графики.pdf"), Q(UiText(text::kPdfFilter)));
        if (file.isEmpty()) {
            return true;
        }
        pdfFile = std::filesystem::path(file.toStdString());
        pdfStandIn.setOutputFormat(QPrinter::PdfFormat);
        // Copies the shared printer's page layout, so the PDF has the paper and orientation chosen
        // in page set-up.
        pdfStandIn.setPageLayout(SharedPrinter().pageLayout());
        pdfStandIn.setFullPage(true);
    }
    QPrinter& printer = pdfFile ? pdfStandIn : SharedPrinter();
    // The form scales its paper to this printer's paper in millimetres.
    const QRectF paper = printer.paperRect(QPrinter::Millimeter);
    const QWidget* client = ClientArea(frame);
    // The form is made once and run again after each preview, so the box and the caption carry
    // over between runs.
    auto form =
        std::make_unique<TPrintPosSetupForm>(frame.Ui(), client->width(), client->height(), paper.width(),
                                             paper.height(), ReadCaption(mainIni), frame.FrameWidget());
    const ArchivePageFooterSource footers;
    bool again = true;
    for (;;) {
        // Any other result, closing the form included, leaves the loop with `again` unchanged:
        // true unless a preview was shown earlier.
        const int result = form->exec();
        if (result != TPrintPosSetupForm::kPrint && result != TPrintPosSetupForm::kPreview) {
            break;
        }
        // The page is collected again for each print or preview, with PrintParam read again from
        // the file, so the windows print as they stand now.
        PageContent content = CollectPage(frame, all, ReadPrintParam(mainIni), footers);
        content.placement = form->Placement();
        content.caption = form->CaptionText();
        if (result == TPrintPosSetupForm::kPrint) {
            if (pdfFile) {
                // The file is written through the gateway, so a folder that refuses it or a full disk is
                // said, with the file's name and the reason, instead of a success that never happened.
                const PageFileResult saved =
                    SavePagePdf(*pdfFile, content, SharedPrinter().pageLayout().orientation());
                frame.Ui().MessageDialog(
                    saved.message,
                    saved.written ? common::DialogType::Information : common::DialogType::Error,
                    common::kButtonOk);
                // Not written: back to the preparation dialog, so that another file can be chosen.
                again = !saved.written;
                break;
            }
            // Printing on a printer ends the command without going back to the preparation dialog.
            Paint(printer, content);
            again = false;
            break;
        }
        QPrintPreviewDialog preview(&printer, frame.FrameWidget());
        preview.setWindowTitle(Q(UiText(text::kPrintPreview)));
        // The lambda holds a reference to content, which lives until preview.exec() returns.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&content](QPrinter* p) { Paint(*p, content); });
        preview.exec();
        // After a preview the loop opens the form again; closing it then also ends the command.
        again = false;
    }
    // The caption is written back whatever the form's result, provided the INI was loaded or has a
    // path.
    if (mainIni.Loaded() || !mainIni.Path().empty()) {
        try {
            WriteCaption(mainIni, form->Caption());
        } catch (const std::exception&) {
            // The caption is a convenience; the print itself went through.
        }
    }
    return again;
}

void RunPrintCommand(IFrame& frame) {
    for (;;) {
        TPreparePrintDlg dialog(frame.FrameWidget());
        const int result = dialog.exec();
        switch (result) {
            case kPrintOne:
            case kPrintAll:
                // A false result from PrintGraphs ends the command; true shows the preparation
                // dialog again.
                if (!PrintGraphs(frame, result == kPrintAll)) {
                    return;
                }
                break;
            case kPrinterSetup:
                // With a printer, the print dialog selects it; without one, only the shared
                // printer's page set-up is edited, which the PDF output then copies.
                if (PrinterInstalled()) {
                    QPrintDialog setup(&SharedPrinter(), frame.FrameWidget());
                    setup.exec();
                } else {
                    QPageSetupDialog setup(&SharedPrinter(), frame.FrameWidget());
                    setup.exec();
                }
                break;
            case kPrintOptions: {
                common::IniFile mainIni = MainIni(frame);
                TDlgPrintMark marks(ReadPrintParam(mainIni), frame.FrameWidget());
                // The value is written only when the dialog is accepted and the file has a path; a
                // failed write is reported with that path and the loop goes on.
                if (marks.exec() == QDialog::Accepted && !mainIni.Path().empty()) {
                    mainIni.WriteInteger("View", "PrintParam", marks.PrintParam());
                    try {
                        mainIni.UpdateFile();
                    } catch (const std::exception&) {
                        frame.Ui().MessageDialog(
                            UiFormat(text::kCannotWriteSettings, {mainIni.Path().string()}),
                            common::DialogType::Error, common::kButtonOk);
                    }
                }
                break;
            }
            default:
                // Cancel, closing the dialog or any unknown result ends the command.
                return;
        }
    }
}

}  // namespace

QPrinter& SharedPrinter() {
    // One printer for the whole session, so the chosen printer, paper and orientation carry over
    // from one print command to the next.
    static QPrinter printer(QPrinter::HighResolution);
    // A static initializer runs once, so A4 and full page are set on first use only and later
    // choices are not overwritten.
    static const bool once = [] {
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        return true;
    }();
    (void)once;
    return printer;
}

PageContent CollectPage(IFrame& frame, bool all, int printParam, const IPageFooterSource& footers) {
    PageContent content;
    content.archiveName = PageArchiveName(frame.ArchiveRoot());
    content.publisher = UiText(text::kMakerName);
    content.printParam = printParam;
    QWidget* client = ClientArea(frame);
    content.clientWidth = client->width();
    content.clientHeight = client->height();
    std::vector<ISignalWindow*> windows;
    if (all) {
        windows = frame.SignalWindows();
    } else if (ISignalWindow* active = frame.ActiveSignalWindow()) {
        windows.push_back(active);
    }
    const archive::TDBLevel* last = nullptr;
    for (ISignalWindow* window : windows) {
        auto* widget = dynamic_cast<QWidget*>(window);
        // Windows that are not widgets, or that have no picture model, are left out.
        if (widget == nullptr || window->PictureModel() == nullptr) {
            continue;
        }
        const auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
        // Minimized MDI sub-windows are left out only when printing all; the active window prints
        // even when minimized.
        if (all && sub != nullptr && sub->isMinimized()) {
            continue;
        }
        PrintedWindow w;
        w.model = window->PictureModel();
        // Positions are relative to the client area, the same area whose proportions shape the
        // page's graph area.
        const QPoint at = widget->mapTo(client, QPoint(0, 0));
        w.left = at.x();
        w.top = at.y();
        if (const archive::TDBLevel* node = window->SourceNode()) {
            NameWindow(w, *node);
            // The footer comes from the last window in the list that has a source node.
            last = node;
        }
        content.windows.push_back(std::move(w));
    }
    // The footer is read only when at least one of the parameter and long-note bits is set.
    if (last != nullptr && (printParam & (print_bits::kTechParams | print_bits::kLongNote))) {
        if (const auto footer = footers.FooterOf(*last)) {
            content.footerLines =
                FooterLines(*footer, printParam, common::LoadText(import::text::kTechnologicalParameters),
                            common::LoadText(archive::text::kLongNote));
        }
    }
    return content;
}

void RunReport(IFrame& frame, const std::function<void(import::report::IReportSink&)>& printout) {
    const common::ProgramContext* program = frame.ArchiveRoot().Context().program;
    common::IniFile mainIni = MainIni(frame);
    import::report::ReportPorts ports;
    ports.ui = &frame.Ui();
    ports.openDocument = [](const std::filesystem::path& path) {
        // A file URL built from the path itself: blanks and Cyrillic letters are encoded properly.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    };
    ports.showPreview = [&frame](const std::filesystem::path& path) {
        ShowReportPreview(path, frame.FrameWidget());
    };
    // Both lambdas hold copies of one shared pointer, so endBusy's reset destroys the label
    // beginBusy made.
    auto splash = std::make_shared<std::unique_ptr<QLabel>>();
    ports.beginBusy = [splash, &frame](const std::string& text) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        *splash = std::make_unique<QLabel>(Q(text), frame.FrameWidget(), Qt::SplashScreen);
        (*splash)->setMargin(16);
        (*splash)->show();
    };
    ports.endBusy = [splash] {
        splash->reset();
        QApplication::restoreOverrideCursor();
    };
    import::report::ReportPlaces places;
    // Without a program context the report uses the current directory, no INI directory and
    // calibration off.
    places.baseDirectory = program != nullptr ? program->baseDir : std::filesystem::current_path();
    places.iniDirectory = program != nullptr ? program->iniDir : std::filesystem::path();
    places.calibration = program != nullptr && program->calibrationMode;
    import::report::ReportRun run(import::report::ReadReportMode(mainIni), places, std::move(ports));
    // When Start fails, neither the printout nor End is called.
    if (!run.Start()) {
        return;
    }
    try {
        // An exception from the printout is swallowed, so End still runs.
        printout(run);
    } catch (const std::exception&) {
        // The printout stopped half way: what it wrote is still shown.
    }
    run.End();
}

void PrintRmsTable(IFrame& frame, const import::report::RmsTableDocument& table) {
    // The table is captured by reference; RunReport calls the printout before it returns, so the
    // reference holds for the whole call.
    RunReport(frame,
              [&table](import::report::IReportSink& sink) { import::report::WriteRmsTable(sink, table); });
}

void PrintTechParams(IFrame& frame, const import::report::TechParamsDocument& params) {
    // The title text is fetched once, before the run starts, and passed to WriteTechParams.
    const std::string title = UiText(import::text::kTechnologicalParameters);
    RunReport(frame, [&](import::report::IReportSink& sink) {
        import::report::WriteTechParams(sink, params, title);
    });
}

}  // namespace print

void RegisterPrint(FrameRegistry& registry) {
    registry.AddFrameAction(frame_action::kPrint, [](IFrame& frame) { print::RunPrintCommand(frame); });
}

}  // namespace velmar::ui

/*
 * Drives the program from its command line to the end of the event loop. RunProgram parses the
 * options and answers --help before any display is touched. It then builds the application object,
 * picks and seeds the base directory, opens the settings session, claims the single instance,
 * writes the demo archive on a first start and builds the main window. Finally it either shows the
 * window as placed or runs one of two automated passes that close the window themselves: timing
 * the first painted archive tree, or walking the archive tour, opening a signal view and saving a
 * screenshot.
 */
#include "ui/frame/start/ProgramStart.hpp"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

#include "archive/demo/DemoArchive.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/Commands.hpp"
#include "common/ProgramContext.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/DayCount.hpp"
#include "routes/DemoRoute.hpp"
#include "session/ProgramSession.hpp"
#include "ui/browser/ArchiveBrowser.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/frame/start/SingleInstance.hpp"
#include "ui/frame/start/VelmarApplication.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace fs = std::filesystem;
using archive::TDBLevel;

namespace {

// Reports the time of the first paint of a filled archive tree.
class FirstPaintClock final : public QObject {
  public:
    // Parented to the tree, so it is deleted with it. It watches the viewport because that widget
    // receives the tree's paint events.
    FirstPaintClock(QTreeWidget* tree, QElapsedTimer& clock, TMainFormAxs& window)
        : QObject(tree), tree_(tree), clock_(clock), window_(&window) {
        tree->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a paint where the first top-level item already has children counts, so an empty
        // tree is not timed; done_ limits it to one report.
        if (!done_ && event->type() == QEvent::Paint && tree_->topLevelItemCount() > 0 &&
            tree_->topLevelItem(0)->childCount() > 0) {
            done_ = true;
            const qint64 ms = clock_.elapsed();
            std::printf("startup: %lld ms to the first painted archive tree\n", static_cast<long long>(ms));
            std::fflush(stdout);
            // The close is posted to a later event-loop pass instead of running inside the paint
            // event, and it is skipped if the window is already gone.
            QPointer<TMainFormAxs> window = window_;
            QTimer::singleShot(0, watched, [window] {
                if (window) {
                    window->CloseWithoutAsking();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QTreeWidget* tree_;
    QElapsedTimer& clock_;
    QPointer<TMainFormAxs> window_;
    bool done_ = false;
};

std::string FirstActiveSection(const common::ProgramContext& program) {
    // The first active slot with a non-empty section names the demo archive's slot; when there is
    // none, the demo's default section is used.
    common::ExpertSystemRegistry registry;
    registry.Load(program.mainIni, program.iniDir);
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        if (registry.ExpertSystemActive(slot) && !registry.Entry(slot).section.empty()) {
            return registry.Entry(slot).section;
        }
    }
    return archive::DemoArchiveOptions{}.slotSection;
}

TDBLevel* FirstShownChild(TDBLevel& node, int level) {
    // Only a child that is shown in the tree and sits exactly on the wanted level counts; the
    // first one in child order is returned.
    for (TDBLevel* child = node.FirstChild(); child != nullptr; child = node.NextChild(1)) {
        if ((child->GetFlags() & archive::kFlagShownInTree) != 0 && child->GetLevelNumber() == level) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

StartOptions ParseStartOptions(const std::vector<std::string>& arguments) {
    StartOptions options;
    // Unknown arguments are ignored, and a later option overrides an earlier one. An option that
    // needs a value is skipped when it is the last argument.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--help" || arguments[i] == "-h") {
            options.help = true;
        } else if (arguments[i] == "--startup-time") {
            options.measureStartup = true;
        } else if (arguments[i] == "--screenshot" && i + 1 < arguments.size()) {
            options.screenshot = fs::path(arguments[++i]);
        } else if (arguments[i] == "--screenshot-view" && i + 1 < arguments.size()) {
            options.screenshotView = arguments[++i];
        } else if (arguments[i].rfind("--screenshot=", 0) == 0) {
            // 13 is the length of "--screenshot=", so "--screenshot=a.png" gives "a.png".
            options.screenshot = fs::path(arguments[i].substr(13));
        }
    }
    return options;
}

std::string CommandLineHelp() {
    return UiText(text::kCommandLineHelp);
}

// A start counts as first when seeding the base directory copied a MAIN.INI; the file name is
// compared without regard to case.
bool IsFirstStart(const std::vector<fs::path>& seeded) {
    return std::any_of(seeded.begin(), seeded.end(), [](const fs::path& file) {
        return common::UpperCase(file.filename().string()) == "MAIN.INI";
    });
}

bool EnsureArchive(const session::ProgramSession& program, bool firstStart, QWidget* parent) {
    // Nothing is written unless both conditions hold: it is a first start, and the archive
    // directory does not exist.
    if (!firstStart || !program.ArchiveMissing()) {
        return false;
    }
    const fs::path archive = program.ArchiveDirectory();
    // The progress dialog has no cancel button (empty label) and a 0–1000 scale. It is shown at
    // once and blocks the whole application while the archive is generated.
    QProgressDialog progress(Text(text::kMakingDemoArchive), QString(), 0, 1000, parent);
    progress.setWindowTitle(QStringLiteral("Velmar"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    archive::DemoArchiveOptions options;
    options.slotSection = FirstActiveSection(program.Program());
    options.channelRms = program.DemoChannelRms();
    archive::GenerateDemoArchive(archive, options, [&progress](double fraction) {
        // A non-finite fraction counts as 0, and any other is held to 0–1 before scaling; for
        // example 0.4567 becomes 457. The callback answers true every time.
        const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
        progress.setValue(static_cast<int>(std::lround(clamped * 1000)));
        return true;
    });
    // The demo comes with a route over its pump station, dated with its last measurements. The archive is
    // complete without it, so a route that cannot be written does not stop the start.
    try {
        // The route is dated on the first day of the demo's last month.
        routes::WriteDemoRoute(program.BaseDir(), archive,
                               common::EncodeDayCount(options.lastYear, options.lastMonth, 1));
    } catch (const std::exception&) {
    }
    progress.setValue(1000);
    return true;
}

QTranslator* LoadQtTranslations() {
    // Parented to the application, which keeps it once it is installed. On failure the unique_ptr
    // deletes it and null is returned.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    // Looks up the qtbase catalogue for the Russian (Russia) locale in Qt's own translations
    // directory.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    return translator.release();
}

TDBLevel* ShowArchiveTour(TMainFormAxs& window) {
    if (!window.HasArchive()) {
        return nullptr;
    }
    IArchiveBrowser* browser = window.Browser();
    TDBLevel& root = window.ArchiveRoot();
    TDBLevel* machine = nullptr;
    // Every station open, down to the first machine found.
    std::vector<TDBLevel*> stations;
    // The top-level children seed a work list that keeps growing while it is walked.
    for (TDBLevel* child = root.FirstChild(); child != nullptr; child = root.NextChild(1)) {
        stations.push_back(child);
    }
    // An index loop is used because push_back below can reallocate the vector and invalidate
    // iterators. Nested stations are appended and expanded in turn, breadth first. Nodes that are
    // not shown in the tree, or that lie outside the station levels, are skipped without being
    // expanded.
    for (std::size_t i = 0; i < stations.size(); ++i) {
        TDBLevel* station = stations[i];
        const int level = station->GetLevelNumber();
        if ((station->GetFlags() & archive::kFlagShownInTree) == 0 || level < archive::kLevelFirstStation ||
            level > archive::kLevelLastStation) {
            continue;
        }
        browser->ExpandNode(*station);
        for (TDBLevel* child = station->FirstChild(); child != nullptr; child = station->NextChild(1)) {
            if (child->GetLevelNumber() <= archive::kLevelLastStation) {
                stations.push_back(child);
            } else if (machine == nullptr && child->GetLevelNumber() == archive::kLevelMachine) {
                machine = child;
            }
        }
    }
    if (machine == nullptr) {
        return nullptr;
    }
    browser->ExpandNode(*machine);
    TDBLevel* newest = nullptr;
    // Each qualifying measurement overwrites the one before, so the one latest in child order is
    // taken.
    for (TDBLevel* child = machine->FirstChild(); child != nullptr; child = machine->NextChild(1)) {
        // A run-up or coast-down record stands among the measurements but has no points to open.
        if (child->GetLevelNumber() == archive::kLevelMeasurement &&
            FirstShownChild(*child, archive::kLevelPoint) != nullptr) {
            newest = child;
        }
    }
    // When no measurement has points, the machine itself is selected and null is returned.
    if (newest == nullptr) {
        browser->SelectNode(machine);
        return nullptr;
    }
    browser->ExpandNode(*newest);
    TDBLevel* point = FirstShownChild(*newest, archive::kLevelPoint);
    if (point == nullptr) {
        browser->SelectNode(newest);
        return newest;
    }
    browser->ExpandNode(*point);
    TDBLevel* direction = FirstShownChild(*point, archive::kLevelDirection);
    // Selects the first shown direction under the first point, or the point itself when it has no
    // direction, and scrolls it into view.
    browser->SelectNode(direction != nullptr ? direction : point);
    browser->ScrollToSelected();
    return newest;
}

bool ShowSignalView(TMainFormAxs& window, TDBLevel& measurement, const std::string& view) {
    // These two views go through the browser's own command on the measurement; the answer is true
    // when at least one signal window is open afterwards.
    if (view == "tiled" || view == "cascade") {
        // Every channel of the measurement, as "Просмотр сигналов" opens them.
        window.Browser()->SelectNode(&measurement);
        window.Browser()->RunCommand(archive::kCommandViewSignals);
        if (view == "cascade") {
            window.Cascade();
        }
        return !window.SignalSubWindows().empty();
    }
    const bool envelope = view == "envelope";
    // Signal and spectrum views start from a time signal; the envelope view starts from an
    // envelope signal.
    const std::int32_t sourceKind = envelope ? common::kKindEnvelope : common::kKindSignal;
    TDBLevel* channel = nullptr;
    // A work list: point children are inserted at the front and nodes are taken from the back, so
    // points are searched in the order they are found. The channel is the first child on direction
    // level or deeper whose header has the wanted kind and acceleration quantity.
    std::vector<TDBLevel*> pending{&measurement};
    while (!pending.empty() && channel == nullptr) {
        TDBLevel* node = pending.back();
        pending.pop_back();
        for (TDBLevel* child = node->FirstChild(); child != nullptr; child = node->NextChild(1)) {
            if (child->GetLevelNumber() == archive::kLevelPoint) {
                pending.insert(pending.begin(), child);
            } else if (channel == nullptr && child->GetLevelNumber() >= archive::kLevelDirection &&
                       child->Header().Kind == sourceKind &&
                       child->Header().Quantity == common::kQuantityAcceleration) {
                channel = child;
            }
        }
    }
    if (channel == nullptr) {
        return false;
    }
    QMdiSubWindow* sub = window.OpenSignalWindowOn(*channel, true);
    if (sub == nullptr) {
        return false;
    }
    if (view == "menu") {
        // The window's own system menu, in a window small enough to leave room for it.
        sub->resize(620, 420);
        sub->show();
        sub->showSystemMenu();
        return true;
    }
    // Every view other than "menu" shows the channel maximised.
    sub->showMaximized();
    auto* signal = dynamic_cast<ISignalWindow*>(sub->widget());
    // "spectrum" asks for a velocity spectrum, and "envelope" asks for an envelope spectrum in
    // acceleration. The change is applied through the frame's active window, and a refusal answers
    // false.
    if (view == "spectrum" || envelope) {
        archive::TransformParams params = signal->Params();
        params.TargetKind = envelope ? common::kKindEnvelopeSpectrum : common::kKindSpectrum;
        params.TargetQuantity = envelope ? common::kQuantityAcceleration : common::kQuantityVelocity;
        if (!window.ApplyToActiveWindow(params)) {
            return false;
        }
        // The low orders are where a machine's faults show.
        signal->ShowXRange(0, envelope ? 200 : 250);
        // Harmonic markers are switched on, then the toolbar is refreshed.
        signal->RunCommand(SignalCommand::kMarkers, true);
        window.UpdateToolbar();
    }
    // Every view except "menu" ends centred on the maximum, the plain "signal" view included.
    signal->RunCommand(SignalCommand::kCentreOnMaximum, true);
    return true;
}

int RunProgram(int argc, char** argv, const FrameRegistry& registry) {
    // Started first, so the startup measurement includes building the application and the window.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    const StartOptions options = ParseStartOptions(arguments);
    if (options.help) {
        // Before the application object: a question about the options needs no display and leaves no trace.
        std::fputs(CommandLineHelp().c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    VelmarApplication app(argc, argv);
    // Machine text never follows the user's locale; Qt has just set it from the environment.
    std::setlocale(LC_NUMERIC, "C");
    // Qt's default locale is fixed to Russian (Russia) whatever the environment says.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication::setApplicationName(QStringLiteral("Velmar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmar"));
    // Without them Qt's own menus and buttons are in English; the program works either way.
    if (LoadQtTranslations() == nullptr) {
        std::fprintf(stderr, "velmar: Qt's Russian translations not found in %s\n",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath).toLocal8Bit().constData());
    }
    const fs::path exeDir = QCoreApplication::applicationDirPath().toStdString();

    fs::path baseDir;
    bool firstStart = false;
    // The settings alone: the archive may not be there yet, and the window opens its own.
    std::unique_ptr<session::ProgramSession> program;
    try {
        // The base directory is chosen from the arguments and the executable's directory, then
        // seeded from the resource directory derived from it. The list of files copied by seeding
        // decides whether this is a first start.
        baseDir = common::ChooseBaseDirectory(arguments, exeDir).baseDir;
        firstStart = IsFirstStart(common::SeedBaseDirectory(baseDir, common::ResourceDirectory(exeDir)));
        session::ProgramSessionOptions settings;
        settings.baseDir = baseDir;
        program = std::make_unique<session::ProgramSession>(std::move(settings));
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Velmar"),
                              QStr(UiFormat(text::kCannotStart, {error.what()})));
        return 1;
    }
    // The error log lives in the chosen base directory, so it can be set only once that directory
    // is known.
    app.SetErrorLog(baseDir / "velmar-errors.log");

    // One instance per base directory: when the claim fails, this start ends at once with code 0.
    SingleInstance instance(baseDir);
    if (!instance.Claim()) {
        return 0;
    }

    // A failed demo archive only produces a warning; the window still opens on whatever archive is
    // there.
    try {
        EnsureArchive(*program, firstStart, nullptr);
    } catch (const std::exception& error) {
        QMessageBox::warning(nullptr, QStringLiteral("Velmar"),
                             QStr(UiFormat(text::kDemoArchiveFailed, {error.what()})));
    }

    std::unique_ptr<TMainFormAxs> window;
    try {
        MainFormSetup setup;
        setup.baseDir = baseDir;
        setup.arguments = arguments;
        setup.registry = &registry;
        // The splash is off for both automated passes.
        setup.splash = !options.measureStartup && !options.screenshot;
        window = std::make_unique<TMainFormAxs>(std::move(setup));
    } catch (const std::exception& error) {
        // A window that cannot be built ends the start with code 1, and the message names the
        // archive directory and the error.
        QMessageBox::critical(
            nullptr, QStringLiteral("Velmar"),
            QStr(UiFormat(text::kCannotOpenArchive, {program->ArchiveDirectory().string(), error.what()})));
        return 1;
    }
    // On an activation request the window is restored from minimised, raised and focused. The
    // window pointer lives until after the event loop, so the captured reference stays valid.
    QObject::connect(&instance, &SingleInstance::ActivationRequested, window.get(), [&window] {
        if (window->isMinimized()) {
            window->showNormal();
        }
        window->raise();
        window->activateWindow();
    });

    if (options.measureStartup) {
        // Without a browser there is no tree to time, so the window closes on the first event-loop
        // pass.
        if (window->Browser() != nullptr) {
            new FirstPaintClock(window->Browser()->TreeView(), clock, *window);
        } else {
            std::printf("startup: no archive to show\n");
            QTimer::singleShot(0, window.get(), [&window] { window->CloseWithoutAsking(); });
        }
    }
    if (options.screenshot) {
        // A fixed 1360×860 geometry, not maximised, gives the screenshot the same size on every
        // run.
        window->setWindowState(Qt::WindowNoState);
        window->setGeometry(0, 0, 1360, 860);
        window->show();
        const fs::path file = *options.screenshot;
        const std::string view = options.screenshotView;
        // After 200 ms the tour runs and the view opens; 400 ms later the window is grabbed, saved
        // as PNG and closed. A view that cannot be shown is reported, but the picture is still
        // taken.
        QTimer::singleShot(200, window.get(), [&window, file, view] {
            TDBLevel* newest = ShowArchiveTour(*window);
            if (!view.empty() && (newest == nullptr || !ShowSignalView(*window, *newest, view))) {
                std::printf("nothing to show for %s\n", view.c_str());
            }
            QTimer::singleShot(400, window.get(), [&window, file] {
                QPixmap picture = window->grab();
                // An open pop-up menu is a window of its own: it is drawn where it stands.
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    QPainter painter(&picture);
                    painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))),
                                       popup->grab());
                }
                // The result is printed to stdout whether or not the save succeeded, then the
                // window closes without asking.
                const bool saved = picture.save(QStr(file.string()), "PNG");
                std::printf("%s %s\n", saved ? "saved" : "could not save", file.string().c_str());
                window->CloseWithoutAsking();
            });
        });
    } else {
        // A normal start shows the window where it was placed.
        window->ShowAsPlaced();
    }
    const int code = QApplication::exec();
    // The window is destroyed before the function returns, while the application object it was
    // built on is still alive.
    window.reset();
    return code;
}

}  // namespace velmar::ui

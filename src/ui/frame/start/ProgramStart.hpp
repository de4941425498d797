#pragma once
// The program's start: the application object, the base directory, a single instance per base directory,
// the demo archive on first start, the main window and the event loop.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QTranslator;
class QWidget;

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::session {
class ProgramSession;
}

namespace velmar::ui {

class FrameRegistry;
class TMainFormAxs;

struct StartOptions {
    // Print the options and end, before anything is made or written.
    bool help = false;
    // Print the milliseconds from the start to the first painted, filled archive tree, then end.
    bool measureStartup = false;
    // Save a picture of the main window with the browser opened on the archive, then end.
    std::optional<std::filesystem::path> screenshot;
    // With a screenshot: a signal window on the newest measurement, maximised, showing "signal", "spectrum"
    // (velocity, harmonic markers on), "envelope" (envelope spectrum), "tiled" (all its channels) or
    // "cascade" (all its channels, cascaded), "menu" (a signal window with its system menu open).
    std::string screenshotView;
};

StartOptions ParseStartOptions(const std::vector<std::string>& arguments);

// The text `velmar --help` prints.
std::string CommandLineHelp();

// True when this start seeded MAIN.INI (`seeded` being what SeedBaseDirectory copied): the base directory
// had no settings of its own, so the archive MAIN.INI names is the shipped one and cannot be a user's
// archive that is only out of reach.
bool IsFirstStart(const std::vector<std::filesystem::path>& seeded);

// On the first start, when the session's archive directory does not exist, writes the demo archive there
// (showing its progress) and answers true. Any other start writes nothing: a missing archive is reported by
// the main window, never replaced. Throws when the demo archive cannot be written.
bool EnsureArchive(const session::ProgramSession& program, bool firstStart, QWidget* parent);

// Installs Qt's own Russian texts (system menus, standard buttons) from Qt's translations directory; the
// translator (a child of the application; deleting it takes the texts back), or none when they are not
// there.
QTranslator* LoadQtTranslations();

// Opens the archive tree down to the channels of the newest measurement of the first machine and selects a
// channel: the picture a new user sees of the archive.
// Returns the newest measurement of the first machine, or none.
archive::TDBLevel* ShowArchiveTour(TMainFormAxs& window);
// Opens the signal window a screenshot view names on a measurement; false when there is nothing to show.
bool ShowSignalView(TMainFormAxs& window, archive::TDBLevel& measurement, const std::string& view);

// The whole program with the families of windows the registry holds; the exit code.
int RunProgram(int argc, char** argv, const FrameRegistry& registry);

}  // namespace velmar::ui

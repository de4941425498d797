/*
 * Decides where the writable settings live and where the shipped data is, fills a new base
 * directory's INI folder from that data, and opens a context on the base directory.
 * SeedBaseDirectory copies from the resource ini/ into baseDir/INI. ProgramContext::Open then
 * finds INI and MAIN.INI in any case and reads the View section. ArchivePath and ArchiveName build
 * their own IniFile from MAIN.INI on every call.
 */
#include "common/ProgramContext.hpp"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"

// The path from the installed executable to its data, set by the build from the install directories.
#ifndef VELMAR_DATA_FROM_BIN
#define VELMAR_DATA_FROM_BIN "../share/velmar"
#endif

namespace velmar::common {
namespace fs = std::filesystem;

namespace {

// The error_code overload keeps a missing directory from throwing; access() then asks whether this
// process may write into INI.
bool HasWritableIni(const fs::path& dir) {
    std::error_code ec;
    const fs::path ini = dir / "INI";
    return fs::is_directory(ini, ec) && ::access(ini.c_str(), W_OK) == 0;
}

}  // namespace

BaseDirectoryChoice ChooseBaseDirectory(const std::vector<std::string>& args, const fs::path& exeDir) {
    // Every argument is scanned before the environment is consulted, and a trailing --home with no
    // value is skipped. The value after "--home=" starts at offset 7, the length of that prefix.
    // Relative values are made absolute against the current directory.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--home" && i + 1 < args.size()) {
            return {fs::absolute(args[i + 1]), true, false};
        }
        if (args[i].rfind("--home=", 0) == 0) {
            return {fs::absolute(args[i].substr(7)), true, false};
        }
    }
    // An empty VELMAR_HOME counts as unset.
    if (const char* env = std::getenv("VELMAR_HOME"); env && *env) {
        return {fs::absolute(env), false, true};
    }
    if (!exeDir.empty() && HasWritableIni(exeDir)) {
        return {exeDir, false, false};
    }
    // Without XDG_DATA_HOME or HOME the system temporary directory is used, so a base directory is
    // always returned.
    fs::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        data = fs::path(home) / ".local" / "share";
    } else {
        data = fs::temp_directory_path();
    }
    return {data / "velmar", false, false};
}

namespace {

// The installed data directory as seen from the executable, or none in a build tree. The relative path
// from bin to share/velmar is the one the build was configured with; the plain ../share/velmar and the
// older share/velmar/resources still count, so that a copy moved by hand keeps working.
std::optional<fs::path> InstalledDataDirectory(const fs::path& exeDir) {
    std::error_code ec;
    if (exeDir.empty()) {
        return std::nullopt;
    }
    // Candidates are tried in order and the first one holding an ini subdirectory wins;
    // weakly_canonical removes the ".." steps.
    for (const fs::path& candidate :
         {exeDir / VELMAR_DATA_FROM_BIN, exeDir / ".." / "share" / "velmar",
          exeDir / ".." / "share" / "velmar" / "resources", exeDir / "resources"}) {
        if (fs::is_directory(candidate / "ini", ec)) {
            return fs::weakly_canonical(candidate, ec);
        }
    }
    return std::nullopt;
}

}  // namespace

// Falls back to a directory fixed at build time when one is defined, else to resources/ beside the
// executable.
fs::path ResourceDirectory(const fs::path& exeDir) {
    if (auto installed = InstalledDataDirectory(exeDir)) {
        return *installed;
    }
#ifdef VELMAR_RESOURCE_DIR
    return fs::path(VELMAR_RESOURCE_DIR);
#else
    return exeDir / "resources";
#endif
}

fs::path ManualIndex(const fs::path& exeDir) {
    if (auto installed = InstalledDataDirectory(exeDir)) {
        return *installed / "help" / "index.html";
    }
#ifdef VELMAR_MANUAL_DIR
    return fs::path(VELMAR_MANUAL_DIR) / "index.html";
#else
    return exeDir / "help" / "index.html";
#endif
}

std::vector<fs::path> SeedBaseDirectory(const fs::path& baseDir, const fs::path& resourceDir) {
    std::vector<fs::path> copied;
    const fs::path iniDir = baseDir / "INI";
    // This overload throws when the directory cannot be created, and INI is created even when
    // there is nothing to copy.
    fs::create_directories(iniDir);
    const fs::path source = resourceDir / "ini";
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        return copied;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(source)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Sorting makes the copy order and the returned list independent of the order of directory
    // iteration.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // A user's file of the same name in another case is the user's: keep it.
        if (FindEntryNoCase(iniDir, file.filename().string())) {
            continue;
        }
        fs::copy_file(file, iniDir / file.filename(), fs::copy_options::skip_existing);
        copied.push_back(iniDir / file.filename());
    }
    return copied;
}

bool IsCalibrationArgument(const std::vector<std::string>& args) {
    if (args.empty()) {
        return false;
    }
    const std::string& a = args.front();
    // Only the first argument is examined.
    return a == "calibr" || a == "calibrate" || a == "calibration";
}

ProgramContext ProgramContext::Open(const fs::path& baseDir) {
    ProgramContext ctx;
    ctx.baseDir = baseDir;
    // When no entry matches in any case, the upper-case name is used, so the path may name a file
    // that does not exist yet.
    ctx.iniDir = FindEntryNoCase(baseDir, "INI").value_or(baseDir / "INI");
    ctx.mainIni = FindEntryNoCase(ctx.iniDir, "MAIN.INI").value_or(ctx.iniDir / "MAIN.INI");
    ctx.ReadViewSettings();
    return ctx;
}

void ProgramContext::ReadViewSettings() {
    const IniFile ini(mainIni);
    view.spectrViewMode = static_cast<int>(ini.ReadInteger("View", "SpectrViewMode", 1));
    // The A and S modes default to the SpectrViewMode just read: with SpectrViewMode=2 and no
    // SpectrViewModeA key, spectrViewModeA is 2.
    view.spectrViewModeA = static_cast<int>(ini.ReadInteger("View", "SpectrViewModeA", view.spectrViewMode));
    view.spectrViewModeS = static_cast<int>(ini.ReadInteger("View", "SpectrViewModeS", view.spectrViewMode));
    view.velocityViewMode = static_cast<int>(ini.ReadInteger("View", "VelocityViewMode", 0));
}

fs::path ProgramContext::ArchivePath() const {
    const IniFile ini(mainIni);
    std::string text = BackslashToSlash(ini.ReadString("Main", "Path", ".\\"));
    // An empty Path means the base directory itself.
    if (text.empty()) {
        text = ".";
    }
    fs::path p(text);
    if (!p.is_absolute()) {
        // Installations wrote the path in any case; find the directory as it is on disk.
        auto found = ResolvePathNoCase(baseDir, text);
        p = found ? *found : baseDir / p;
    }
    // With the default ".\\", the text becomes "./" and resolves to baseDir/./. Normalising gives
    // baseDir/, and dropping the empty last component gives baseDir. A bare root is kept as it is.
    p = p.lexically_normal();
    if (p.filename().empty() && p.has_parent_path() && p != p.root_path()) {
        p = p.parent_path();
    }
    return p;
}

std::string ProgramContext::ArchiveName() const {
    const IniFile ini(mainIni);
    return ini.ReadString("Main", "Name", "?");
}

}  // namespace velmar::common

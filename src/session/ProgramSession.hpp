#pragma once
// One running program's view of its base directory: the settings in INI/MAIN.INI, the conversion table
// INI/PREOBR.INI and the transform engine made from it, and the archive MAIN.INI names, opened with that
// engine plugged in so that its nodes hand out derived data (spectra of a signal, ...). The GUI, velmar-cli
// and the tests all start this way, so that none of them wires the pieces by hand in its own order.
//
// Settings and table are read when the session is made; the archive only when OpenArchive is called, so
// that a caller may first look at the settings (a splash window, a first-start demo archive) or never
// open an archive at all (converting one measurement file).

#include <filesystem>
#include <memory>
#include <optional>

#include "analysis/ArchiveAdapter.hpp"
#include "analysis/engine/TransformEngine.hpp"
#include "analysis/engine/TransformTable.hpp"
#include "archive/demo/DemoArchive.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "archive/node/NodePtr.hpp"
#include "common/ProgramContext.hpp"

namespace velmar::common {
class UiPort;
}

namespace velmar::session {

struct ProgramSessionOptions {
    // Holds INI/ (MAIN.INI, PREOBR.INI, the slot files), found in any letter case.
    std::filesystem::path baseDir;
    // Replaces MAIN.INI [Main] Path; relative paths are taken from the working directory.
    std::optional<std::filesystem::path> archiveDirectory;
    // Answers the archive's questions; none: every question is answered "no"/"cancel".
    common::UiPort* ui = nullptr;
    // Another engine for the archive's derived data (a test's scripted one); none: the engine of the table
    // read from PREOBR.INI. Not owned; it must outlive the archive.
    archive::ITransformEngine* transformEngine = nullptr;
};

class ProgramSession {
  public:
    // Reads MAIN.INI and PREOBR.INI; a missing file is no error here (see TableFile()). Opens no archive
    // and writes nothing.
    explicit ProgramSession(ProgramSessionOptions options);
    // The session with its archive open; raises what OpenArchive raises.
    static std::unique_ptr<ProgramSession> Open(
        const std::filesystem::path& baseDir,
        const std::optional<std::filesystem::path>& archiveDirectory = std::nullopt,
        common::UiPort* ui = nullptr);

    // The archive context points into the session, so the session stays where it was made.
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;
    // Closes the archive before the context and engine it uses.
    ~ProgramSession();

    // ---- settings --------------------------------------------------------------------------------------
    // Paths, view settings, calibration mode and (once the archive is open) the expert-system registry.
    // The archive's nodes read this very object, so a change made here reaches them.
    common::ProgramContext& Program() noexcept { return program_; }
    const common::ProgramContext& Program() const noexcept { return program_; }
    const std::filesystem::path& BaseDir() const noexcept { return program_.baseDir; }

    // ---- conversions ----------------------------------------------------------------------------------
    // Empty (identities only) when PREOBR.INI is missing or unreadable; TableFile() then says where it was
    // looked for, for the message the caller shows.
    const analysis::TransformTable& TransformTable() const noexcept { return table_; }
    const analysis::TransformTableFile& TableFile() const noexcept { return tableFile_; }
    const analysis::TransformEngine& Engine() const noexcept { return *engine_; }
    std::shared_ptr<const analysis::TransformEngine> SharedEngine() const noexcept { return engine_; }
    // The adapter the archive converts through unless another engine was given (its FFT window can be
    // changed here).
    analysis::ArchiveTransformEngine& ArchiveEngine() noexcept { return adapter_; }
    // What a demo archive written for this program stores as each channel's RMS: the velocity RMS of the
    // program's own conversions, as the signal window reads it back. Keeps the engine alive by itself.
    archive::DemoChannelRms DemoChannelRms() const;

    // ---- the archive ----------------------------------------------------------------------------------
    // The directory OpenArchive opens: the one given, else MAIN.INI [Main] Path from the base directory.
    std::filesystem::path ArchiveDirectory() const;
    // True when that directory does not exist (the caller reports it, or on a first start makes the demo
    // archive there); the session never creates it.
    bool ArchiveMissing() const;

    // Loads the expert-system registry, opens the root node on ArchiveDirectory() with the engine wired in,
    // and returns it; a second call returns the open root. Raises EFailOpenFile, whose text names the
    // directory, when it is not there, and then has created nothing.
    archive::TProgDBLevel& OpenArchive();
    bool HasArchive() const noexcept { return root_ != nullptr; }
    // Valid while HasArchive().
    archive::TProgDBLevel& Root() noexcept { return *root_; }
    archive::ArchiveContext& Context() noexcept { return context_; }
    // Drops the archive's nodes (open windows must have let go of them); OpenArchive opens it afresh.
    void CloseArchive();

  private:
    ProgramSessionOptions options_;
    common::ProgramContext program_;
    analysis::TransformTable table_;
    analysis::TransformTableFile tableFile_;
    std::shared_ptr<const analysis::TransformEngine> engine_;
    analysis::ArchiveTransformEngine adapter_;
    archive::ArchiveContext context_;
    // Last: it goes first, while everything its nodes point to is still there.
    archive::NodePtrOf<archive::TProgDBLevel> root_;
};

}  // namespace velmar::session

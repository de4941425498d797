/*
 * Builds a session in a fixed order: the options, then the program context opened on the base
 * directory, then the conversion table and the engine made from it, then the adapter over that
 * engine, and last the archive context that points at them. The archive is opened apart from this
 * through OpenArchive, which Open calls at once. The destructor and CloseArchive release the root
 * node ahead of everything it refers to.
 */
#include "session/ProgramSession.hpp"

#include <span>
#include <system_error>
#include <utility>

#include "analysis/ChannelConversion.hpp"
#include "archive/ArchiveSession.hpp"
#include "routes/RouteDBLevel.hpp"

namespace velmar::session {

namespace fs = std::filesystem;

namespace {

// The table is read before the engine is made from it, and the adapter needs the engine; a helper keeps
// the members' order of construction the order of reading.
std::shared_ptr<const analysis::TransformEngine> LoadEngine(analysis::TransformTable& table,
                                                            analysis::TransformTableFile& file,
                                                            const fs::path& iniDir) {
    // The returned file record is kept in tableFile_ whatever the outcome, and the engine below is
    // built from whatever ended up in table_.
    file = analysis::LoadTransformTable(table, iniDir);
    return std::make_shared<const analysis::TransformEngine>(table);
}

}  // namespace

// Members start in declaration order, and that order matters here: program_ reads
// options_.baseDir, and engine_ needs program_.iniDir, so options_ and program_ must already
// exist.
ProgramSession::ProgramSession(ProgramSessionOptions options)
    : options_(std::move(options)),
      program_(common::ProgramContext::Open(options_.baseDir)),
      engine_(LoadEngine(table_, tableFile_, program_.iniDir)),
      adapter_(engine_) {
    context_.ui = options_.ui;
    // A caller's engine takes precedence; otherwise context_ holds a raw pointer to adapter_
    // inside this session, which is why the session can be neither copied nor moved.
    context_.transformEngine = options_.transformEngine != nullptr ? options_.transformEngine : &adapter_;
    routes::RegisterRouteNodes(context_);
}

std::unique_ptr<ProgramSession> ProgramSession::Open(const fs::path& baseDir,
                                                     const std::optional<fs::path>& archiveDirectory,
                                                     common::UiPort* ui) {
    ProgramSessionOptions options;
    options.baseDir = baseDir;
    options.archiveDirectory = archiveDirectory;
    options.ui = ui;
    auto session = std::make_unique<ProgramSession>(std::move(options));
    // An exception from OpenArchive leaves this function, and the unique_ptr then destroys the
    // session it had built.
    session->OpenArchive();
    return session;
}

ProgramSession::~ProgramSession() {
    // The root is released explicitly so the archive's nodes are gone before the context and
    // engine they use are destroyed.
    root_.reset();
}

fs::path ProgramSession::ArchiveDirectory() const {
    // A given directory is made absolute against the current working directory; without one the
    // path comes from the program context.
    return options_.archiveDirectory ? fs::absolute(*options_.archiveDirectory) : program_.ArchivePath();
}

bool ProgramSession::ArchiveMissing() const {
    // With the error_code overload a failed check does not throw; it returns false, so the
    // directory counts as missing.
    std::error_code ec;
    return !fs::exists(ArchiveDirectory(), ec);
}

archive::DemoChannelRms ProgramSession::DemoChannelRms() const {
    // The callback captures by value: its copy of the shared_ptr keeps the engine alive, and a
    // later change to calibrationMode does not reach it.
    const bool calibration = program_.calibrationMode;
    return
        [engine = engine_, calibration](const archive::TDataHeader& header, std::span<const double> values) {
            return analysis::ChannelRms(*engine, header, values, calibration);
        };
}

archive::TProgDBLevel& ProgramSession::OpenArchive() {
    // Opens only once; later calls return the same root until CloseArchive resets it.
    if (!root_) {
        root_ = archive::OpenArchive(context_, program_, options_.archiveDirectory);
    }
    return *root_;
}

void ProgramSession::CloseArchive() {
    root_.reset();
}

}  // namespace velmar::session

// What the commands that act on one measurement file share (MeasurementOptions.hpp).

#include "app/cli/MeasurementOptions.hpp"

#include "analysis/engine/TransformTable.hpp"
#include "app/cli/CliTexts.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/io/Paths.hpp"
#include "session/ProgramSession.hpp"
#include "ui/analysis/model/RmsTable.hpp"

namespace velmar::cli {

namespace fs = std::filesystem;
using archive::TChannelRecord;
using archive::TZamerFile;

namespace {

// A directory counts as a level when it holds UNIT_D.INF or UNIT_A.INF, found in any letter case;
// ArchiveRootOf climbs past such directories.
bool IsLevelDirectory(const fs::path& dir) {
    return common::FindEntryNoCase(dir, "UNIT_D.INF").has_value() ||
           common::FindEntryNoCase(dir, "UNIT_A.INF").has_value();
}

// The archive holding `file`: the nearest directory above it that is neither a station nor a machine.
fs::path ArchiveRootOf(const fs::path& file) {
    fs::path dir = file.parent_path();
    // Climbs while the directory is a level and has a parent distinct from itself, so the root
    // stops the climb. E.g. for /d/arch/s1/m1/x.zam, with marker files in m1 and s1 but not in
    // arch, the result is /d/arch.
    while (IsLevelDirectory(dir) && dir.has_parent_path() && dir.parent_path() != dir) {
        dir = dir.parent_path();
    }
    return dir;
}

bool SamePath(const fs::path& a, const fs::path& b) {
    // With an error_code, fs::equivalent reports false instead of throwing when either path is
    // missing or cannot be inspected, so a path that does not exist never matches.
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// Whether `inner` lies at or below `outer`.
bool Within(const fs::path& inner, const fs::path& outer) {
    // Walks from `inner` up through its parents, comparing by equivalence rather than by spelling;
    // a relative path ends when parent_path() turns empty, an absolute one at the root, whose
    // parent is itself.
    for (fs::path p = inner; !p.empty(); p = p.parent_path()) {
        if (SamePath(p, outer)) {
            return true;
        }
        if (p == p.parent_path()) {
            break;
        }
    }
    return false;
}

// Depth-first search: children that are not path levels, or whose path does not contain the file,
// are skipped, so only the branch leading to the file is opened.
archive::TZamerDBLevel* FindMeasurement(archive::TDBLevel& node, const fs::path& file) {
    // The comma expression loads the children once before ChildCount is read.
    for (int i = (node.EnsureChildren(), 0); i < node.ChildCount(); ++i) {
        archive::TDBLevel* child = node.ChildAt(i);
        auto* path = dynamic_cast<archive::TPathDBLevel*>(child);
        if (path == nullptr || !Within(file, path->GetPath())) {
            continue;
        }
        // A measurement node is matched by equivalence; a measurement that only contains the file
        // is not searched further.
        if (auto* measurement = dynamic_cast<archive::TZamerDBLevel*>(child)) {
            if (SamePath(measurement->GetPath(), file)) {
                return measurement;
            }
            continue;
        }
        // Only levels numbered below kLevelMeasurement are descended into.
        if (child->GetLevelNumber() < archive::kLevelMeasurement) {
            if (archive::TZamerDBLevel* found = FindMeasurement(*child, file)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

// Each option is parsed only when given, so values the caller set in `o` survive; an unknown word
// raises UsageError with the word in its message.
void ReadTargetOptions(const Arguments& args, analysis::ChannelConversionOptions& o) {
    if (const auto v = args.Get("--kind")) {
        const auto code = analysis::ParseKindCode(*v);
        if (!code) {
            throw UsageError(common::FormatText(text::kUnknownKind, {*v}));
        }
        o.kind = *code;
    }
    if (const auto v = args.Get("--quantity")) {
        const auto code = analysis::ParseQuantityCode(*v);
        if (!code) {
            throw UsageError(common::FormatText(text::kUnknownQuantity, {*v}));
        }
        o.quantity = *code;
    }
}

LoadedChannel LoadChannel(const Arguments& args) {
    // The optional is dereferenced unchecked, so the caller must make sure --channel is given; the
    // accepted range is 1 to 65535.
    const int k = static_cast<int>(ParseCount("--channel", *args.Get("--channel"), 1, 65535));
    TZamerFile file = TZamerFile::OpenFile(fs::path(args.plain[0]));
    const TChannelRecord c = file.GetChannel(k);
    if (k > file.ChannelCount()) {
        throw CommandError(common::FormatText(text::kNoSuchChannel, {k}));
    }
    if (!c.IsInUse()) {
        throw CommandError(common::FormatText(text::kChannelNotInUse, {k}));
    }
    auto values = file.ReadChannelData(k);
    if (!values) {
        throw CommandError(common::FormatText(text::kChannelNotRead, {k}));
    }
    return {c, std::move(*values)};
}

// The session is handed to the caller to own; a missing table is reported with the path where it
// was looked for.
std::unique_ptr<session::ProgramSession> OpenConversions(const Arguments& args) {
    session::ProgramSessionOptions options;
    options.baseDir = SettingsBase(args.Get("--home"));
    auto settings = std::make_unique<session::ProgramSession>(std::move(options));
    if (!settings->TableFile().found) {
        throw CommandError(
            common::FormatText(text::kNoConversionTable, {settings->TableFile().path.string()}));
    }
    return settings;
}

std::filesystem::path MeasurementArchiveRoot(const std::filesystem::path& file) {
    return ArchiveRootOf(file);
}

archive::TZamerDBLevel* FindArchiveMeasurement(archive::TDBLevel& top, const std::filesystem::path& file) {
    return FindMeasurement(top, file);
}

}  // namespace velmar::cli

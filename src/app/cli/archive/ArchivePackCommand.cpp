// velmar-cli archive pack NODE OUT.7z: packs a measurement file, a machine, a station or a whole archive
// the way the program's "В Архив" button does (the passports and name sets of the machines go in too),
// reporting progress on stderr. An existing OUT is never replaced.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/cli/Cli.hpp"
#include "app/cli/CliTexts.hpp"
#include "app/cli/Commands.hpp"
#include "archive/files/pack/ArchivePacker.hpp"
#include "archive/files/pack/PackPlan.hpp"
#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"

namespace velmar::cli {

namespace fs = std::filesystem;

int RunArchivePack(std::span<const std::string_view> args) {
    std::vector<std::string_view> plain;
    for (const std::string_view arg : args) {
        if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            throw UsageError(common::FormatText(text::kPackUnknownOption, {arg}));
        }
        plain.push_back(arg);
    }
    if (plain.size() != 2) {
        throw UsageError(common::LoadText(text::kPackUsage));
    }
    const fs::path node{std::string(plain[0])};
    const fs::path out{std::string(plain[1])};
    std::error_code ec;
    if (fs::exists(fs::symlink_status(out, ec))) {
        throw CommandError(common::FormatText(text::kOutExists, {out.string()}));
    }
    const std::optional<archive::PackScope> scope = archive::ScopeOf(node);
    if (!scope) {
        throw CommandError(common::FormatText(text::kPackNoNode, {node.string()}));
    }
    if (*scope == archive::PackScope::kMeasurement) {
        // A file is a node only as a measurement (or run-up) of a machine: not an INF file, a note or a
        // stray file elsewhere.
        const fs::path machine = fs::absolute(node).parent_path();
        const std::string name = common::UpperCase(node.filename().string());
        if (archive::ScopeOf(machine) != archive::PackScope::kMachine || name == "UNIT_A.INF" ||
            name == "LNOTES.TXT") {
            throw CommandError(common::FormatText(text::kPackNotAMeasurement, {node.string()}));
        }
    }
    const fs::path root = archive::FindArchiveRoot(node);
    const archive::PackPlan plan = archive::PlanPack(root, node, out);
    for (const std::string& name : plan.missing) {
        std::fprintf(stderr, "velmar-cli archive pack: %s\n",
                     common::FormatText(text::kPackMissingWarning, {ValidUtf8(name)}).c_str());
    }
    for (const std::string& name : plan.skipped) {
        std::fprintf(stderr, "velmar-cli archive pack: %s\n",
                     common::FormatText(text::kPackSkippedWarning, {ValidUtf8(name)}).c_str());
    }
    int shown = -1;
    const archive::PackResult result =
        archive::WritePack(plan, out, [&shown](double fraction, const std::string&) {
            const int percent = static_cast<int>(fraction * 10.0) * 10;
            if (percent != shown) {
                shown = percent;
                std::fprintf(stderr, "%s\n", common::FormatText(text::kPackProgress, {percent}).c_str());
            }
            return true;
        });
    switch (result.status) {
        case archive::PackStatus::kDone:
            std::fprintf(
                stderr, "%s\n",
                common::FormatText(text::kPackDone, {result.entries, plan.totalBytes, out.string()}).c_str());
            return kExitOk;
        case archive::PackStatus::kExists:
            throw CommandError(common::FormatText(text::kOutExists, {out.string()}));
        case archive::PackStatus::kCancelled:
            throw CommandError(common::LoadText(text::kPackStopped));
        case archive::PackStatus::kFailed:
            break;
    }
    throw CommandError(result.detail);
}

}  // namespace velmar::cli

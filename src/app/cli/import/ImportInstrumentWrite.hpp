#pragma once
// What `import object` and `import instrument` share: the machine of an archive that the records go to,
// opened once, and the writing of one object's records as one new measurement file, as the distribution
// writes it. Records go in order to the channels named (1, 2, ... by default), or by their captions.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "import/records/ImportRecord.hpp"

namespace velmar::archive {
class TAgregatDBLevel;
class TProgDBLevel;
}  // namespace velmar::archive
namespace velmar::session {
class ProgramSession;
}

namespace velmar::cli {

struct Arguments;

// "1,2,5" → {1, 2, 5}; a UsageError for anything else.
std::vector<int> ParseChannelList(std::string_view text);

struct WrittenMeasurement {
    std::filesystem::path file;
    std::vector<int> channels;
};

class ImportMachine {
  public:
    // The machine of MACHINE_DIR in the archive above it, with the settings of --home. Throws
    // CommandError when the directory is no machine of an archive.
    ImportMachine(const Arguments& args, std::string_view machineDir);
    ~ImportMachine();

    archive::TAgregatDBLevel& Machine() { return *machine_; }

    // One new measurement file of `records` (their marker records serve the shaft speed). Throws
    // CommandError, and nothing is written, when a record has no channel, a channel is not the machine's
    // or the file cannot be written.
    WrittenMeasurement Write(import::ImportRecordList records,
                             const std::optional<std::vector<int>>& channels, bool byCaption);

  private:
    std::unique_ptr<session::ProgramSession> session_;
    archive::TProgDBLevel* root_ = nullptr;
    archive::TAgregatDBLevel* machine_ = nullptr;
};

}  // namespace velmar::cli

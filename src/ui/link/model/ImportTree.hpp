#pragma once
// The instrument's contents as the import window shows them, without Qt: the tree built from the object
// list (three layouts, by protocol version), the caption and image of each node, which nodes may be chosen
// and read, what a read of the chosen node covers, and where a read object is saved.
//
// Folder names come from the instrument; they become directory names under the work folder only after
// every character that could lead out of it (separators, "..", control characters) is replaced, so that a
// damaged or hostile list can never make the program write outside that folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "link/LinkTexts.hpp"
#include "link/protocol/Frames.hpp"

namespace velmar::ui {

// The root node's image; other nodes show the image of their data type (ImportNodeImage).
inline constexpr int kImportRootImage = 16;
// The image of a data type: the type itself for 0 .. 12, 14, 15 and 22; -1 (none) otherwise.
int ImportNodeImage(int dataType);

// The words and names a caption is made of.
struct ImportCaptionWords {
    std::string at = "от";
    std::string in = "в";
    static ImportCaptionWords From(const link::LinkTexts& texts);
};

// The caption of a list entry: "(-) " + type name + name, number and date parts as the type wants; folders
// show their trimmed name alone. `typeName` is the data type's name for the connected device.
std::string ImportNodeCaption(const link::ListEntry& entry, const std::string& typeName,
                              const ImportCaptionWords& words);
// The caption once the object has been read: the leading "(-)" becomes "(+)", the rest is kept.
std::string ReadCaption(const std::string& caption);

// One folder or file name made safe to create under the work folder: separators, characters the other
// systems refuse and control characters become "_", leading and trailing blanks go, "", "." and ".." become
// "_", and the name is cut to 64 bytes without splitting a character.
std::string SafePathComponent(const std::string& name);
// The work folder the reads go to: `workDir`, unless it is empty, the program's base folder itself or one
// of its parents; then base/Temp.
std::filesystem::path SafeWorkDir(const std::filesystem::path& workDir, const std::filesystem::path& baseDir);

struct ImportNode {
    link::ListEntry entry;
    std::string caption;
    bool read = false;
    int parent = -1;  // -1 for the root
    std::vector<int> children;
};

// Whether a node of this type may be selected (routes may not) and whether "read" applies to it.
bool ImportSelectable(int dataType);
bool ImportLoadEnabled(int dataType);

enum class ReadMode {
    kNone,    // nothing to read here
    kRun,     // an object and its following siblings: stops at the first result other than 1
    kFolder,  // every readable object below a folder or the root: goes on after 1 and -81
};

struct ReadPlan {
    ReadMode mode = ReadMode::kNone;
    std::vector<int> nodes;  // in the order they are read
    int alreadyRead = 0;
};

// Whether a read of mode `mode` goes on after an object answered `result`.
bool ReadGoesOn(ReadMode mode, int result);

class ImportTree {
  public:
    // Drops every node and adds the root (data type 8) with `caption`.
    void Reset(std::string rootCaption);

    // Adds the entries of the object list under the root by the layout of `protocol`: 201/202 by parent
    // number (entries sorted by parent, then newest first), 108/109 by the parent's position in `entries`,
    // 106/107 by order (each folder becomes the current one). Entries of type 8 and 255 and those
    // `accepted` is false for are left out; they still count as positions for 108/109, whose parents point
    // into the instrument's whole list.
    void Build(const std::vector<link::ListEntry>& entries, const std::vector<bool>& accepted,
               std::uint32_t protocol, const link::LinkTexts& texts, std::int64_t deviceType);

    int Size() const { return static_cast<int>(nodes_.size()); }
    const ImportNode& Node(int index) const { return nodes_.at(static_cast<std::size_t>(index)); }
    int Add(int parent, const link::ListEntry& entry, std::string caption);
    void MarkRead(int index);
    bool AnyRead() const;

    // What "read" covers for the selected node: a folder or the root reads every readable object below it
    // (through folders 4 and 9); an object reads itself and up to `limit` - 1 following siblings.
    ReadPlan Plan(int selected, int limit) const;
    // How many objects a read from `selected` may take at most (the count dialog's maximum).
    int RunLength(int selected) const;
    // The plan without the objects read already (the answer "No" to the re-read question). A run ends at
    // the first object it skips, as a read that answers "already read" ends it.
    static ReadPlan WithoutRead(const ReadPlan& plan, const ImportTree& tree);

    // Where the object of node `index` is saved: the work folder, the names of the folders above it
    // (outermost first, each made safe), then type name + "#" + three-digit number + "_yyyymmdd_hhmmss.msm".
    std::filesystem::path TempFilePath(int index, const std::filesystem::path& workDir,
                                       const std::string& typeName) const;

  private:
    void CollectReadable(int index, std::vector<int>& out) const;

    std::vector<ImportNode> nodes_;
};

}  // namespace velmar::ui

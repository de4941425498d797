/*
 * Builds a run-up or coast-down node from the header of a *.VIB file. ReadContents reads the
 * header, composes the shown name and checks the file's read-only attribute, all before the base
 * class exists. The constructor then copies the direction and age flags. A read-only file yields a
 * disabled node, and FillCommandMenu offers deletion only for an enabled one.
 */
#include "archive/kinds/attached/RazgonVibegDBLevel.hpp"

#include "archive/ArchiveOwnTexts.hpp"
#include "archive/files/RazgonFile.hpp"
#include "archive/kinds/KindSupport.hpp"
#include "common/StringTable.hpp"
#include "common/codec/DayCount.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

struct TRazgonVibegDBLevel::Contents {
    RazgonHeader header;
    std::string name;
    bool readOnly = false;
};

TRazgonVibegDBLevel::Contents TRazgonVibegDBLevel::ReadContents(const fs::path& file) {
    Contents contents;
    contents.header = TRazgonFile::ReadHeader(file);
    // The coast-down word ends in a blank of its own, so its name shows two blanks before " от ".
    const std::string word = ArchiveText(contents.header.runUp ? text::kRunUpWord : text::kCoastDownWord);
    // The name template is filled with the direction word and the date and time of the header's
    // moment.
    contents.name = common::FormatString(
        ArchiveText(text::kRunUpName),
        {word, common::FormatIniDate(contents.header.moment), common::FormatIniTime(contents.header.moment)});
    contents.readOnly = common::IsReadOnly(file);
    return contents;
}

// std::move only casts here; the target constructor takes the path by reference, so ReadContents
// reads it before it is moved into the base.
TRazgonVibegDBLevel::TRazgonVibegDBLevel(ArchiveContext& context, TDBLevel* parent, fs::path file)
    : TRazgonVibegDBLevel(context, parent, std::move(file), ReadContents(file)) {}

TRazgonVibegDBLevel::TRazgonVibegDBLevel(ArchiveContext& context, TDBLevel* parent, fs::path&& file,
                                         Contents contents)
    : TDateTimeDBLevel(context, parent, std::move(file), contents.name),
      runUp_(contents.header.runUp),
      old_(contents.header.old) {
    SetLevel(kLevelMeasurement, kLevelKindRunUp);
    SetDateTime(contents.header.moment);
    SetReadOnly(contents.readOnly);
    // A read-only file gives a disabled node with the smaller flag set, which also removes the
    // delete command from the menu.
    SetEnabled(!contents.readOnly);
    SetFlags(contents.readOnly ? kReadOnlyFlags : kFlags);
    SetIconKey(runUp_ ? "RAZGON" : "VIBEG");
}

void TRazgonVibegDBLevel::FillCommandMenu(CommandMenu& menu) {
    TDateTimeDBLevel::FillCommandMenu(menu);
    if (IsEnabled()) {
        menu.SetCommand(kCommandDeleteRunUp, ArchiveText(text::kDeleteRunUp));
    }
    // Viewing is offered even for a read-only record.
    menu.SetCommand(kCommandViewRunUp, ArchiveText(text::kViewRunUp));
}

RefreshCode TRazgonVibegDBLevel::ExecuteCommand(int& command) {
    if (command == kCommandOpen || command == kCommandViewRunUp) {
        // One window opens the record whichever way it was asked for.
        return kinds::RunWindowCommand(*this, kCommandViewRunUp);
    }
    // All other commands go to the base class.
    return TDateTimeDBLevel::ExecuteCommand(command);
}

std::string TRazgonVibegDBLevel::GetPromptText(int prompt) const {
    if (prompt == kPromptDelete) {
        return ArchiveText(text::kDeleteRunUpQuestion);
    }
    return TDateTimeDBLevel::GetPromptText(prompt);
}

}  // namespace velmar::archive

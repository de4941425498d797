#pragma once
// A run-up or coast-down record of a machine: one "*.VIB" file beside its measurements. The node reads only
// the file's header (signature, moment, direction); the curves are read when the record is opened.

#include <filesystem>

#include "archive/kinds/DateTimeDBLevel.hpp"

namespace velmar::archive {

class TRazgonVibegDBLevel : public TDateTimeDBLevel {
  public:
    static constexpr std::uint16_t kFlags = 9;
    static constexpr std::uint16_t kReadOnlyFlags = 1;

    // Raises EFailOpenFile when the file cannot be read ("Ops !") or is no run-up file.
    TRazgonVibegDBLevel(ArchiveContext& context, TDBLevel* parent, std::filesystem::path file);

    bool IsRunUp() const noexcept { return runUp_; }
    bool IsOld() const noexcept { return old_; }

    void FillCommandMenu(CommandMenu& menu) override;
    // 0 and 76 open the record's window.
    RefreshCode ExecuteCommand(int& command) override;
    std::string GetPromptText(int prompt) const override;
    RenameResult Rename() override { return RenameResult::NotRenamed; }

  private:
    struct Contents;
    TRazgonVibegDBLevel(ArchiveContext& context, TDBLevel* parent, std::filesystem::path&& file,
                        Contents contents);
    static Contents ReadContents(const std::filesystem::path& file);

    bool runUp_ = false;
    bool old_ = false;
};

}  // namespace velmar::archive

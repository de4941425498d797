/*
 * Builds a measuring-point node for one measurement file and fills it with the direction nodes of
 * that point. LoadChildren asks the machine ancestor which of its channels belong to this point.
 * It opens the measurement file once and holds it, so each TNaprDBLevel it creates reads its
 * channel record through that same open file. FindDirection loads the children on demand and looks
 * them up by direction number, while Compare, GetLevelName and FillCommandMenu order, name and
 * offer commands for the node in the tree.
 */
#include "archive/kinds/measurement/PointDBLevel.hpp"

#include "archive/TextIds.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/KindSupport.hpp"
#include "archive/kinds/measurement/NaprDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/ArchiveDialogs.hpp"
#include "common/StringTable.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// Takes name part 9 of the parent for the point itself (direction -1); a point without a parent
// gets an empty name.
std::string PointName(const TDBLevel* parent, int point) {
    return parent != nullptr ? parent->GetPointDirectionName(point, -1, 9) : std::string();
}

}  // namespace

TPointDBLevel::TPointDBLevel(ArchiveContext& context, TDBLevel* parent, const fs::path& file, int point)
    : TFileDBLevel(context, parent, file, PointName(parent, point)), point_(point) {
    SetLevel(kLevelPoint, kLevelKindPlain);
    SetFlags(kFlags);
    SetIconKey("PNT");
}

void TPointDBLevel::LoadChildren() {
    TFileDBLevel::LoadChildren();
    // Without a machine ancestor there is no channel map, so only the base class's children
    // remain.
    const auto* machine = dynamic_cast<const TAgregatDBLevel*>(FindAncestor(kLevelMachine));
    if (machine == nullptr) {
        return;
    }
    // An EFailOpenFile while opening leaves the point without direction children instead of
    // escaping.
    std::optional<TZamerFile> file;
    try {
        file.emplace(TZamerFile::OpenFile(GetPath()));
        file->Hold();
    } catch (const EFailOpenFile&) {
        return;
    }
    ArchiveContext& context = Context();
    for (int channel = 1; channel <= machine->GetChannelCount(); ++channel) {
        ChannelInfo info;
        // A channel becomes a child only when the machine maps it to this point with a positive
        // direction and it is not a point-only record; a child that fails to build is skipped.
        if (machine->GetChannelInfo(channel, info) && !info.pointOnly && info.point == point_ &&
            info.direction > 0) {
            kinds::AddChildSkippingFailures(*this, [&] {
                // &*file points into the optional, which lives until LoadChildren returns, so
                // every child is built while the file is still held.
                return MakeNode<TNaprDBLevel>(context, this, GetPath(),
                                              DirectionRef{point_, info.direction, 0}, &*file);
            });
        }
    }
}

CompareResult TPointDBLevel::Compare(const TDBLevel* other) const {
    const CompareResult byLevel = CompareLevelKind(other);
    const auto* point = dynamic_cast<const TPointDBLevel*>(other);
    // A different level or kind, or a node that is not a point, is decided by level and kind
    // alone.
    if (byLevel != CompareResult::Equal || point == nullptr) {
        return byLevel;
    }
    if (point_ == point->point_) {
        return CompareResult::Equal;
    }
    return point_ < point->point_ ? CompareResult::Less : CompareResult::Greater;
}

std::string TPointDBLevel::GetLevelName(int levelNumber) const {
    // Part 0 and the point level give the point's name, part 1 and the direction level give its
    // number, and any other part is asked of the parent.
    if (levelNumber == 0 || levelNumber == kLevelPoint) {
        return GetName();
    }
    if (levelNumber == 1 || levelNumber == kLevelDirection) {
        return std::to_string(point_);
    }
    return Parent() != nullptr ? Parent()->GetLevelName(levelNumber) : std::string();
}

void TPointDBLevel::FillCommandMenu(CommandMenu& menu) {
    TFileDBLevel::FillCommandMenu(menu);
    menu.SetCommand(kCommandViewSignals, common::LoadText(text::kViewSignals));
    if (HasProgram(1)) {
        menu.SetCommand(kCommandShowInfo1, common::LoadText(text::kViewRms));
    }
    if (HasProgram(2)) {
        menu.SetCommand(kCommandDiagnoseSelvane, common::LoadText(text::kDiagnoseSelvane));
    }
}

TNaprPreobrDBLevel* TPointDBLevel::FindDirection(int direction) {
    EnsureChildren();
    for (int i = 0; i < ChildCount(); ++i) {
        auto* napr = dynamic_cast<TNaprPreobrDBLevel*>(ChildAt(i));
        if (napr != nullptr && napr->GetDirectionNumber() == direction) {
            // The first child with that direction number decides: if its channel is unused the
            // result is null, and later children are not looked at.
            return napr->ChannelInUse() ? napr : nullptr;
        }
    }
    return nullptr;
}

bool TPointDBLevel::ShowExpertSystemInfo() {
    IArchiveDialogs* dialogs = kinds::DialogsOf(*this);
    // With no dialogs registered, the request reports true.
    return dialogs != nullptr ? dialogs->ShowInfo(*this, 2) : true;
}

}  // namespace velmar::archive

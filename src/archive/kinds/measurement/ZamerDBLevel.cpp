/*
 * Builds the node of one measurement file and answers lookups and technological-parameter queries
 * for it. ReadContents opens the file once and collects header, parameters and description into
 * Contents, handing the path back. The private constructor turns Contents into node state, so both
 * public constructors share one read. LoadChildren reopens and holds the file while point,
 * own-channel and marker children are made. FindChannel maps a file channel either to a marker
 * child or, through the machine's layout, to FindDirection. TechParam, ShaftSpeedHz and
 * GetTechParams open the file anew on each call.
 */
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/ArchiveOwnTexts.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "archive/TextIds.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/KindSupport.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/measurement/NaprDBLevel.hpp"
#include "archive/kinds/measurement/PointDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/ArchiveDialogs.hpp"
#include "common/ExpertSystem.hpp"
#include "common/StringTable.hpp"
#include "common/codec/DayCount.hpp"
#include "common/codec/Real48.hpp"
#include "common/codec/RecordMoment.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// A damaged or never stamped header shows the program's default date rather than day 0 (30.12.1899).
double MomentOf(const ZamerHeader& header) {
    return common::RecordDayCount(header).value_or(common::kDefaultIniDate);
}

}  // namespace

// Carries everything read from the file across the delegating constructor, because the base class
// needs the path and name before the constructor body runs.
struct TZamerDBLevel::Contents {
    fs::path path;
    std::string name;
    double moment = 0;
    bool readOnly = false;
    int version = TZamerFile::kVersion301;
    common::MeasurementParams params;
    int channels = 0;
    int markers = 0;
    std::int32_t state = kStateNotSet;
};

TZamerDBLevel::Contents TZamerDBLevel::ReadContents(int directoryFd, fs::path&& path) {
    // Everything needed here was read when the file opened; no further access to the file is made. The
    // path goes through the file and on into the node without a copy: a machine may hold thousands.
    TZamerFile file = TZamerFile::OpenFileIn(directoryFd, std::move(path));
    Contents contents;
    const ZamerHeader header = file.GetHeader();
    contents.moment = MomentOf(header);
    // The display name is formatted from the same moment that is stored as the node's date, so
    // name and date agree.
    const common::CivilTime moment = common::DecodeDayCount(contents.moment);
    contents.name = common::FormatText(text::kMeasurementName,
                                       {common::FormatIniDate(moment), common::FormatIniTime(moment)});
    contents.readOnly = file.IsReadOnly();
    contents.version = file.Version();
    contents.params = file.GetParams();
    const ZamerDescription description = file.GetDescription();
    contents.channels = description.channelCount;
    // The last this many channels are markers; a count beyond the channels would leave none regular and
    // name channels that do not exist.
    contents.markers = std::min<int>(description.markerChannelCount, description.channelCount);
    // Stored as 16 bits; "not set" (-1) reads back as 65535.
    contents.state = static_cast<std::int16_t>(description.state);
    // The path is taken back from the file only after every read, since the file holds it until
    // then.
    contents.path = std::move(file).TakePath();
    return contents;
}

// The file is read first; its path comes back with what was read and moves on into the node.
TZamerDBLevel::TZamerDBLevel(ArchiveContext& context, TDBLevel* parent, fs::path file)
    : TZamerDBLevel(context, parent, ReadContents(AT_FDCWD, std::move(file))) {}

// Same as the path constructor, except that the file is opened relative to directoryFd; the other
// constructor passes AT_FDCWD, the current directory.
TZamerDBLevel::TZamerDBLevel(ArchiveContext& context, TDBLevel* parent, int directoryFd, fs::path file)
    : TZamerDBLevel(context, parent, ReadContents(directoryFd, std::move(file))) {}

// regularChannels_ is the channel count minus the already cut marker count. For example, 10
// channels and 12 markers give 10 markers and 0 regular channels, while 16 and 2 give 14 regular
// channels.
TZamerDBLevel::TZamerDBLevel(ArchiveContext& context, TDBLevel* parent, Contents&& contents)
    : TDateTimeDBLevel(context, parent, std::move(contents.path), contents.name),
      version_(contents.version),
      regularChannels_(contents.channels - contents.markers),
      markerChannels_(contents.markers),
      params_(contents.params) {
    SetDateTime(contents.moment);
    SetReadOnly(contents.readOnly);
    // Called through the base class, so building a node does not make the machine recompute its
    // state the way the override would.
    TDateTimeDBLevel::SetState(contents.state);
    SetLevel(kLevelMeasurement, kLevelKindPlain);
    // A read-only file gets its own flag set.
    SetFlags(contents.readOnly ? kReadOnlyFlags : kFlags);
    SetIconKey("ZAM");
    // A program the machine provides stays on for this measurement only when the measurement's
    // parameters meet that slot's requirements; slots the machine lacks stay off.
    common::ProgramSet programs = Programs();
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        if (programs.test(static_cast<std::size_t>(slot)) &&
            !common::MatchesRequirements(params_, common::SlotRequirements(slot))) {
            programs.reset(static_cast<std::size_t>(slot));
        }
    }
    SetPrograms(programs);
    // Only a writable file of version 301 enables the node; otherwise IsWritable is false and the
    // editing commands are neither offered nor run.
    SetEnabled(version_ == TZamerFile::kVersion301 && !contents.readOnly);
    runUpConvertible_ = common::MatchesRequirements(params_, common::RunUpRequirements());
}

TAgregatDBLevel* TZamerDBLevel::Machine() const {
    // Null when the measurement is not below a machine node.
    return dynamic_cast<TAgregatDBLevel*>(FindAncestor(kLevelMachine));
}

void TZamerDBLevel::LoadChildren() {
    TDateTimeDBLevel::LoadChildren();
    // An EFailOpenFile leaves only the base class's children.
    std::optional<TZamerFile> file;
    try {
        file.emplace(TZamerFile::OpenFile(GetPath()));
        // Held while the children are made; each TNaprDBLevel reads its channel record through
        // this open file.
        file->Hold();
    } catch (const EFailOpenFile&) {
        return;
    }
    ArchiveContext& context = Context();
    const fs::path& path = GetPath();
    // Without a machine there are no points or own channels, only the marker children below.
    if (const TAgregatDBLevel* machine = Machine()) {
        for (int point = 1; point <= machine->PointCount(); ++point) {
            ChannelInfo info;
            // Only point-only records become point nodes; their direction children come later,
            // from TPointDBLevel::LoadChildren.
            if (machine->GetPointInfo(point, -1, info) && info.pointOnly) {
                kinds::AddChildSkippingFailures(
                    *this, [&] { return MakeNode<TPointDBLevel>(context, this, path, point); });
            }
        }
        for (int channel = 1; channel <= machine->GetChannelCount(); ++channel) {
            ChannelInfo info;
            // Channels with point 0 belong to the measurement directly and become direction
            // children here.
            if (machine->GetChannelInfo(channel, info) && !info.pointOnly && info.point == 0) {
                kinds::AddChildSkippingFailures(*this, [&] {
                    return MakeNode<TNaprDBLevel>(context, this, path, DirectionRef{0, info.direction, 0},
                                                  &*file);
                });
            }
        }
    }
    // Marker children are numbered 1 to markerChannels_, matching the marker channels at the end
    // of the file; FindChannel relies on this numbering.
    for (int marker = 1; marker <= markerChannels_; ++marker) {
        kinds::AddChildSkippingFailures(*this, [&] {
            return MakeNode<TNaprDBLevel>(context, this, path, DirectionRef::Marker(marker), &*file);
        });
    }
}

void TZamerDBLevel::FillCommandMenu(CommandMenu& menu) {
    TDateTimeDBLevel::FillCommandMenu(menu);
    menu.SetCommand(kCommandViewSignals, common::LoadText(text::kViewSignals));
    if (IsWritable()) {
        menu.SetCommand(kCommandDeleteMeasurement, common::LoadText(text::kDeleteMeasurement));
        menu.SetCommand(kCommandLongNote, common::LoadText(text::kLongNote));
        menu.SetCommand(kCommandEditTechParams, common::LoadText(text::kEditTechParams));
    }
    // The program's own diagnosis reads any vibration measurement, so it asks its machine, not the
    // requirement record a measurement is matched against.
    const TAgregatDBLevel* machine = Machine();
    // Offered for slot 8 of the measurement or for the machine's diagnosis slot, even when the
    // measurement itself lacks that slot.
    if (HasProgram(8) || (machine != nullptr && machine->HasProgram(common::kDiagnosisSlot))) {
        menu.SetCommand(kCommandDiagnose, common::LoadText(text::kDiagnose));
    }
    menu.SetCommand(kCommandShowInfo1, common::LoadText(text::kViewRms));
    // A run-up needs matching parameters and at least one marker channel; ExecuteCommand checks
    // the same again before running.
    if (runUpConvertible_ && MarkerChannelCount() > 0) {
        menu.SetCommand(kCommandMakeRunUp, ArchiveText(text::kMakeRunUp));
    }
}

RefreshCode TZamerDBLevel::ExecuteCommand(int& command) {
    switch (command) {
        case kCommandOpen:
            // Each listed command loads the children first and then runs only if its condition
            // still holds; the editing commands need IsWritable.
            EnsureChildren();
            return kinds::RunWindowCommand(*this, command);
        case kCommandEditTechParams:
        case kCommandRenameToo:
        case kCommandLongNote:
            EnsureChildren();
            return IsWritable() ? kinds::RunWindowCommand(*this, command) : RefreshCode::None;
        case kCommandMakeRunUp:
            EnsureChildren();
            return runUpConvertible_ && MarkerChannelCount() > 0 ? kinds::RunWindowCommand(*this, command)
                                                                 : RefreshCode::None;
        case kCommandDiagnose:
            // The program's own diagnosis window where one is registered.
            EnsureChildren();
            return kinds::RunWindowCommand(*this, command);
        default:
            return TDateTimeDBLevel::ExecuteCommand(command);
    }
}

std::string TZamerDBLevel::GetPromptText(int prompt) const {
    if (prompt == kPromptDelete) {
        return common::LoadText(text::kDeleteMeasurementQuestion);
    }
    return TDateTimeDBLevel::GetPromptText(prompt);
}

bool TZamerDBLevel::ShowInfo(int infoNumber) {
    if (infoNumber == 1) {
        IArchiveDialogs* dialogs = kinds::DialogsOf(*this);
        // With no dialogs registered, the request reports true.
        return dialogs != nullptr ? dialogs->ShowInfo(*this, 1) : true;
    }
    return TDateTimeDBLevel::ShowInfo(infoNumber);
}

bool TZamerDBLevel::ShowExpertSystemInfo() {
    IArchiveDialogs* dialogs = kinds::DialogsOf(*this);
    return dialogs != nullptr ? dialogs->ShowInfo(*this, 2) : true;
}

void TZamerDBLevel::SetState(std::int32_t state) {
    // The machine's state is derived from its measurements, so it is recomputed after each change
    // here.
    TDateTimeDBLevel::SetState(state);
    if (TAgregatDBLevel* machine = Machine()) {
        machine->RecomputeState();
    }
}

void TZamerDBLevel::UpdateMark() {
    TDateTimeDBLevel::UpdateMark();
    // A measurement node is marked busy after every base update.
    SetBusy(true);
}

std::string TZamerDBLevel::GetLevelName(int levelNumber) const {
    // Parts 0 and 1 and the measurement level give this measurement's name; any other part is
    // asked of the parent.
    if (levelNumber == 0 || levelNumber == 1 || levelNumber == kLevelMeasurement) {
        return GetName();
    }
    return Parent() != nullptr ? Parent()->GetLevelName(levelNumber) : std::string();
}

std::string TZamerDBLevel::GetChannelName(int channel, int namePart) const {
    if (namePart == 0 || namePart == 1 || namePart == kLevelMeasurement) {
        return GetName();
    }
    return TDateTimeDBLevel::GetChannelName(channel, namePart);
}

std::string TZamerDBLevel::GetPointDirectionName(int point, int direction, int namePart) const {
    if (namePart == 0 || namePart == 1 || namePart == kLevelMeasurement) {
        return GetName();
    }
    return TDateTimeDBLevel::GetPointDirectionName(point, direction, namePart);
}

TNaprPreobrDBLevel* TZamerDBLevel::FindDirection(int point, int direction) {
    EnsureChildren();
    TNaprPreobrDBLevel* found = nullptr;
    // Stops at the first hit. Direct children match on point and a nonzero direction, so marker
    // children never match here. A point child delegates the search, and if it finds nothing the
    // loop goes on with later children.
    for (int i = 0; i < ChildCount() && found == nullptr; ++i) {
        TDBLevel* child = ChildAt(i);
        if (auto* napr = dynamic_cast<TNaprPreobrDBLevel*>(child)) {
            if (napr->GetPointNumber() == point && napr->GetDirectionNumber() == direction &&
                direction != 0) {
                found = napr;
            }
        } else if (auto* pointNode = dynamic_cast<TPointDBLevel*>(child)) {
            if (pointNode->PointNumber() == point) {
                found = pointNode->FindDirection(direction);
            }
        }
    }
    // A direction that is found but whose channel is unused gives null too.
    return found != nullptr && found->ChannelInUse() ? found : nullptr;
}

TNaprPreobrDBLevel* TZamerDBLevel::FindChannel(int channel) {
    // Marker channels follow the regular ones: with 12 regular channels and 2 markers, channels 13
    // and 14 map to markers 1 and 2.
    if (channel > regularChannels_ && channel <= regularChannels_ + markerChannels_) {
        EnsureChildren();
        for (int i = 0; i < ChildCount(); ++i) {
            auto* napr = dynamic_cast<TNaprPreobrDBLevel*>(ChildAt(i));
            if (napr != nullptr && napr->MarkerNumber() == channel - regularChannels_) {
                // The first child with that marker number decides; an unused one gives null
                // without looking further.
                return napr->ChannelInUse() ? napr : nullptr;
            }
        }
        return nullptr;
    }
    const TAgregatDBLevel* machine = Machine();
    int point = 0;
    int direction = 0;
    // Every other channel goes through the machine's layout, and a channel it cannot map gives
    // null.
    if (machine == nullptr || !machine->ChannelToPointDirection(channel, point, direction)) {
        return nullptr;
    }
    return FindDirection(point, direction);
}

std::optional<double> TZamerDBLevel::TechParam(int k) const {
    // Values of k outside 1 to 50 give none without touching the file.
    if (k < 1 || k > kTechParamCount) {
        return std::nullopt;
    }
    try {
        // Opened anew on each call; a file that cannot be opened gives none.
        TZamerFile file = TZamerFile::OpenFile(GetPath());
        return file.GetTechParam(kTechParamFirstId + k - 1);
    } catch (const EFailOpenFile&) {
        return std::nullopt;
    }
}

std::optional<double> TZamerDBLevel::ShaftSpeedHz(int k) const {
    if (k < 1 || k > 3) {
        return std::nullopt;
    }
    constexpr double kSecondsPerMinute = 60.0;
    const std::optional<double> recorded = TechParam(k);
    // A recorded 0 counts as not recorded. For example, 3000 recorded gives 50 Hz, while a
    // recorded 0 falls back to the passport's speed k.
    if (recorded && *recorded != 0) {
        return *recorded / kSecondsPerMinute;
    }
    const TAgregatDBLevel* machine = Machine();
    if (machine == nullptr || machine->Passport() == nullptr) {
        return std::nullopt;
    }
    const std::optional<double> rpm = machine->Passport()->ShaftSpeedRpm(k);
    if (!rpm) {
        return std::nullopt;
    }
    return *rpm / kSecondsPerMinute;
}

TZamerDBLevel::TechParamRecord TZamerDBLevel::GetTechParams() const {
    TechParamRecord record{};
    try {
        TZamerFile file = TZamerFile::OpenFile(GetPath());
        file.Hold();
        for (int k = 1; k <= kTechParamCount; ++k) {
            const double value = file.GetTechParam(kTechParamFirstId + k - 1).value_or(0.0);
            // Parameter k takes the 6 bytes at offset 6*(k-1), so parameter 1 sits at 0 and
            // parameter 50 at 294, ending at 300 where the comment starts; missing ones are
            // written as 0.
            common::DoubleToReal48(value, record.data() + 6 * static_cast<std::size_t>(k - 1));
        }
        const ZamerDescription description = file.GetDescription();
        // The comment runs to its first zero byte, or to the end of the array if it has none.
        const auto end = std::find(description.comment.begin(), description.comment.end(), std::uint8_t{0});
        const std::size_t length =
            std::min<std::size_t>(static_cast<std::size_t>(end - description.comment.begin()),
                                  kTechParamRecordSize - kTechParamCommentOffset - 1);
        // The length is capped at 351 - 300 - 1 = 50, the room left after the length byte.
        record[kTechParamCommentOffset] = static_cast<std::uint8_t>(length);
        std::memcpy(record.data() + kTechParamCommentOffset + 1, description.comment.data(), length);
        file.Release();
    } catch (const EFailOpenFile&) {
        // An open failure leaves a fully zeroed record, even if part of it was already filled.
        record.fill(0);
    }
    return record;
}

}  // namespace velmar::archive

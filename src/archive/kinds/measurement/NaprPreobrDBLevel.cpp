/*
 * Builds the nodes for one channel of a measurement file: a direction node, and the transformed
 * nodes derived from it. The file constructor maps the point and direction, or the marker, to a
 * channel number in ReadChannel. It reads that channel's record into the header and transform
 * parameters and picks the icon from the kind. A channel number of 0 or an unused channel leaves
 * the header unset. CreateTransform builds on the base transform and wraps its result in a node
 * made by the copying constructor, so the channel identity carries over. Compare orders siblings
 * by direction, with marker channels last.
 */
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

#include "archive/TextIds.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/KindSupport.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/codec/DayCount.hpp"
#include "common/codec/RecordMoment.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// For this kind, the element count is the number of doubles divided by four.
constexpr std::int32_t kKindHarmonics = 64;

// The parent's point-direction name, with part 11; without a parent the name is empty.
std::string DirectionName(const TDBLevel* parent, const DirectionRef& ref) {
    return parent != nullptr ? parent->GetPointDirectionName(ref.point, ref.direction, 11) : std::string();
}

// Marker channels sort after the numbered directions.
int OrderKey(int direction) {
    // Direction 0 is a marker channel.
    return direction == 0 ? INT_MAX : direction;
}

}  // namespace

// Kinds 4, 8, 16, 32 and 256 share the spectrum icon, and any unlisted kind gets NAPR_NONE.
std::string DirectionIconKey(std::int32_t kind) {
    switch (kind) {
        case 1:
            return "NAPR_SKZ";
        case 2:
            return "NAPR_SIGN";
        case 4:
        case 8:
        case 16:
        case 32:
        case 256:
            return "NAPR_SPECTR";
        case 64:
            return "NAPR_GARM";
        case 128:
            return "NAPR_KEPSTR";
        case 512:
            return "NAPR_ENV";
        default:
            return "NAPR_NONE";
    }
}

// An unreadable record moment gives 0, and only the low byte of the flags is kept.
TDataHeader HeaderFromChannel(const TChannelRecord& record, std::int64_t dataSize) {
    TDataHeader header;
    header.Kind = record.kind;
    header.Quantity = static_cast<std::int32_t>(record.quantity);
    header.RecordedAt = common::RecordDayCount(record).value_or(0.0);
    header.Rms = record.rms;
    header.Peak = record.peak;
    header.PhaseShift = record.phaseShift;
    header.XStart = record.firstX;
    header.XEnd = record.lastX;
    header.XStep = record.step;
    header.Flags = static_cast<std::uint8_t>(record.flags & 0xFF);
    header.PhaseShift2 = record.phaseShift2;
    header.Carried75 = record.carriedReal;
    // The count follows from the values the file really holds as doubles (six-byte harmonics of old files
    // included), so that the header and the buffer the data are read into always agree.
    const std::int64_t elements = dataSize > 0 ? dataSize / static_cast<std::int64_t>(sizeof(double)) : 0;
    // For example, 6400 bytes give 800 doubles: 200 for harmonics, then 100 if the data come in
    // pairs. A size of zero or less gives 0.
    std::int64_t count = header.Kind == kKindHarmonics ? elements / 4 : elements;
    if (header.HasPairs()) {
        count /= 2;
    }
    // The count is capped at kMaxDataPoints, which also keeps it within int32.
    header.Count = static_cast<std::int32_t>(std::min<std::int64_t>(count, kMaxDataPoints));
    return header;
}

// The public constructor makes a derived-level node; TNaprDBLevel passes its own level through the
// second constructor.
TNaprPreobrDBLevel::TNaprPreobrDBLevel(ArchiveContext& context, TDBLevel* parent, const fs::path& file,
                                       DirectionRef ref, TZamerFile* openFile)
    : TNaprPreobrDBLevel(context, parent, file, ref, openFile, kLevelDerived) {}

TNaprPreobrDBLevel::TNaprPreobrDBLevel(ArchiveContext& context, TDBLevel* parent, const fs::path& file,
                                       DirectionRef ref, TZamerFile* openFile, int levelNumber)
    : TFileDBLevel(context, parent, file, DirectionName(parent, ref)), ref_(ref) {
    SetLevel(levelNumber, kLevelKindPlain);
    SetFlags(0);
    // The file is opened here only when no open file was handed in, and it is held while the
    // channel is read.
    if (openFile != nullptr) {
        ReadChannel(*openFile);
    } else {
        TZamerFile own = TZamerFile::OpenFile(file);
        own.Hold();
        ReadChannel(own);
        own.Release();
    }
    // The icon is picked from the header's kind, which ReadChannel leaves unset for channel 0 or
    // an unused channel.
    SetIconKey(DirectionIconKey(GetHeader().Kind));
}

// Used for transforms: it copies the source's path, name, channel, in-use state and phase
// response. The header comes later, from AssignFrom in CreateTransform.
TNaprPreobrDBLevel::TNaprPreobrDBLevel(ArchiveContext& context, TDBLevel* parent,
                                       const TNaprPreobrDBLevel& source, DerivedFrom)
    : TFileDBLevel(context, parent, source.GetPath(), source.GetName()),
      ref_(source.ref_),
      channel_(source.channel_),
      inUse_(source.inUse_),
      phaseResponse_(source.phaseResponse_) {
    SetLevel(kLevelDerived, kLevelKindPlain);
    SetFlags(0);
}

// The counts come from the measurement ancestor when there is one, or else from the file's
// description, with markers capped at the channel count. Marker m maps to channel regular + m; for
// example, 6 regular channels and marker 2 give channel 8.
void TNaprPreobrDBLevel::ReadChannel(TZamerFile& file) {
    int regular = 0;
    int markers = 0;
    if (const auto* zamer = dynamic_cast<const TZamerDBLevel*>(FindAncestor(kLevelMeasurement))) {
        regular = zamer->RegularChannelCount();
        markers = zamer->MarkerChannelCount();
    } else {
        const ZamerDescription description = file.GetDescription();
        markers = std::min<int>(description.markerChannelCount, description.channelCount);
        regular = description.channelCount - markers;
    }
    if (ref_.direction == 0) {
        // A marker outside 1..markers cannot be mapped and raises EFailOpenFile.
        if (ref_.marker < 1 || ref_.marker > markers) {
            throw EFailOpenFile(common::LoadText(text::kBadMarker));
        }
        channel_ = regular + ref_.marker;
    } else {
        channel_ = Parent() != nullptr ? Parent()->GetChannelNumber(ref_.point, ref_.direction) : 0;
        // The machine may know more channels than this file holds.
        if (channel_ > regular || channel_ < 0) {
            channel_ = 0;
        }
    }
    // Channel 0 means no channel: inUse_ stays false and no header is set.
    if (channel_ == 0) {
        return;
    }
    const TChannelRecord record = file.GetChannel(channel_);
    inUse_ = record.IsInUse();
    if (!inUse_) {
        return;
    }
    const TDataHeader header = HeaderFromChannel(record, file.ChannelDataSize(channel_));
    SetHeader(header);
    // The transform parameters start as the channel's own kind and quantity, marked valid.
    TransformParams params;
    params.Valid = 1;
    params.TargetKind = header.Kind;
    params.TargetQuantity = header.Quantity;
    SetTransformParams(params);
    // The phase response is optional. Up to the size of PhaseResponse is copied, with the rest
    // left zero, and an empty block leaves phaseResponse_ unset.
    if (std::optional<std::vector<std::uint8_t>> block =
            file.ReadChannelBlock(channel_, kChannelBlockPhaseResponse)) {
        if (!block->empty()) {
            PhaseResponse response{};
            std::memcpy(response.data(), block->data(), std::min(block->size(), response.size()));
            phaseResponse_ = response;
        }
    }
}

// Nodes are ordered by level kind first; only two nodes of this class at the same kind are then
// ordered by direction key.
CompareResult TNaprPreobrDBLevel::Compare(const TDBLevel* other) const {
    const CompareResult byLevel = CompareLevelKind(other);
    const auto* napr = dynamic_cast<const TNaprPreobrDBLevel*>(other);
    if (byLevel != CompareResult::Equal || napr == nullptr) {
        return byLevel;
    }
    const int mine = OrderKey(ref_.direction);
    const int theirs = OrderKey(napr->ref_.direction);
    if (mine == theirs) {
        return CompareResult::Equal;
    }
    return mine < theirs ? CompareResult::Less : CompareResult::Greater;
}

std::string TNaprPreobrDBLevel::GetLevelName(int levelNumber) const {
    int part = 0;
    // Levels 0 and 1 map to parts 13 and 14, and 11..14 are passed through unchanged; any other
    // level is asked of the parent.
    if (levelNumber == 0) {
        part = 13;
    } else if (levelNumber == 1) {
        part = 14;
    } else if (levelNumber >= 11 && levelNumber <= 14) {
        part = levelNumber;
    } else {
        return Parent() != nullptr ? Parent()->GetLevelName(levelNumber) : std::string();
    }
    return Parent() != nullptr ? Parent()->GetPointDirectionName(ref_.point, ref_.direction, part)
                               : std::string();
}

void TNaprPreobrDBLevel::FillCommandMenu(CommandMenu& menu) {
    TFileDBLevel::FillCommandMenu(menu);
    // An unused channel gets only the base commands.
    if (!inUse_) {
        return;
    }
    menu.SetCommand(kCommandViewSignals, common::LoadText(text::kViewSignals));
    if (HasProgram(1)) {
        menu.SetCommand(kCommandShowInfo1, common::LoadText(text::kViewRms));
    }
}

RefreshCode TNaprPreobrDBLevel::ExecuteCommand(int& command) {
    if (command == kCommandOpen) {
        // Children are ensured even for an unused channel, which then opens no window.
        EnsureChildren();
        return inUse_ ? kinds::RunWindowCommand(*this, command) : RefreshCode::None;
    }
    return TFileDBLevel::ExecuteCommand(command);
}

bool TNaprPreobrDBLevel::ShowInfo(int infoNumber) {
    // Without a parent this reports true.
    return Parent() != nullptr ? Parent()->ShowInfo(infoNumber) : true;
}

double TNaprPreobrDBLevel::Rms() const {
    // A marker channel reports an RMS of 0.
    return ref_.direction == 0 ? 0.0 : TFileDBLevel::Rms();
}

NodePtr TNaprPreobrDBLevel::CreateTransform(const TransformParams& params) {
    NodePtr converted = TFileDBLevel::CreateTransform(params);
    // A null result from the base means no transform was made.
    if (!converted) {
        return nullptr;
    }
    // The new node's parent is this node, not this node's parent.
    NodePtrOf<TNaprPreobrDBLevel> node(new TNaprPreobrDBLevel(Context(), this, *this, DerivedFrom{}));
    {
        // Nobody shows the new node yet.
        NotificationSuspension quiet(Context());
        node->AssignFrom(converted.get());
    }
    // The transform parameters and icon are taken from the converted node's result after
    // AssignFrom has filled the header.
    node->SetTransformParams(converted->GetTransformParams());
    node->SetIconKey(DirectionIconKey(node->GetHeader().Kind));
    return node;
}

}  // namespace velmar::archive

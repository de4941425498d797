/*
 * Implements the base archive node: every node counts itself in the shared ArchiveContext,
 * inherits expert-system slots from its parent, and answers most questions about names, dates,
 * passports and channels by passing them up the parent chain until a node that knows overrides
 * them. Children are loaded lazily into an owned TChildList and walked through a cursor that skips
 * kinds outside the child filter. Commands from the browser are routed to CreateChild, Rename and
 * ShowInfo. Changes are announced first to the browser and then to attached signal windows, and
 * destruction always goes through Teardown so the Destroyed event is sent before anything is
 * freed.
 */
#include "archive/node/DBLevel.hpp"

#include <algorithm>
#include <utility>

#include "archive/TextIds.hpp"
#include "common/ProgramContext.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/UiPort.hpp"
#include "common/Vocabulary.hpp"

namespace velmar::archive {

namespace {

constexpr std::size_t kMaxIconKeyLength = 15;
constexpr int kBaseHelpContext = 23;

}  // namespace

// Teardown runs before delete, while the object is still whole, so anything dispatched virtually
// during the Destroyed notification reaches the most derived kind; the destructor's own Teardown
// call then returns at once because tornDown_ is already set.
void NodeDeleter::operator()(TDBLevel* node) const noexcept {
    if (node != nullptr) {
        node->Teardown();
        delete node;
    }
}

// A command that is already present only gets its caption replaced and keeps its place in the
// menu; a new command goes to the end.
void CommandMenu::SetCommand(int command, std::string caption) {
    for (MenuCommand& entry : commands_) {
        if (entry.command == command) {
            entry.caption = std::move(caption);
            return;
        }
    }
    commands_.push_back(MenuCommand{command, std::move(caption)});
}

const MenuCommand* CommandMenu::Find(int command) const {
    for (const MenuCommand& entry : commands_) {
        if (entry.command == command) {
            return &entry;
        }
    }
    return nullptr;
}

// The instance number is taken and then incremented, so the first node of a context gets 0 and
// numbers keep rising even after nodes are destroyed.
TDBLevel::TDBLevel(ArchiveContext& context, TDBLevel* parent)
    : context_(context),
      instanceNumber_(context.nextInstanceNumber++),
      parent_(parent),
      childFilter_(context.defaultChildFilter) {
    ++context_.liveNodes;
    if (parent_ != nullptr) {
        // Only the first 32 slots travel down the tree.
        for (std::size_t slot = 0; slot < 32; ++slot) {
            programs_[slot] = parent_->programs_[slot];
        }
        inherited_ = parent_->inherited_;
    }
    // firstSlot is the lowest slot set after inheritance, or 0 when none is set; that slot's
    // registry entry decides the deepest station level, and without a program context the default
    // entry's value is used.
    int firstSlot = 0;
    for (std::size_t slot = 0; slot < programs_.size(); ++slot) {
        if (programs_[slot]) {
            firstSlot = static_cast<int>(slot);
            break;
        }
    }
    deepestStationLevel_ = context_.program != nullptr
                               ? context_.program->registry.Entry(firstSlot).maxStantionLevel
                               : common::ExpertSystemEntry{}.maxStantionLevel;
}

TDBLevel::~TDBLevel() {
    Teardown();
    --context_.liveNodes;
}

// The order matters: the flag stops a second pass, the Destroyed event goes out while views are
// still attached, the views are then dropped so that none is told anything later, and only after
// that are the children freed, each sending its own Destroyed event.
void TDBLevel::Teardown() noexcept {
    if (tornDown_) {
        return;
    }
    tornDown_ = true;
    try {
        Notify(NodeEvent::Destroyed, {});
    } catch (...) {
        // A node goes whatever its windows or kinds think of it.
    }
    views_.clear();
    try {
        FreeChildren();
    } catch (...) {
    }
    readable_ = false;
    // Swapping with an empty vector releases the capacity as well, which clear() would keep.
    std::vector<double>().swap(data_);
    hasHandle_ = false;
    dataSize_ = 0;
}

void TDBLevel::SetLevel(int levelNumber, int levelKind) noexcept {
    // Each value is stored in one byte.
    levelNumber_ = static_cast<std::uint8_t>(levelNumber);
    levelKind_ = static_cast<std::uint8_t>(levelKind);
}

// ---- Identity, icon and state ----------------------------------------------------------------------

std::string TDBLevel::GetIconKey() const {
    return iconKey_;
}

void TDBLevel::SetIconKey(std::string_view key) {
    // The key is cut to kMaxIconKeyLength by common::Utf8Prefix before it is stored.
    iconKey_ = common::Utf8Prefix(key, kMaxIconKeyLength);
}

BitmapHandle TDBLevel::LoadBitmapByName(const std::string& name) const {
    // The request climbs to the root; a base node with no parent answers with handle 0.
    return parent_ != nullptr ? parent_->LoadBitmapByName(name) : BitmapHandle{0};
}

BitmapHandle TDBLevel::GetBitmap() const {
    const std::string name = GetIconName();
    // An empty icon name gives handle 0 without asking any ancestor.
    return name.empty() ? BitmapHandle{0} : LoadBitmapByName(name);
}

// Builds the key plus suffixes: for example key "PUMP" with state kStateRed and the mark set gives
// "PUMP_R_M"; an unknown state adds nothing, and an empty key stays empty whatever the state or
// mark.
std::string TDBLevel::GetIconName() const {
    std::string name = GetIconKey();
    if (name.empty()) {
        return name;
    }
    switch (GetState()) {
        case kStateGreen:
            name += "_G";
            break;
        case kStateYellow:
            name += "_Y";
            break;
        case kStateRed:
            name += "_R";
            break;
        case kStateBlue:
            name += "_B";
            break;
        default:
            break;
    }
    if (marked_) {
        name += "_M";
    }
    return name;
}

bool TDBLevel::IsProgramSetEmpty(const common::ProgramSet& set) const {
    return parent_ != nullptr ? parent_->IsProgramSetEmpty(set) : true;
}

bool TDBLevel::HasNoUsableSlot(const common::ProgramSet& set) noexcept {
    // Slot 0 is skipped, so a set with only bit 0 counts as having no usable slot.
    for (int slot = 1; slot <= common::kExpertSystemSlots; ++slot) {
        if (set.test(static_cast<std::size_t>(slot))) {
            return false;
        }
    }
    return true;
}

bool TDBLevel::HasProgram(int slot) const {
    // Only slots 0 .. 31 are answered; any other slot returns false even if its bit is set.
    return slot >= 0 && slot <= 31 && programs_.test(static_cast<std::size_t>(slot));
}

std::uint16_t TDBLevel::GetFlags() const {
    return flags_;
}

bool TDBLevel::HasFlag16() const {
    return (GetFlags() & kFlag16) != 0;
}

bool TDBLevel::HasFlag32() const {
    return (GetFlags() & kFlagViewable) != 0;
}

std::int32_t TDBLevel::GetState() const {
    return state_;
}

void TDBLevel::SetState(std::int32_t state) {
    state_ = state;
}

int TDBLevel::GetLevelNumber() const {
    return levelNumber_;
}

int TDBLevel::GetLevelKind() const {
    return levelKind_;
}

std::string TDBLevel::GetName() const {
    return {};
}

std::string TDBLevel::GetLevelName(int levelNumber) const {
    if (levelNumber == 0) {
        return GetName();
    }
    return parent_ != nullptr ? parent_->GetLevelName(levelNumber) : std::string();
}

std::string TDBLevel::GetChannelName(int channel, int namePart) const {
    return parent_ != nullptr ? parent_->GetChannelName(channel, namePart) : std::string();
}

std::string TDBLevel::GetPointDirectionName(int point, int direction, int namePart) const {
    return parent_ != nullptr ? parent_->GetPointDirectionName(point, direction, namePart) : std::string();
}

std::string TDBLevel::LevelWord(int levelNumber, int wordCase, bool keepCase, bool plural) const {
    if (context_.program == nullptr) {
        return {};
    }
    return common::LevelWord(context_.program->registry, programs_, levelNumber, wordCase, keepCase, plural);
}

double TDBLevel::GetDateTime() const {
    // A date of 0 means unset, so the nearest ancestor with a nonzero date supplies it, and the
    // root falls back to 0.0.
    if (dateTime_ != 0) {
        return dateTime_;
    }
    return parent_ != nullptr ? parent_->GetDateTime() : 0.0;
}

bool TDBLevel::IsEnabled() const {
    // A node counts as enabled only when it and every ancestor are enabled.
    return enabled_ && (parent_ == nullptr || parent_->IsEnabled());
}

void TDBLevel::UpdateMark() {
    busy_ = false;
}

// ---- Operations offered to the user ------------------------------------------------------------------

bool TDBLevel::CanOperate10() const {
    return true;
}

bool TDBLevel::CanOperate11() const {
    return true;
}

bool TDBLevel::CanOperate12(int) const {
    return true;
}

CreateResult TDBLevel::CreateChild(int) {
    return CreateResult::NotCreated;
}

RenameResult TDBLevel::Rename() {
    return RenameResult::NotRenamed;
}

RefreshCode TDBLevel::ExecuteCommand(int& command) {
    // The children are loaded before any command runs, so CreateChild and Rename work against a
    // filled list.
    EnsureChildren();
    const auto created = [this](int levelNumber) {
        return CreateChild(levelNumber) == CreateResult::Created ? RefreshCode::Children : RefreshCode::None;
    };
    // Rename commands 1 .. 5 and 219 all go to the same Rename; only a successful rename asks the
    // browser to redraw the node itself.
    if ((command >= kCommandRenameFirst && command <= kCommandRenameLast) || command == kCommandRenameToo) {
        return Rename() == RenameResult::Renamed ? RefreshCode::Self : RefreshCode::None;
    }
    if (command >= kCommandCreateStationFirst && command <= kCommandCreateStationLast) {
        // Commands 21 .. 25 map onto consecutive levels starting at kLevelFirstStation, one level
        // per command number.
        return created(command - kCommandCreateStationFirst + kLevelFirstStation);
    }
    switch (command) {
        case kCommandCreateMachine:
            return created(10);  // a machine
        case kCommandCreateNothing:
            return created(0);
        case kCommandShowInfo1:
            ShowInfo(1);
            return RefreshCode::None;
        case kCommandShowInfo2:
            ShowInfo(2);
            return RefreshCode::None;
        default:
            return RefreshCode::None;
    }
}

void TDBLevel::FillCommandMenu(CommandMenu& menu) {
    // Every node offers info 2; derived kinds add their own commands to the same menu.
    menu.SetCommand(kCommandShowInfo2, common::LoadText(text::kShowInfo));
}

bool TDBLevel::ShowInfo(int infoNumber) {
    return parent_ != nullptr ? parent_->ShowInfo(infoNumber) : true;
}

bool TDBLevel::EditText(const std::string&, std::string&, int, int, int) {
    return false;
}

std::string TDBLevel::GetPromptText(int) const {
    return {};
}

int TDBLevel::MaxTextLength(int) const {
    return 0;
}

int TDBLevel::HelpContext(int) const {
    // Every page gets the same help context unless a derived kind overrides this.
    return kBaseHelpContext;
}

std::array<std::string, 4> TDBLevel::GetGridCaptions(int maxLength) const {
    std::array<std::string, 4> captions;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // The four captions come from four consecutive text ids starting at kGridVerticalPoints; a
        // maxLength of 0 or less leaves them untrimmed.
        captions[i] = common::LoadText(text::kGridVerticalPoints + static_cast<int>(i));
        if (maxLength > 0) {
            captions[i] = common::Utf8Prefix(captions[i], static_cast<std::size_t>(maxLength));
        }
    }
    return captions;
}

WindowHandle TDBLevel::OwnerWindow() const {
    return parent_ != nullptr ? parent_->OwnerWindow() : nullptr;
}

// ---- Comparison and uniqueness ---------------------------------------------------------------------

CompareResult TDBLevel::Compare(const TDBLevel* other) const {
    return CompareLevelKind(other);
}

// Orders by level number, then by level kind: a node of level 3 is Less than one of level 4, and
// two nodes of equal number and kind are Equal so TChildList keeps them in insertion order. A null
// other is treated as greater than any node.
CompareResult TDBLevel::CompareLevelKind(const TDBLevel* other) const {
    if (other == nullptr) {
        return CompareResult::Less;
    }
    const int number = GetLevelNumber();
    const int otherNumber = other->GetLevelNumber();
    if (number != otherNumber) {
        return number < otherNumber ? CompareResult::Less : CompareResult::Greater;
    }
    const int kind = GetLevelKind();
    const int otherKind = other->GetLevelKind();
    if (kind != otherKind) {
        return kind < otherKind ? CompareResult::Less : CompareResult::Greater;
    }
    return CompareResult::Equal;
}

bool TDBLevel::DiffersFrom(const TDBLevel&) const {
    return true;
}

// Only a different node of the same number and kind can conflict, and the base DiffersFrom answers
// true, so a base node never conflicts.
bool TDBLevel::NoConflictWith(const TDBLevel& other) const {
    if (&other == this || other.GetLevelNumber() != GetLevelNumber() ||
        other.GetLevelKind() != GetLevelKind()) {
        return true;
    }
    return DiffersFrom(other);
}

bool TDBLevel::IsUnique(const TDBLevel& candidate) {
    EnsureChildren();
    for (int i = 0; i < ChildCount(); ++i) {
        const TDBLevel* child = ChildAt(i);
        // Children of kinds outside the child filter are not checked for conflicts.
        if (Visited(child) && !child->NoConflictWith(candidate)) {
            return false;
        }
    }
    return true;
}

Clash TDBLevel::FindNameOrPathClash(const TDBLevel*, std::string_view, const std::filesystem::path&) {
    return Clash::None;
}

TDBLevel* TDBLevel::FindAncestor(int levelNumber) const {
    // Relies on level numbers shrinking toward the root: the climb stops as soon as a node's
    // number falls below the one wanted, e.g. searching level 3 from a level-10 node returns null
    // if the chain jumps from 4 to 2.
    const int own = GetLevelNumber();
    if (own == levelNumber) {
        return const_cast<TDBLevel*>(this);
    }
    if (own < levelNumber || parent_ == nullptr) {
        return nullptr;
    }
    return parent_->FindAncestor(levelNumber);
}

// ---- Children ------------------------------------------------------------------------------------------

void TDBLevel::EnsureChildren() {
    if (!children_) {
        LoadChildren();
    }
}

// The base only creates an empty list; it leaves an existing list untouched.
void TDBLevel::LoadChildren() {
    if (!children_) {
        children_ = std::make_unique<TChildList>();
    }
}

void TDBLevel::FreeChildren() {
    // Out of reach first: a window told of a child's end must not find a half-destroyed list.
    std::unique_ptr<TChildList> list = std::move(children_);
    busy_ = false;
    cursor_ = 0;
    list.reset();
}

// Returns false when the children were never loaded, since there is nothing to compare against.
bool TDBLevel::RereadChildren() {
    if (!children_) {
        return false;
    }
    std::unique_ptr<TChildList> old = std::move(children_);
    const int cursor = cursor_;
    try {
        LoadChildren();
    } catch (...) {
        children_ = std::move(old);
        throw;
    }
    if (!children_) {
        children_ = std::move(old);
        return false;
    }
    std::unique_ptr<TChildList> fresh = std::move(children_);
    children_ = std::make_unique<TChildList>();
    bool changed = false;
    // In the fresh order, each old node that still stands for the same thing takes its fresh twin's place;
    // an old node matches once, so that siblings of one name pair off in order.
    while (fresh->Count() > 0) {
        // Nodes are taken from the front, so fresh siblings are matched in their fresh order.
        NodePtr node = fresh->Take(fresh->At(0));
        bool kept = false;
        for (int j = 0; j < old->Count(); ++j) {
            TDBLevel* candidate = old->At(j);
            if (candidate != nullptr && candidate->SameStorageAs(*node)) {
                // Assigning the old twin destroys the fresh duplicate; the kept old node brings
                // along its loaded children and attached windows.
                node = old->Take(candidate);
                kept = true;
                break;
            }
        }
        changed = changed || !kept;
        node->parent_ = this;
        children_->AddDBLevel(std::move(node));
    }
    // Example: old {A, B} and fresh {A, C}: A is kept, C counts as new and B is left over, so the
    // result is true. Identical lists give false.
    changed = changed || old->Count() > 0;
    // The cursor keeps its position where possible: a cursor of 5 over a new list of 3 becomes 2,
    // and an empty list gives 0.
    cursor_ = std::min(cursor, std::max(0, children_->Count() - 1));
    // The nodes left over are gone from the disk; their windows learn it as they are destroyed, with the
    // new list already in place.
    old.reset();
    return changed;
}

// Two nodes stand for the same stored item when level number, level kind and name all match.
bool TDBLevel::SameStorageAs(const TDBLevel& other) const {
    return other.GetLevelNumber() == GetLevelNumber() && other.GetLevelKind() == GetLevelKind() &&
           other.GetName() == GetName();
}

int TDBLevel::AddChild(NodePtr child) {
    if (!child) {
        return -1;
    }
    // Any failure, including an exception while loading the children, is reported as -1; the child
    // is then destroyed with the NodePtr.
    try {
        EnsureChildren();
        if (!children_) {
            return -1;
        }
        child->parent_ = this;
        return children_->AddDBLevel(std::move(child));
    } catch (...) {
        return -1;
    }
}

int TDBLevel::ChildCount() const noexcept {
    return children_ ? children_->Count() : 0;
}

TDBLevel* TDBLevel::ChildAt(int index) const noexcept {
    return children_ ? children_->At(index) : nullptr;
}

bool TDBLevel::Visited(const TDBLevel* child) const noexcept {
    if (child == nullptr) {
        return false;
    }
    const int kind = child->GetLevelKind();
    // Kinds outside 0 .. 15 are never visited; with the default filter 0x01FF only kinds 0 .. 8
    // are.
    return kind >= 0 && kind <= 15 && ((childFilter_ >> kind) & 1u) != 0;
}

TDBLevel* TDBLevel::FirstChild() {
    EnsureChildren();
    cursor_ = 0;
    // Moves forward past children the filter hides; if none is visited the cursor ends at
    // ChildCount() and null is returned.
    while (cursor_ < ChildCount() && !Visited(ChildAt(cursor_))) {
        ++cursor_;
    }
    return CurrentChild();
}

TDBLevel* TDBLevel::LastChild() {
    EnsureChildren();
    cursor_ = ChildCount() - 1;
    while (cursor_ >= 0 && !Visited(ChildAt(cursor_))) {
        --cursor_;
    }
    return CurrentChild();
}

TDBLevel* TDBLevel::NextChild(int step) {
    const int count = ChildCount();
    const long long target = static_cast<long long>(cursor_) + step;
    // Clamping to -1 .. count keeps the cursor in range even for huge steps: from 2 with step -5
    // the cursor becomes -1 and null is returned. A step of 0 stays put when the current child is
    // visited, otherwise moves forward.
    cursor_ = static_cast<std::int32_t>(std::clamp<long long>(target, -1, count));
    if (step >= 0) {
        while (cursor_ < count && !Visited(ChildAt(cursor_))) {
            ++cursor_;
        }
    } else {
        while (cursor_ >= 0 && !Visited(ChildAt(cursor_))) {
            --cursor_;
        }
    }
    return CurrentChild();
}

TDBLevel* TDBLevel::CurrentChild() const {
    return ChildAt(cursor_);
}

bool TDBLevel::ChildCursorOut() const {
    return cursor_ < 0 || cursor_ >= ChildCount();
}

bool TDBLevel::ChildCursorOut2() const {
    return ChildCursorOut();
}

std::uint16_t TDBLevel::SetChildFilter(std::uint16_t kinds) {
    // Returns the previous filter so a caller can put it back afterwards.
    return std::exchange(childFilter_, kinds);
}

// ---- Deletion ----------------------------------------------------------------------------------------

DeleteResult TDBLevel::DeleteChild(TDBLevel& child) {
    if (!children_ || children_->IndexOf(&child) < 0) {
        return DeleteResult::NotFound;
    }
    // Only nodes whose level number is at most kDeepestStoredLevel have storage to remove; deeper
    // nodes are just dropped from the list.
    if (child.GetLevelNumber() <= kDeepestStoredLevel) {
        bool removed = false;
        try {
            removed = child.DeleteStorage();
        } catch (...) {
            // An exception from DeleteStorage counts as a failed removal.
            removed = false;
        }
        if (!removed) {
            // Dropping the node anyway would report a success and bring it back at the next refresh.
            return DeleteResult::StorageKept;
        }
    }
    if (children_) {
        // The node leaves the list before it is destroyed, so its Destroyed notification finds the
        // list already without it.
        NodePtr taken = children_->Take(&child);
        taken.reset();
    }
    return DeleteResult::Deleted;
}

DeleteResult TDBLevel::ConfirmDeleteChild(TDBLevel& child) {
    if (!children_ || children_->IndexOf(&child) < 0) {
        return DeleteResult::NotFound;
    }
    // Without a user interface the question cannot be asked, so nothing is deleted.
    if (context_.ui == nullptr) {
        return DeleteResult::Declined;
    }
    const int answer =
        context_.ui->MessageDialog(child.GetPromptText(kPromptDelete), common::DialogType::Confirmation,
                                   common::kButtonYes | common::kButtonNo);
    if (answer != common::kResultYes) {
        return DeleteResult::Declined;
    }
    return DeleteChild(child);
}

bool TDBLevel::DeleteStorage() {
    return true;
}

// ---- Views and notification ------------------------------------------------------------------------------

void TDBLevel::AttachView(INodeView* view) {
    // Null and already attached views are ignored, so a view is told each event at most once.
    if (view != nullptr && IndexOfView(view) < 0) {
        views_.push_back(view);
    }
}

void TDBLevel::DetachView(INodeView* view) {
    const auto it = std::find(views_.begin(), views_.end(), view);
    if (it != views_.end()) {
        views_.erase(it);
    }
}

int TDBLevel::IndexOfView(const INodeView* view) const {
    const auto it = std::find(views_.begin(), views_.end(), view);
    return it == views_.end() ? -1 : static_cast<int>(it - views_.begin());
}

void TDBLevel::BeforeNotify(NodeEvent, std::string_view) {}

void TDBLevel::Notify(NodeEvent event, std::string_view text) {
    BeforeNotify(event, text);
    NotifyViews(event, text);
}

void TDBLevel::NotifyViews(NodeEvent event, std::string_view text) {
    // The end of a node is told even while notifications are held back: a window left holding a pointer
    // to a destroyed node would crash at its next paint.
    if (context_.notificationsSuspended && event != NodeEvent::Destroyed) {
        return;
    }
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(notifyDepth_);
    if (context_.browser != nullptr) {
        try {
            // The browser hears every event first, before any window; its exceptions are swallowed
            // so the windows are still told.
            context_.browser->OnNodeEvent(*this, event, text);
        } catch (...) {
        }
    }
    if (!views_.empty()) {
        // Views detach themselves (or others) while being told; each is told only while still attached.
        const std::vector<INodeView*> snapshot = views_;
        for (INodeView* view : snapshot) {
            if (IndexOfView(view) < 0) {
                continue;
            }
            try {
                // Only views that report themselves as signal windows receive the event.
                if (view->IsSignalWindow()) {
                    view->OnNodeEvent(*this, event, text);
                }
            } catch (...) {
            }
        }
    }
    if (event == NodeEvent::Renamed) {
        // Windows below show the ancestor's name in their captions, whether or not this node has a window.
        for (int i = 0; i < ChildCount(); ++i) {
            if (TDBLevel* child = ChildAt(i)) {
                // Children are reached through NotifyViews directly, so their BeforeNotify is not
                // called; only children already loaded are reached.
                child->NotifyViews(event, text);
            }
        }
    }
}

// ---- Machine and channel information ---------------------------------------------------------------------

std::string TDBLevel::GetPassportFileName() const {
    // The root answers "None.Psp" when no node on the way names a passport.
    return parent_ != nullptr ? parent_->GetPassportFileName() : std::string("None.Psp");
}

bool TDBLevel::GetPassport(PassportRecord& record) const {
    // The record is zeroed first, so it stays all zeros when no ancestor supplies a passport.
    record.fill(0);
    return parent_ != nullptr ? parent_->GetPassport(record) : false;
}

double TDBLevel::GetMachineValue() const {
    return parent_ != nullptr ? parent_->GetMachineValue() : 0.0;
}

void TDBLevel::SetMachineValues(int first, int second) {
    if (parent_ != nullptr) {
        parent_->SetMachineValues(first, second);
    }
}

int TDBLevel::GetChannelCount() const {
    return parent_ != nullptr ? parent_->GetChannelCount() : 0;
}

bool TDBLevel::GetChannelInfo(int channel, ChannelInfo& info) const {
    return parent_ != nullptr ? parent_->GetChannelInfo(channel, info) : false;
}

bool TDBLevel::GetPointInfo(int point, int direction, ChannelInfo& info) const {
    return parent_ != nullptr ? parent_->GetPointInfo(point, direction, info) : false;
}

int TDBLevel::GetChannelNumber(int point, int direction) const {
    return parent_ != nullptr ? parent_->GetChannelNumber(point, direction) : 0;
}

int TDBLevel::GetPointNumber() const {
    return 0;
}

int TDBLevel::GetDirectionNumber() const {
    return 0;
}

// ---- Units of the data ------------------------------------------------------------------------------------

std::string TDBLevel::GetXUnitText() const {
    // Kinds 2, 128 and 512 are labelled in seconds and 4, 8, 16, 32, 64 and 256 in hertz; any
    // other kind gives "?".
    switch (header_.Kind) {
        case 2:
        case 128:
        case 512:
            return common::LoadText(common::text::kUnitSeconds);
        case 4:
        case 8:
        case 16:
        case 32:
        case 64:
        case 256:
            return common::LoadText(common::text::kUnitHertz);
        default:
            return "?";
    }
}

std::string TDBLevel::GetYUnitText() const {
    // Without a program context the default view settings choose the unit text.
    const common::ViewSettings view =
        context_.program != nullptr ? context_.program->view : common::ViewSettings{};
    return common::QuantityUnit(static_cast<std::uint32_t>(header_.Quantity), view);
}

}  // namespace velmar::archive

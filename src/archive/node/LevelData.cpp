// The data buffer of a node, its accessors, and the cache of data derived from it.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "archive/node/DBLevel.hpp"
#include "archive/node/TransformEngine.hpp"
#include "common/UiPort.hpp"
#include "common/codec/Numbers.hpp"

namespace velmar::archive {

namespace {

// Kind whose points each carry four stored doubles (x, value, phase, fourth) instead of an x
// computed from the header.
constexpr std::int32_t kKindHarmonics = 64;

// Doubles per point in a buffer: 4 for kKindHarmonics, 2 for pair kinds (value and phase), else 1.
// For example, 1000 points of a pair kind take 2000 doubles.
std::size_t ElementsPerPoint(std::int32_t kind) noexcept {
    if (kind == kKindHarmonics) {
        return 4;
    }
    return TDataHeader::IsPairKind(kind) ? 2 : 1;
}

// Called before any buffer is freed, so a negative count or one above kMaxDataPoints throws
// std::length_error and leaves the node as it was.
void CheckPointCount(std::int64_t n) {
    if (n < 0 || n > kMaxDataPoints) {
        throw std::length_error("data buffer: " + std::to_string(n) + " points");
    }
}

// Unlocks a node at the end of a scope, also when the scope is left by an exception.
class LockGuard {
  public:
    // The first lock on a node acquires its buffer; the destructor gives back exactly the one lock
    // taken here.
    explicit LockGuard(TDBLevel& node) : node_(node) { node_.LockData(); }
    ~LockGuard() { node_.UnlockData(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

  private:
    TDBLevel& node_;
};

}  // namespace

// ---- Layout and raw elements ----------------------------------------------------------------------------

PointLayout TDBLevel::Layout() const noexcept {
    // The fields are the stride, then the 0-based offsets of x, value, phase and fourth inside a
    // point, with -1 where the point has no such element. A harmonics point i therefore starts at
    // element 4i-3.
    if (header_.Kind == kKindHarmonics) {
        return PointLayout{4, 0, 1, 2, 3};
    }
    if (header_.HasPairs()) {
        return PointLayout{2, -1, 0, 1, -1};
    }
    // Spectra without phases keep their values packed at the front of a buffer sized for pairs.
    return PointLayout{1, -1, 0, -1, -1};
}

// Empty until LockData, BeginAccess, ReplaceBuffer or a locked AllocData has made the buffer
// readable.
std::span<const double> TDBLevel::Values() const noexcept {
    return readable_ ? std::span<const double>(data_) : std::span<const double>();
}

std::span<double> TDBLevel::MutableValues() noexcept {
    return readable_ ? std::span<double>(data_) : std::span<double>();
}

// Indices are 1-based. An index of 0, one past the end, or any read while the buffer is unreadable
// gives 0.0 instead of failing.
double TDBLevel::Element(std::int64_t j) const noexcept {
    if (!readable_ || j < 1 || j > static_cast<std::int64_t>(data_.size())) {
        return 0.0;
    }
    return data_[static_cast<std::size_t>(j - 1)];
}

// Writes outside 1..size, or writes while the buffer is unreadable, are dropped without notice.
void TDBLevel::StoreElement(std::int64_t j, double value) noexcept {
    if (!readable_ || j < 1 || j > static_cast<std::int64_t>(data_.size())) {
        return;
    }
    data_[static_cast<std::size_t>(j - 1)] = value;
}

// Only harmonics store x. Other kinds compute it from the header even without a buffer: XStart 10,
// XStep 0.5 and i 3 give 11.
double TDBLevel::XAt(std::int64_t i) const noexcept {
    if (header_.Kind == kKindHarmonics) {
        return Element(4 * i - 3);
    }
    return header_.XStart + static_cast<double>(i - 1) * header_.XStep;
}

// Pair kinds interleave value and phase, so point 3 has its value at element 5 and its phase at
// element 6.
double TDBLevel::YAt(std::int64_t i) const noexcept {
    if (header_.Kind == kKindHarmonics) {
        return Element(4 * i - 2);
    }
    return header_.HasPairs() ? Element(2 * i - 1) : Element(i);
}

// Returns the stored phase with no shift added, and 0 for kinds that store no phases.
double TDBLevel::RawPhaseAt(std::int64_t i) const noexcept {
    if (header_.HasPairs()) {
        return Element(2 * i);
    }
    return header_.Kind == kKindHarmonics ? Element(4 * i - 1) : 0.0;
}

double TDBLevel::FourthAt(std::int64_t i) const noexcept {
    return header_.Kind == kKindHarmonics ? Element(4 * i) : 0.0;
}

// ---- Locking
// ------------------------------------------------------------------------------------------------

void TDBLevel::LockData() {
    // Only the first lock acquires the buffer; nested locks just raise the count.
    if (lockCount_ == 0) {
        AcquireBuffer();
    }
    ++lockCount_;
}

void TDBLevel::UnlockData() {
    // An unlock with no lock outstanding is ignored, so the count cannot go below zero.
    if (lockCount_ <= 0) {
        return;
    }
    if (--lockCount_ == 0) {
        ReleaseBuffer();
    }
}

void TDBLevel::BeginAccess() {
    if (lockCount_ == 0) {
        if (!readable_ && !hasHandle_) {
            AllocData(header_.Count);
        }
        if (hasHandle_) {
            readable_ = true;
        }
    }
    ++lockCount_;
}

// Every call marks all cache children stale and sends DataChanged, a nested call too. Readability
// ends only when the last access closes.
void TDBLevel::EndAccess() {
    if (lockCount_ > 0 && --lockCount_ == 0) {
        readable_ = false;
    }
    // Conversions of the old data stay with whoever still holds them, but nobody is handed one again.
    for (int i = 0; i < ChildCount(); ++i) {
        if (TDBLevel* child = ChildAt(i); child != nullptr && child->cacheChild_) {
            child->staleCache_ = true;
        }
    }
    Notify(NodeEvent::DataChanged, {});
}

void TDBLevel::AcquireBuffer() {
    // dataSize_ counts bytes and is rounded up to whole doubles: 20 bytes give (20+7)/8 = 3
    // doubles. An existing handle is kept and only made readable.
    if (!readable_ && !hasHandle_ && dataSize_ > 0) {
        data_.assign((dataSize_ + sizeof(double) - 1) / sizeof(double), 0.0);
        hasHandle_ = true;
    }
    if (hasHandle_) {
        readable_ = true;
    }
}

void TDBLevel::ReleaseBuffer() {
    // The data are kept, so the next LockData sees the same values; only reads and writes stop.
    readable_ = false;
}

std::span<double> TDBLevel::ReplaceBuffer(std::size_t elementCount) {
    // The limit allows the widest layout, four doubles per point. header_ is left alone, so the
    // caller must set Count and Kind to match.
    if (elementCount > static_cast<std::size_t>(kMaxDataPoints) * 4) {
        throw std::length_error("data buffer: " + std::to_string(elementCount) + " elements");
    }
    FreeData();
    data_.assign(elementCount, 0.0);
    hasHandle_ = elementCount > 0;
    dataSize_ = elementCount * sizeof(double);
    // A non-empty buffer is readable at once, even with no lock held.
    readable_ = hasHandle_;
    return std::span<double>(data_);
}

// Sizes the buffer by the current header_.Kind, so Kind must be set before the call. Count 0
// leaves no buffer. The buffer is readable only when a lock is already held.
void TDBLevel::AllocData(std::int32_t n) {
    CheckPointCount(n);
    FreeData();
    header_.Count = n;
    if (n == 0) {
        return;
    }
    const std::size_t elements = static_cast<std::size_t>(n) * ElementsPerPoint(header_.Kind);
    data_.assign(elements, 0.0);
    hasHandle_ = true;
    dataSize_ = elements * sizeof(double);
    readable_ = lockCount_ > 0;
}

void TDBLevel::FreeData() {
    readable_ = false;
    // Swapping with an empty vector also gives back the capacity, which clear() would keep.
    std::vector<double>().swap(data_);
    hasHandle_ = false;
    dataSize_ = 0;
}

TDataHeader TDBLevel::GetHeader() const {
    return header_;
}

void TDBLevel::SetHeader(const TDataHeader& header) {
    header_ = header;
}

// ---- Accessors
// -----------------------------------------------------------------------------------------------

double TDBLevel::X(int i) const {
    return XAt(i);
}

double TDBLevel::Y(int i) const {
    return YAt(i);
}

// Pair phases come back with PhaseShift2 added and then normalised; harmonics phases are
// normalised with no shift.
double TDBLevel::Phase(int i) const {
    if (header_.HasPairs()) {
        return common::NormalizeAngle(Element(2 * static_cast<std::int64_t>(i)) + header_.PhaseShift2);
    }
    if (header_.Kind == kKindHarmonics) {
        return common::NormalizeAngle(Element(4 * static_cast<std::int64_t>(i) - 1));
    }
    return 0.0;
}

double TDBLevel::PhaseWithShifts(int i) const {
    // Phase() of pair data already holds the second shift; adding it again would turn every phase by it
    // twice.
    const double secondShift = header_.HasPairs() ? 0.0 : header_.PhaseShift2;
    return common::NormalizeAngle(Phase(i) + header_.PhaseShift + secondShift);
}

double TDBLevel::RawPhase(int i) const {
    return RawPhaseAt(i);
}

double TDBLevel::Fourth(int i) const {
    return FourthAt(i);
}

double TDBLevel::Rms() const {
    return header_.Rms;
}

double TDBLevel::Peak() const {
    return header_.Peak;
}

// Only harmonics store x; for evenly spaced kinds x comes from the header, so this call does
// nothing.
void TDBLevel::SetX(int i, double value) {
    if (header_.Kind == kKindHarmonics) {
        StoreElement(4 * static_cast<std::int64_t>(i) - 3, value);
    }
}

void TDBLevel::SetY(int i, double value) {
    // i is widened before the index is computed, so 4 * p cannot overflow int.
    const std::int64_t p = i;
    if (header_.Kind == kKindHarmonics) {
        StoreElement(4 * p - 2, value);
    } else {
        StoreElement(header_.HasPairs() ? 2 * p - 1 : p, value);
    }
}

// Stores the raw phase. Phase() later adds PhaseShift2 for pair kinds, so a caller must store
// values without that shift.
void TDBLevel::SetPhase(int i, double value) {
    const std::int64_t p = i;
    if (header_.HasPairs()) {
        StoreElement(2 * p, value);
    } else if (header_.Kind == kKindHarmonics) {
        StoreElement(4 * p - 1, value);
    }
}

void TDBLevel::SetFourth(int i, double value) {
    if (header_.Kind == kKindHarmonics) {
        StoreElement(4 * static_cast<std::int64_t>(i), value);
    }
}

double TDBLevel::RawValue(std::int64_t j) const {
    // Returns the stored double passed through common::RoundToReal48, or 0 while the buffer is
    // unreadable.
    return readable_ ? common::RoundToReal48(Element(j)) : 0.0;
}

void TDBLevel::SetRawValue(std::int64_t j, const common::Real48Bytes& value) {
    if (readable_) {
        StoreElement(j, common::Real48ToDouble(value));
    }
}

void TDBLevel::SetDouble(std::int64_t j, double value) {
    StoreElement(j, value);
}

double TDBLevel::Double(std::int64_t j) const {
    return Element(j);
}

// ---- Searching and summarising ---------------------------------------------------------------------------

int TDBLevel::IndexOfX(double x, double tolerance) const {
    // Returns the 1-based index of the point nearest x, or 0 for no points, a non-finite x, a
    // harmonics node without a readable buffer, or a distance beyond the tolerance.
    const TDataHeader& h = header_;
    const std::int32_t count = h.Count;
    if (count <= 0 || !std::isfinite(x)) {
        return 0;
    }
    std::int32_t index = 1;
    double distance = 0;
    // An x below XStart maps to point 1, at distance XStart - x. With XStep 0 an x at or above
    // XStart also gives point 1; its distance is then zero or negative, so the tolerance never
    // rejects it.
    if (h.XStart <= x && h.XStep != 0) {
        // An x past XEnd maps to the last point, measured from XEnd.
        if (x > h.XEnd) {
            index = count;
            distance = x - h.XEnd;
        } else if (h.Kind == kKindHarmonics) {
            if (!readable_) {
                return 0;
            }
            // Harmonics x values are stored per point, so they are scanned in full; on equal
            // distances the lower index is kept.
            distance = std::fabs(x - XAt(1));
            for (std::int32_t i = 2; i <= count; ++i) {
                const double d = std::fabs(x - XAt(i));
                if (d < distance) {
                    distance = d;
                    index = i;
                }
            }
        } else {
            // nearbyint: a quotient half-way between two points goes to the even one. A header whose end
            // does not agree with its count must not lead outside the points.
            const double q = std::nearbyint((x - h.XStart) / h.XStep);
            // Written as !(q >= 0) so that a NaN quotient also lands on point 1. Example: XStart
            // 0, XStep 0.5, x 1.3 give q = 3, so index 4 at x 1.5, distance 0.2.
            if (!(q >= 0)) {
                index = 1;
            } else if (q >= static_cast<double>(count - 1)) {
                index = count;
            } else {
                index = static_cast<std::int32_t>(q) + 1;
            }
            distance = std::fabs(x - XAt(index));
        }
    } else {
        index = 1;
        distance = h.XStart - x;
    }
    // A tolerance of 0 accepts any distance. With distance 0.2, a tolerance of 0.1 gives 0.
    if (tolerance != 0 && tolerance < distance) {
        return 0;
    }
    return index;
}

// Summarises the values of points from..to after clamping both ends to 1..Count; a range that is
// still reversed, such as 5..2, gives the empty result.
SeriesStatistics TDBLevel::Statistics(int from, int to) const {
    SeriesStatistics result;
    const std::int32_t count = header_.Count;
    if (!readable_ || count <= 0) {
        return result;
    }
    from = std::clamp(from, 1, static_cast<int>(count));
    to = std::clamp(to, 1, static_cast<int>(count));
    if (to < from) {
        return result;
    }
    const PointLayout layout = Layout();
    const std::span<const double> values(data_);
    const auto valueAt = [&](std::int64_t i) {
        const std::size_t k =
            static_cast<std::size_t>(i - 1) * layout.stride + static_cast<std::size_t>(layout.value);
        // A buffer shorter than the header claims reads 0 here instead of past its end.
        return k < values.size() ? values[k] : 0.0;
    };
    double maximum = common::RoundToReal48(-1e30);
    double minimum = common::RoundToReal48(1e30);
    double largest = 0;
    // Starts at `to`, so when every value is 0, indexOfMaxAbs is the last point of the range.
    // Among equal magnitudes the first one is kept.
    int index = to;
    double sum = 0;
    for (int i = from; i <= to; ++i) {
        const double y = valueAt(i);
        if (y > maximum) {
            maximum = y;
        }
        if (y < minimum) {
            minimum = y;
        }
        if (std::fabs(y) > largest) {
            largest = std::fabs(y);
            index = i;
        }
        sum += y;
    }
    result.count = to - from + 1;
    result.indexOfMaxAbs = index;
    result.maximum = maximum;
    result.minimum = minimum;
    result.mean = sum / result.count;
    result.valueAtIndex = valueAt(index);
    return result;
}

// ---- Copying
// ------------------------------------------------------------------------------------------------

void TDBLevel::CopyDataFrom(const TDBLevel& source) {
    // Both nodes must be readable. Buffers of equal size are copied element for element; otherwise
    // each point goes through the source's accessors into this node's layout.
    if (&source == this || !readable_ || !source.readable_) {
        return;
    }
    if (data_.size() == source.data_.size()) {
        std::copy(source.data_.begin(), source.data_.end(), data_.begin());
        return;
    }
    const PointLayout layout = Layout();
    const std::int64_t count = header_.Count;
    // This node's Count drives the loop. Source points past its own count read 0 from stored
    // elements, while a computed x still follows the source header.
    for (std::int64_t i = 1; i <= count; ++i) {
        const std::int64_t first = (i - 1) * static_cast<std::int64_t>(layout.stride) + 1;
        if (layout.x >= 0) {
            StoreElement(first + layout.x, source.XAt(i));
        }
        StoreElement(first + layout.value, source.YAt(i));
        if (layout.phase >= 0) {
            // Raw phases: the shift travels with the header and is added once, when the copy is read.
            StoreElement(first + layout.phase, source.RawPhaseAt(i));
        }
        if (layout.fourth >= 0) {
            StoreElement(first + layout.fourth, source.FourthAt(i));
        }
    }
}

// The header is read and checked before FreeData, so a bad count throws with this node intact.
// AllocData then sizes the buffer by the source's kind. BeginAccess makes the buffer writable
// without allocating again, and EndAccess marks cache children stale and notifies.
void TDBLevel::AssignFrom(TDBLevel* source) {
    if (source == nullptr || source == this) {
        // Freeing first and then copying from itself would leave the node empty.
        return;
    }
    const TDataHeader header = source->GetHeader();
    CheckPointCount(header.Count);
    FreeData();
    header_ = header;
    // Keeps the source readable for the rest of the call, and releases it even if a later step
    // throws.
    LockGuard sourceLock(*source);
    AllocData(header_.Count);
    BeginAccess();
    CopyDataFrom(*source);
    EndAccess();
}

void TDBLevel::AssignTo(TDBLevel* target) {
    if (target != nullptr) {
        // Runs the whole copy from the target's side, including its notification.
        target->AssignFrom(this);
    }
}

// ---- Derived-data cache -----------------------------------------------------------------------------------

bool TDBLevel::MatchesTransform(const TransformParams& params) const {
    return TransformParamsMatch(transform_, params);
}

TDBLevel* TDBLevel::FindOrCreateTransform(const TransformParams& params) {
    TDBLevel* result = nullptr;
    // Lookup order: this node when its own record matches, then children not marked stale, then a
    // new conversion. The node returned is locked, and ReleaseTransform must undo that lock.
    if (MatchesTransform(params)) {
        result = this;
    } else {
        EnsureChildren();
        for (int i = 0; i < ChildCount() && result == nullptr; ++i) {
            TDBLevel* child = ChildAt(i);
            if (child != nullptr && !child->staleCache_ && child->MatchesTransform(params)) {
                result = child;
            }
        }
        if (result == nullptr) {
            try {
                NodePtr created = CreateTransform(params);
                // The engine may fill in the record. When the filled-in record no longer matches
                // the request, the new node is dropped when `created` goes out of scope.
                if (created && created->MatchesTransform(params)) {
                    // The stored record is the request itself, so a later identical request finds
                    // this child.
                    created->transform_ = params;
                    created->cacheChild_ = true;
                    TDBLevel* node = created.get();
                    if (AddChild(std::move(created)) >= 0) {
                        result = node;
                    }
                }
            } catch (...) {
                result = nullptr;
            }
        }
    }
    if (result != nullptr) {
        result->LockData();
    }
    return result;
}

// A child may be destroyed only when nobody holds it locked, it is not inside a notification of
// its own, and it is not already being torn down.
bool TDBLevel::Disposable(const TDBLevel* child) const noexcept {
    return child != nullptr && child != this && child->lockCount_ == 0 && child->notifyDepth_ == 0 &&
           !child->tornDown_;
}

void TDBLevel::ReleaseTransform(TDBLevel* node) {
    if (node == nullptr) {
        return;
    }
    // Releasing the node itself only drops its lock.
    node->UnlockData();
    if (node == this || !children_) {
        return;
    }
    // Out of the list and destroyed: a node nobody holds would otherwise stay until the parent goes.
    if (Disposable(node)) {
        NodePtr taken = children_->Take(node);
        taken.reset();
    }
    // Derived nodes released earlier from inside their own notification go now.
    for (int i = ChildCount() - 1; i >= 0; --i) {
        TDBLevel* child = ChildAt(i);
        if (child != nullptr && child->cacheChild_ && Disposable(child) && children_) {
            NodePtr taken = children_->Take(child);
            taken.reset();
        }
        // Destroying a child can shrink the list by more than one, so the index is pulled back
        // inside it before the next step.
        i = std::min(i, ChildCount());
    }
}

// Builds an unattached node under this parent, or returns null when no engine is set, the
// conversion fails or the count is out of range. The caller adds the node to the list.
NodePtr TDBLevel::CreateTransform(const TransformParams& params) {
    ITransformEngine* engine = context_.transformEngine;
    if (engine == nullptr) {
        return nullptr;
    }
    NodePtr node = MakeNode<TDBLevel>(context_, this);
    node->SetLevel(kLevelDerived, kLevelKindPlain);
    TransformParams resultParams = params;
    TDataHeader resultHeader;
    std::vector<double> resultElements;
    common::UiPort* ui = context_.ui;
    // With no UI the conversion always continues; otherwise the UI's answer decides whether it
    // goes on.
    const TransformProgress progress = [ui](double fraction) {
        return ui == nullptr || ui->Progress(std::string(), fraction);
    };
    bool converted = false;
    {
        // The source is locked only while Convert reads it.
        LockGuard sourceLock(*this);
        converted = engine->Convert(header_, Values(), resultParams, resultHeader, resultElements, progress);
    }
    if (!converted || resultHeader.Count < 0 || resultHeader.Count > kMaxDataPoints) {
        return nullptr;
    }
    node->header_ = resultHeader;
    // The buffer takes the layout the header asks for, whatever the engine handed back.
    const std::size_t elements =
        static_cast<std::size_t>(resultHeader.Count) * ElementsPerPoint(resultHeader.Kind);
    // Short output is padded with zeros and long output is cut: Count 100 of kind 64 gives exactly
    // 400 doubles.
    resultElements.resize(elements, 0.0);
    node->data_ = std::move(resultElements);
    node->hasHandle_ = elements > 0;
    node->dataSize_ = elements * sizeof(double);
    // Stays unreadable until someone locks it; AcquireBuffer then finds the handle and makes it
    // readable.
    node->readable_ = false;
    node->transform_ = resultParams;
    return node;
}

}  // namespace velmar::archive

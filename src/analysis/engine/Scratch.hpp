#pragma once
// Internal to the transform steps: working storage kept per thread from one conversion to the next. A fresh
// buffer of millions of values costs more in first-touch page faults than the arithmetic done in it, so the
// buffers of the largest conversion a thread has run stay with it (as the FFT's own working storage does).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmar::analysis::detail {

// `count` values of slot `Slot` for the lifetime of the lease, contents left from the last use. A progress
// callback may start another conversion on the same thread while a lease is held: that one gets a buffer of
// its own instead of the one in use.
template <class T, int Slot>
class ScratchLease {
  public:
    explicit ScratchLease(std::size_t count) {
        Shared& shared = Instance();
        if (!shared.busy) {
            shared.busy = true;
            owner_ = true;
            if (shared.storage.size() < count) {
                shared.storage = std::vector<T>();  // the old block goes before the new one is touched
                shared.storage.resize(count);
            }
            data_ = std::span<T>(shared.storage.data(), count);
        } else {
            own_.resize(count);
            data_ = std::span<T>(own_);
        }
    }
    ~ScratchLease() {
        if (owner_) {
            Instance().busy = false;
        }
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    std::span<T> Span() const noexcept { return data_; }

  private:
    struct Shared {
        std::vector<T> storage;
        bool busy = false;
    };
    static Shared& Instance() {
        thread_local Shared shared;
        return shared;
    }

    std::vector<T> own_;
    std::span<T> data_;
    bool owner_ = false;
};

// Makes room for `count` values in `v` (contents kept), for a result that is about to be written whole.
// Storage of many megabytes comes fresh from the system, and touching it page by page costs more than
// writing it: the whole 2 MB pages inside it are asked for as huge pages before anything is written, which
// takes the first-touch cost of a 13 MB spectrum from about 3 ms to about 1. Only advice: where the system
// does not follow it, nothing changes.
template <class T>
void ReserveForWriting(std::vector<T>& v, std::size_t count) {
    if (v.capacity() >= count) {
        return;
    }
    v.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(v.data() + v.size());
    const auto end = reinterpret_cast<std::uintptr_t>(v.data() + v.capacity());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = end & ~(kHugePage - 1);
    if (last >= first + 2 * kHugePage) {
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
}

}  // namespace velmar::analysis::detail

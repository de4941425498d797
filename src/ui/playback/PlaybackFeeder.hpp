#pragma once
// The samples a signal window plays: the visible points of a time-domain series turned into 16-bit mono
// PCM at 8,000 samples per second, slowed down or sped up, once or in a loop. No Qt here: the player asks
// for blocks, the feeder answers them, and tests drive it directly.
//
// Contracts worth knowing before changing anything here:
// - A block is always asked for as kBlockSamples samples (BlockedPcmStream makes sure of it whatever sizes
//   the audio system pulls), and the time left over inside a point starts at zero with every block, so the
//   pitch never depends on how the audio system happens to cut its requests.
// - The position advances before it is read: the first visible point sounds short, point `last` never
//   sounds; reaching it ends the playback or, looping, starts again at `first`.
// - A step that is not positive or not finite is refused (it would never advance the position), and so is a
//   step so short that one output sample would have to look at more than kMaxPointsPerSample points.
// - Values are scaled to full range by the series' peak and saturated: a peak smaller than the real largest
//   value clips instead of wrapping round into loud clicks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace velmar::ui::playback {

inline constexpr int kSampleRate = 8000;
inline constexpr double kOutputStep = 1.0 / kSampleRate;
// 500 ms of sound: the unit of one request and of one cursor move.
inline constexpr std::size_t kBlockSamples = 4000;
inline constexpr int kSpeedCount = 7;
inline constexpr int kVolumeCount = 5;
inline constexpr int kRealTimeSpeed = 3;
inline constexpr double kMaxPointsPerSample = 10000.0;

// How long one point lasts in the output, in seconds, for a step `step` and a speed index 0 .. 6 (/10, /4,
// /2, x1, x2, x4, x10); any other index plays in real time.
double PointDuration(double step, int speedIndex);

// The volume of index 0 .. 4 as a fraction (0, 0.25, 0.5, 0.75, 1); nothing for another index, which
// leaves the player's volume as it is.
std::optional<double> VolumeOf(int volumeIndex);

// One 16-bit sample of a value times the gain: rounded to nearest (ties to even), saturated, NaN silent.
std::int16_t ToSample(double scaled);

// What a window plays: its series (point i at values[i - 1]), the step between points, the peak used for the
// gain, and the visible range. The span must stay valid for the duration of one Fill call.
struct PlaybackView {
    std::span<const double> values;
    double step = 0;
    double peak = 0;
    int first = 1;  // first visible point
    int last = 0;   // last visible point; never sounds itself
};

// Why a playback cannot start.
enum class PlaybackRefusal {
    kNone,
    kNoData,       // no points, or a range with nothing to play
    kBadStep,      // zero, negative or non-finite step
    kStepTooShort  // far more points per output sample than can be looked at
};

PlaybackRefusal CheckPlayable(const PlaybackView& view, int speedIndex);

struct FillResult {
    std::size_t samples = 0;  // written at the start of the block; 0 ends the playback
    int cursor = 0;           // where the window's cursor goes (the position when the block began)
};

class PlaybackFeeder {
  public:
    // Sets the position to the first visible point.
    void Start(const PlaybackView& view);
    int Position() const noexcept { return position_; }

    // Answers one request of `out.size()` samples. The speed and the looping are taken anew on every call,
    // as is the view (a zoom while playing changes what is played from the next block on).
    FillResult Fill(const PlaybackView& view, int speedIndex, bool loop, std::span<std::int16_t> out);

  private:
    int position_ = 1;
};

// Serves a byte stream of any read sizes from whole blocks of kBlockSamples samples (little-endian 16-bit),
// so that the feeder always answers full 500 ms requests. The block source answers how many samples it
// wrote; 0 ends the stream, and so does a block shorter than asked once it is used up.
class BlockedPcmStream {
  public:
    using BlockSource = std::function<std::size_t(std::span<std::int16_t>)>;

    explicit BlockedPcmStream(BlockSource source);

    // Copies up to out.size() bytes; 0 once the stream has ended.
    std::size_t Read(std::span<char> out);
    bool Ended() const noexcept { return ended_ && offset_ >= bytes_.size(); }
    // Forgets what is buffered and starts over.
    void Reset();

  private:
    bool Refill();

    BlockSource source_;
    std::string bytes_;
    std::size_t offset_ = 0;
    bool ended_ = false;
};

}  // namespace velmar::ui::playback

#pragma once
// Run-up and coast-down records ("*.VIB" in a machine directory): per channel, the amplitude and phase of
// the first three orders of rotation and the RMS value against the shaft speed.
//
//     0   6  signature "QXV11\0" (older files "QXV10\0")
//     6   8  f64 moment of saving (day count)
//     14  1  u8 1 = run-up (first speed below the last), 0 = coast-down
//     15  4  i32 channel count C
//     19  4  i32 point count N
//     23  4  i32 carried unchanged
//     27  8N f64 speeds, rpm;  then 8N f64 a second value per point, carried
//     then C channel blocks: i32 machine channel, i32 shown channel, 28 carried bytes, then N f64 per curve:
//          QXV11 seven curves (A1, phase 1, A2, phase 2, A3, phase 3, RMS), QXV10 two (A1, phase 1)
//
// The reader trusts no count: C and N must not be negative, C no larger than any machine's channel plan, and
// the speeds must be in the file; at most kMaxPoints points per curve are kept, the rest of each array is
// skipped so that the following arrays stay aligned. Nothing is allocated for a block before its bytes are
// known to be there, so a record never takes more than a small multiple of its file's size. Files written by
// instruments may stop before the C-th block: every complete block is kept and the record says how many were
// missing, so that a window can show what is there and warn.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::archive {

enum class RazgonCurve : int {
    kAmplitude1 = 0,
    kPhase1 = 1,
    kAmplitude2 = 2,
    kPhase2 = 3,
    kAmplitude3 = 4,
    kPhase3 = 5,
    kRms = 6,
};
inline constexpr int kRazgonCurveCount = 7;

struct RazgonChannel {
    std::int32_t number = 0;  // channel of the machine, names the curve
    std::int32_t shown = 0;   // number shown in the caption
    std::array<std::uint8_t, 28> params{};
    // Each curve holds one value per speed point of the record.
    std::array<std::vector<double>, kRazgonCurveCount> curves;

    std::vector<double>& Curve(RazgonCurve c) { return curves[static_cast<std::size_t>(c)]; }
    const std::vector<double>& Curve(RazgonCurve c) const { return curves[static_cast<std::size_t>(c)]; }
};

// The first 23 bytes: enough for the archive node.
struct RazgonHeader {
    bool old = false;  // "QXV10"
    double moment = 0;
    bool runUp = false;
    std::int32_t channelCount = 0;
    std::int32_t pointCount = 0;
};

struct RazgonRecord {
    bool old = false;  // read from a "QXV10" file: only the harmonic 1 curves were stored
    double moment = 0;
    bool runUp = false;
    std::int32_t carried = 0;
    std::vector<double> speeds;   // rpm
    std::vector<double> seconds;  // a second value per point, carried
    std::vector<RazgonChannel> channels;
    // Read from a file: the points it declared (more than speeds.size() when they were capped) and the
    // channel blocks it declared but did not hold whole.
    std::int64_t declaredPoints = 0;
    std::int32_t missingChannels = 0;
};

class TRazgonFile {
  public:
    static constexpr std::size_t kHeaderSize = 27;
    static constexpr std::size_t kNodeHeaderSize = 23;
    static constexpr std::size_t kChannelHeadSize = 36;
    static constexpr std::int64_t kMaxPoints = 131072;
    // A record holds one block per channel of a machine: a name set names at most 999 channels, the fixed
    // scheme 42, instruments write one to eight. A larger count is damage, not data; taken literally, a file
    // of empty blocks would cost hundreds of bytes of memory and a window per 36 bytes it holds.
    static constexpr std::int32_t kMaxChannels = 1024;
    // Larger files are refused outright: a full record of 256 channels at the cap is about 2.3 GB, and no
    // instrument or conversion here makes more than a few megabytes.
    static constexpr std::size_t kMaxFileSize = std::size_t{1} << 30;
    static constexpr std::string_view kSignature11{"QXV11\0", 6};
    static constexpr std::string_view kSignature10{"QXV10\0", 6};

    // The header from the first 23 bytes; throws common::FormatError for a short or foreign header.
    static RazgonHeader ParseHeader(std::string_view bytes);
    // Throws EFailOpenFile when the file cannot be read or is no run-up file.
    static RazgonHeader ReadHeader(const std::filesystem::path& path);

    // A whole record from bytes. Throws common::FormatError when the header or the speeds are not there or a
    // count is negative or C exceeds kMaxChannels; a channel block cut short ends the reading (counted in
    // missingChannels).
    static RazgonRecord Parse(std::string_view bytes);
    // Throws EFailOpenFile when the file cannot be read, common::FormatError as Parse.
    static RazgonRecord Read(const std::filesystem::path& path);

    // The record as a "QXV11" file, or with `older` as a "QXV10" one holding the harmonic 1 curves alone
    // (the form of instruments that measure nothing else): N = speeds.size(), every curve cut or zero-padded
    // to N, the second values likewise, the moment, direction and carried values as held.
    static std::string Serialize(const RazgonRecord& record, bool older = false);

    // Whether the speeds rise: the direction byte of a record made from these speeds.
    static bool IsRunUp(const std::vector<double>& speeds);

    // Writes the record as a new file in `directory` under a free name "RVnnnnnn.VIB" (no name of the
    // directory taken, whatever its case); the published path. Throws EFailOpenFile when no name is free
    // or the file cannot be written; nothing is left behind then.
    static std::filesystem::path WriteNew(const std::filesystem::path& directory, const RazgonRecord& record,
                                          bool older = false);
};

}  // namespace velmar::archive

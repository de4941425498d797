// velmar-cli zamer info FILE: every header, table and channel record of a measurement file as JSON.

#include <cstdio>
#include <filesystem>

#include "app/cli/CliTexts.hpp"
#include "app/cli/zamer/ZamerCommand.hpp"
#include "common/MeasurementParams.hpp"
#include "common/StringTable.hpp"

namespace velmar::cli {
namespace {

namespace fs = std::filesystem;
using archive::TChannelRecord;
using archive::TZamerFile;

// Requires exactly one plain argument, the file. The JSON keeps a fixed order that scripts can
// rely on: version, header, params, description, tech_params, blocks, channels. Each value is
// written as the file stores it, with no unit or date conversion.
int Info(const Arguments& args) {
    if (args.plain.size() != 1) {
        throw UsageError(common::LoadText(text::kInfoUsage));
    }
    TZamerFile file = TZamerFile::OpenFile(fs::path(args.plain[0]));
    // Paired with the Release after the last channel record: every read in between comes from this
    // one opened file.
    file.Hold();
    JsonWriter json;
    json.BeginObject();
    json.Field("version", file.Version());

    // The moment is written as six separate numbers, exactly as the header holds them, not joined
    // into one date text.
    const archive::ZamerHeader h = file.GetHeader();
    json.Key("header");
    json.BeginObject();
    json.Field("text", h.Text());
    json.Field("year", h.year);
    json.Field("month", h.month);
    json.Field("day", h.day);
    json.Field("hour", h.hour);
    json.Field("minute", h.minute);
    json.Field("second", h.second);
    json.EndObject();

    // The JSON keys are fixed lower-case names that differ from some member names (fMax becomes
    // "fmax"), so renaming a member does not change the output.
    const common::MeasurementParams p = file.GetParams();
    json.Key("params");
    json.BeginObject();
    json.Field("kinds", p.kinds);
    json.Field("passport", p.passport);
    json.Field("volume", p.volume);
    json.Field("synchronous", p.synchronous);
    json.Field("quantities", p.quantities);
    json.Field("fmax", p.fMax);
    json.Field("dfmax", p.dfMax);
    json.Field("samples", p.samples);
    json.Field("marker", p.marker);
    json.Field("masses", p.masses);
    json.Field("planes", p.planes);
    json.EndObject();

    const archive::ZamerDescription d = file.GetDescription();
    json.Key("description");
    json.BeginObject();
    json.Field("channel_count", d.channelCount);
    json.Field("marker_channel_count", d.markerChannelCount);
    json.Field("comment", d.Comment());
    json.Field("state", d.state);
    json.EndObject();

    json.Key("tech_params");
    json.BeginArray();
    // An id of 0 marks an unused slot, so only slots in use are listed, in table order. A slot's
    // position is not written, so gaps in the table cannot be seen from the output.
    for (const auto& e : file.GetTechParams()) {
        if (e.id != 0) {
            json.BeginObject(true);
            json.Field("id", e.id);
            json.Field("value", e.value);
            json.EndObject();
        }
    }
    json.EndArray();

    json.Key("blocks");
    json.BeginArray();
    // The directory follows the same rule as the technological parameters: entries with id 0 are
    // left out.
    for (const auto& e : file.GetDirectory()) {
        if (e.id != 0) {
            json.BeginObject(true);
            json.Field("id", e.id);
            json.Field("offset", e.offset);
            json.Field("length", e.length);
            json.EndObject();
        }
    }
    json.EndArray();

    json.Key("channels");
    json.BeginArray();
    // Channels are numbered from 1 to ChannelCount inclusive, as GetChannel expects; a count of 3
    // gives numbers 1, 2 and 3. Every record is printed, including those whose in_use is false.
    for (int k = 1; k <= file.ChannelCount(); ++k) {
        const TChannelRecord c = file.GetChannel(k);
        json.BeginObject(true);
        json.Field("number", k);
        json.Field("in_use", c.inUse);
        json.Field("year", c.year);
        json.Field("month", c.month);
        json.Field("day", c.day);
        json.Field("hour", c.hour);
        json.Field("minute", c.minute);
        json.Field("second", c.second);
        json.Field("rms", c.rms);
        json.Field("peak", c.peak);
        json.Field("phase_shift", c.phaseShift);
        json.Field("first_x", c.firstX);
        json.Field("last_x", c.lastX);
        json.Field("step", c.step);
        json.Field("flags", c.flags);
        json.Field("kind", c.kind);
        json.Field("quantity", c.quantity);
        json.Field("count", c.count);
        json.Field("scale", c.scale);
        json.Field("packing", c.packing);
        json.Field("data_offset", c.dataOffset);
        json.Field("data_length", c.dataLength);
        json.Field("phase_shift2", c.phaseShift2);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    // Released before printing, so the file is no longer held while the output is written.
    file.Release();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

}  // namespace

// Registered with no options that take a value and no flags.
const ZamerSubcommand kZamerInfo{"info", {}, {}, Info};

}  // namespace velmar::cli

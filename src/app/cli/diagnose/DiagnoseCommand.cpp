// velmar-cli diagnose MEASUREMENT_FILE [--rpm RPM] [--group 1|2] [--foundation rigid|flexible]
//                    [--bearing Z,ROLLER_MM,PITCH_MM,ANGLE_DEG] [--home BASE]
// The automatic diagnosis of a measurement as JSON:
//   {"file", "running_speed_hz", "speed_source": "option"|"passport"|"tacho"|"spectrum",
//    "channels": [{"channel", "name", "rms_velocity_mm_s", "zone", "findings": [...]}],
//    "findings": [...], "notes": [{"channel", "name", "note"}] (only when some channel was left out)}
// A finding is {"fault", "severity" (0..1), "confidence" (0..1), "channel", "evidence": [{"label",
// "spectrum": "velocity"|"envelope", "frequency_hz", "order", "amplitude"}]}; the top-level findings hold
// one per fault, the strongest of the channels'. Options take the place of the passport of the machine the
// file belongs to (when it lies in an archive); without either, group 2 on a rigid foundation.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/MeasurementOptions.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/io/Paths.hpp"
#include "diagnosis/Diagnosis.hpp"
#include "diagnosis/MeasurementInputs.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::cli {

namespace {

namespace fs = std::filesystem;
using diagnosis::Finding;

void PrintDiagnoseUsage(std::FILE* out) {
    std::fputs(
        "usage: velmar-cli diagnose MEASUREMENT_FILE [--rpm RPM] [--group 1|2] [--foundation "
        "rigid|flexible]\n"
        "           [--bearing Z,ROLLER_MM,PITCH_MM,ANGLE_DEG] [--home BASE]\n"
        "  the automatic diagnosis of a measurement as JSON: running speed and its source (option, "
        "passport,\n"
        "  tacho, spectrum), per channel the velocity RMS (10-1000 Hz, mm/s) and its zone A-D for the "
        "machine\n"
        "  group (1 large, 2 medium) and foundation, and the faults found (unbalance, misalignment, "
        "looseness,\n"
        "  bearing_outer_race, bearing_inner_race, bearing_rolling_element, bearing_cage, bearing) with\n"
        "  severity and confidence from 0 to 1 and their evidence; \"findings\" holds the strongest of each\n"
        "  fault. Options take the place of the passport of the file's machine; defaults: group 2, rigid.\n",
        out);
}

// Three decimals: 950 / 1000 is the double that prints as 0.95, where 950 · 0.001 is not.
double Rounded(double v) {
    // Scales by 1000, rounds to an integer with nearbyint, and scales back: 0.94962 becomes
    // 949.62, then 950, then 0.95.
    return std::nearbyint(v * 1000.0) / 1000.0;
}

// Only severity and confidence are rounded; the evidence numbers are written as computed.
void WriteFinding(JsonWriter& json, const Finding& f) {
    json.BeginObject();
    json.Field("fault", diagnosis::FaultToken(f.fault));
    json.Field("severity", Rounded(f.severity));
    json.Field("confidence", Rounded(f.confidence));
    json.Field("channel", f.channel);
    json.Key("evidence");
    json.BeginArray();
    for (const diagnosis::Evidence& e : f.evidence) {
        json.BeginObject(true);
        json.Field("label", e.label);
        // Any spectrum other than velocity is written as "envelope".
        json.Field("spectrum",
                   e.spectrum == diagnosis::EvidenceSpectrum::kVelocity ? "velocity" : "envelope");
        json.Field("frequency_hz", e.frequencyHz);
        json.Field("order", e.order);
        json.Field("amplitude", e.amplitude);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Takes `info` by value and overrides only the options given, leaving the other fields as passed
// in. Diagnose calls it twice: on an empty info to check the options, then over the values read
// from the file and passport.
diagnosis::MachineInfo ReadOptions(const Arguments& args, diagnosis::MachineInfo info) {
    if (const auto v = args.Get("--rpm")) {
        const auto rpm = ParseNumber(*v);
        // `!(*rpm > 0)` also rejects NaN. Accepted speeds lie in (0, 1e6] rpm; 3000 rpm becomes 50
        // Hz.
        if (!rpm || !(*rpm > 0) || *rpm > 1e6) {
            throw UsageError("--rpm: not a speed: " + std::string(*v));
        }
        info.runningSpeedHz = *rpm / 60.0;
    }
    if (const auto v = args.Get("--group")) {
        // The text must be exactly "1" or "2", so "01" is rejected.
        if (*v != "1" && *v != "2") {
            throw UsageError("--group: 1 or 2, not " + std::string(*v));
        }
        info.group = *v == "1" ? 1 : 2;
    }
    if (const auto v = args.Get("--foundation")) {
        const auto foundation = diagnosis::ParseFoundation(*v);
        if (!foundation) {
            throw UsageError("--foundation: rigid or flexible, not " + std::string(*v));
        }
        info.foundation = foundation;
    }
    if (const auto v = args.Get("--bearing")) {
        const auto bearing = diagnosis::ParseBearingGeometry(*v);
        if (!bearing) {
            throw UsageError("--bearing: Z,ROLLER_MM,PITCH_MM,ANGLE_DEG with 0 < ROLLER < PITCH, not " +
                             std::string(*v));
        }
        info.bearing = bearing;
    }
    return info;
}

int Diagnose(const Arguments& args) {
    if (args.plain.size() != 1) {
        throw UsageError("diagnose takes one MEASUREMENT_FILE");
    }
    // The options are checked before anything is read.
    (void)ReadOptions(args, {});
    // Made absolute so parent_path below names a real directory even for a bare name like "a.dat".
    const fs::path file = fs::absolute(fs::path(std::string(args.plain[0])));
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        throw CommandError(file.string() + ": no such measurement file");
    }
    // A file that is not a measurement throws EFailOpenFile, which RunDiagnoseCommand reports with
    // the file name.
    archive::TZamerFile zamer = archive::TZamerFile::OpenFile(file);

    session::ProgramSessionOptions options;
    options.baseDir = SettingsBase(args.Get("--home"));
    // A file of a machine is read through its archive, which names the channels and holds the passport.
    const bool inMachine = common::FindEntryNoCase(file.parent_path(), "UNIT_A.INF").has_value();
    if (inMachine) {
        options.archiveDirectory = MeasurementArchiveRoot(file);
    }
    session::ProgramSession session(std::move(options));
    // The session must find its conversion table, whether or not an archive is used.
    if (!session.TableFile().found) {
        throw CommandError(session.TableFile().path.string() + ": no conversion table");
    }
    const archive::TAgregatDBLevel* machine = nullptr;
    if (inMachine) {
        // `machine` stays null when the file is not found in the archive or its parent is not a
        // TAgregatDBLevel; the inputs then come from the file alone.
        if (archive::TZamerDBLevel* node = FindArchiveMeasurement(session.OpenArchive(), file)) {
            machine = dynamic_cast<const archive::TAgregatDBLevel*>(node->Parent());
        }
    }
    diagnosis::MeasurementInputs inputs = diagnosis::ReadMeasurementInputs(zamer, machine);
    // Options given on the command line replace the passport's values.
    inputs.machine = ReadOptions(args, inputs.machine);
    const diagnosis::Diagnosis d = diagnosis::Diagnose(session.Engine(), inputs.channels, inputs.machine);

    bool anything = false;
    for (const diagnosis::ChannelDiagnosis& c : d.channels) {
        // A channel counts when it has a velocity RMS or carries exactly the note "envelope:
        // bearings only"; with none, the command fails.
        anything = anything || c.rmsVelocity.has_value() || c.note == "envelope: bearings only";
    }
    if (!anything) {
        throw CommandError(file.string() + ": no channel converts into a velocity spectrum");
    }

    JsonWriter json;
    json.BeginObject();
    json.Field("file", ValidUtf8(file.string()));
    json.Key("running_speed_hz");
    if (d.runningSpeedHz) {
        json.Number(*d.runningSpeedHz);
    } else {
        // A NaN is handed to the writer when no running speed was found; speed_source does the
        // same for kNone.
        json.Number(std::nan(""));
    }
    json.Key("speed_source");
    if (d.speedSource == diagnosis::SpeedSource::kNone) {
        json.Number(std::nan(""));
    } else {
        json.String(diagnosis::SpeedSourceToken(d.speedSource));
    }
    json.Key("channels");
    json.BeginArray();
    for (const diagnosis::ChannelDiagnosis& c : d.channels) {
        // Channels without an RMS are left out here and listed under "notes".
        if (!c.rmsVelocity) {
            continue;
        }
        json.BeginObject();
        json.Field("channel", c.channel);
        json.Field("name", ValidUtf8(c.name));
        json.Field("rms_velocity_mm_s", *c.rmsVelocity);
        json.Field("zone", diagnosis::ZoneLetter(*c.zone));
        json.Key("findings");
        json.BeginArray();
        for (const Finding& f : c.findings) {
            WriteFinding(json, f);
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("findings");
    json.BeginArray();
    for (const Finding& f : d.findings) {
        WriteFinding(json, f);
    }
    json.EndArray();
    // "notes" is written only when some channel lacks an RMS or some channel could not be read;
    // otherwise the key is absent.
    bool notes = !inputs.unreadable.empty();
    for (const diagnosis::ChannelDiagnosis& c : d.channels) {
        notes = notes || !c.rmsVelocity;
    }
    if (notes) {
        json.Key("notes");
        json.BeginArray();
        for (const diagnosis::ChannelDiagnosis& c : d.channels) {
            if (c.rmsVelocity) {
                continue;
            }
            json.BeginObject(true);
            json.Field("channel", c.channel);
            json.Field("name", ValidUtf8(c.name));
            json.Field("note", c.note);
            json.EndObject();
        }
        // Unreadable channels carry their number and a fixed note, but no name.
        for (const int k : inputs.unreadable) {
            json.BeginObject(true);
            json.Field("channel", k);
            json.Field("note", "data cannot be read");
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return kExitOk;
}

// Diagnose takes no flags.
constexpr std::string_view kWithValue[] = {"--rpm", "--group", "--foundation", "--bearing", "--home"};

}  // namespace

int RunDiagnoseCommand(std::span<const std::string_view> args) {
    if (args.empty() || args[0] == "help" || args[0] == "--help") {
        PrintDiagnoseUsage(args.empty() ? stderr : stdout);
        return args.empty() ? kExitUsage : kExitOk;
    }
    // Kept outside the try so the EFailOpenFile handler can name the file; empty when no file was
    // given.
    std::string fileName;
    try {
        const Arguments a = SplitArguments(args, kWithValue, {});
        fileName = a.plain.empty() ? "" : std::string(a.plain[0]);
        return Diagnose(a);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli diagnose: %s\n", e.what());
        PrintDiagnoseUsage(stderr);
        return kExitUsage;
    } catch (const archive::EFailOpenFile& e) {
        std::fprintf(stderr, "velmar-cli diagnose: %s: not a measurement file: %s\n", fileName.c_str(),
                     e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli diagnose: %s\n", e.what());
    }
    return kExitFailure;
}

}  // namespace velmar::cli

/*
 * Builds a complete demo archive on disk: passports and a name set under PSP, a nested tree of
 * stations, six machines with twelve monthly measurements each whose fault severity rises over the
 * year, and one extra fan holding a coast-down measurement and the run-up record made from it. The
 * tables kPassports, kStations and kMachines drive everything, and the later tables point into the
 * earlier ones by index. Each machine's measurements are written before its UNIT_A.INF, because
 * that file's Svet takes the last measurement's state. Optional callbacks recompute channel RMS
 * from stored data and report progress or stop the run.
 */
#include "archive/demo/DemoArchive.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "archive/demo/DemoCoastdown.hpp"
#include "archive/demo/DemoSignals.hpp"
#include "archive/files/RazgonFile.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/attached/PassportDiagnostics.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "common/Vocabulary.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/DayCount.hpp"
#include "common/codec/Real48.hpp"
#include "common/codec/RecordMoment.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/IniFile.hpp"

namespace velmar::archive {
namespace fs = std::filesystem;
using common::IniFile;

namespace {

// What a channel of the demo measurements holds.
enum class ChannelPlan { None, Acceleration, FastAcceleration, VelocitySpectrum, Envelope };

// One machine type's passport: its file under PSP, the texts it names, its measuring point count,
// the nominal shaft speed in rpm, and the diagnosis data that DiagnosticsOf copies out.
struct PassportSpec {
    const char* file;
    const char* name;
    const char* brand;
    int points;
    double rpm;
    // What the automatic diagnosis reads: the zones' group and foundation, and the bearing whose defect
    // frequencies the stories' impacts follow (the pumps' outer race at 3.58 orders).
    int group;
    int foundation;  // 0 rigid, 1 flexible
    int rollingElements;
    double rollerMm;
    double pitchMm;
};

// Entry 0 is written in the binary form and entries 1 and 2 as INI files. kMachines and
// WriteCoastdownMachine refer to these entries by index, so their order matters.
const PassportSpec kPassports[] = {
    {"NS_D320.psp", "Насосный агрегат", "Д320-50", 4, 1480, 2, 0, 9, 12.7, 62.1},
    {"VN_VDN12.psp", "Дымосос", "ВДН-12,5", 4, 990, 2, 1, 8, 15.875, 71.5},
    {"KM_4VU.psp", "Компрессор", "4ВУ1-5/9", 4, 740, 2, 0, 8, 12.7, 72.6},
};

// Copies the zone and bearing fields and sets the contact angle to zero. The shaft speed is left
// unset here; WritePassports adds it for the INI form only.
PassportDiagnostics DiagnosticsOf(const PassportSpec& p) {
    PassportDiagnostics d;
    d.group = p.group;
    d.foundation = p.foundation;
    d.rollingElements = p.rollingElements;
    d.rollerDiameterMm = p.rollerMm;
    d.pitchDiameterMm = p.pitchMm;
    d.contactAngleDeg = 0.0;
    return d;
}

struct StationSpec {
    const char* dir;
    const char* name;
    int parent;  // index of the parent station, -1 under the root
};

// A directory name may repeat under different parents because StationPath nests each station under
// its parent; entry 3 resolves to _STAN002/_CEH001. A parent must come before its children, since
// GenerateDemoArchive creates the directories in index order with create_directory.
const StationSpec kStations[] = {
    {"_STAN001", "Насосная станция №1", -1},
    {"_CEH001", "Цех водоподготовки", 0},
    {"_STAN002", "Котельная", -1},
    {"_CEH001", "Тягодутьевые машины", 2},
};

// station indexes kStations and passport indexes kPassports. bpfoOrder, fault and baseRms are
// copied into each month's MachineCondition. nameSet selects the name-set channel layout and the
// Names key.
struct MachineSpec {
    int station;
    const char* dir;
    const char* name;
    int passport;
    demo::Fault fault;
    double bpfoOrder;
    bool nameSet;
    double baseRms;
};

const MachineSpec kMachines[] = {
    {1, "_AGR001", "Н-1 питательный", 0, demo::Fault::Unbalance, 3.05, false, 0.9},
    {1, "_AGR002", "Н-2 питательный", 0, demo::Fault::OuterRace, 3.58, true, 0.8},
    {0, "_AGR001", "Н-3 подпиточный", 0, demo::Fault::Misalignment, 3.05, false, 0.7},
    {3, "_AGR001", "ДС-1", 1, demo::Fault::Looseness, 3.12, false, 1.0},
    {3, "_AGR002", "ДС-2", 1, demo::Fault::None, 3.12, false, 1.1},
    {2, "_AGR001", "К-1 воздушный", 2, demo::Fault::Misalignment, 3.30, false, 1.2},
};

// The technological parameters the passports name; the first is the shaft speed.
const char* const kTechParamNames[] = {
    "Частота вращения вала, об/мин",
    "Частота вращения вала 2, об/мин",
    "Частота вращения вала 3, об/мин",
    "Нагрузка, %",
};

const char* const kNameSetFile = "NS4RAD.NAM";

// Recurses through parent indices, so the parent links must not form a cycle; e.g. index 1 gives
// root/_STAN001/_CEH001.
fs::path StationPath(const fs::path& root, int index) {
    const StationSpec& s = kStations[index];
    return s.parent < 0 ? root / s.dir : StationPath(root, s.parent) / s.dir;
}

void WriteIni(IniFile& ini) {
    // The lossy-conversion check comes before writing, so a demo text that Windows-1251 cannot
    // hold aborts the generation instead of being written.
    if (ini.LossyWrite()) {
        throw std::runtime_error("demo archive: a text cannot be stored in Windows-1251");
    }
    ini.WriteNewFile();
}

void EnableDiagnosis(IniFile& ini, const DemoArchiveOptions& options) {
    // An empty diagnosisSection leaves the Enabled key out of the file entirely.
    if (!options.diagnosisSection.empty()) {
        ini.WriteInteger(options.diagnosisSection, "Enabled", 1);
    }
}

void WriteMoment(IniFile& ini, double moment) {
    ini.WriteString("Main", "Date", common::FormatIniDate(moment));
    ini.WriteString("Main", "Time", common::FormatIniTime(moment));
}

// Velocity RMS limits of every point of the pumps, mm/s, by the zones the demo's states follow: good below
// 1.4, yellow from 2.8, red from 4.5.
constexpr double kPumpLimits[3] = {1.4, 2.8, 4.5};

// The pumps' passport in the binary form, which alone carries the limits (value 200 + point); the other
// passports stay in the INI form.
void WriteBinaryPassport(const fs::path& file, const PassportSpec& p) {
    constexpr std::size_t kHeader = 100;
    constexpr int kLastValue = kPspValueBearing;
    // Layout: a 100-byte header with a tag at 0 and the name at 60 (at most 20 bytes). Then comes
    // a table of 3-byte entries, one per value number 0 .. kPspValueBearing. The values follow the
    // table in the order put appends them, and table entries never put stay zero.
    std::string bytes(kHeader + 3 * (kLastValue + 1), '\0');
    bytes.replace(0, 4, "PSP\\");
    const std::string name = common::Utf8ToCp1251(p.name);
    bytes.replace(60, std::min<std::size_t>(name.size(), 20), name.substr(0, 20));
    // put appends the value at the current end and records, in entry k, its offset as two bytes
    // (low byte first) and its length as one byte.
    const auto put = [&](int k, const std::string& value) {
        const std::size_t offset = bytes.size();
        bytes += value;
        bytes[kHeader + 3 * k] = static_cast<char>(offset & 0xFF);
        bytes[kHeader + 3 * k + 1] = static_cast<char>((offset >> 8) & 0xFF);
        bytes[kHeader + 3 * k + 2] = static_cast<char>(value.size());
    };
    // Each double is stored as the bytes of its Real48 form.
    const auto real = [](double v) {
        const common::Real48Bytes b = common::DoubleToReal48(v);
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    };
    // Value 3 holds a byte 1, then the rated speed and two zeros.
    put(3, std::string(1, '\1') + real(p.rpm) + real(0) + real(0));
    // The point count is stored as a single byte.
    put(20, std::string(1, static_cast<char>(p.points)));
    int n = 0;
    // The parameter names go to values 70, 71, 72 and 73, in kTechParamNames order.
    for (const char* param : kTechParamNames) {
        put(70 + n++, common::Utf8ToCp1251(param));
    }
    // Every point gets the same three limits at value 200 + point; e.g. point 4 lands at 204.
    for (int point = 1; point <= p.points; ++point) {
        put(200 + point, real(kPumpLimits[0]) + real(kPumpLimits[1]) + real(kPumpLimits[2]));
    }
    put(kPspValueMachineClass, MachineClassValue(DiagnosticsOf(p)));
    put(kPspValueBearing, BearingValue(DiagnosticsOf(p)));
    common::WriteNewFileAtomic(file, bytes);
}

void WritePassports(const fs::path& psp) {
    for (const PassportSpec& p : kPassports) {
        // The first entry is recognised by its address; it takes the binary form and skips the INI
        // writing below.
        if (&p == &kPassports[0]) {
            WriteBinaryPassport(psp / p.file, p);
            continue;
        }
        IniFile ini(psp / p.file);
        ini.WriteString("ПараметрыКонструкции", "Наименование", p.name);
        ini.WriteString("ПараметрыКонструкции", "Марка", p.brand);
        ini.WriteInteger("ПараметрыКонструкции", "КоличествоТочекЗамера", p.points);
        // The keys run from Параметр1Наименование to Параметр4Наименование.
        int n = 1;
        for (const char* name : kTechParamNames) {
            ini.WriteString("ТехнологическиеПараметры", "Параметр" + std::to_string(n++) + "Наименование",
                            name);
        }
        PassportDiagnostics diagnostics = DiagnosticsOf(p);
        // Unlike the binary form, the INI form carries the shaft speed inside the diagnostics
        // block.
        diagnostics.shaftSpeedRpm = p.rpm;
        WritePassportDiagnostics(ini, diagnostics);
        WriteIni(ini);
    }
}

// Four bearings measured in the two radial directions: a point entry, then its two directions.
void WriteNameSet(const fs::path& psp) {
    IniFile ini(psp / kNameSetFile);
    const char* const points[] = {"Двигатель, свободный конец", "Двигатель, со стороны насоса",
                                  "Насос, со стороны двигателя", "Насос, свободный конец"};
    const char* const shortPoints[] = {"Д1", "Д2", "Н1", "Н2"};
    ini.WriteString("Title", "Name", "Насос с двигателем, радиальные");
    // Twelve sections named 1 .. 12. Each point entry is followed by its vertical and transverse
    // entries, so point entries sit at 1, 4, 7 and 10; ChannelLayout relies on this numbering.
    ini.WriteInteger("Title", "Count", 12);
    int entry = 1;
    for (int p = 0; p < 4; ++p) {
        std::string section = std::to_string(entry++);
        ini.WriteString(section, "FullName", points[p]);
        ini.WriteString(section, "ShortName", shortPoints[p]);
        ini.WriteBool(section, "Point", true);
        const char* const dirs[] = {"вертикально", "поперечно"};
        const char* const shortDirs[] = {"В", "П"};
        for (int d = 0; d < 2; ++d) {
            section = std::to_string(entry++);
            ini.WriteString(section, "FullName", std::string(points[p]) + ", " + dirs[d]);
            // Short names join the point and direction letters, e.g. Д1 and В.
            ini.WriteString(section, "ShortName", std::string(shortPoints[p]) + shortDirs[d]);
            ini.WriteBool(section, "Point", false);
            ini.WriteBool(section, "Node", false);
        }
    }
    WriteIni(ini);
}

// Which channel of a measurement holds what. Point 2 carries the bearing that develops the defect.
struct ChannelSlot {
    // channel is the number in the measurement file; point and direction are counted from 1.
    int channel;
    int point;
    int direction;
    ChannelPlan plan;
};

// Name-set machines skip the point entries: point p, direction d goes to channel 3(p-1)+1+d, e.g.
// point 1 to 2 and 3, and point 4 to 11 and 12, eight slots in all. Otherwise every point has
// three directions on channels 3p+d-3, so a four-point passport fills channels 1 .. 12.
std::vector<ChannelSlot> ChannelLayout(const MachineSpec& m) {
    std::vector<ChannelSlot> slots;
    auto planFor = [](int point, int direction) {
        // Point 2 gets fast acceleration, envelope and a velocity spectrum in directions 1, 2 and
        // 3. Every other point gets slow acceleration in direction 1 and a velocity spectrum in
        // the others. With the name set, point 2 direction 2 is the envelope.
        if (point == 2) {
            return direction == 1   ? ChannelPlan::FastAcceleration
                   : direction == 2 ? ChannelPlan::Envelope
                                    : ChannelPlan::VelocitySpectrum;
        }
        return direction == 1 ? ChannelPlan::Acceleration : ChannelPlan::VelocitySpectrum;
    };
    if (m.nameSet) {
        // Entries 1, 4, 7, 10 name the points and carry no data.
        for (int p = 1; p <= 4; ++p) {
            for (int d = 1; d <= 2; ++d) {
                slots.push_back({3 * (p - 1) + 1 + d, p, d, planFor(p, d)});
            }
        }
        return slots;
    }
    const int points = kPassports[m.passport].points;
    for (int p = 1; p <= points; ++p) {
        for (int d = 1; d <= 3; ++d) {
            slots.push_back({3 * p + d - 3, p, d, planFor(p, d)});
        }
    }
    return slots;
}

int RegularChannelCount(const MachineSpec& m) {
    // The mark channel is this count plus one. With the name set the count includes the four
    // data-less point entries, so both layouts give four-point machines 13 channels.
    return m.nameSet ? 12 : 3 * kPassports[m.passport].points;
}

// One channel's samples or spectrum lines, the x step between them (seconds or Hz), and the kind
// and quantity codes for its record; left at the defaults for ChannelPlan::None.
struct Recorded {
    std::vector<double> values;
    double step = 0;
    std::uint32_t kind = 0;
    std::uint32_t quantity = 0;
};

constexpr double kSlowRate = 5120.0;   // 2 kHz band, 1.6 s records
constexpr double kFastRate = 25600.0;  // 10 kHz band for bearing impacts
constexpr double kEnvelopeRate = 2560.0;
constexpr std::size_t kSlowSamples = 8192;
constexpr std::size_t kFastSamples = 16384;
constexpr std::size_t kEnvelopeSamples = 4096;
constexpr std::size_t kSpectrumLines = 800;
constexpr double kSpectrumDf = 1.25;  // 1000 Hz / 800 lines

Recorded Record(const demo::MachineCondition& c, ChannelPlan plan, int direction, int point) {
    // Only point 2 is passed to the generators as the bearing point. Record lengths: slow 8192 /
    // 5120 = 1.6 s, fast 16384 / 25600 = 0.64 s, envelope 4096 / 2560 = 1.6 s.
    const bool bearing = point == 2;
    switch (plan) {
        case ChannelPlan::Acceleration:
            return {demo::AccelerationSignal(c, kSlowRate, kSlowSamples, direction, bearing), 1.0 / kSlowRate,
                    common::kKindSignal, common::kQuantityAcceleration};
        case ChannelPlan::FastAcceleration:
            return {demo::AccelerationSignal(c, kFastRate, kFastSamples, direction, bearing), 1.0 / kFastRate,
                    common::kKindSignal, common::kQuantityAcceleration};
        case ChannelPlan::Envelope:
            return {demo::EnvelopeSignal(c, kEnvelopeRate, kEnvelopeSamples), 1.0 / kEnvelopeRate,
                    common::kKindEnvelope, common::kQuantityAcceleration};
        case ChannelPlan::VelocitySpectrum:
            return {demo::VelocitySpectrum(c, kSpectrumDf, kSpectrumLines, direction, bearing), kSpectrumDf,
                    common::kKindSpectrum, common::kQuantityVelocity};
        case ChannelPlan::None:
            break;
    }
    return {};
}

double Peak(const std::vector<double>& v) {
    // Gives the largest absolute value, and 0 for an empty vector.
    double peak = 0;
    for (double x : v) {
        peak = std::max(peak, std::fabs(x));
    }
    return peak;
}

// Writes the channel's values, then its RMS computed from what the file gives back, so that the record
// agrees with the data a direction node will read (the samples are stored coded).
void WriteChannel(TZamerFile& file, int channel, TChannelRecord r, const std::vector<double>& values,
                  const DemoChannelRms& channelRms) {
    // Whatever peak and rms the caller set are replaced: peak from the values, rms zero until it
    // is recomputed below.
    r.peak = Peak(values);
    r.rms = 0;
    file.SetChannel(channel, r);
    file.WriteChannelData(channel, values);
    // Without a callback the record keeps rms 0.
    if (!channelRms) {
        return;
    }
    const std::optional<std::vector<double>> stored = file.ReadChannelData(channel);
    // A failed read-back, an empty callback result or a non-finite RMS also leaves rms at 0.
    if (!stored) {
        return;
    }
    // The record as the data write left it: it now says where the values lie.
    TChannelRecord written = file.GetChannel(channel);
    // The callback receives a header built from the rewritten record and the channel's stored data
    // size, along with the decoded values.
    const std::optional<double> rms =
        channelRms(HeaderFromChannel(written, file.ChannelDataSize(channel)), *stored);
    if (rms && std::isfinite(*rms)) {
        written.rms = *rms;
        file.SetChannel(channel, written);
    }
}

// Writes one measurement of machine m in condition c and returns its state, which
// GenerateDemoArchive keeps for the machine's Svet key. The file gets regular + 1 channels, is
// filled between Hold and Release, and is published last.
int WriteMeasurement(const fs::path& machineDir, const MachineSpec& m, const demo::MachineCondition& c,
                     const common::CivilTime& moment, const DemoChannelRms& channelRms) {
    const int regular = RegularChannelCount(m);
    TZamerFile file = TZamerFile::BuildNewMeasurement(machineDir, regular + 1, moment);
    file.Hold();

    // Channels outside the layout, such as the name set's point entries, get no record.
    for (const ChannelSlot& slot : ChannelLayout(m)) {
        const Recorded rec = Record(c, slot.plan, slot.direction, slot.point);
        TChannelRecord r;
        common::SetRecordMoment(r, moment);
        r.kind = static_cast<std::uint16_t>(rec.kind);
        r.quantity = rec.quantity;
        r.firstX = 0;
        r.step = rec.step;
        // lastX is the x of the last value, step × (count − 1); e.g. 8191 / 5120 ≈ 1.5998 s for a
        // slow record.
        r.lastX = rec.step * static_cast<double>(rec.values.size() - 1);
        r.count = static_cast<std::uint32_t>(rec.values.size());
        WriteChannel(file, slot.channel, r, rec.values, channelRms);
    }
    // The tachometer mark: the last channel.
    {
        const std::vector<double> mark = demo::MarkerSignal(c, kSlowRate, kSlowSamples);
        TChannelRecord r;
        common::SetRecordMoment(r, moment);
        r.kind = common::kKindSignal;
        r.quantity = common::kQuantityVoltage;
        r.step = 1.0 / kSlowRate;
        r.lastX = r.step * static_cast<double>(mark.size() - 1);
        r.count = static_cast<std::uint32_t>(mark.size());
        WriteChannel(file, regular + 1, r, mark, channelRms);
    }

    common::MeasurementParams params;
    // The parameters cover every channel together: fMax 10 kHz for the fast band, dfMax 1.25 ×
    // 1000 = 1250, and samples set to the largest record.
    params.kinds = common::kKindSignal | common::kKindSpectrum | common::kKindEnvelope;
    params.passport = 2;
    params.volume = 100;
    params.synchronous = 1;
    params.quantities = common::kQuantityAcceleration | common::kQuantityVelocity | common::kQuantityVoltage;
    params.fMax = 10000;
    params.dfMax = static_cast<std::uint32_t>(kSpectrumDf * 1000);
    params.samples = kFastSamples;
    params.marker = 4;
    params.masses = 1;
    params.planes = 1;
    file.SetParams(params);

    const int state = demo::ConditionState(c);
    ZamerDescription description = file.GetDescription();
    description.markerChannelCount = 1;
    description.state = static_cast<std::uint16_t>(state);
    // State 0 gets the planned-measurement comment, 3 the raised-vibration one, and any other
    // state the inadmissible one.
    description.SetComment(state == 0   ? "Плановый замер"
                           : state == 3 ? "Повышенная вибрация"
                                        : "Недопустимая вибрация");
    file.SetDescription(description);

    // The first parameter is the shaft speed in rpm. The fourth holds 70 + 20·(seed mod 7)/7,
    // which lies between 70 and about 87.1.
    file.SetTechParam(kTechParamFirstId, c.shaftHz * 60.0);
    file.SetTechParam(kTechParamFirstId + 3, 70.0 + 20.0 * (c.seed % 7) / 7.0);
    file.Release();
    file.Publish();
    return state;
}

// A fan of the boiler house recorded while it coasted down after a stop: one long measurement with the
// tachometer mark, and the run-up record made of it, which shows its support's resonance.
void WriteCoastdownMachine(const fs::path& root, const DemoArchiveOptions& options, double created) {
    // The fan uses passport 1 and goes into _AGR002 of station 2, a directory that kMachines
    // leaves free there.
    const PassportSpec& passport = kPassports[1];
    const fs::path dir = StationPath(root, 2) / "_AGR002";
    fs::create_directory(dir);
    const demo::CoastdownModel model;
    // Recorded on day 3 of the last month at 14:05.
    const common::CivilTime moment{options.lastYear, options.lastMonth, 3, 14, 5, 0, 0};
    // The machine's twelve channels (only the first bearing was recorded), then the mark.
    const int regular = 3 * passport.points;
    TZamerFile file = TZamerFile::BuildNewMeasurement(dir, regular + 1, moment);
    file.Hold();
    const double step = 1.0 / model.sampleRate;
    // Only channels 1, 2, 3 and the mark (13 for a four-point passport) get data; channels 4 .. 12
    // stay empty.
    for (const int channel : {1, 2, 3, regular + 1}) {
        const bool mark = channel == regular + 1;
        const std::vector<double> values =
            mark ? demo::CoastdownTacho(model) : demo::CoastdownVelocity(model, channel);
        TChannelRecord r;
        common::SetRecordMoment(r, moment);
        r.kind = common::kKindSignal;
        r.quantity = mark ? common::kQuantityVoltage : common::kQuantityVelocity;
        r.step = step;
        r.lastX = step * static_cast<double>(values.size() - 1);
        r.count = static_cast<std::uint32_t>(values.size());
        WriteChannel(file, channel, r, values, options.channelRms);
    }
    const auto samples = static_cast<std::uint32_t>(model.seconds * model.sampleRate);
    common::MeasurementParams params;
    params.kinds = common::kKindSignal;
    params.passport = 2;
    params.volume = 100;
    params.synchronous = 1;
    params.quantities = common::kQuantityVelocity | common::kQuantityVoltage;
    // fMax is the rate divided by 2.56, and dfMax is 1000 × rate / samples, which is 1000 /
    // seconds; both are truncated toward zero.
    params.fMax = static_cast<std::uint32_t>(model.sampleRate / 2.56);
    params.dfMax = static_cast<std::uint32_t>(1000.0 * model.sampleRate / samples);
    params.samples = samples;
    params.marker = 4;
    params.masses = 1;
    params.planes = 1;
    file.SetParams(params);
    ZamerDescription description = file.GetDescription();
    description.markerChannelCount = 1;
    description.state = 0;
    description.SetComment("Выбег после останова");
    file.SetDescription(description);
    file.SetTechParam(kTechParamFirstId, model.startRpm);
    file.Release();
    file.Publish();

    // Saved a few minutes after the recording, as a user converting it would have.
    TRazgonFile::WriteNew(dir, demo::CoastdownRecord(model, common::EncodeDayCount(moment) + 10.0 / 1440));

    IniFile ini(dir / "UNIT_A.INF");
    ini.WriteString("Main", "Name", "ДВ-1 дутьевой");
    // The moment is created + 6, one day after the last of kMachines (created + 5).
    WriteMoment(ini, created + static_cast<double>(std::size(kMachines)));
    // DateLastRem lies 200 days before the archive's creation moment, as for every machine.
    ini.WriteString("Main", "DateLastRem", common::FormatIniDate(created - 200));
    ini.WriteInteger(options.slotSection, "Enabled", 1);
    EnableDiagnosis(ini, options);
    ini.WriteString(options.slotSection, "Psp", passport.file);
    ini.WriteInteger(options.slotSection, "Svet", 0);
    WriteIni(ini);
}

}  // namespace

void GenerateDemoArchive(const fs::path& root, const DemoArchiveOptions& options,
                         const DemoProgress& progress) {
    std::error_code ec;
    // Errors in either check are absorbed by ec and make the test false, so generation then goes
    // ahead.
    if (fs::exists(root, ec) && !fs::is_empty(root, ec)) {
        throw std::runtime_error("demo archive: " + root.string() + " is not empty");
    }
    // create_directories also makes root itself. The directories below it use create_directory, so
    // each parent must already exist.
    fs::create_directories(root / "PSP");
    WritePassports(root / "PSP");
    WriteNameSet(root / "PSP");

    // created is 08:00 on the first of the last month, one year earlier; the INI moments of
    // stations and machines count from it.
    const double created = common::EncodeDayCount(options.lastYear - 1, options.lastMonth, 1, 8, 0, 0);
    for (int i = 0; i < static_cast<int>(std::size(kStations)); ++i) {
        const fs::path dir = StationPath(root, i);
        fs::create_directory(dir);
        IniFile ini(dir / "UNIT_D.INF");
        ini.WriteString("Main", "Name", kStations[i].name);
        WriteMoment(ini, created);
        ini.WriteInteger(options.slotSection, "Enabled", 1);
        EnableDiagnosis(ini, options);
        WriteIni(ini);
    }

    // There are 72 progress steps, one per regular measurement; the coast-down fan is written
    // after the last report.
    const int total = static_cast<int>(std::size(kMachines)) * 12;
    int done = 0;
    for (std::size_t mi = 0; mi < std::size(kMachines); ++mi) {
        const MachineSpec& m = kMachines[mi];
        const PassportSpec& passport = kPassports[m.passport];
        const fs::path dir = StationPath(root, m.station) / m.dir;
        fs::create_directory(dir);

        int lastState = 0;
        for (int month = 0; month < 12; ++month) {
            // Twelve months ending with the last one.
            int y = options.lastYear;
            // E.g. with lastMonth 3, month 0 gives -8, which becomes April of the previous year,
            // and month 11 gives March.
            int mo = options.lastMonth - 11 + month;
            while (mo < 1) {
                mo += 12;
                --y;
            }
            demo::MachineCondition c;
            // Both seeds combine options.seed, the machine index and the month, so each
            // measurement gets its own draws.
            demo::DemoRandom jitter(options.seed * 1000 + mi * 37 + static_cast<std::uint64_t>(month));
            // The shaft speed falls below nominal by 0.004 times the jitter draw.
            c.shaftHz = passport.rpm / 60.0 * (1.0 - 0.004 * jitter.Uniform());
            c.fault = m.fault;
            // Severity rises from 0 in the first month to 1 in the last; month 6 gives (6/11)^1.6
            // ≈ 0.38.
            c.severity = std::pow(month / 11.0, 1.6);
            c.bpfoOrder = m.bpfoOrder;
            c.baseVelocityRms = m.baseRms;
            c.seed = options.seed * 7919 + mi * 131 + static_cast<std::uint64_t>(month);
            // Each record is taken on day 10 at 9 + mi hours and 15 + 3·mi minutes, e.g. machine 5
            // at 14:30.
            const common::CivilTime moment{y, mo, 10, 9 + static_cast<int>(mi), 15 + 3 * static_cast<int>(mi),
                                           0, 0};
            lastState = WriteMeasurement(dir, m, c, moment, options.channelRms);
            ++done;
            // A false from progress stops at once. The current machine gets no UNIT_A.INF, and
            // later machines and the coast-down fan are not written.
            if (progress && !progress(static_cast<double>(done) / total)) {
                return;
            }
        }

        IniFile ini(dir / "UNIT_A.INF");
        ini.WriteString("Main", "Name", m.name);
        WriteMoment(ini, created + static_cast<double>(mi));
        ini.WriteString("Main", "DateLastRem", common::FormatIniDate(created - 200));
        ini.WriteInteger(options.slotSection, "Enabled", 1);
        EnableDiagnosis(ini, options);
        ini.WriteString(options.slotSection, "Psp", passport.file);
        // Svet takes the state of the twelfth and latest measurement.
        ini.WriteInteger(options.slotSection, "Svet", lastState);
        // Only name-set machines name the file, matching the layout ChannelLayout chose for their
        // channels.
        if (m.nameSet) {
            ini.WriteString(options.slotSection, "Names", kNameSetFile);
        }
        WriteIni(ini);
    }
    WriteCoastdownMachine(root, options, created);
}

}  // namespace velmar::archive

/*
 * Reads one measurement file into the inputs of the diagnosis. MachineInfoOf converts the
 * passport's fields: speed from rpm to Hz, the foundation code to a Foundation, and bearing
 * geometry only when it is complete and valid. ReadMeasurementInputs walks channels 1 to
 * ChannelCount and skips those not in use. Channels whose data cannot be read are listed by
 * number. Every other channel gets a series, a point and a direction (from the machine when it
 * maps the channel, otherwise from the fixed three-direction scheme), and a name.
 */
#include "diagnosis/MeasurementInputs.hpp"

#include "analysis/ArchiveAdapter.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/attached/PassportDiagnostics.hpp"
#include "archive/kinds/attached/PspDBLevel.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/StringTable.hpp"
#include "diagnosis/DiagnosisTexts.hpp"

namespace velmar::diagnosis {

namespace {

// Each point of the fixed scheme holds this many channels, one for each direction from 1 to 3.
constexpr int kFixedDirections = 3;

// Puts the channel number in place of the first "%d". A text without "%d", such as a translation
// that drops it, comes back unchanged.
std::string ChannelWord(int channel) {
    std::string text = DiagnosisText(text::kChannel);
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) {
        text.replace(at, 2, std::to_string(channel));
    }
    return text;
}

}  // namespace

MachineInfo MachineInfoOf(const archive::TPspDBLevel& passport) {
    const archive::PassportDiagnostics p = archive::ReadPassportDiagnostics(passport);
    MachineInfo info;
    if (p.shaftSpeedRpm) {
        // For example, 1500 rpm becomes 25 Hz.
        info.passportSpeedHz = *p.shaftSpeedRpm / 60.0;
    }
    info.group = p.group;
    if (p.foundation) {
        // Only code 1 means flexible; any other code is taken as rigid.
        info.foundation = *p.foundation == 1 ? Foundation::kFlexible : Foundation::kRigid;
    }
    if (p.HasBearing()) {
        // A missing contact angle is taken as 0 degrees.
        const BearingGeometry g{*p.rollingElements, *p.rollerDiameterMm, *p.pitchDiameterMm,
                                p.contactAngleDeg.value_or(0.0)};
        // A geometry that fails Valid is dropped, so the diagnosis runs as if no bearing were
        // known.
        if (g.Valid()) {
            info.bearing = g;
        }
    }
    return info;
}

MeasurementInputs ReadMeasurementInputs(archive::TZamerFile& file, const archive::TAgregatDBLevel* machine) {
    MeasurementInputs out;
    if (machine != nullptr && machine->Passport() != nullptr) {
        out.machine = MachineInfoOf(*machine->Passport());
    }
    const int count = file.ChannelCount();
    const int markers = file.GetDescription().markerChannelCount;
    for (int k = 1; k <= count; ++k) {
        const archive::TChannelRecord record = file.GetChannel(k);
        if (!record.IsInUse()) {
            continue;
        }
        const std::optional<std::vector<double>> values = file.ReadChannelData(k);
        if (!values) {
            out.unreadable.push_back(k);
            continue;
        }
        ChannelInput c;
        c.channel = k;
        // The markers are the last markerChannelCount channels: with 8 channels and 2 markers,
        // channels 7 and 8 are markers.
        c.marker = markers > 0 && k > count - markers;
        c.data = analysis::SeriesFromNodeData(archive::HeaderFromChannel(record, file.ChannelDataSize(k)),
                                              *values);
        int point = 0;
        int direction = 0;
        if (machine != nullptr && machine->ChannelToPointDirection(k, point, direction)) {
            c.point = point;
            c.direction = direction;
            // A name set's entries carry their point in their own names; the fixed scheme's are put together.
            c.name = machine->GetChannelName(k, machine->NameSet() != nullptr ? 0 : 13);
        } else {
            // For example, channel 5 gives point 2, direction 2, and channel 3 gives point 1,
            // direction 3.
            c.point = (k - 1) / kFixedDirections + 1;
            c.direction = (k - 1) % kFixedDirections + 1;
        }
        if (c.name.empty()) {
            c.name = ChannelWord(k);
        }
        out.channels.push_back(std::move(c));
    }
    return out;
}

}  // namespace velmar::diagnosis

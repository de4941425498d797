// Dispatch from device type to object family, the handler contract around a temporary file, and the pieces
// the families share.

#include <algorithm>
#include <cmath>
#include <system_error>

#include "common/StringTable.hpp"
#include "common/Vocabulary.hpp"
#include "common/io/FileGateway.hpp"
#include "import/ImportTexts.hpp"
#include "import/TextIds.hpp"
#include "import/formats/ObjectBytes.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "import/formats/RunupObjects.hpp"
#include "link/LinkTexts.hpp"

namespace velmar::import {

// The three caption words come from the program's string table by number, and the marker word
// comes from the link protocol's texts, so marker captions made here use the same word the link
// texts use for the marker channel.
CaptionTexts CaptionTexts::Defaults() {
    CaptionTexts t;
    t.measurement = common::LoadText(8517);
    t.channel = common::LoadText(8518);
    t.markerTitle = common::LoadText(126);
    t.markerWord = std::string(link::LinkTexts::Default("LinkProtokol", "LinkProtokolMarker"));
    return t;
}

namespace detail {

// Kind and quantity are cast to unsigned for the vocabulary lookups, and the names are joined as "
// [short kind, quantity]" after the caption.
std::string KindQuantitySuffix(std::int32_t kind, std::int32_t quantity) {
    return " [" + common::KindShortName(static_cast<std::uint32_t>(kind)) + ", " +
           common::QuantityName(static_cast<std::uint32_t>(quantity)) + "]";
}

// The count is cut to the whole 16-bit words left from `at`: with 10 bytes left and count 100,
// five values are read. The values are replaced, but maxAbs only grows from what the record
// already held. A product that is not finite is stored as 0.
void FillValues(ImportRecord& r, const ObjectBytes& b, std::uint64_t at, std::uint64_t count, double factor) {
    const std::uint64_t n = std::min(count, b.WordsFrom(at));
    r.values.assign(n, 0.0);
    for (std::uint64_t i = 0; i < n; ++i) {
        const double v = static_cast<double>(b.I16(at + 2 * i)) * factor;
        r.values[i] = std::isfinite(v) ? v : 0.0;
        r.maxAbs = std::max(r.maxAbs, std::fabs(r.values[i]));
    }
}

// Example: 1000 values at step 0.001 give 1000 × 0.001 − 0.001 = 0.999.
double LastX(std::int32_t count, double step) {
    const double x = static_cast<double>(count) * step - step;
    return std::isfinite(x) ? x : 0.0;
}

// The duration is turned from ms to seconds before dividing: 2000 ms over 1000 values gives a step
// of 0.002 s.
double SignalStep(double durationMs, std::uint64_t count) {
    if (count == 0) {
        return 0.0;
    }
    const double step = durationMs / 1000.0 / static_cast<double>(count);
    return std::isfinite(step) ? step : 0.0;
}

}  // namespace detail

// These device types match the cases of ParseObject. ImportObject asks here before parsing, so a
// type listed here but not dispatched there would come back as rejected rather than as having no
// handler.
bool HasObjectHandler(int deviceType) {
    switch (deviceType) {
        case 10:
        case 50:
        case 60:
        case 120:
        case 20:
        case 140:
        case 12:
        case 71:
        case 11:
        case 51:
        case 61:
        case 70:
            return true;
        default:
            return false;
    }
}

int ParseObject(std::span<const std::uint8_t> bytes, int deviceType, ImportSink& sink,
                const CaptionTexts& texts) {
    switch (deviceType) {
        case 10:
        case 50:
        case 60:
            return Parse287Family(bytes, deviceType, sink, texts);
        case 120:
            return ParseOrdynSFamily(bytes, sink, texts);
        case 20:
        case 140:
        case 12:
        case 71:
            return ParseBlockFileFamily(bytes, sink, texts);
        case 11:
        case 51:
        case 61:
            return ParseOrdyn2MFamily(bytes, sink, texts);
        case 70:
            return ParseOrdyn8Family(bytes, sink, texts);
        default:
            return 0;
    }
}

// The run-up test comes before the handler test, so a run-up object never reaches the families.
// Without a machine, its bytes are copied into the report so the caller can still write them.
ObjectReport ImportObject(std::span<const std::uint8_t> bytes, int deviceType, const ObjectTarget& target,
                          const CaptionTexts& texts) {
    ObjectReport report;
    if (IsRunupObject(bytes, deviceType)) {
        if (target.machine == nullptr) {
            report.outcome = ObjectOutcome::kRunupPending;
            report.runup.assign(bytes.begin(), bytes.end());
            return report;
        }
        const RunupResult written =
            WriteRunupObject(bytes, deviceType, *target.machine, target.now, target.ui);
        switch (written.outcome) {
            case RunupOutcome::kWritten:
                report.outcome = ObjectOutcome::kRunupWritten;
                report.file = written.file;
                break;
            case RunupOutcome::kBadData:
            // An object that the writer finds is not a run-up after all is reported the same way
            // as a damaged one.
            case RunupOutcome::kNotRunup:
                report.outcome = ObjectOutcome::kRunupBadData;
                break;
            case RunupOutcome::kCannotWrite:
                report.outcome = ObjectOutcome::kRunupNotWritten;
                break;
        }
        return report;
    }
    if (!HasObjectHandler(deviceType)) {
        report.outcome = ObjectOutcome::kNoHandler;
        return report;
    }
    // The records are parsed into a local list first, so that the ones without values can be named
    // and held back before anything reaches the target's sink.
    ImportRecordList parsed;
    if (ParseObject(bytes, deviceType, parsed, texts) != 1) {
        report.outcome = ObjectOutcome::kRejected;
        return report;
    }
    bool any = false;
    for (CaptionedRecord& item : parsed.items) {
        if (!HasValues(item.record)) {
            report.leftOut.push_back(std::move(item.caption));
            continue;
        }
        any = true;
        // With no sink, the records are dropped, yet the outcome still says kRecords when one of
        // them had values.
        if (target.sink != nullptr) {
            target.sink->Add(std::move(item.caption), std::move(item.record));
        }
    }
    report.outcome = any ? ObjectOutcome::kRecords : ObjectOutcome::kNoValues;
    return report;
}

// Only an imported object loses its file. A removal that fails is ignored through the error code,
// and the report still says imported.
ObjectReport ImportObjectFile(const std::filesystem::path& path, int deviceType, const ObjectTarget& target,
                              const CaptionTexts& texts) {
    const common::FileContent content = common::ReadBoundedFile(path, kMaxObjectBytes);
    if (!content.Ok()) {
        ObjectReport report;
        report.outcome = ObjectOutcome::kUnreadable;
        return report;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(content.bytes.data());
    ObjectReport report =
        ImportObject(std::span<const std::uint8_t>(data, content.bytes.size()), deviceType, target, texts);
    if (report.Imported()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    return report;
}

// The final empty answer covers a value outside the enumerators.
std::string ObjectOutcomeReason(ObjectOutcome outcome) {
    switch (outcome) {
        case ObjectOutcome::kRecords:
        case ObjectOutcome::kRunupWritten:
            return {};
        case ObjectOutcome::kRunupPending:
            return ImportText(text::kObjectRunupNoMachine);
        case ObjectOutcome::kNoHandler:
            return ImportText(text::kObjectNoHandler);
        case ObjectOutcome::kRejected:
            return ImportText(text::kObjectRejected);
        case ObjectOutcome::kNoValues:
            return ImportText(text::kObjectNoValues);
        case ObjectOutcome::kRunupBadData:
            return ImportText(text::kObjectRunupDamaged);
        case ObjectOutcome::kRunupNotWritten:
            return ImportText(text::kObjectRunupNotWritten);
        case ObjectOutcome::kUnreadable:
            return ImportText(text::kObjectUnreadable);
    }
    return {};
}

// This overload gives no machine, so any run-up object handed to it is answered with 0.
int HandleObjectFile(const std::filesystem::path& path, int deviceType, ImportSink* sink,
                     const CaptionTexts& texts) {
    ObjectTarget target;
    target.sink = sink;
    return HandleObjectFile(path, deviceType, target, texts);
}

int HandleObjectFile(const std::filesystem::path& path, int deviceType, const ObjectTarget& target,
                     const CaptionTexts& texts) {
    // Without a sink the file is neither read nor removed.
    if (target.sink == nullptr) {
        return 0;
    }
    int answer = 0;
    const common::FileContent content = common::ReadBoundedFile(path, kMaxObjectBytes);
    if (content.Ok()) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(content.bytes.data());
        const std::span<const std::uint8_t> bytes(data, content.bytes.size());
        // A run-up object with no machine is answered 0 here without calling ImportObject, so its
        // bytes are not copied into a report that would only be thrown away.
        if (IsRunupObject(bytes, deviceType) && target.machine == nullptr) {
            answer = 0;
        } else {
            const ObjectReport report = ImportObject(bytes, deviceType, target, texts);
            // A measurement whose channels all came without values was still taken by its family.
            answer = report.Imported() || report.outcome == ObjectOutcome::kNoValues ? 1 : 0;
        }
    }
    // Only a regular file is ever removed: a directory or a device under the name is not ours.
    if (content.status == common::FileReadStatus::kRead ||
        content.status == common::FileReadStatus::kTooLarge) {
        // The file is removed whatever the answer was, including a rejected object and a run-up
        // answered 0. A failed removal is ignored and does not change the answer.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    return answer;
}

}  // namespace velmar::import

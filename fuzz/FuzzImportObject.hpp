#pragma once
// What every instrument-object fuzz target checks of the records a family builds from arbitrary bytes: no
// more values than the bytes could hold, every number finite, MaxAbs above every value. The sanitizers watch
// for reads outside the object.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzSupport.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace velmar::fuzz {

template <typename Parse>
void CheckFamily(std::span<const std::uint8_t> bytes, Parse parse) {
    static const import::CaptionTexts texts = import::CaptionTexts::Defaults();
    import::ImportRecordList list;
    const int answer = parse(bytes, list, texts);
    Check(answer == 0 || answer == 1);
    for (const import::CaptionedRecord& item : list.items) {
        const import::ImportRecord& r = item.record;
        Check(r.values.size() <= bytes.size() / 2 || r.marker == 1);
        Check(r.values.size() <= bytes.size());
        Check(std::isfinite(r.xStep) && std::isfinite(r.xOrigin) && std::isfinite(r.xEnd));
        Check(std::isfinite(r.refValue) && std::isfinite(r.maxAbs));
        for (double v : r.values) {
            Check(std::isfinite(v) && std::fabs(v) <= r.maxAbs);
        }
    }
}

// What the import makes of the same bytes: only records with values reach the sink, and the outcome says
// whether any did.
inline void CheckImport(std::span<const std::uint8_t> bytes, int deviceType) {
    import::ImportRecordList list;
    import::ObjectTarget target;
    target.sink = &list;
    const import::ObjectReport report = import::ImportObject(bytes, deviceType, target);
    Check((report.outcome == import::ObjectOutcome::kRecords) == !list.items.empty());
    for (const import::CaptionedRecord& item : list.items) {
        Check(import::HasValues(item.record));
    }
    Check(report.outcome != import::ObjectOutcome::kRunupPending || report.runup.size() == bytes.size());
}

}  // namespace velmar::fuzz

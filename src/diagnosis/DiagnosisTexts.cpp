/*
 * Turns a text id into a string. The program's string table is asked first, and only an id it
 * lacks falls back to the built-in table here, which is found by binary search. An id in neither
 * gives an empty string. The Fault, Zone and SpeedSource helpers add the enum's value to the first
 * id of its block, so each block's entries must stay in enum order. NoteText maps the English keys
 * of channel notes to ids and hands any other note back unchanged.
 */
#include "diagnosis/DiagnosisTexts.hpp"

#include <algorithm>
#include <array>

#include "common/StringTable.hpp"

namespace velmar::diagnosis {

namespace {

// One built-in text, pairing an id with a string literal that lives for the whole program.
struct OwnText {
    int id;
    const char* text;
};

// Sorted by id.
constexpr std::array kOwnTexts = {
    OwnText{text::kChannel, "Канал %d"},
    OwnText{text::kFaultFirst + 0, "Дисбаланс"},
    OwnText{text::kFaultFirst + 1, "Расцентровка"},
    OwnText{text::kFaultFirst + 2, "Механическое ослабление"},
    OwnText{text::kFaultFirst + 3, "Дефект наружного кольца подшипника"},
    OwnText{text::kFaultFirst + 4, "Дефект внутреннего кольца подшипника"},
    OwnText{text::kFaultFirst + 5, "Дефект тел качения подшипника"},
    OwnText{text::kFaultFirst + 6, "Дефект сепаратора подшипника"},
    OwnText{text::kFaultFirst + 7, "Дефект подшипника (место не определено)"},
    OwnText{text::kZoneFirst + 0, "A — хорошее состояние"},
    OwnText{text::kZoneFirst + 1, "B — допустимо для длительной работы"},
    OwnText{text::kZoneFirst + 2, "C — работа ограниченное время"},
    OwnText{text::kZoneFirst + 3, "D — недопустимая вибрация"},
    OwnText{text::kSpeedSourceFirst + 0, "не определена"},
    OwnText{text::kSpeedSourceFirst + 1, "задана"},
    OwnText{text::kSpeedSourceFirst + 2, "по паспорту"},
    OwnText{text::kSpeedSourceFirst + 3, "по отметчику"},
    OwnText{text::kSpeedSourceFirst + 4, "по спектру"},
    OwnText{text::kNoteTachometer, "отметчик оборотов"},
    OwnText{text::kNoteNotVibration, "не сигнал вибрации"},
    OwnText{text::kNoteEnvelopeOnly, "огибающая: только подшипники"},
    OwnText{text::kNoteNoVelocity, "не приводится к спектру виброскорости"},
    OwnText{text::kNoFindings, "Дефектов не обнаружено"},
    OwnText{text::kSeverity, "серьёзность %s, уверенность %s"},
    OwnText{text::kEvidenceVelocity, "спектр виброскорости"},
    OwnText{text::kEvidenceEnvelope, "спектр огибающей"},
    OwnText{text::kBearingUnknownOrder, "тон огибающей %s× оборотной частоты"},
    OwnText{text::kRunningSpeed, "Частота вращения %s Гц (%s)"},
    OwnText{text::kNoRunningSpeed, "Частота вращения не определена"},
    OwnText{text::kZoneLimits, "Группа %d, фундамент %s: границы зон %s, %s, %s мм/с"},
    OwnText{text::kFoundationRigid, "жёсткий"},
    OwnText{text::kFoundationFlexible, "податливый"},
    OwnText{text::kReportCaption, "Диагностика: %s"},
    OwnText{text::kHistoryCaption, "Экспертная система: %s"},
    OwnText{text::kColumnChannel, "Точка, направление"},
    OwnText{text::kColumnRms, "СКЗ, мм/с"},
    OwnText{text::kColumnZone, "Зона"},
    OwnText{text::kColumnFindings, "Дефекты"},
    OwnText{text::kColumnDate, "Дата"},
    OwnText{text::kCopy, "Копировать"},
    OwnText{text::kPrint, "Печать"},
    OwnText{text::kClose, "Закрыть"},
    OwnText{text::kOpenSpectrumHint, "Щелчок по дефекту открывает спектр с отметками"},
    OwnText{text::kNoMeasurements, "У агрегата нет замеров"},
    OwnText{text::kNotAMeasurement, "Не удалось прочитать замер"},
    OwnText{text::kColumnMeasurement, "Замер"},
    OwnText{text::kTrend, "Тренд СКЗ"},
};

// DiagnosisText's lower_bound relies on this order, so it is checked at compile time: an entry
// added out of place fails the build instead of silently going unfound.
static_assert(std::is_sorted(kOwnTexts.begin(), kOwnTexts.end(),
                             [](const OwnText& a, const OwnText& b) { return a.id < b.id; }));

}  // namespace

// A text in the string table wins even when kOwnTexts holds the same id.
std::string DiagnosisText(int id) {
    if (common::StringTableHasId(id)) {
        return common::LoadText(id);
    }
    // lower_bound stops at the first entry whose id is not below the wanted one. The id test on
    // the next line tells a real match from the next larger id. For example, 44039 has no entry,
    // so the search lands on kNoteTachometer (44040), the ids differ, and the result is an empty
    // string.
    const auto it = std::lower_bound(kOwnTexts.begin(), kOwnTexts.end(), id,
                                     [](const OwnText& entry, int wanted) { return entry.id < wanted; });
    return it != kOwnTexts.end() && it->id == id ? it->text : std::string();
}

// For example, kLooseness has the value 2, so it looks up kFaultFirst + 2, the third fault text.
std::string FaultName(Fault fault) {
    return DiagnosisText(text::kFaultFirst + static_cast<int>(fault));
}

// The four zone entries cover values 0 to 3. Any other value gets an empty string unless the
// string table holds its id.
std::string ZoneMeaning(Zone zone) {
    return DiagnosisText(text::kZoneFirst + static_cast<int>(zone));
}

// kNone has the value 0 and so gets the "not determined" entry; kSpectrum has the value 4 and gets
// the last of the five.
std::string SpeedSourceName(SpeedSource source) {
    return DiagnosisText(text::kSpeedSourceFirst + static_cast<int>(source));
}

// Keys must match exactly. Any other note, such as the message of a refused conversion, is
// returned as given, without translation.
std::string NoteText(const std::string& note) {
    if (note == "tachometer mark") {
        return DiagnosisText(text::kNoteTachometer);
    }
    if (note == "not a vibration channel") {
        return DiagnosisText(text::kNoteNotVibration);
    }
    if (note == "envelope: bearings only") {
        return DiagnosisText(text::kNoteEnvelopeOnly);
    }
    if (note == "no velocity spectrum") {
        return DiagnosisText(text::kNoteNoVelocity);
    }
    return note;
}

}  // namespace velmar::diagnosis

// The transform control form's lists against the shipped PREOBR.INI, and the record it builds for each
// target with the parameter dialogs answered by a script.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "analysis/engine/TransformTable.hpp"
#include "common/Vocabulary.hpp"
#include "ui/analysis/model/ControlFormModel.hpp"

namespace velmar::ui {
namespace {

// Checks the control form model's kind and quantity lists, built from the transform table loaded
// from the shipped resources/ini directory, and BuildTransformRecord, which fills a transform
// record for a target kind and quantity. ShippedTable gives every list test the same loaded table,
// and Codes reduces a ChoiceList to its codes so a whole list compares in one expectation.
// ScriptedDialogs answers the parameter dialogs: each Ask method writes fixed values into the
// record, counts its call and returns the scripted answer. The build tests use it to see which
// dialog a target asks, whether the answers are kept, and whether cancelling stops the build.
const analysis::TransformTable& ShippedTable() {
    // The function-local static is initialised on the first call only, so every later call from
    // any test reuses the same table; a missing file fails the EXPECT in whichever test asked
    // first.
    static const analysis::TransformTable table = [] {
        analysis::TransformTable t;
        const auto file =
            analysis::LoadTransformTable(t, std::filesystem::path(VELMAR_SOURCE_DIR) / "resources" / "ini");
        EXPECT_TRUE(file.found);
        return t;
    }();
    return table;
}

// Keeps only the codes, in list order, dropping texts and the selection, so a mismatch prints as
// two code vectors.
std::vector<std::uint32_t> Codes(const ChoiceList& list) {
    std::vector<std::uint32_t> codes;
    for (const CodedChoice& c : list.items) {
        codes.push_back(c.code);
    }
    return codes;
}

using Codes_t = std::vector<std::uint32_t>;

// Each source is passed as its own target, so only the list contents matter here. The expected
// order is the order of the sections in the file, not numeric order: 512 comes before 32.
TEST(KindChoices, ShippedTable_listsTheReachableKindsInTableOrder) {
    // Read off the sections of resources/ini/PREOBR.INI: [SigSig] [SigSpc] [SigSpf] [SigGar] [SigKep]
    // [SigPwb]; [SpcSpc] [SpcGar] [SpcKep] [SpcPwb]; [EnvEnv] [EnvSpo] [EnvGar] (512 stands before 32).
    struct Case {
        std::uint32_t source;
        Codes_t kinds;
    };
    const Case cases[] = {
        {2, {2, 4, 16, 64, 128, 256}},
        {4, {4, 64, 128, 256}},
        {16, {16, 64}},
        {512, {512, 32, 64}},
        {32, {32, 64}},
        {64, {64}},
        {1, {1}},
        {128, {128}},
        {256, {256}},
        {8, {8}},  // no section at all: still the data as they are
    };
    // The trailing source code labels the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(Codes(KindChoices(ShippedTable(), c.source, c.source)), c.kinds) << c.source;
    }
}

// Sources 1, 2 and 4 all offer the same three quantities in the order 4, 2, 1, whichever one is
// the source; every other code listed offers only itself.
TEST(QuantityChoices, ShippedTable_vibrationQuantitiesConvertElectricalOnesStay) {
    struct Case {
        std::uint32_t source;
        Codes_t quantities;
    };
    const Case cases[] = {
        {4, {4, 2, 1}}, {2, {4, 2, 1}}, {1, {4, 2, 1}}, {16, {16}},     {32, {32}},
        {512, {512}},   {2048, {2048}}, {64, {64}},     {1024, {1024}},  // kept as they are: the file has no
                                                                         // key for them, the data still show
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Codes(QuantityChoices(ShippedTable(), c.source, c.source)), c.quantities) << c.source;
    }
}

// The selected index points at the target's item when the list holds it, at the source's item when
// the target is 0, and at item 0 when the target cannot be reached from the source.
TEST(KindChoices, Selection_followsTheTargetElseTheSourceElseTheFirst) {
    const ChoiceList spectrum = KindChoices(ShippedTable(), 2, 4);
    ASSERT_GE(spectrum.selected, 0);
    EXPECT_EQ(spectrum.items[static_cast<std::size_t>(spectrum.selected)].code, 4u);
    // With source 2 the list is 2, 4, 16, 64, 128, 256, so item 1 is code 4, and its text must
    // equal common::KindName(4).
    EXPECT_EQ(spectrum.items[1].text, common::KindName(4)) << "the kind's own name";

    const ChoiceList unset = KindChoices(ShippedTable(), 2, 0);
    EXPECT_EQ(unset.items[static_cast<std::size_t>(unset.selected)].code, 2u)
        << "no target: the data as they are";

    // 32 is not in source 2's list, so the selection falls back to index 0, which holds code 2
    // itself.
    const ChoiceList unreachable = KindChoices(ShippedTable(), 2, 32);
    EXPECT_EQ(unreachable.selected, 0);

    // Source 4 offers 4, 2, 1, and target 2 is found at index 1.
    const ChoiceList velocity = QuantityChoices(ShippedTable(), 4, 2);
    EXPECT_EQ(velocity.items[static_cast<std::size_t>(velocity.selected)].code, 2u);
}

// With a cleared table, KindChoices still offers the source alone and selects it. QuantityChoices
// offers nothing for 128 and selects -1, so selected has to be checked before it is used as an
// index.
TEST(KindChoices, EmptyTableOrUnknownCode_onlyTheDataAsTheyAre) {
    analysis::TransformTable empty;
    empty.Clear();
    const ChoiceList list = KindChoices(empty, 2, 4);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].code, 2u);
    EXPECT_EQ(list.selected, 0);
    const ChoiceList unknown = QuantityChoices(empty, 128, 128);
    EXPECT_TRUE(unknown.items.empty()) << "a code the tables do not hold is not offered";
    EXPECT_EQ(unknown.selected, -1);
}

// Answers each dialog from a script and counts the questions.
class ScriptedDialogs final : public IParameterDialogs {
  public:
    // Returned by every Ask method; false makes each dialog read as cancelled.
    bool answer = true;
    // One call counter per dialog, so a test can prove which dialogs a build asked and how often.
    int part = 0;
    int envelope = 0;
    int bands = 0;

    bool AskPartSpectrum(archive::TransformParams& r) override {
        ++part;
        r.BeginTime = 0.5;
        r.EndTime = 1.5;
        r.BeginFreq = 100;
        r.EndFreq = 200;
        r.StepFreq = 0.5;
        return answer;
    }
    bool AskEnvelope(archive::TransformParams& r) override {
        ++envelope;
        r.Polosa = 2;
        r.MinFreq = 1123;
        r.MaxFreq = 1414;
        return answer;
    }
    bool AskPowerBands(archive::TransformParams& r) override {
        ++bands;
        r.PowType = 1;
        r.CountFreq = 1;
        r.Bands[0] = {100, 200};
        return answer;
    }
};

// One dialogs object serves all four builds. The final counters show that targets 16, 32 and 256
// each asked their own dialog once and that target 4 asked none.
TEST(BuildTransformRecord, EachTarget_asksOnlyItsDialogAndKeepsTheAnswers) {
    archive::TransformParams current;
    current.TargetKind = 2;

    ScriptedDialogs dialogs;
    const auto part = BuildTransformRecord(16, 2, current, dialogs);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Valid, 1);
    EXPECT_EQ(part->TargetKind, 16);
    EXPECT_EQ(part->TargetQuantity, 2);
    EXPECT_EQ(part->BeginTime, 0.5);
    EXPECT_EQ(part->StepFreq, 0.5);
    EXPECT_EQ(part->SourceKind, 0) << "the window fills in its own source";

    const auto envelope = BuildTransformRecord(32, 4, current, dialogs);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->MinFreq, 1123);
    EXPECT_EQ(envelope->Polosa, 2);

    const auto bands = BuildTransformRecord(256, 2, current, dialogs);
    ASSERT_TRUE(bands);
    EXPECT_EQ(bands->CountFreq, 1);
    EXPECT_EQ(bands->Bands[0].High, 200);

    // Kind 4 goes through no dialog, so BeginFreq stays 0 even though the part-spectrum dialog
    // wrote 100 into an earlier record.
    const auto spectrum = BuildTransformRecord(4, 2, current, dialogs);
    ASSERT_TRUE(spectrum);
    EXPECT_EQ(spectrum->TargetKind, 4);
    EXPECT_EQ(spectrum->BeginFreq, 0) << "a plain spectrum carries no dialog values";

    EXPECT_EQ(dialogs.part, 1);
    EXPECT_EQ(dialogs.envelope, 1);
    EXPECT_EQ(dialogs.bands, 1);
}

// Because the current record's TargetKind is 512, building target 32 takes Polosa, MinFreq and
// MaxFreq from current and never calls AskEnvelope. Had the dialog been asked, it would have
// written 2, 1123 and 1414 instead.
TEST(BuildTransformRecord, EnvelopeWindowToEnvelopeSpectrum_keepsItsFilterWithoutAsking) {
    archive::TransformParams current;
    current.TargetKind = 512;
    current.Polosa = 1;
    current.MinFreq = 561;
    current.MaxFreq = 793;
    ScriptedDialogs dialogs;
    const auto record = BuildTransformRecord(32, 4, current, dialogs);
    ASSERT_TRUE(record);
    EXPECT_EQ(dialogs.envelope, 0);
    EXPECT_EQ(record->MinFreq, 561);
    EXPECT_EQ(record->MaxFreq, 793);
    EXPECT_EQ(record->Polosa, 1);
}

// With answer set to false, each of the three dialog-backed kinds yields an empty result rather
// than a record.
TEST(BuildTransformRecord, CancelledDialog_buildsNothing) {
    archive::TransformParams current;
    ScriptedDialogs dialogs;
    dialogs.answer = false;
    for (const std::uint32_t kind : {16u, 32u, 256u}) {
        EXPECT_FALSE(BuildTransformRecord(kind, 2, current, dialogs)) << kind;
    }
}

}  // namespace
}  // namespace velmar::ui

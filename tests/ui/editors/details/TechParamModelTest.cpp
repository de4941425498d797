/*
 * Checks TechParamModel and RequirementRows. TechParamModel shows a fixed list of named parameter
 * rows filled from stored values. On each Take of the edited texts and comment, it rebuilds the
 * list of edits against those stored values. RequirementRows lays required and measured
 * measurement parameters side by side, with a match flag per row and an overall Sufficient
 * verdict. Take returns an empty optional when every text parses; otherwise it names the bad cell
 * and leaves the previous edits in place.
 */
#include "ui/editors/details/TechParamModel.hpp"

#include <gtest/gtest.h>

#include "ui/editors/details/RequirementRows.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {
namespace {

using archive::TechParamEdit;
using archive::TechParamValues;

TEST(TechParamModel, Take_writesOnlyWhatTheUserChanged) {
    TechParamValues values;
    values[0] = 1476.619999198636;  // shown as its exact text and left so: no change
    values[1] = 12.5;               // cleared by the user: removed
    values[4] = 99.0;               // beyond the named rows: never touched
    TechParamModel model({"Обороты", "Ток", "Нагрузка"}, values, "старый");
    ASSERT_EQ(model.RowCount(), 3);
    EXPECT_EQ(model.ValueText(0), "1476.619999198636");
    EXPECT_EQ(model.ValueText(2), "");

    // The blank-looking text clears row 1, and the comma decimal separator is read, so row 2 gets
    // 70.5. The comment is unchanged, so there is no comment edit.
    EXPECT_FALSE(model.Take({"1476.619999198636", " ", "70,5"}, "старый"));
    // Edits carry parameter numbers rather than row indices: rows 1 and 2 come out as 71 and 72.
    EXPECT_EQ(model.Edits(), (std::vector<TechParamEdit>{{71, std::nullopt}, {72, 70.5}}));
    EXPECT_EQ(model.CommentEdit(), std::nullopt);

    // Each Take rebuilds the edits from the stored values rather than adding to earlier ones. Back
    // at the original texts nothing is left, and only the changed comment is reported.
    EXPECT_FALSE(model.Take({"1476.619999198636", "12.5", ""}, "новый"));
    EXPECT_TRUE(model.Edits().empty());
    EXPECT_EQ(model.CommentEdit(), "новый");
}

TEST(TechParamModel, Take_refusesTextThatIsNoNumberAndKeepsTheLastGoodState) {
    TechParamModel model({"A", "B"}, {}, "");
    ASSERT_FALSE(model.Take({"1", ""}, ""));
    // Each of these texts must fail: letters, an overflowing exponent, nan, hex and a second
    // decimal point.
    for (const char* bad : {"abc", "1e999", "nan", "0x10", "1.2.3"}) {
        const auto cell = model.Take({"2", bad}, "");
        ASSERT_TRUE(cell) << bad;
        EXPECT_EQ(cell->row, 1);
        // The edits stay those of the last good Take, where row 0 was set to 1.
        EXPECT_EQ(model.Edits(), (std::vector<TechParamEdit>{{70, 1.0}})) << bad;
    }
}

TEST(RequirementRows, RequirementRows_measurementWithoutMasksMatchesEveryMaskRow) {
    common::MeasurementParams required;
    required.kinds = 2;
    required.passport = 2;
    required.synchronous = 4;
    required.quantities = 4;
    required.marker = 6;
    required.masses = 2;
    required.planes = 1;
    required.dfMax = 5000;
    common::MeasurementParams measured;  // every mask 0: not stated
    const std::vector<RequirementRow> rows = RequirementRows(required, measured);
    ASSERT_EQ(rows.size(), 11u);
    // With every measured mask zero, each of these mask-valued rows counts as met and shows the
    // not-stated text.
    for (const int mask : {0, 1, 3, 4, 8, 9, 10}) {
        EXPECT_TRUE(rows[static_cast<std::size_t>(mask)].matches) << mask;
        EXPECT_EQ(rows[static_cast<std::size_t>(mask)].measured, UiText(text::kNotStated));
    }
    EXPECT_EQ(rows[0].required, "Сиг");
    EXPECT_EQ(rows[8].required, "Фото/Эле");
    EXPECT_EQ(rows[6].required, "5");  // thousandths of a hertz shown in hertz
    EXPECT_TRUE(Sufficient(rows));
}

TEST(RequirementRows, RequirementRows_eachFieldByItsOwnRule) {
    common::MeasurementParams required;
    required.kinds = 4 | 2;
    required.passport = 65535;
    required.synchronous = 65535;
    required.quantities = 2;
    required.marker = 65535;
    required.masses = 65535;
    required.planes = 65535;
    required.volume = 30;
    required.fMax = 1000;
    required.dfMax = 2000;
    required.samples = 400;
    common::MeasurementParams measured = required;
    measured.kinds = 4;
    measured.volume = 30;
    measured.fMax = 999;    // too low
    measured.dfMax = 2500;  // too coarse
    measured.samples = 1024;
    measured.quantities = 4;  // acceleration where velocity is needed
    const std::vector<RequirementRow> rows = RequirementRows(required, measured);
    const bool expected[] = {true, true, true, true, false, false, false, true, true, true, true};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].matches, expected[i]) << UiText(rows[i].labelId);
    }
    EXPECT_EQ(rows[0].required, "Сиг/Спк");
    EXPECT_EQ(rows[4].measured, "Уск");
    EXPECT_FALSE(Sufficient(rows));
    // An installation slot without requirements (all zero) suits no measurement.
    EXPECT_FALSE(Sufficient(RequirementRows(common::MeasurementParams{}, measured)));
}

}  // namespace
}  // namespace velmar::ui

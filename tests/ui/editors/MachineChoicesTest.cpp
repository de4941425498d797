// The passports the machine dialog offers.

#include <gtest/gtest.h>

#include "ui/UiTestSupport.hpp"
#include "ui/editors/MachineChoices.hpp"

namespace velmar::ui {
namespace {

// A passport joins a group when its file name starts with the group's code, with letter case
// ignored. "ns_small.psp" joins "NS_", while "KM_4VU.psp" fits no group, so GroupOfPassport gives
// -1. ProposedMachineName adds "-" after the passport's name.
TEST(MachineChoices, PassportsOfAGroupByTheirFileCode) {
    archive::MachineDialogRequest request;
    request.groups = {{"NS_", "Насосы", 12}, {"vn_", "Вентиляторы", 12}};
    request.passports = {{"NS_D320.psp", "Насос Д320", "NS", true},
                         {"vn_big.psp", "Дымосос", "VN", true},
                         {"ns_small.psp", "Насос малый", "NS", true},
                         {"KM_4VU.psp", "Компрессор", "KM", true}};
    EXPECT_EQ(PassportsOfGroup(request, request.groups[0]), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(PassportsOfGroup(request, request.groups[1]), (std::vector<std::size_t>{1}));
    EXPECT_EQ(GroupOfPassport(request, "ns_small.psp"), 0);
    EXPECT_EQ(GroupOfPassport(request, "KM_4VU.psp"), -1);
    EXPECT_EQ(ProposedMachineName(request.passports[0]), "Насос Д320-");
}

}  // namespace
}  // namespace velmar::ui

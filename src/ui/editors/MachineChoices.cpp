/*
 * Matches passports to equipment groups by a shared two-letter code: the first two UTF-8
 * characters, as Utf8Prefix cuts them, of the group's code and of the passport's file name, both
 * upper-cased. PassportsOfGroup and GroupOfPassport are the two directions of that one match.
 */
#include "ui/editors/MachineChoices.hpp"

#include "common/codec/Codepage.hpp"

namespace velmar::ui {

namespace {

std::string GroupCode(const common::EquipmentGroup& group) {
    return common::UpperCase(common::Utf8Prefix(group.code, 2));
}

std::string FileCode(const std::string& fileName) {
    return common::UpperCase(common::Utf8Prefix(fileName, 2));
}

}  // namespace

std::vector<std::size_t> PassportsOfGroup(const archive::MachineDialogRequest& request,
                                          const common::EquipmentGroup& group) {
    const std::string code = GroupCode(group);
    std::vector<std::size_t> indices;
    // A group with an empty code matches nothing; otherwise every passport with an empty file name
    // would compare equal to it.
    if (code.empty()) {
        return indices;
    }
    for (std::size_t i = 0; i < request.passports.size(); ++i) {
        if (FileCode(request.passports[i].fileName) == code) {
            indices.push_back(i);
        }
    }
    return indices;
}

int GroupOfPassport(const archive::MachineDialogRequest& request, const std::string& passportFile) {
    const std::string code = FileCode(passportFile);
    for (std::size_t i = 0; i < request.groups.size(); ++i) {
        // An empty passport code never claims a group. When several groups share a code, the first
        // in the request's order wins.
        if (!code.empty() && GroupCode(request.groups[i]) == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string ProposedMachineName(const archive::PassportChoice& passport) {
    // For example, a passport named "Насос" proposes "Насос-".
    return passport.name + "-";
}

}  // namespace velmar::ui

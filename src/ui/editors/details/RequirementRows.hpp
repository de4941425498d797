#pragma once
// The rows of the measurement-requirements window, without Qt: for each field of the parameter record what
// an expert system requires, what the measurement offers, and whether that is enough.

#include <string>
#include <vector>

#include "common/MeasurementParams.hpp"

namespace velmar::ui {

struct RequirementRow {
    int labelId = 0;  // text id of the row's name
    std::string required;
    std::string measured;
    bool matches = false;
};

// Eleven rows in the order of the record: kinds, passport, volume, synchronous, quantities, Fmax, dFmax,
// samples, marker, masses, planes. A mask the measurement leaves at 0 is "not stated" and matches any
// requirement that allows something; dFmax is shown in hertz.
std::vector<RequirementRow> RequirementRows(const common::MeasurementParams& required,
                                            const common::MeasurementParams& measured);

// Every row matches.
bool Sufficient(const std::vector<RequirementRow>& rows);

}  // namespace velmar::ui

#pragma once
// What the signal window's model tests share: series the test owns, a model showing one in a client area of
// known size, and readers of the texts it places. Every expectation built on these is worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/Vocabulary.hpp"
#include "ui/signal/SignalTexts.hpp"
#include "ui/signal/SignalWindowModel.hpp"

namespace velmar::ui::signal_test {

using common::ViewSettings;

// A client area 554 x 332 gives a plot 500 pixels wide (46 .. 546) and 300 high (8 .. 308).
inline constexpr int kClientWidth = 554;
inline constexpr int kClientHeight = 332;
inline constexpr int kPlotLeft = 46;
inline constexpr int kPlotTop = 8;
inline constexpr int kPlotBottom = 308;

// The data a window shows, owned by the test so that the model's spans stay valid.
struct OwnedSeries {
    std::uint32_t kind = common::kKindSignal;
    std::uint32_t quantity = common::kQuantityAcceleration;
    double firstX = 0;
    double step = 1;
    std::vector<double> values;
    std::vector<double> phases;
    std::vector<double> xs;
    std::vector<double> areas;
    double rms = 0;

    SignalSeries View() const {
        SignalSeries s;
        s.kind = kind;
        s.quantity = quantity;
        s.sampling = Sampling{firstX, step, static_cast<int>(values.size())};
        s.values = values;
        s.phases = phases;
        s.xs = xs;
        s.areas = areas;
        s.rms = rms;
        return s;
    }
};

inline OwnedSeries MakeSeries(std::uint32_t kind, std::uint32_t quantity, double firstX, double step,
                              std::vector<double> values) {
    OwnedSeries s;
    s.kind = kind;
    s.quantity = quantity;
    s.firstX = firstX;
    s.step = step;
    s.values = std::move(values);
    return s;
}

inline std::unique_ptr<SignalWindowModel> Show(const OwnedSeries& s, const ViewSettings& view = {},
                                               int width = kClientWidth, int height = kClientHeight) {
    auto model = std::make_unique<SignalWindowModel>();
    model->SetClientSize(width, height);
    model->SetSeries(s.View(), common::DisplayFactor(s.kind, s.quantity, view), view,
                     SignalWindowModel::Keep::Nothing);
    return model;
}

inline std::string WithoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

inline const PlacedText* TextAt(const std::vector<PlacedText>& texts, int x) {
    for (const PlacedText& t : texts) {
        if (t.x == x) {
            return &t;
        }
    }
    return nullptr;
}

inline double ParseLabel(std::string label) {
    std::replace(label.begin(), label.end(), ',', '.');
    return std::strtod(WithoutBlanks(label).c_str(), nullptr);
}

// A spectrum of 0.25 Hz lines up to 500 Hz with a small repeating ripple.
inline OwnedSeries SpectrumTo500Hz(std::uint32_t quantity) {
    std::vector<double> values(2001);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = 1.0 + 0.1 * static_cast<double>(i % 7);
    }
    return MakeSeries(common::kKindSpectrum, quantity, 0, 0.25, values);
}

// Five harmonics of a 25 Hz line, not quite evenly spaced, with phases and peak areas.
inline OwnedSeries Harmonics() {
    OwnedSeries s;
    s.kind = common::kKindHarmonics;
    s.quantity = common::kQuantityVelocity;
    s.xs = {24.9, 50.1, 75.2, 99.6, 130.0};
    s.values = {1.0, 0.5, 0.25, 0.2, 0.1};
    s.phases = {10, 20, 30, 40, 50};
    s.areas = {0.1, 0.05, 0.025, 0.02, 0.01};
    s.firstX = s.xs.front();
    s.step = 0.25;  // resolution of the spectrum the harmonics came from
    return s;
}

}  // namespace velmar::ui::signal_test

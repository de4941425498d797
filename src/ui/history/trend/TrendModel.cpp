/*
 * Builds the trend model's derived state in SetTrends, which must run before the other methods
 * mean anything. It produces the sorted, de-duplicated moments, the axis ranges, the limits and a
 * cursor on the newest moment. Readout and CopyTable then look up each channel's value by exact
 * moment.
 */
#include "ui/history/trend/TrendModel.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/codec/DayCount.hpp"
#include "common/codec/Numbers.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {

namespace {

std::string Exact(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Exact comparison is enough, because every moment in moments_ was copied unchanged from some
// point's moment.
const analysis::TrendPoint* At(const analysis::ChannelTrendResult& trend, double moment) {
    for (const analysis::TrendPoint& p : trend.points) {
        if (p.moment == moment) {
            return &p;
        }
    }
    return nullptr;
}

}  // namespace

bool TrendModel::Empty() const noexcept {
    return moments_.empty();
}

void TrendModel::SetTrends(std::vector<analysis::ChannelTrendResult> trends) {
    trends_ = std::move(trends);
    moments_.clear();
    limits_ = {};
    double top = 0;
    for (const analysis::ChannelTrendResult& t : trends_) {
        // Only the first channel with limits supplies them; later channels' limits are ignored.
        if (!limits_.Present() && t.limits.Present()) {
            limits_ = t.limits;
        }
        for (const analysis::TrendPoint& p : t.points) {
            // Non-finite moments and values are left out of the ranges, so one bad point cannot
            // stretch an axis.
            if (std::isfinite(p.moment)) {
                moments_.push_back(p.moment);
            }
            if (std::isfinite(p.rms)) {
                top = std::max(top, p.rms);
            }
        }
    }
    std::sort(moments_.begin(), moments_.end());
    // Sort then unique leaves each moment once, so channels measured at the same time share one
    // cursor stop.
    moments_.erase(std::unique(moments_.begin(), moments_.end()), moments_.end());
    top = std::max({top, limits_.a, limits_.b, limits_.c});
    // Example: a largest value of 4 with lower limits gives YHi 4.4; all zero gives 1.
    yhi_ = top > 0 ? top * 1.1 : 1;
    if (moments_.empty()) {
        xlo_ = 0;
        xhi_ = 1;
    } else {
        xlo_ = moments_.front();
        xhi_ = moments_.back();
        // A three percent margin on each side: moments 100 to 200 give 97 to 203. A single moment
        // gets one day on either side.
        const double pad = xhi_ > xlo_ ? (xhi_ - xlo_) * 0.03 : 1;
        xlo_ -= pad;
        xhi_ += pad;
    }
    // The cursor starts on the newest measurement.
    cursor_ = moments_.empty() ? -1 : static_cast<int>(moments_.size()) - 1;
}

void TrendModel::SetCursor(int index) {
    // Example: index 10 with four moments becomes 3, and a negative index becomes 0.
    cursor_ = moments_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(moments_.size()) - 1);
}

int TrendModel::NearestMoment(double dayCount) const {
    if (moments_.empty()) {
        return -1;
    }
    // lower_bound finds the first moment not before dayCount. A tie between the two neighbours
    // goes to the earlier one: moments 10 and 20 with day count 15 give index 0.
    const auto it = std::lower_bound(moments_.begin(), moments_.end(), dayCount);
    if (it == moments_.begin()) {
        return 0;
    }
    if (it == moments_.end()) {
        return static_cast<int>(moments_.size()) - 1;
    }
    const auto before = it - 1;
    return static_cast<int>((dayCount - *before <= *it - dayCount ? before : it) - moments_.begin());
}

std::vector<std::string> TrendModel::Readout(const std::string& unit) const {
    std::vector<std::string> lines;
    if (cursor_ < 0) {
        return lines;
    }
    const double moment = moments_[static_cast<std::size_t>(cursor_)];
    lines.push_back(common::FormatIniDate(moment) + " " + common::FormatIniTime(moment));
    for (const analysis::ChannelTrendResult& t : trends_) {
        const analysis::TrendPoint* p = At(t, moment);
        // A channel with no measurement at the cursor's moment shows "-".
        lines.push_back(t.name + ": " + (p != nullptr ? common::FormatCompact(7, p->rms) + " " + unit : "-"));
    }
    return lines;
}

std::string TrendModel::CopyTable() const {
    std::string out = UiText(text::kTrendDate);
    for (const analysis::ChannelTrendResult& t : trends_) {
        out += '\t' + t.name;
    }
    out += "\r\n";
    for (double moment : moments_) {
        out += common::FormatIniDate(moment) + " " + common::FormatIniTime(moment);
        for (const analysis::ChannelTrendResult& t : trends_) {
            out += '\t';
            if (const analysis::TrendPoint* p = At(t, moment)) {
                out += Exact(p->rms);
            }
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace velmar::ui

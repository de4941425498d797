#pragma once
// What the trend window shows, without widgets: the chosen channels' histories, the value and date ranges,
// the limit lines of the first channel that has them, the measurement under the cursor with its readout,
// and the clipboard table.

#include <string>
#include <vector>

#include "analysis/trend/ChannelTrend.hpp"

namespace velmar::ui {

class TrendModel {
  public:
    void SetTrends(std::vector<analysis::ChannelTrendResult> trends);
    const std::vector<analysis::ChannelTrendResult>& Trends() const noexcept { return trends_; }
    bool Empty() const noexcept;

    // Day counts; a single moment is widened by a day on each side.
    double XLo() const noexcept { return xlo_; }
    double XHi() const noexcept { return xhi_; }
    // From 0 to a tenth above the largest value or limit; 1 when everything is 0.
    double YHi() const noexcept { return yhi_; }
    // The limits drawn: those of the first channel that has any.
    const analysis::TrendLimits& Limits() const noexcept { return limits_; }

    // The moments of all channels' measurements, each once, in order.
    const std::vector<double>& Moments() const noexcept { return moments_; }
    int Cursor() const noexcept { return cursor_; }
    void SetCursor(int index);
    // The moment nearest to `dayCount`.
    int NearestMoment(double dayCount) const;
    // Date line, then one line per channel with its value and unit at the cursor's moment.
    std::vector<std::string> Readout(const std::string& unit) const;
    // "Дата" and the channel names, then one line per moment: the date and each channel's value (empty when
    // that channel has no measurement then), tab-separated, CRLF after each; full precision.
    std::string CopyTable() const;

  private:
    std::vector<analysis::ChannelTrendResult> trends_;
    std::vector<double> moments_;
    analysis::TrendLimits limits_;
    double xlo_ = 0;
    double xhi_ = 1;
    double yhi_ = 1;
    int cursor_ = -1;
};

}  // namespace velmar::ui

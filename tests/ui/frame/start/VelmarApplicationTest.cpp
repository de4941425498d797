// The error log: each unexpected error is one line stamped with the local time, added after what the
// file already holds, so that a log kept across sessions is never cut short.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "common/codec/DayCount.hpp"
#include "ui/frame/start/VelmarApplication.hpp"

namespace velmar::ui {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The day count of a "yyyy-mm-dd hh:mm:ss " prefix; negative when the line does not start with one.
double StampOf(const std::string& line) {
    common::CivilTime t;
    int used = 0;
    if (std::sscanf(line.c_str(), "%4d-%2d-%2d %2d:%2d:%2d %n", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &used) != 6 ||
        used != 20) {
        return -1;
    }
    double day = -1;
    return common::TryEncodeDayCount(t, day) ? day : -1;
}

TEST(AppendErrorLog, AddsStampedLinesAfterWhatTheFileHolds) {
    velmar::test::TempDir dir;
    const std::filesystem::path log = dir / "velmar-errors.log";
    velmar::test::WriteBytes(log, "2001-02-03 04:05:06 from an earlier session\n");

    const double before = common::EncodeDayCount(common::LocalNow());
    ASSERT_TRUE(AppendErrorLog(log, "первая ошибка"));
    ASSERT_TRUE(AppendErrorLog(log, "second"));
    const double after = common::EncodeDayCount(common::LocalNow());

    const std::vector<std::string> lines = Lines(velmar::test::ReadBytes(log));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "2001-02-03 04:05:06 from an earlier session");
    EXPECT_EQ(lines[1].substr(20), "первая ошибка");
    EXPECT_EQ(lines[2].substr(20), "second");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const double stamp = StampOf(lines[i]);
        // Local time to the second, as the clock read it around the writes.
        EXPECT_GE(stamp, before) << lines[i];
        EXPECT_LE(stamp, after) << lines[i];
    }
}

TEST(AppendErrorLog, FailsWhereNoFileCanBeWritten) {
    velmar::test::TempDir dir;
    EXPECT_FALSE(AppendErrorLog(dir.path(), "a directory is no log"));
    EXPECT_FALSE(AppendErrorLog(dir / "missing" / "velmar-errors.log", "nor is a path through nothing"));
}

}  // namespace
}  // namespace velmar::ui

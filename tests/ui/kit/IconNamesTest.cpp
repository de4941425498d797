// Icon names of nodes by state and mark, and the cache of new names.

#include <gtest/gtest.h>

#include "ui/UiTestSupport.hpp"
#include "ui/kit/IconNames.hpp"

namespace velmar::ui {
namespace {

TEST(IconNames, StateAndMarkSuffixes) {
    struct Case {
        const char* name;
        const char* key;
        IconState state;
        bool marked;
    };
    // Suffixes come off the end: an optional _M sets the mark, and before it one of _G, _Y, _R or
    // _B sets the state; the rest is the key. A bare "_M" is kept whole as the key, and the empty
    // name stays empty.
    const Case cases[] = {
        {"AGR", "AGR", IconState::None, false},
        {"AGR_G", "AGR", IconState::Green, false},
        {"ZAM_Y", "ZAM", IconState::Yellow, false},
        {"ZAM_R_M", "ZAM", IconState::Red, true},
        {"NAPR_SIGN_B", "NAPR_SIGN", IconState::Blue, false},
        {"NAPR_SIGN_M", "NAPR_SIGN", IconState::None, true},
        {"NAPR_GARM", "NAPR_GARM", IconState::None, false},
        {"_M", "_M", IconState::None, false},
        {"", "", IconState::None, false},
    };
    for (const Case& c : cases) {
        const IconName parsed = ParseIconName(c.name);
        EXPECT_EQ(parsed.key, c.key) << c.name;
        EXPECT_EQ(parsed.state, c.state) << c.name;
        EXPECT_EQ(parsed.marked, c.marked) << c.name;
    }
}

TEST(IconNames, FullCacheGivesEveryNewNameTheLastEntry) {
    // With a capacity of 3, entering a name already present returns its index and reports added
    // false. Once the cache is full, each new name overwrites entry 2: D replaces C, then C
    // replaces D, and the size stays 3. A default cache holds 200 names.
    IconNameCache cache(3);
    EXPECT_EQ(cache.Enter("A"), 0u);
    EXPECT_EQ(cache.Enter("B"), 1u);
    EXPECT_EQ(cache.Enter("C"), 2u);
    bool added = true;
    EXPECT_EQ(cache.Enter("A", &added), 0u);
    EXPECT_FALSE(added);
    EXPECT_EQ(cache.Enter("D", &added), 2u);
    EXPECT_TRUE(added);
    EXPECT_EQ(cache.NameAt(2), "D");
    EXPECT_FALSE(cache.Find("C").has_value()) << "C gave its entry to D";
    EXPECT_EQ(cache.Enter("C", &added), 2u);
    EXPECT_TRUE(added);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(IconNameCache().Capacity(), 200u);
}

}  // namespace
}  // namespace velmar::ui

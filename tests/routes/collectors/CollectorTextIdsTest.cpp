// Every text id of the collector exchanges has a text in the string table, within the exchanges' own ranges.

#include "routes/collectors/CollectorTextIds.hpp"

#include <gtest/gtest.h>

#include <set>

#include "common/StringTable.hpp"

namespace velmar::routes::collectors {
namespace {

TEST(CollectorTextIdsTest, EveryIdHasATextInItsRange) {
    std::set<int> taken;
    for (const common::NamedId& entry : text::kCollectorTextIds) {
        EXPECT_TRUE(common::StringTableHasId(entry.id)) << entry.name;
        EXPECT_TRUE((entry.id >= 31500 && entry.id <= 31999) || (entry.id >= 42010 && entry.id <= 42031))
            << entry.name;
        EXPECT_TRUE(taken.insert(entry.id).second) << entry.name << " shares its number";
    }
}

}  // namespace
}  // namespace velmar::routes::collectors

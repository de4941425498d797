// Every text id of the route layer and of the route windows has a text in the string table, and none of
// their numbers is taken by another layer's list.

#include "routes/TextIds.hpp"

#include <gtest/gtest.h>

#include <set>

#include "archive/TextIds.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "ui/routes/RouteTextIds.hpp"

namespace velmar::routes {
namespace {

TEST(RouteTextIdsTest, EveryIdHasATextAndOneName) {
    std::set<int> taken;
    for (const auto& entry : common::text::kCommonTextIds) {
        taken.insert(entry.id);
    }
    for (const auto& entry : archive::text::kArchiveTextIds) {
        taken.insert(entry.id);
    }
    for (const auto& list : {std::span<const common::NamedId>(text::kRouteTextIds),
                             std::span<const common::NamedId>(ui::text::kUiRouteTextIds)}) {
        for (const common::NamedId& entry : list) {
            EXPECT_TRUE(common::StringTableHasId(entry.id)) << entry.name;
            EXPECT_TRUE((entry.id >= 25000 && entry.id <= 25999) ||
                        (entry.id >= 42000 && entry.id <= 42009) || (entry.id >= 42032 && entry.id <= 42099))
                << entry.name;
            EXPECT_TRUE(taken.insert(entry.id).second) << entry.name << " shares its number";
        }
    }
}

}  // namespace
}  // namespace velmar::routes

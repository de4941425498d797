// What every collector run shares: which routes have nothing to put into a collector, and the words an
// upload refuses them with.

#include "routes/collectors/CollectorRun.hpp"

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "common/io/IniFile.hpp"
#include "routes/collectors/VantorTestSupport.hpp"

namespace velmar::routes::collectors {
namespace {

// A route counts as empty for upload when no machine has a channel; a single channel in any
// machine is enough to make it non-empty.
TEST(CollectorRunTest, IsEmptyForUpload_noMachineOrNoChannelAnywhere) {
    struct Case {
        const char* what;
        CollectorRoute route;
        bool empty;
    };
    const Case cases[] = {
        {"no machines", {}, true},
        {"machines without channels", test::MakeRoute({"Насос 1", "Насос 2"}, 0), true},
        {"one channel somewhere",
         [] {
             CollectorRoute route = test::MakeRoute({"Насос 1"}, 0);
             route.machines.push_back(test::MakeRoute({"Насос 2"}, 1).machines[0]);
             return route;
         }(),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEmptyForUpload(c.route), c.empty) << c.what;
    }
}

TEST(CollectorRunTest, EmptyRouteUploadText_isTheLinkTextAndLinkLngMayRewordIt) {
    EXPECT_EQ(EmptyRouteUploadText(), "Невозможно загрузить в прибор пустой маршрут");
    velmar::test::TempDir dir;
    {
        common::IniFile lng(dir.path() / "link.lng");
        lng.WriteString("RouteUpload", "RouteUploadErrorLoadEmptyRoute", "Маршрут пуст");
        lng.UpdateFile();
    }
    // Given a directory, a link.lng there rewords the text through section RouteUpload, key
    // RouteUploadErrorLoadEmptyRoute.
    EXPECT_EQ(EmptyRouteUploadText(dir.path()), "Маршрут пуст");
}

}  // namespace
}  // namespace velmar::routes::collectors

// The client's script state: its catalog lists every name scripts can reach, each with a doc
// line, and nothing scripts cannot reach.
#include <gtest/gtest.h>

#include "BootFixture.h"
#include "boot/LuaMgr.h"
#include "platform/engine/SceneObject.h"
#include "platform/tween/TweenManager.h"
#include "unit/script/CatalogCheck.h"

namespace boot_test {
namespace {

TEST(ScriptCatalog, TheClientStateListsWhatScriptsReachWithADocLineEach) {
    BootFixture f;
    tween::TweenManager::install(f.engine);
    auto& host = f.engine.createObject("Main").addComponent<boot::LuaMgr>();
    ASSERT_TRUE(host.startError().empty()) << host.startError();
    script::State& s = host.GetState();

    const script::Catalog& catalog = s.catalog();
    for (const char* path : {"Vector3", "Transform", "Clock", "Engine", "Prefab", "Tween",
                             "Sequence", "Util2", "Tavrin.GameMgr", "Tavrin.LuaMgr",
                             "Tavrin.ResMgr", "Tavrin.NetMgr", "Tavrin.ByteBuffer", "int64"})
        EXPECT_NE(catalog.findClass(path), nullptr) << path;
    EXPECT_NE(catalog.findEnumeration("Ease"), nullptr);
    EXPECT_EQ(script::testing::undocumented(catalog), std::vector<std::string>{});
    EXPECT_EQ(script::testing::catalogMismatches(s), std::vector<std::string>{});
}

}  // namespace
}  // namespace boot_test

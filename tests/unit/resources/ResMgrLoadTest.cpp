// Loading through the resource manager on real packages: synchronous and asynchronous loads,
// reference counts with shared dependencies, merged requests, scene changes, scene bundles.
#include <gtest/gtest.h>

#include <algorithm>

#include "ResFixture.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Shader.h"
#include "platform/engine/TextAsset.h"
#include "resources/ResourceError.h"
#include "resources/SceneMgr.h"

using resources::BaseUtil;
using resources::ResMgr;

namespace {

// Two prefabs sharing a texture sheet, which uses a font; a lone text; a scene with two
// dependencies; a shader.
restest::GameTree sharedTree() {
    // Keys are the paths that the tests later pass to the load calls. Contents are plain text or
    // JSON made by the fixture helpers, short enough for a test to compare a loaded text with its
    // source.
    restest::GameTree t;
    t.resources["UI/Hero.prefab"] = restest::prefabJson("Hero");
    t.resources["UI/Villain.prefab"] = restest::prefabJson("Villain");
    t.resources["UI/sheet.txt"] = "sheet";
    t.resources["Common/font.txt"] = "font";
    t.resources["Lone.txt"] = "lone";
    t.resources["Scenes/City.scene"] = restest::sceneJson("CityRoot");
    // The tree holds file contents as strings, so the encoded shader bytes are copied into one.
    // The program name differs from the path on purpose of the lookup test: "Tavrin/Glow" can come
    // from the shader itself but not from "Shaders/Glow".
    t.resources["Shaders/Glow.shader"] = [] {
        engine::Shader s("Tavrin/Glow", {{"Main", {}}});
        auto b = s.encode();
        return std::string(b.begin(), b.end());
    }();
    // Each entry lists direct dependencies. font.txt is named under sheet.txt alone, so a count on
    // it after loading Hero shows that indirect dependencies are followed too. Lone.txt has no
    // dependencies of its own but is one of City's.
    t.deps = R"({"UI/Hero.prefab": ["UI/sheet.txt"], "UI/Villain.prefab": ["UI/sheet.txt"],
                 "UI/sheet.txt": ["Common/font.txt"],
                 "Scenes/City.scene": ["UI/sheet.txt", "Lone.txt"]})";
    return t;
}

// A resource with `n` dependencies of its own.
restest::GameTree wideTree(int n) {
    restest::GameTree t;
    std::string deps = R"({"Wide.prefab": [)";
    // A comma goes before each name except the first, which keeps the JSON valid. With n = 2 the
    // text ends up as {"Wide.prefab": ["dep0.txt","dep1.txt"]}.
    for (int i = 0; i < n; ++i) {
        const std::string name = "dep" + std::to_string(i) + ".txt";
        t.resources[name] = name;
        deps += (i ? ",\"" : "\"") + name + "\"";
    }
    t.resources["Wide.prefab"] = restest::prefabJson("Wide");
    t.deps = deps + "]}";
    return t;
}

// Adds nothing to the fixture but a suite name. The test framework builds a new object per test,
// so each one has its own temp directory and engine. Install the package before start(), and touch
// mgr after start() has set it.
class ResMgrLoad : public restest::ResFixture {};

TEST_F(ResMgrLoad, SynchronousLoadCountsTheMainOnceAndDependenciesPerUse) {
    install(sharedTree());
    start();
    auto* hero = dynamic_cast<engine::Prefab*>(ResMgr::LoadPrefab("UI/Hero.prefab", false));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(refCount("UI/Hero.prefab"), 1);
    EXPECT_EQ(refCount("UI/sheet.txt"), 1);
    EXPECT_EQ(refCount("Common/font.txt"), 1);
    // A second load of a main bundle already loaded as main does not count again.
    EXPECT_EQ(ResMgr::LoadPrefab("UI/Hero.prefab", false), hero);
    EXPECT_EQ(refCount("UI/Hero.prefab"), 1);
    EXPECT_EQ(refCount("UI/sheet.txt"), 1);

    // The shared dependency counts one use per main bundle.
    ASSERT_NE(ResMgr::LoadPrefab("UI/Villain.prefab", false), nullptr);
    EXPECT_EQ(refCount("UI/sheet.txt"), 2);
    EXPECT_EQ(refCount("Common/font.txt"), 2);
    // Releasing Hero gives back its one use of each dependency, so sheet.txt goes from 2 to 1.
    // Villain's use keeps the bundle open, as a single copy. The second release below takes the
    // count to 0 and the record disappears.
    ResMgr::UnloadResFalse("UI/Hero.prefab");
    EXPECT_FALSE(loaded("UI/Hero.prefab"));
    EXPECT_EQ(refCount("UI/sheet.txt"), 1);
    EXPECT_EQ(openCopies("UI/sheet.txt"), 1);
    ResMgr::UnloadResFalse("UI/Villain.prefab");
    EXPECT_FALSE(loaded("UI/sheet.txt"));
    EXPECT_FALSE(loaded("Common/font.txt"));
    EXPECT_EQ(eng.assets().bundles().size(), 0u);
    // The assets taken before the release stay alive; releasing an unknown name is ignored.
    EXPECT_EQ(hero->assetType(), engine::AssetType::prefab);
    ResMgr::UnloadResFalse("UI/Hero.prefab");
    ResMgr::UnloadResFalse("Never/Loaded.txt");
}

TEST_F(ResMgrLoad, AskingAsMainForABundleLoadedAsDependency) {
    install(sharedTree());
    start();
    ASSERT_NE(ResMgr::LoadPrefab("UI/Hero.prefab", false), nullptr);
    EXPECT_EQ(refCount("Common/font.txt"), 1);
    // sheet.txt is loaded as a dependency: a main request counts it and its own dependency.
    auto* sheet = dynamic_cast<engine::TextAsset*>(ResMgr::LoadPrefab("UI/sheet.txt", false));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->text(), "sheet");
    // One use comes from Hero and one from this request. font.txt reaches 2 the same way, once
    // through Hero and once through sheet.txt.
    EXPECT_EQ(refCount("UI/sheet.txt"), 2);
    EXPECT_EQ(refCount("Common/font.txt"), 2);
    // The record keeps the role it was first loaded in. The main request raises the count but does
    // not turn a dependency record into a main one.
    EXPECT_FALSE(mgr->record(BaseUtil::ToAbFileName("UI/sheet.txt"))->isMain);
}

TEST_F(ResMgrLoad, MissingResourcesAndAssets) {
    install(sharedTree());
    start();
    EXPECT_EQ(ResMgr::LoadPrefab("No/Such.prefab", false), nullptr);
    // Two messages are expected for one failure: this one names the bundle file, the next one the
    // resource path the caller passed. The texts are compared as they stand, so a change of
    // wording in the manager must be made here too.
    EXPECT_TRUE(logged("[E] 加载一个资源失败，名字=" + BaseUtil::ToAbFileName("No/Such.prefab") +
                       ", from=主资源, from2=No/Such.prefab"));
    EXPECT_TRUE(logged("[E] 同步加载资源失败，资源名 = No/Such.prefab"));
    // A failed load must not leave a record behind, or a later request could take the name for
    // loaded.
    EXPECT_EQ(mgr->recordCount(), 0u);
    EXPECT_TRUE(ResMgr::LoadSceneRes("Scenes/City.scene", false));
    EXPECT_FALSE(ResMgr::LoadSceneRes("Scenes/Nowhere.scene", false));
    EXPECT_TRUE(ResMgr::LoadSceneRes("Scenes/Empty.scene", false));  // a build scene
}

TEST_F(ResMgrLoad, GetShader) {
    install(sharedTree());
    start();
    // The path works with or without the extension, and both spellings must give the same shader
    // object, not a second copy.
    engine::Shader* s = ResMgr::GetShader("Shaders/Glow", false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->programName(), "Tavrin/Glow");
    EXPECT_EQ(ResMgr::GetShader("Shaders/Glow.shader", false), s);
    EXPECT_EQ(ResMgr::GetShader("Shaders/Missing", false), nullptr);
}

TEST_F(ResMgrLoad, TwoAsyncLoadsInOneFrameShareOneFileLoadAndCallBackInOrder) {
    install(sharedTree());
    start();
    std::vector<std::pair<engine::Object*, std::string>> calls;
    // The suffix is the number of calls made before this one, so the first callback stores
    // "Lone.txt#0" and the second "Lone.txt#1". That makes the order visible although both
    // requests use the same path.
    auto cb = [&](engine::Object* o, const std::string& p) {
        calls.emplace_back(o, p + "#" + std::to_string(calls.size()));
    };
    ResMgr::LoadAnyAsync("Lone.txt", cb, 0, false, true);
    ResMgr::LoadAnyAsync("Lone.txt", cb, 0, false, true);
    EXPECT_EQ(mgr->loadsInFlight(), 1u);  // the second request waits on the first one's list
    runUntil([&] { return calls.size() == 2; });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].second, "Lone.txt#0");
    EXPECT_EQ(calls[1].second, "Lone.txt#1");
    ASSERT_NE(calls[0].first, nullptr);
    EXPECT_EQ(calls[0].first, calls[1].first);
    EXPECT_EQ(dynamic_cast<engine::TextAsset*>(calls[0].first)->text(), "lone");
    // Two requests were served, yet the count is 1: both asked for the bundle as main, and that is
    // counted once, as with repeated synchronous loads.
    EXPECT_EQ(refCount("Lone.txt"), 1);
    EXPECT_EQ(openCopies("Lone.txt"), 1);
    EXPECT_EQ(mgr->loadsInFlight(), 0u);
}

TEST_F(ResMgrLoad, AsyncLoadWithoutTheAssetCallsBackWithNil) {
    install(sharedTree());
    start();
    bool called = false;
    // The last argument is false: the bundle is loaded but no asset is taken from it, so a null
    // object here does not mean failure. The counts are checked inside the callback because it is
    // the state at that moment that matters to a caller.
    ResMgr::LoadAnyAsync(
        "UI/Hero.prefab",
        [&](engine::Object* o, const std::string& p) {
            called = true;
            EXPECT_EQ(o, nullptr);
            EXPECT_EQ(p, "UI/Hero.prefab");
            // The bundle and its dependencies are loaded by then.
            EXPECT_EQ(refCount("UI/Hero.prefab"), 1);
            EXPECT_EQ(refCount("Common/font.txt"), 1);
        },
        5, false, false);
    runUntil([&] { return called; });
    EXPECT_TRUE(called);
}

TEST_F(ResMgrLoad, AsyncMissingBundleCallsBackWithNil) {
    install(sharedTree());
    start();
    int calls = 0;
    ResMgr::LoadAnyAsync(
        "No/Such.txt",
        [&](engine::Object* o, const std::string& p) {
            ++calls;
            EXPECT_EQ(o, nullptr);
            EXPECT_EQ(p, "No/Such.txt");
        },
        0, false, true);
    runUntil([&] { return calls > 0; });
    // Stepping stops after the frame of the first callback, so this catches a second call made up
    // to the end of that frame.
    EXPECT_EQ(calls, 1);
    // The origin tag in this message differs from the one in the synchronous test, which lets the
    // log tell the two load paths apart.
    EXPECT_TRUE(logged("[E] 加载一个资源失败，名字=" + BaseUtil::ToAbFileName("No/Such.txt") +
                       ", from=主资源2, from2=No/Such.txt"));
}

TEST_F(ResMgrLoad, UnloadFlagReleasesAfterServing) {
    install(sharedTree());
    start();
    engine::Object* got = nullptr;
    // The fourth argument asks for the bundle to be released once the callback has been served.
    // The object handed over must outlive that release, which the last check of the test relies
    // on.
    ResMgr::LoadAnyAsync(
        "UI/Hero.prefab", [&](engine::Object* o, const std::string&) { got = o; }, 0, true, true);
    runUntil([&] { return got != nullptr; });
    ASSERT_NE(got, nullptr);
    // The release may come some frames after the callback, so a few more are allowed. The small
    // limit makes a bundle that is never released fail quickly.
    runUntil([&] { return !loaded("UI/Hero.prefab"); }, 5);
    EXPECT_FALSE(loaded("UI/Hero.prefab"));
    EXPECT_FALSE(loaded("UI/sheet.txt"));
    EXPECT_EQ(dynamic_cast<engine::Prefab*>(got)->assetType(), engine::AssetType::prefab);
}

// The expected peak is the batch, taken as at least 0, plus one, and capped by the six
// dependencies of the tree. So 0 gives 1, 2 gives 3, -3 gives 1 and 100 gives 6.
struct WindowCase {
    int batch;
    std::size_t expectedPeak;  // dependency loads in flight at once
};

TEST_F(ResMgrLoad, DependencyLoadsAreWindowed) {
    install(wideTree(6));
    start();
    // The rows share one manager, so each must leave it empty. A dependency still loaded from the
    // row before would need no load, and the measured peak would be too low.
    for (const WindowCase c :
         {WindowCase{0, 1}, WindowCase{2, 3}, WindowCase{-3, 1}, WindowCase{100, 6}}) {
        SCOPED_TRACE(c.batch);
        bool called = false;
        ResMgr::LoadAnyAsync(
            "Wide.prefab",
            [&](engine::Object* o, const std::string&) {
                called = true;
                EXPECT_NE(o, nullptr);
            },
            c.batch, false, true);
        std::size_t peak = 0;
        // The condition runs before each frame and once more at the end, so it doubles as the
        // sampling point for the peak. It sees the state between frames, not inside one.
        runUntil([&] {
            peak = std::max(peak, mgr->loadsInFlight());
            return called;
        });
        EXPECT_TRUE(called);  // a negative batch counts as 0 and still finishes
        EXPECT_EQ(peak, c.expectedPeak);
        // dep5.txt is the last name in the list, so a count of 1 shows that the window moved on to
        // the end and counted it once.
        EXPECT_EQ(refCount("dep5.txt"), 1);
        ResMgr::UnloadResFalse("Wide.prefab");
        EXPECT_EQ(mgr->recordCount(), 0u);
    }
}

TEST_F(ResMgrLoad, NoDependenciesLoadsTheMainAtOnce) {
    install(sharedTree());
    start();
    bool called = false;
    ResMgr::LoadAnyAsync(
        "Lone.txt", [&](engine::Object*, const std::string&) { called = true; }, 0, false, true);
    // The main bundle's file load started in the same call: no dependency step ran first.
    EXPECT_GE(eng.assets().pendingOperations(), 1u);
    EXPECT_EQ(mgr->loadsInFlight(), 1u);  // the main request list only, no dependency list
    runUntil([&] { return called; });
    EXPECT_TRUE(called);
}

TEST_F(ResMgrLoad, SceneChangeDuringDependencyLoadingAbandonsTheRequest) {
    install(wideTree(4));
    start();
    int calls = 0;
    // Batch 0 loads one dependency at a time. That is what makes a state possible where dep0.txt
    // has arrived and the others have not; with a wide window they could all arrive together and
    // there would be nothing left to abandon.
    ResMgr::LoadAnyAsync(
        "Wide.prefab", [&](engine::Object*, const std::string&) { ++calls; }, 0, false, true);
    // Let the first dependency arrive, then report a scene load while the second is in flight.
    runUntil([&] { return loaded("dep0.txt"); });
    ASSERT_TRUE(loaded("dep0.txt"));
    ResMgr::GameLevelWasLoaded();
    // A fixed number of frames is stepped because the callback must not come, so there is no event
    // to wait for.
    steps(20);
    EXPECT_EQ(calls, 0);
    // The dependency counted so far is released, and the one that completed after the change
    // is not left open.
    EXPECT_EQ(mgr->recordCount(), 0u);
    EXPECT_EQ(eng.assets().bundles().size(), 0u);
    EXPECT_EQ(mgr->loadsInFlight(), 0u);
}

TEST_F(ResMgrLoad, LateDependencyStillServesARequestOfTheNewScene) {
    install(wideTree(1));
    start();
    int oldCalls = 0;
    engine::Object* fresh = nullptr;
    ResMgr::LoadAnyAsync(
        "Wide.prefab", [&](engine::Object*, const std::string&) { ++oldCalls; }, 0, false, true);
    ResMgr::GameLevelWasLoaded();
    // Joins the dependency load that the abandoned request started.
    ResMgr::LoadAnyAsync(
        "Wide.prefab", [&](engine::Object* o, const std::string&) { fresh = o; }, 0, false, true);
    runUntil([&] { return fresh != nullptr; });
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(oldCalls, 0);
    // One use, not two: the abandoned request shared the file load but must not leave a count
    // behind, or releasing Wide.prefab later would not free dep0.txt.
    EXPECT_EQ(refCount("dep0.txt"), 1);
    EXPECT_EQ(openCopies("dep0.txt"), 1);
}

TEST_F(ResMgrLoad, SyncLoadDuringAnAsyncLoadReusesTheRecord) {
    install(sharedTree());
    start();
    engine::Object* asyncGot = nullptr;
    ResMgr::LoadAnyAsync(
        "UI/Hero.prefab", [&](engine::Object* o, const std::string&) { asyncGot = o; }, 0, false,
        true);
    step();  // dependency loads are in flight now
    engine::Object* syncGot = ResMgr::LoadPrefab("UI/Hero.prefab", false);
    ASSERT_NE(syncGot, nullptr);
    runUntil([&] { return asyncGot != nullptr; });
    EXPECT_EQ(asyncGot, syncGot);  // served from the bundle the table kept
    // The three records are Hero, sheet.txt and font.txt. The asynchronous request must not add
    // records or open second copies of files that the synchronous call has loaded in the meantime.
    EXPECT_EQ(mgr->recordCount(), 3u);
    for (const char* p : {"UI/Hero.prefab", "UI/sheet.txt", "Common/font.txt"}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(openCopies(p), 1);
    }
    // Both loads asked for Hero as main, which counts once, while each counted its dependencies.
    // Hence 1 here and 2 for sheet.txt below.
    EXPECT_EQ(refCount("UI/Hero.prefab"), 1);
    // Both loads counted their dependencies; two releases free everything.
    EXPECT_EQ(refCount("UI/sheet.txt"), 2);
    ResMgr::UnloadResFalse("UI/Hero.prefab");
    EXPECT_EQ(refCount("UI/sheet.txt"), 1);
}

TEST_F(ResMgrLoad, SceneBundleWithProgress) {
    install(sharedTree());
    start();
    // Each entry is a value and an optional name. Progress calls carry no name; the final call
    // does, and that is how the wait below knows it has finished.
    std::vector<std::pair<double, std::optional<std::string>>> calls;
    ResMgr::LoadSceneResAsync(
        "Scenes/City.scene",
        [&](double v, const std::optional<std::string>& n) { calls.emplace_back(v, n); }, false);
    runUntil([&] { return !calls.empty() && calls.back().second; });
    // Three dependencies (sheet.txt brings font.txt along): 1/4, 2/4, 3/4, then the result.
    ASSERT_EQ(calls.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // The divisor is the three dependencies plus one for the scene bundle itself, so progress
        // stops at 0.75 and the value 1 is left to the final call.
        EXPECT_FLOAT_EQ(calls[i].first, (i + 1) / 4.0f);
        EXPECT_FALSE(calls[i].second);
    }
    EXPECT_EQ(calls[3].first, 1);
    EXPECT_EQ(calls[3].second, "Scenes/City.scene");
    // Loading the bundle does not switch scenes, but makes the scene loadable by name.
    EXPECT_TRUE(eng.scenes().canLoad("City"));
    EXPECT_TRUE(eng.scenes().loadScene("City"));
    EXPECT_NE(eng.findObject("CityRoot"), nullptr);
}

TEST_F(ResMgrLoad, MissingSceneBundleCallsBackMinusOne) {
    install(sharedTree());
    start();
    std::optional<double> code;
    ResMgr::LoadSceneResAsync(
        "Scenes/Nowhere.scene",
        [&](double v, const std::optional<std::string>& n) {
            // Calls without a name are progress, so their values are skipped. The result is -1 for
            // a missing bundle, against 1 on success.
            if (n) code = v;
        },
        false);
    runUntil([&] { return code.has_value(); });
    EXPECT_EQ(code, -1);
}

TEST_F(ResMgrLoad, EmptySceneCallsBackAtOnceAndLoadsNothing) {
    install(sharedTree());
    start();
    for (const char* name : {"Empty", "Scenes/Empty.scene"}) {
        // No frame is stepped before the size is checked, so the callback has to run inside the
        // call. The vector lives for one pass of the loop, and a later callback would write to a
        // destroyed object.
        std::vector<std::pair<double, std::optional<std::string>>> calls;
        ResMgr::LoadSceneResAsync(
            name, [&](double v, const std::optional<std::string>& n) { calls.emplace_back(v, n); },
            false);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, 1);
        // The name comes back exactly as it was passed, with its folder and extension.
        EXPECT_EQ(calls[0].second, name);
    }
    EXPECT_EQ(mgr->recordCount(), 0u);
    EXPECT_EQ(mgr->loadsInFlight(), 0u);
    // Case matters, and the last part of the path decides: "Empty/City" ends in City and is
    // refused, "a/b/Empty" is accepted.
    EXPECT_FALSE(ResMgr::IsBuildScene("empty"));
    EXPECT_FALSE(ResMgr::IsBuildScene("Empty/City"));
    EXPECT_TRUE(ResMgr::IsBuildScene("a/b/Empty"));
}

TEST_F(ResMgrLoad, Level2SurvivesBulkRelease) {
    install(sharedTree());
    start();
    ResMgr::LoadPrefab("UI/Hero.prefab", false);
    ResMgr::LoadPrefab("UI/Villain.prefab", false);
    ResMgr::LoadPrefab("Lone.txt", false);
    // The name is given twice but removed once below, and that one removal is enough: names are
    // not counted. Resource paths are passed here, while isLevel2 takes the bundle file name.
    ResMgr::AddLevel2Names({"UI/Hero.prefab", "UI/Hero.prefab"});
    ResMgr::UnloadAllAbFiles2();
    EXPECT_TRUE(loaded("UI/Hero.prefab"));
    EXPECT_FALSE(loaded("UI/Villain.prefab"));
    EXPECT_FALSE(loaded("Lone.txt"));
    // The kept Hero still needs sheet.txt, so the bulk release takes away Villain's use and leaves
    // Hero's: 2 becomes 1.
    EXPECT_EQ(refCount("UI/sheet.txt"), 1);
    ResMgr::RemoveLevel2Names({"UI/Hero.prefab"});
    ResMgr::UnloadAllAbFiles2();
    EXPECT_EQ(mgr->recordCount(), 0u);
    // Lone.txt is not loaded at this point. The level 2 names are kept apart from the records, so
    // a name can be added before its bundle is loaded.
    ResMgr::AddLevel2Names({"Lone.txt"});
    ResMgr::ClearLevel2Names();
    EXPECT_FALSE(mgr->isLevel2(BaseUtil::ToAbFileName("Lone.txt")));
}

TEST_F(ResMgrLoad, GetAllDepsKeepsOrderAndDuplicates) {
    install(sharedTree());
    start();
    const std::string hero = BaseUtil::ToAbFileName("UI/Hero.prefab");
    const std::string villain = BaseUtil::ToAbFileName("UI/Villain.prefab");
    const std::string sheet = BaseUtil::ToAbFileName("UI/sheet.txt");
    const std::string font = BaseUtil::ToAbFileName("Common/font.txt");
    // Each bundle's list is appended whole, with a dependency before the one that uses it: font,
    // then sheet. The bundles asked about are not in the result, and shared dependencies repeat,
    // which matches their one use per main bundle.
    EXPECT_EQ(ResMgr::GetAllDeps({hero, villain}),
              (std::vector<std::string>{font, sheet, font, sheet}));
}

TEST_F(ResMgrLoad, StaticFunctionsWithoutAManager) {
    // start() is not called, so there is no manager and each static function must give its
    // fallback value. When the tests share a process, this also needs the managers of earlier
    // tests to have cleared the instance.
    EXPECT_EQ(ResMgr::Instance(), nullptr);
    EXPECT_EQ(ResMgr::LoadPrefab("x", false), nullptr);
    EXPECT_FALSE(ResMgr::LoadSceneRes("x", false));
    EXPECT_FALSE(ResMgr::IsExistsUpdate("x"));
    EXPECT_EQ(ResMgr::GetCurFileListStr(true), "");
    EXPECT_EQ(ResMgr::GetPbFileByte("login"), std::nullopt);
    EXPECT_TRUE(ResMgr::GetAllDeps({"x"}).empty());
    bool called = false;
    ResMgr::LoadAnyAsync(
        "x", [&](engine::Object*, const std::string&) { called = true; }, 0, false, true);
    // Without a manager the request is dropped and the callback is not called, not even with null,
    // so a caller must not wait for it.
    EXPECT_FALSE(called);
}

TEST_F(ResMgrLoad, RecordTextAndDestroyClearsTheInstance) {
    install(sharedTree());
    start();
    ResMgr::LoadPrefab("Lone.txt", false);
    // The text is the bundle file name, " - " and the reference count, here 1.
    EXPECT_EQ(mgr->record(BaseUtil::ToAbFileName("Lone.txt"))->ToString(),
              BaseUtil::ToAbFileName("Lone.txt") + " - 1");
    EXPECT_EQ(ResMgr::Instance(), mgr);
    // The fixture's mgr pointer dangles after this, so later lines must go through Instance() and
    // not through mgr.
    eng.destroyImmediate(*mgr);
    EXPECT_EQ(ResMgr::Instance(), nullptr);
}

}  // namespace

namespace {

TEST_F(ResMgrLoad, SceneHelperOverBundledScenes) {
    install(sharedTree());
    start();
    // The helper sits on the boot object, which is kept across scene loads. Otherwise the single
    // load further down would destroy it along with the replaced scenes.
    auto& helper = boot->addComponent<resources::SceneMgr>();
    EXPECT_EQ(resources::SceneMgr::Instance(), &helper);
    const std::string first = resources::SceneMgr::GetCurScene();
    ASSERT_TRUE(ResMgr::LoadSceneRes("Scenes/City.scene", false));
    // Added beside the current scene and made active.
    resources::SceneMgr::AddScene("City");
    EXPECT_EQ(resources::SceneMgr::GetCurScene(), "City");
    EXPECT_EQ(eng.scenes().sceneCount(), 2u);
    EXPECT_NE(eng.findObject("CityRoot"), nullptr);
    resources::SceneMgr::RemoveScene("City");
    // The removal is checked after a frame has run, since the scene need not be gone when
    // RemoveScene returns.
    step();
    EXPECT_EQ(eng.scenes().sceneCount(), 1u);
    EXPECT_EQ(resources::SceneMgr::GetCurScene(), first);
    // A single load replaces the loaded scenes.
    resources::SceneMgr::LoadScene("City");
    EXPECT_EQ(resources::SceneMgr::GetCurScene(), "City");
    EXPECT_EQ(eng.scenes().sceneCount(), 1u);
    // Unknown names go to the engine unchanged and change nothing here.
    resources::SceneMgr::AddScene("Nowhere");
    EXPECT_EQ(resources::SceneMgr::GetCurScene(), "City");
}

}  // namespace

namespace {

TEST_F(ResMgrLoad, EditorResourceModeLoadsNoBundles) {
    install(sharedTree());
    start(engine::Platform::LinuxEditor);
    // Common resources come from the editor's source folder, which this runtime has no loader for.
    EXPECT_EQ(ResMgr::LoadPrefab("UI/Hero.prefab", false), nullptr);
    EXPECT_EQ(mgr->recordCount(), 0u);
    std::optional<std::int64_t> calledAt;
    const std::int64_t startFrame = eng.clock().frameCount();
    ResMgr::LoadAnyAsync(
        "UI/Hero.prefab",
        [&](engine::Object* o, const std::string& p) {
            EXPECT_EQ(o, nullptr);
            EXPECT_EQ(p, "UI/Hero.prefab");
            calledAt = eng.clock().frameCount();
        },
        0, false, true);
    // The warning is checked before a frame is stepped: the lookup fails inside the call, and the
    // callback alone is put off to the next frame.
    EXPECT_TRUE(logged("[W] 加载Editor文件没有找到，路径 = Assets/FBXs/UI/Hero.prefab"));
    runUntil([&] { return calledAt.has_value(); });
    ASSERT_TRUE(calledAt);
    EXPECT_EQ(*calledAt, startFrame + 1);  // one frame later
    // Scenes and shaders still come from bundles; so does everything with the switch off.
    EXPECT_NE(ResMgr::GetShader("Shaders/Glow", false), nullptr);
    EXPECT_TRUE(ResMgr::LoadSceneRes("Scenes/City.scene", false));
    // The switch is static and outlives this test, so it is set back two lines below. The check
    // between them does not end the test when it fails, so the reset still runs.
    ResMgr::useEditorRes = false;
    EXPECT_NE(ResMgr::LoadPrefab("UI/Hero.prefab", false), nullptr);
    ResMgr::useEditorRes = true;
    // The path is built from the resource type without the file having to exist: common resources
    // map to the editor's source folder, scenes to the packaged data folder.
    EXPECT_EQ(mgr->GetSrcFilePath("x", resources::ResType::common), "Assets/FBXs/x");
    EXPECT_EQ(mgr->GetSrcFilePath("x", resources::ResType::scene),
              BaseUtil::ResLocalDataPath() + "x");
}

}  // namespace

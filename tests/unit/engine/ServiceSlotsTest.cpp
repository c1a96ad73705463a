// The engine's services of the layers above: one per type, found by type, replaced in place,
// and destroyed after the scene objects, the one made last first.
#include "platform/engine/ServiceSlots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace {

using Trail = std::vector<std::string>;

struct Named {
    Named(Trail& t, std::string n) : trail(t), name(std::move(n)) {}
    ~Named() { trail.push_back("~" + name); }
    Trail& trail;
    std::string name;
};
struct First : Named {
    using Named::Named;
};
struct Second : Named {
    using Named::Named;
};

// Reads both services while the engine tears its objects down.
class Reader : public engine::Component {
public:
    explicit Reader(Trail& t) : trail_(t) {}
    void onDestroy() override {
        engine::Engine& e = engine();
        trail_.push_back(std::string("onDestroy ") + (e.service<First>() ? "first" : "-") +
                         (e.service<Second>() ? " second" : " -"));
    }
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    Trail& trail_;
};

TEST(ServiceSlots, FindsByTypeAndReplacesInPlace) {
    Trail trail;
    engine::ServiceSlots slots;
    EXPECT_EQ(slots.find<First>(), nullptr);
    First& one = slots.emplace<First>(trail, "one");
    slots.emplace<Second>(trail, "two");
    EXPECT_EQ(slots.find<First>(), &one);
    EXPECT_EQ(slots.find<Second>()->name, "two");
    std::shared_ptr<First> held = slots.shared<First>();
    First& again = slots.emplace<First>(trail, "again");
    EXPECT_EQ(slots.find<First>(), &again);
    EXPECT_TRUE(trail.empty());  // the holder keeps the replaced one alive
    held.reset();
    EXPECT_EQ(trail, (Trail{"~one"}));
    slots.remove<Second>();
    EXPECT_EQ(slots.find<Second>(), nullptr);
    EXPECT_EQ(trail, (Trail{"~one", "~two"}));
}

TEST(ServiceSlots, LentServicesStayTheProvidersAndCanBeWithdrawn) {
    Trail trail;
    First lent(trail, "lent");
    {
        engine::ServiceSlots slots;
        slots.emplace<First>(trail, "owned");
        slots.provide<First>(&lent);
        EXPECT_EQ(trail, (Trail{"~owned"}));
        EXPECT_EQ(slots.find<First>(), &lent);
        slots.provide<First>(nullptr);
        EXPECT_EQ(slots.find<First>(), nullptr);
        slots.provide<First>(&lent);
    }
    EXPECT_EQ(trail, (Trail{"~owned"}));  // the slots never destroy what they were lent
}

TEST(ServiceSlots, EngineDestroysThemAfterItsObjectsLastMadeFirst) {
    Trail trail;
    {
        engine::Engine e;
        e.createObject("reader").addComponent<Reader>(trail);
        e.services().emplace<First>(trail, "first");
        e.services().emplace<Second>(trail, "second");
    }
    EXPECT_EQ(trail, (Trail{"onDestroy first second", "~second", "~first"}));
}

}  // namespace

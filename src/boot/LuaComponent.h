// A component whose behaviour is a script table: "Awake", "Start" and "OnDestroy" of the table
// are called at the matching moments of its scene object's life.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/script/Reference.h"

namespace engine {
class SceneObject;
}

namespace boot {

class LuaComponent : public engine::Component {
public:
    script::TableRef table;
    std::string goName;

    /// Attaches `tableClass` to `go` in a new component and calls its "Awake"; none (and an
    /// error logged, no component added) when `tableClass` is none.
    static script::TableRef Add(engine::SceneObject* go, script::TableRef tableClass);
    /// The table of the first component of `go` whose table has `table` as its metatable.
    static script::TableRef Get(engine::SceneObject* go, script::TableRef table);
    /// Calls table[funcName](table, scene object) when the table has that function.
    void CallFunc(const std::string& funcName);

    void start() override;
    void onDestroy() override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
};

}  // namespace boot

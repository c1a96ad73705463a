// Registration of the utility classes for scripts (CommonMethod, Util2 and Tools2 at the global
// level).
#pragma once

namespace script {
class Registry;
}

namespace util {

// One registration for the whole Util2 table: a second library() call would replace it.
void registerScriptClasses(script::Registry& registry);

// One per class, in <Class>Script.cpp; registerScriptClasses runs them in this order.
void registerCommonMethod(script::Registry& registry);
void registerUtil2(script::Registry& registry);
void registerTools2(script::Registry& registry);

}  // namespace util

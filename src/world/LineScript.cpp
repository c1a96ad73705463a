#include "world/LineScript.h"

namespace world {

void LineScript::OnRenderObject() {
    if (Lua_DrawLine) Lua_DrawLine.call();
}

}  // namespace world

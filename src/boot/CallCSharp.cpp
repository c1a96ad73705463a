// Scripts hand the battle camera editor its current camera time.
#include "boot/CallCSharp.h"

#include "world/BattleEditor.h"

namespace boot {

void CallCSharp::BTCameraTime(float time) {
    if (world::BattleEditor* editor = world::BattleEditor::Instance())
        editor->SetCurrentCameraTime(time);
}

}  // namespace boot

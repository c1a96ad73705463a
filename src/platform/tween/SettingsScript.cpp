/*
 * Publishes the loop and update-phase choices to scripts as two enumerations; the log and
 * auto-play enums and the Settings struct are not registered here.
 */
#include "platform/tween/Settings.h"

#include "platform/script/Registry.h"
#include "platform/tween/TweenScript.h"

namespace tween {

void registerSettings(script::Registry& r) {
    // Values are cast from the enumerators, so reordering LoopType changes the integers scripts
    // hold.
    r.enumeration("LoopType",
                  {{"Restart", int(LoopType::Restart)},
                   {"Yoyo", int(LoopType::Yoyo)},
                   {"Incremental", int(LoopType::Incremental)}},
                  "How a looping tween starts its next loop: over, backwards, or from its end");
    r.enumeration("UpdateType",
                  {{"Normal", int(UpdateType::Normal)},
                   {"Late", int(UpdateType::Late)},
                   {"Fixed", int(UpdateType::Fixed)}},
                  "The frame phase a tween updates in");
}

}  // namespace tween

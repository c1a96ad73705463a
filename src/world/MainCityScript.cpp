// MainCity for scripts: the gesture handlers, the swipe and drag switches, the camera services.
#include "platform/script/Registry.h"
#include "world/MainCity.h"
#include "world/WorldScript.h"

namespace world {

// The handlers are exposed as well as the switches, so a script can pass a gesture record in by
// hand and it takes the same path through forward as a recognized one. A receiver that calls the
// handler of the event it is handling would therefore re-enter itself. Nothing in MainCity calls
// SetRotate, so a script has to do so after it changes the camera's height.
void registerMainCity(script::Registry& r) {
    using C = MainCity;
    // The event name handed to the receiver is a literal in MainCity.h, separate from the method
    // name registered here, so the two must be changed together to stay equal. The receiver has no
    // variable entry and is replaced through SetLuaFun_TouchkitEvent. Stop and start calls are
    // counted, and enabling the component already holds one subscription of each event.
    r.cls<C>("MainCity", "Hands the city's gesture events by name to one script function")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&C::On_SwipeStart>("On_SwipeStart", "c:On_SwipeStart(g): forwards a swipe start")
        .function<&C::On_Swipe>("On_Swipe", "c:On_Swipe(g): forwards a swipe step")
        .function<&C::On_SwipeEnd>("On_SwipeEnd", "c:On_SwipeEnd(g): forwards a swipe end")
        .function<&C::On_DragStart>("On_DragStart", "c:On_DragStart(g): forwards a drag start")
        .function<&C::StopSwipe>("StopSwipe", "c:StopSwipe(): removes one swipe subscription")
        .function<&C::StartSwipe>("StartSwipe", "c:StartSwipe(): adds one swipe subscription")
        .function<&C::StopDrag>("StopDrag", "c:StopDrag(): removes one drag subscription")
        .function<&C::StartDrag>("StartDrag", "c:StartDrag(): adds one drag subscription")
        .function<&C::On_Drag>("On_Drag", "c:On_Drag(g): forwards a drag step")
        .function<&C::On_DragEnd>("On_DragEnd", "c:On_DragEnd(g): forwards a drag end")
        .function<&C::On_TouchStart2Fingers>("On_TouchStart2Fingers",
                                             "c:On_TouchStart2Fingers(g): forwards a second finger")
        .function<&C::On_Cancel2Fingers>("On_Cancel2Fingers",
                                         "c:On_Cancel2Fingers(g): forwards a two-finger cancel")
        .function<&C::On_PinchIn>("On_PinchIn", "c:On_PinchIn(g): forwards fingers moving together")
        .function<&C::On_PinchOut>("On_PinchOut", "c:On_PinchOut(g): forwards fingers moving apart")
        .function<&C::SetRotate>("SetRotate",
                                 "c:SetRotate(): pitches the main camera by its height")
        .function<&C::On_Twist>("On_Twist", "c:On_Twist(g): forwards a two-finger turn")
        .function<&C::On_TwistEnd>("On_TwistEnd", "c:On_TwistEnd(g): forwards the end of a turn")
        .function<&C::On_TouchStart>("On_TouchStart", "c:On_TouchStart(g): forwards a touch")
        .function<&C::On_TouchUp>("On_TouchUp", "c:On_TouchUp(g): forwards a lifted finger")
        .function<&C::GetCameraPosition>("GetCameraPosition",
                                         "c:GetCameraPosition(): the main camera's position")
        .function<&C::SetLuaFun_TouchkitEvent>(
            "SetLuaFun_TouchkitEvent", "c:SetLuaFun_TouchkitEvent(f): f(name, gesture) per event")
        .end();
}

}  // namespace world

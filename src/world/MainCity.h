// The city's input for scripts: gesture events handed by name to one script function, and the
// height-dependent camera pitch.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/gesture/Gesture.h"
#include "platform/script/Reference.h"

namespace world {

class MainCity : public engine::Component {
public:
    // Receives (event name, gesture record) for every subscribed event; empty at creation.
    script::FunctionRef Lua_TouchkitEvent;

    MainCity() = default;
    MainCity(const MainCity& other) : Component(other) {}

    void SetLuaFun_TouchkitEvent(script::FunctionRef fn) { Lua_TouchkitEvent = std::move(fn); }
    // Counted: each start adds one subscription to the three events, each stop removes one.
    void StartSwipe();
    void StopSwipe();
    void StartDrag();
    void StopDrag();
    // Pitches the main camera to 30 degrees below height 3, 45 above 10, linear between.
    void SetRotate();
    // The main camera's world position; zero without a main camera.
    engine::Vector3 GetCameraPosition();

    void On_TouchStart(const gesture::Gesture& g) { forward("On_TouchStart", g); }
    void On_TouchUp(const gesture::Gesture& g) { forward("On_TouchUp", g); }
    void On_DragStart(const gesture::Gesture& g) { forward("On_DragStart", g); }
    void On_Drag(const gesture::Gesture& g) { forward("On_Drag", g); }
    void On_DragEnd(const gesture::Gesture& g) { forward("On_DragEnd", g); }
    void On_SwipeStart(const gesture::Gesture& g) { forward("On_SwipeStart", g); }
    void On_Swipe(const gesture::Gesture& g) { forward("On_Swipe", g); }
    void On_SwipeEnd(const gesture::Gesture& g) { forward("On_SwipeEnd", g); }
    void On_TouchStart2Fingers(const gesture::Gesture& g) { forward("On_TouchStart2Fingers", g); }
    void On_Cancel2Fingers(const gesture::Gesture& g) { forward("On_Cancel2Fingers", g); }
    void On_PinchIn(const gesture::Gesture& g) { forward("On_PinchIn", g); }
    void On_PinchOut(const gesture::Gesture& g) { forward("On_PinchOut", g); }
    void On_Twist(const gesture::Gesture& g) { forward("On_Twist", g); }
    void On_TwistEnd(const gesture::Gesture& g) { forward("On_TwistEnd", g); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    using Handler = void (MainCity::*)(const gesture::Gesture&);
    void forward(const char* name, const gesture::Gesture& g);
    void add(gesture::Event event, Handler handler);
    void drop(gesture::Event event);
    void dropAll();
};

}  // namespace world

// A quiet engine in fixed-step mode at 30 frames a second with a UI root, for toolkit tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Root.h"
#include "platform/gui/Sprite.h"
#include "unit/engine/MathTestUtil.h"

namespace guitest {

inline ::testing::AssertionResult near2(engine::Vector2 a, engine::Vector2 b, float tol = 1e-3f) {
    if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

class GuiTest : public ::testing::Test {
protected:
    GuiTest() {
        e.log().clearSinks();
        e.clock().setMode(engine::ClockMode::FixedStep);
        e.clock().setTargetFrameRate(30);
        e.screen().setSize(1280, 720);
        rootObject = &e.createObject("UI Root");
        root = &rootObject->addComponent<gui::Root>();
    }

    // A child of `parent` at local position `p`.
    engine::SceneObject& child(engine::SceneObject& parent, const char* name,
                               engine::Vector3 p = {}) {
        engine::SceneObject& o = e.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        o.transform().setLocalPosition(p);
        return o;
    }

    // A sprite widget of the given size and pivot on a new child at `p`.
    gui::Sprite& sprite(engine::SceneObject& parent, const char* name, engine::Vector3 p, int w,
                        int h, gui::Pivot pivot = gui::Pivot::Center, int depth = 0) {
        gui::Sprite& s = child(parent, name, p).addComponent<gui::Sprite>();
        s.setSize(w, h);
        s.setPivot(pivot);
        s.setDepth(depth);
        return s;
    }

    engine::Engine e;
    engine::SceneObject* rootObject = nullptr;
    gui::Root* root = nullptr;
};

}  // namespace guitest

// Scroll view for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollView.h"
#include "platform/script/Registry.h"

namespace gui {

// Describes ScrollView to the script registry in one chain, from its base type and component
// traits through its fields and read-only state to its callable methods, closed by end(). Scripts
// can tune the motion, react to drags, move the content and drive the pull-to-refresh steps
// through these entries. The pointer entry points and the per-frame step are not bound, so scripts
// shape the motion while input and time reach the view from C++.
void registerScrollView(script::Registry& r) {
    using S = ScrollView;
    // The numbers documented for movement and dragEffect follow the declaration order of the two
    // enums, so reordering the enumerators would change what existing scripts select. The quoted
    // names are the script-side contract and differ from the C++ ones in places: dragAmount is
    // called GetDragAmount. Pressed and dragging are read-only because press() and drag() keep
    // them in step with the callbacks. A script that moves content by hand needs InvalidateBounds
    // before it asks for offsets.
    r.cls<S>("UI.ScrollView", "Drags a panel's content under its clip, with momentum and springs")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&S::movement>("movement", "0 horizontal, 1 vertical, 2 unrestricted, 3 custom")
        .variable<&S::dragEffect>("dragEffect", "0 none, 1 momentum, 2 momentum and spring")
        .variable<&S::restrictWithinPanel>("restrictWithinPanel",
                                           "Springs the content back into the clip on release")
        .variable<&S::momentumAmount>("momentumAmount", "How much of a drag carries on as momentum")
        .variable<&S::customMovement>("customMovement", "Axis weights of the custom movement")
        .variable<&S::currentMomentum>("currentMomentum", "Momentum left to coast, in units")
        .variable<&S::onDragStarted>("onDragStarted", "Called when a drag starts")
        .variable<&S::onDragFinished>("onDragFinished", "Called when a drag ends")
        .variable<&S::_dragToRefresh>("_dragToRefresh", "The pull-to-refresh component consulted")
        .readOnly<&S::isDragging>("isDragging", "Whether a drag is under way")
        .readOnly<&S::isPressed>("isPressed", "Whether the view is pressed")
        .readOnly<&S::panel>("panel", "The panel on the same object")
        .function<&S::constrainOffset>("ConstrainOffset",
                                       "Offset that brings the content back inside the clip")
        .function<&S::shouldMoveHorizontally>("ShouldMoveHorizontally",
                                              "Whether the content is wider than the view")
        .function<&S::shouldMoveVertically>("ShouldMoveVertically",
                                            "Whether the content is taller than the view")
        .function<&S::moveRelative>("MoveRelative", "Moves the content, keeping the clip in place")
        .function<&S::moveAbsolute>("MoveAbsolute", "Moves the content by a world-space motion")
        .function<&S::restrictWithinBounds>("RestrictWithinBounds",
                                            "Brings the content back (instantly or by spring)")
        .function<&S::setDragAmount>("SetDragAmount",
                                     "0: start edges aligned, 1: end edges aligned")
        .function<&S::dragAmount>("GetDragAmount", "The current drag amount on both axes")
        .function<&S::disableSpring>("DisableSpring", "Stops a running spring")
        .function<&S::resetPosition>("ResetPosition", "Back to the start edges, motion stopped")
        .function<&S::invalidateBounds>("InvalidateBounds", "Measures the content again next time")
        .function<&S::OnDragToRefreshRecvFinish>("OnDragToRefreshRecvFinish",
                                                 "Pull-to-refresh: the new data is in")
        .function<&S::SpringPanelBack>("SpringPanelBack", "Pull-to-refresh: sends the content back")
        .end();
}

}  // namespace gui

// What a scroll view asks of the pull-to-refresh component it holds in `_dragToRefresh`.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace gui {

// The four extension points of the scroll view are calls into this interface; the component
// that implements it lives in the framework. `constraint` is the scroll view's constrain
// offset (y > 0: pulled down past the top edge, y < 0: pulled up past the bottom edge).
class DragToRefresh : public engine::Component {
public:
    // Either side refreshes (the per-frame call is made only then).
    virtual bool needsDragToRefresh() const = 0;
    // The top side refreshes (the send-back springs the content only then).
    virtual bool refreshesAtTop() const = 0;
    // Every frame while either side refreshes; `pressed`: the user presses the scroll view.
    virtual void scrollViewUpdate(engine::Vector3 constraint, bool pressed) = 0;
    // Before the spring back into bounds starts; may move `target`.
    virtual bool scrollViewRestrictWithinBounds(engine::Vector3 constraint,
                                                engine::Vector3& target) = 0;
    // The scripts' data arrived; `wait` (starting at 0) tells how long to wait before sending
    // the content back.
    virtual bool scrollViewReceiveFinished(float& wait) = 0;
    // The content is being sent back after a refresh.
    virtual void scrollViewSpringBack() = 0;
};

}  // namespace gui

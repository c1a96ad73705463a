// UIScrollViewDragToRefresh for scripts: the listed operations and variables.
#include <tuple>

#include "platform/script/Registry.h"
#include "ui/UIScrollViewDragToRefresh.h"
#include "ui/UiScript.h"

namespace ui {

namespace {

using D = UIScrollViewDragToRefresh;

// toPos is in and out: scripts get the result and the (possibly moved) position.
std::tuple<bool, engine::Vector3> restrictWithinBounds(D* d, engine::Vector3 constraint,
                                                       engine::Vector3 toPos) {
    // The parameter is a copy, and the call changes that copy through the reference. The call
    // therefore has to finish before the tuple is built, or the script would get the position it
    // passed in. When moved is false, the returned position equals the argument.
    const bool moved = d->OnScrollViewRestrictWithinBounds(constraint, toPos);
    return {moved, toPos};
}

// val is in and out: scripts get the result and the wait.
std::tuple<bool, float> recvFinish(D* d, float val) {
    // The wait is written to the local copy, so the result is kept in a variable first and the
    // tuple built after it. When done is true, the second value is the number the script passed in
    // and not a wait; the script should read it just when done is false.
    const bool done = d->OnScrollViewRecvFinish(val);
    return {done, val};
}

}  // namespace

// Exposes the operations of the component itself and not the overridden extension points, which
// forward to the same operations. A script that calls them thus takes the same path as the scroll
// view and changes the same loading flags.
void registerUIScrollViewDragToRefresh(script::Registry& r) {
    // The two in-and-out operations go through the wrappers above, because they return values by
    // reference. The loading flags and the times are not registered; a script learns of a running
    // refresh through IsLoadingNow.
    r.cls<D>("UIScrollViewDragToRefresh", "Pull-to-refresh of a scroll view (its _dragToRefresh)")
        .base<gui::DragToRefresh>()
        .component()
        .addable()
        .function<&D::IsNeedDragToRefresh>("IsNeedDragToRefresh", "Either side refreshes")
        .function<&D::IsLoadingNow>("IsLoadingNow", "A refresh is running")
        .method<&restrictWithinBounds>("OnScrollViewRestrictWithinBounds",
                                       "May start a refresh; returns (moved, toPos)")
        .function<&D::OnScrollViewUpdate>("OnScrollViewUpdate",
                                          "Per-frame ring display while pulling")
        .method<&recvFinish>("OnScrollViewRecvFinish", "The data arrived; returns (done, wait)")
        .function<&D::OnScrollViewSpringPanelBack>("OnScrollViewSpringPanelBack",
                                                   "Ends the refresh and hides both rings")
        .variable<&D::onDragToRefreshTop>("onDragToRefreshTop",
                                          "Called once when a top refresh starts")
        .variable<&D::onDragToRefreshBottom>("onDragToRefreshBottom",
                                             "Called once when a bottom refresh starts")
        .variable<&D::_isDragToRefreshTop>("_isDragToRefreshTop", "Pulling past the top refreshes")
        .variable<&D::_rotateSpriteTop>("_rotateSpriteTop", "Template sprite of the top ring")
        .variable<&D::_isDragToRefreshBottom>("_isDragToRefreshBottom",
                                              "Pulling past the bottom refreshes")
        .variable<&D::_rotateSpriteBottom>("_rotateSpriteBottom",
                                           "Template sprite of the bottom ring")
        .variable<&D::_rotateSpeed>("_rotateSpeed", "Ring spin in degrees per second")
        .end();
}

}  // namespace ui

// Wrap content for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/WrapContent.h"
#include "platform/script/Registry.h"

namespace gui {

// The variables bind straight to the fields, so writing one runs no layout. After a new itemSize
// the items keep their old spacing until SortBasedOnScrollMovement is called, though wrapping
// already uses the new value.
void registerWrapContent(script::Registry& r) {
    using W = WrapContent;
    // Both indices start at 0, which means no limit; a script that wants a bounded list has to
    // make them differ, such as 0 and 9 for ten items.
    r.cls<W>("UI.WrapContent", "Wraps a few items around as the view scrolls")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&W::itemSize>("itemSize", "Distance between items")
        .variable<&W::cullContent>("cullContent", "Deactivates items outside the clip")
        .variable<&W::minIndex>("minIndex", "Lowest real index (no limit when equal to maxIndex)")
        .variable<&W::maxIndex>("maxIndex", "Highest real index")
        .variable<&W::onInitializeItem>("onInitializeItem", "Fills an item for a real index")
        .function<&W::sortBasedOnScrollMovement>("SortBasedOnScrollMovement",
                                                 "Lays items out from index 0")
        .function<&W::wrapContent>("WrapContent", "Wraps items that left the view now")
        .end();
    // Nested callback types go in after their class's table exists.
    r.callbackType<void(engine::SceneObject*, int, int)>("UI.WrapContent.OnInitializeItem",
                                                         "(item, wrapIndex, realIndex)");
}

}  // namespace gui

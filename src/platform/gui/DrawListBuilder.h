// Turns a UI tree into the frame's draw list: panels by depth, widgets by depth within each.
#pragma once

#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/gui/DrawList.h"

namespace gui {

class Panel;
class Widget;

// Keeps its scratch space between frames, so a warm build allocates nothing unless the tree
// grew. A widget belongs to the nearest panel above it (or on its own object); widgets under no
// panel draw first, unclipped. A clipping panel leaves out the widgets it does not show.
class DrawListBuilder {
public:
    void build(const engine::SceneObject& root, DrawList& out);

private:
    struct PanelEntry {
        const Panel* panel;
        int order;
    };
    struct WidgetEntry {
        const Widget* widget;
        int panel;  // index into panels_, -1 for none
        int order;  // tree order
    };
    void visit(const engine::SceneObject& o, int panel);

    std::vector<PanelEntry> panels_;
    std::vector<WidgetEntry> widgets_;
};

}  // namespace gui

// The toolkit's field tables by group, in two units: the tables are large templates and
// compile in parallel this way.
#pragma once

namespace engine {
class FieldRegistry;
}

namespace gui::fields {

void widgetTypes(engine::FieldRegistry& r);     // widgets, sprites, labels, textures
void containerTypes(engine::FieldRegistry& r);  // root, panels, scroll views, grids, tables
void pointerTypes(engine::FieldRegistry& r);    // cameras, hit boxes, listeners, inputs
void behaviourTypes(engine::FieldRegistry& r);  // tweens, wrapping, centring

}  // namespace gui::fields

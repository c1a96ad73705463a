// Field tables of the toolkit's components. Names are the ones scripts use.
#include "platform/gui/GuiFields.h"

#include "platform/gui/GuiFieldGroups.h"

namespace gui {

void registerFields(engine::FieldRegistry& fields) {
    fields::widgetTypes(fields);
    fields::containerTypes(fields);
    fields::pointerTypes(fields);
    fields::behaviourTypes(fields);
}

}  // namespace gui

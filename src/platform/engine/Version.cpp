// Anchors the engine library while its other sources arrive.
#include "platform/engine/Version.h"

// Everything a framework class needs to register itself and talk to scripts.
#pragma once

#include "platform/script/Delegate.h"
#include "platform/script/Int64.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "platform/script/Value.h"

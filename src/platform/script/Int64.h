// 64-bit integers for scripts: an `int64` userdata with arithmetic, comparison and text forms.
#pragma once

#include <cstdint>

#include "platform/script/Stack.h"

namespace script {

class Registry;

// The payload of an `int64` userdata.
struct Int64 {
    std::int64_t value = 0;
};

// Registers the `int64` class: int64.new(text or number), arithmetic (+ - * / % unary -, with
// numbers on either side), == < <= between two int64 values, tostring, int64.tonumber(x),
// int64.tostring(x). Division and remainder by zero raise an error; overflow wraps.
void registerInt64(Registry& r);

}  // namespace script

// Errors that cross the binding boundary: C++ exceptions for Lua failures, and the way back.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/script/LuaApi.h"

namespace script {

// A Lua error seen from C++: a failed chunk, a failed call, a result of the wrong kind. The
// message carries the script's text and, for calls, its stack trace.
class LuaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises `message` as a Lua error. Call it only from a frame that holds no C++ object with a
// destructor: under PUC Lua the error is a longjmp.
[[noreturn]] void raiseError(lua_State* L, const char* message);

// Bindings report failures by returning one of these instead of a result count; the outermost
// wrapper turns them into a Lua error once every C++ frame below it has unwound.
enum BindStatus : int {
    kBadArguments = -1,  // no overload matched: "invalid arguments to method: ..."
    kNilSelf = -2,       // the object was nil or destroyed: "attempt to index ... on a nil value"
    kException = -3,     // a C++ exception; its text waits in pendingError()
    kCustom = -4,        // a message set with setPendingError()
};

// The message of the last kException / kCustom status on this thread.
std::string& pendingError();
void setPendingError(std::string message);

}  // namespace script

// The error that resource and file helpers raise to their caller (scripts see it as a Lua error).
#pragma once

#include <stdexcept>
#include <string>

namespace resources {

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace resources

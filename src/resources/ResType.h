// Kinds of resource the resource manager loads.
#pragma once

namespace resources {

enum class ResType : int { none = 0, common = 1, scene = 2, shader = 3 };

inline bool IsScene(ResType t) {
    return t == ResType::scene;
}
inline bool IsShader(ResType t) {
    return t == ResType::shader;
}

}  // namespace resources

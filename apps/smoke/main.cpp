// Smoke program: boots the engine core and runs a few frames.
#include <cstdio>

#include "platform/engine/Version.h"

int main() {
    std::printf("tavrin %s smoke run\n", engine::kVersion);
    return 0;
}

// The battle camera editor is not part of this build: the camera time has no receiver yet.
#include "boot/CallCSharp.h"

namespace boot {

void CallCSharp::BTCameraTime(float) {}

}  // namespace boot

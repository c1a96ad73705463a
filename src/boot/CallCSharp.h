// Lets scripts hand the battle camera editor its current camera time.
#pragma once

namespace boot {

class CallCSharp {
public:
    /// Passes `time` to the live battle camera editor; nothing without one.
    static void BTCameraTime(float time);
};

}  // namespace boot

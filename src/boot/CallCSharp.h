// Lets scripts hand the battle camera editor its current camera time.
#pragma once

namespace boot {

class CallCSharp {
public:
    /// Passes `time` to the battle camera editor; this build has none, so it does nothing.
    static void BTCameraTime(float time);
};

}  // namespace boot

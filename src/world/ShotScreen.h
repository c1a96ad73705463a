// Screenshots for sharing: captures the finished frame into a PNG file.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace world {

class ShotScreen : public engine::Component {
public:
    std::string ssname = "shareShot.png";
    std::string strImagtPath;

    void awake() override;
    void SetStrImagePath(std::string path) { strImagtPath = std::move(path); }
    const std::string& GetStrImagePath() const { return strImagtPath; }
    // Starts one capture, finished at the end of the frame; returns at once.
    void ShotScreenMeth();
    // Captures the screen into `path` now; false (with the reason logged) when it cannot.
    bool capture(const std::string& path);
};

}  // namespace world

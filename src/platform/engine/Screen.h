// Size of the (virtual) screen in pixels; settable since there is no real display.
#pragma once

namespace engine {

class Screen {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    void setSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void setWidth(int w) { width_ = w; }
    void setHeight(int h) { height_ = h; }
    float dpi() const { return dpi_; }
    void setDpi(float dpi) { dpi_ = dpi; }

private:
    int width_ = 1280;
    int height_ = 720;
    float dpi_ = 160.0f;
};

}  // namespace engine

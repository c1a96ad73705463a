// PNG encoding of 8-bit RGB and RGBA pictures, for screenshots and captures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace render {

struct PngOptions {
    // zlib level 0..9; 1 favours speed, the screenshot default.
    int compression = 1;
    // Row filtering: off is fastest; "up" compresses screen pictures better.
    bool filterUp = false;
};

// `pixels` holds width × height × channels bytes, rows top to bottom; channels 3 or 4.
std::optional<std::vector<std::uint8_t>> encodePng(const std::uint8_t* pixels, int width,
                                                   int height, int channels, std::string& error,
                                                   PngOptions options = {});
// Writes the bytes to `path`, replacing the file; false with `error` when it cannot.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace render

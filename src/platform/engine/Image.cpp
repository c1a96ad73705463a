// PNG through libpng's simplified interface, which keeps its error jumps inside libpng.
#include "platform/engine/Image.h"

#include <png.h>

#include <cstring>

namespace engine {

// Converts between PNG bytes and a tightly packed RGBA8 Image through a stack-held png_image
// control structure. Decoding reads the header first, checks the dimensions, and only then
// allocates pixels and reads them; encoding measures the output, then writes it. A failure fills
// the caller's error text and returns nullopt, and png_image_free is called on the way out once
// libpng has been entered.
std::optional<Image> Image::decodePng(const std::uint8_t* data, std::size_t size,
                                      std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (size == 0 || !png_image_begin_read_from_memory(&png, data, size)) {
        error = std::string("not a PNG image: ") + (size == 0 ? "no data" : png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    // Only the header has been read so far, so a tiny file claiming huge dimensions costs no pixel
    // memory. Both limits matter: 16384x16384 passes the side check but has 268435456 pixels, over
    // the 67108864 allowed.
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide ||
        std::uint64_t(png.width) * png.height > kMaxPixels) {
        error =
            "PNG image too large: " + std::to_string(png.width) + "x" + std::to_string(png.height);
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image(png.width, png.height);
    // A row stride of 0 means rows packed without padding, which is how Image sizes its vector.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        error = std::string("broken PNG image: ") + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    png_image_free(&png);
    return image;
}

std::optional<std::vector<std::uint8_t>> Image::encodePng(std::string& error) const {
    if (width == 0 || height == 0 || pixels.size() != std::size_t(width) * height * 4) {
        error = "cannot encode an empty or inconsistent image";
        return std::nullopt;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t needed = 0;
    if (!png_image_write_get_memory_size(png, needed, 0, pixels.data(), 0, nullptr)) {
        error = std::string("cannot encode PNG: ") + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(needed);
    if (!png_image_write_to_memory(&png, out.data(), &needed, 0, pixels.data(), 0, nullptr)) {
        error = std::string("cannot encode PNG: ") + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    // The write call stores the number of bytes it produced in needed, so the buffer is cut to
    // that length.
    out.resize(needed);
    png_image_free(&png);
    return out;
}

}  // namespace engine

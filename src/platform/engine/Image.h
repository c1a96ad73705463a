// An RGBA8 image in memory and its PNG encoding and decoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Image {
    // Largest image accepted from a file: checked before any pixel memory is taken.
    static constexpr std::uint32_t kMaxSide = 16384;
    static constexpr std::uint64_t kMaxPixels = 8192ull * 8192ull;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom, RGBA

    Image() = default;
    Image(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t(w) * h * 4) {}

    std::uint8_t* at(std::uint32_t x, std::uint32_t y) {
        return &pixels[(std::size_t(y) * width + x) * 4];
    }
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return &pixels[(std::size_t(y) * width + x) * 4];
    }
    bool operator==(const Image&) const = default;

    // Decodes any PNG (palette, grey, 16-bit, with or without alpha) to RGBA8.
    static std::optional<Image> decodePng(const std::uint8_t* data, std::size_t size,
                                          std::string& error);
    // Encodes as an RGBA8 PNG; the bytes depend only on the pixels.
    std::optional<std::vector<std::uint8_t>> encodePng(std::string& error) const;
};

}  // namespace engine

// Reading the PNG files tavrin-client --capture writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/engine/Image.h"

namespace boot_test {

// Slurps the whole file and decodes it. A failed decode is recorded as a test failure and yields a
// default Image, so callers assert the width before they touch pixels.
inline engine::Image readPng(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    std::string error;
    auto im = engine::Image::decodePng(bytes.data(), bytes.size(), error);
    EXPECT_TRUE(im) << path << ": " << error;
    return im ? *im : engine::Image();
}

}  // namespace boot_test

/*
 * Checks that the engine's version text contains exactly two dots.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/engine/Version.h"

TEST(Version, IsSemantic) {
    std::string_view v = engine::kVersion;
    EXPECT_EQ(2, std::count(v.begin(), v.end(), '.'));
}

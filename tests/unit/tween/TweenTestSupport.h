// Shared helpers for the tween tests: a manager with a captured log and frame stepping.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tween/TweenManager.h"

namespace tween::testing {

class TweenFixture : public ::testing::Test {
protected:
    TweenFixture() {
        // Tests state their own expectations; start from plain, predictable defaults.
        Settings& s = tweens.settings();
        s.defaultEase = Ease::Linear;
        s.defaultAutoPlay = AutoPlay::All;
        s.logBehaviour = LogBehaviour::Verbose;
        tweens.setLogSink([this](LogLevel level, std::string_view text) {
            lines.push_back(std::string(level == LogLevel::Error     ? "[E] "
                                        : level == LogLevel::Warning ? "[W] "
                                                                     : "[I] ") +
                            std::string(text));
        });
    }

    // Steps the per-frame phase `frames` times by dt seconds of game and real time.
    void step(float dt, int frames = 1, UpdateType type = UpdateType::Normal) {
        for (int i = 0; i < frames; ++i) tweens.update(type, dt, dt);
    }

    TweenManager tweens;
    std::vector<std::string> lines;
};

}  // namespace tween::testing

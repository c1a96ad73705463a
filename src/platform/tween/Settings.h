// The library-wide switches and the defaults every new tween starts from.
#pragma once

#include <cstdint>

#include "platform/tween/Ease.h"

namespace tween {

// Which frame-loop phase advances a tween.
enum class UpdateType : uint8_t { Normal, Late, Fixed };

// What a tween does at the end of each loop but the last: start over, play backwards, or start
// over from where it ended (each loop adds the tween's change once more).
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

// How much the library itself logs: everything, warnings and errors, or errors only.
enum class LogBehaviour : uint8_t { Verbose, Default, ErrorsOnly };

// Which new tweens play by themselves on the next update; the others wait for play().
enum class AutoPlay : uint8_t { None, Sequences, Tweens, All };

struct Settings {
    // A tween whose target scene object was destroyed is killed quietly instead of writing
    // through a dead object; failing setters and callbacks are reported either way.
    bool safeMode = true;
    // Inside the authoring editor, log a summary of the live tweens when the driver detaches.
    bool editorReport = false;
    LogBehaviour logBehaviour = LogBehaviour::Default;
    // Kept for the editor tooling; the headless build has nothing to draw.
    bool drawGizmos = true;
    bool defaultRecyclable = false;
    AutoPlay defaultAutoPlay = AutoPlay::All;
    UpdateType defaultUpdateType = UpdateType::Normal;
    bool defaultTimeScaleIndependent = false;
    Ease defaultEase = Ease::OutQuad;
    float defaultEaseOvershootOrAmplitude = 1.70158f;
    float defaultEasePeriod = 0;
    bool defaultAutoKill = true;
    LoopType defaultLoopType = LoopType::Restart;
};

}  // namespace tween

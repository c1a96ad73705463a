// Full-screen video playback as a stand-in: there is no decoder, so a video "plays" for the
// duration its file declares (ISO media files: the movie header's time scale and duration),
// over the frame loop, and reports its end; a touch may end it early.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Color.h"

namespace engine {

class Engine;

enum class VideoControlMode { Full, Minimal, CancelOnInput, Hidden };
enum class VideoScalingMode { None, AspectFit, AspectFill, Fill };

struct VideoEnd {
    std::string path;
    bool cancelled = false;  // ended by a touch (or stop()) before its duration
};

class FullScreenVideo {
public:
    // Hooks itself into `engine`'s frame loop (input phase).
    explicit FullScreenVideo(Engine& engine);
    ~FullScreenVideo();
    FullScreenVideo(const FullScreenVideo&) = delete;
    FullScreenVideo& operator=(const FullScreenVideo&) = delete;

    // Starts playing the file at `path` (replacing a video still playing, which is reported as
    // cancelled). False, with the reason logged as an error, when the file cannot be read or
    // declares no duration.
    bool play(const std::string& path, Color background, VideoControlMode control,
              VideoScalingMode scaling);
    // Ends the video now (reported as cancelled); nothing when none plays.
    void stop();

    bool isPlaying() const { return playing_; }
    const std::string& path() const { return path_; }
    double duration() const { return duration_; }
    double elapsed() const { return elapsed_; }
    Color background() const { return background_; }
    VideoControlMode controlMode() const { return control_; }
    VideoScalingMode scalingMode() const { return scaling_; }

    // Called on the main thread when a video ends, in the order added.
    int addEndListener(std::function<void(const VideoEnd&)> listener);
    void removeEndListener(int id);

    // Seconds declared by an ISO media file (mp4, mov), or nothing when there is no movie header.
    static std::optional<double> readDuration(const Bytes& bytes);

private:
    void tick();
    void finish(bool cancelled);

    Engine& engine_;
    int callback_ = 0;
    bool playing_ = false;
    std::string path_;
    double duration_ = 0;
    double elapsed_ = 0;
    Color background_;
    VideoControlMode control_ = VideoControlMode::Full;
    VideoScalingMode scaling_ = VideoScalingMode::AspectFit;
    std::vector<std::pair<int, std::function<void(const VideoEnd&)>>> listeners_;
    int nextListener_ = 1;
};

}  // namespace engine

// A command list: recorded rendering steps a camera runs at a fixed point of its frame (after
// opaque geometry, or after everything). Steps name render targets by text; the camera's
// active target has its own name.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/render/RenderTexture.h"

namespace render {

// Where in a camera's frame a list runs.
enum class CameraEvent { afterOpaque, afterEverything };

// A render target named in a command list: a temporary taken by the list, the camera's
// currently active target, or a long-lived texture.
struct TargetId {
    std::string name;  // temporary's name; empty for the others
    bool currentActive = false;
    engine::Ref<RenderTexture> texture;

    TargetId(std::string n) : name(std::move(n)) {}  // NOLINT: names read as targets
    TargetId(const char* n) : name(n) {}             // NOLINT
    static TargetId active() {
        TargetId t("");
        t.currentActive = true;
        return t;
    }
    static TargetId of(RenderTexture& tex) {
        TargetId t("");
        t.texture = engine::Ref<RenderTexture>(tex);
        return t;
    }
};

class CommandList {
public:
    struct Step {
        enum class Kind { getTemporary, releaseTemporary, blit, setGlobalTexture, clearTarget };
        explicit Step(Kind k) : kind(k) {}
        Kind kind;
        TargetId a{""};  // the temporary, the blit source, or the global texture's target
        TargetId b{""};  // the blit destination
        std::string property;
        int width = 0, height = 0, depthBits = 0;
        FilterMode filter = FilterMode::bilinear;
        engine::Ref<engine::Material> material;
        int pass = -1;
    };

    explicit CommandList(std::string name = "") : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Sizes of -1 and below are divisors of the camera's pixel size (-2: half), as usual for
    // screen-sized temporaries; 0 and positive values are pixels (0 becomes 1).
    void getTemporary(std::string id, int width, int height, int depthBits = 0,
                      FilterMode filter = FilterMode::bilinear);
    void releaseTemporary(std::string id);
    void blit(TargetId src, TargetId dest, engine::Material* material = nullptr, int pass = -1);
    void setGlobalTexture(std::string property, TargetId target);
    void clear() { steps_.clear(); }

    const std::vector<Step>& steps() const { return steps_; }

private:
    std::string name_;
    std::vector<Step> steps_;
};

}  // namespace render

// A shader asset: a named program made of passes. The renderer attaches its own pass
// implementations by pass name; the asset only carries the description.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"

namespace engine {

struct ShaderPass {
    std::string name;
    std::map<std::string, std::string> tags;
    bool operator==(const ShaderPass&) const = default;
};

class Shader : public Asset {
public:
    static constexpr AssetType kType = AssetType::shader;
    static constexpr int kDefaultRenderQueue = 2000;

    Shader(std::string programName, std::vector<ShaderPass> passes,
           int renderQueue = kDefaultRenderQueue)
        : Asset(kType),
          programName_(std::move(programName)),
          passes_(std::move(passes)),
          renderQueue_(renderQueue) {}

    // The name materials and global look-ups use ("Tavrin/Unlit"); the asset name is the
    // entry's ("Unlit.shader").
    const std::string& programName() const { return programName_; }
    const std::vector<ShaderPass>& passes() const { return passes_; }
    const ShaderPass* findPass(const std::string& name) const;
    int renderQueue() const { return renderQueue_; }

    static std::unique_ptr<Shader> decode(Bytes bytes, std::string& error);
    Bytes encode() const;

private:
    std::string programName_;
    std::vector<ShaderPass> passes_;
    int renderQueue_;
};

}  // namespace engine

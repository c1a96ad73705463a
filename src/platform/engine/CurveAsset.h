// A curve asset: an AnimationCurve stored as JSON keys.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Asset.h"

namespace engine {

class CurveAsset : public Asset {
public:
    static constexpr AssetType kType = AssetType::curve;

    explicit CurveAsset(AnimationCurve curve) : Asset(kType), curve_(std::move(curve)) {}

    const AnimationCurve& curve() const { return curve_; }
    AnimationCurve& curve() { return curve_; }

    // Tangents may be infinite (step keys); the file spells those "inf" and "-inf".
    static std::unique_ptr<CurveAsset> decode(Bytes bytes, std::string& error);
    // The keys of a curve as the file holds them (an array of key objects), for the formats
    // that carry curves inside them; nothing, with the reason, when a key is not valid.
    static std::optional<AnimationCurve> readKeys(const nlohmann::json& keys, std::string& error);
    Bytes encode() const;

private:
    AnimationCurve curve_;
};

}  // namespace engine

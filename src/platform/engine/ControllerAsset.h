// An animation controller asset: the integer parameters, the states with their clips and the
// transitions of an AnimatorController, stored as JSON beside the models that play it.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/AnimatorController.h"
#include "platform/engine/Asset.h"

namespace engine {

class ControllerAsset : public Asset {
public:
    static constexpr AssetType kType = AssetType::controller;

    explicit ControllerAsset(std::shared_ptr<const AnimatorController> controller)
        : Asset(kType), controller_(std::move(controller)) {}

    // Shared by every Animator that plays it.
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // Refused, with the reason, when a state, track, curve or transition is not valid, two
    // states share an id, or a transition or the default state names a state that is not there.
    static std::unique_ptr<ControllerAsset> decode(Bytes bytes, std::string& error);

private:
    std::shared_ptr<const AnimatorController> controller_;
};

}  // namespace engine

// The component on a character model's root: named attach points that follow the positions of
// their animated bones each frame (never their rotation), and the model's body and equipment
// mesh nodes and particle-scale components for scripts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "world/ParticleSystemScale.h"

namespace world {

using NodeRef = engine::Ref<engine::Transform>;

class MetaCreature : public engine::Component {
public:
    double index = 0;  // kept for scripts, never read here

    NodeRef skeletonTop, skeletonTop2;
    NodeRef skeletonHead, skeletonHead2;
    NodeRef skeletonBody, skeletonBody2;
    NodeRef skeletonLeftHand, skeletonLeftHand2;
    NodeRef skeletonRightHand, skeletonRightHand2;
    NodeRef skeletonLeftFoot, skeletonLeftFoot2;
    NodeRef skeletonRightFoot, skeletonRightFoot2;
    NodeRef skeletonFoot, skeletonFoot2;
    NodeRef skeletonWeaponL, skeletonWeaponL2;
    NodeRef skeletonWeaponR, skeletonWeaponR2;
    NodeRef skeletonAhead, skeletonAhead2;
    NodeRef skeletonE_1, skeletonE_12;
    NodeRef skeletonE_2, skeletonE_22;
    NodeRef skeletonE_3, skeletonE_32;
    NodeRef skeletonE_4, skeletonE_42;
    NodeRef skeletonE_5, skeletonE_52;
    NodeRef pointTop, pointTop2;
    NodeRef pointFeet, pointFeet2;

    // Body mesh node, then equipment mesh node (when found). Unset means the attach points did
    // not come with the model and are searched for on start.
    std::optional<std::vector<NodeRef>> mats;
    std::vector<engine::Ref<ParticleSystemScale>> pss;

    // One attach pair: the follower field, its node name, the source field, its node name.
    struct Pair {
        NodeRef MetaCreature::*follower;
        const char* followerName;
        NodeRef MetaCreature::*source;
        const char* sourceName;
    };
    // In the order they are followed each frame.
    static const std::array<Pair, 18>& pairs();

    // The mesh names the set-up looks for, from the model's name ("10203_npc_wolf(Clone)" gives
    // "10200_npc_wolf_mo" and "10200_equ_wolf_mo"); nothing when the name has no "_" or its
    // head is not a decimal integer.
    struct MeshNames {
        std::string body;
        std::string equipment;
    };
    static std::optional<MeshNames> meshNamesFor(std::string_view modelName);

    void start() override;
    void lateUpdate() override;
    // Copies the source positions to the followers (what lateUpdate does).
    void follow();

private:
    void findAttachPoints();
};

}  // namespace world

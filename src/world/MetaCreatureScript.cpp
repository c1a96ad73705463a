// MetaCreature for scripts: its number, the 18 attach pairs, the mesh nodes and particle scales.
#include "platform/script/Registry.h"
#include "world/MetaCreature.h"
#include "world/WorldScript.h"

namespace world {

// Publishes 36 node references as 18 pairs, plus index, mats and pss. The name with an extra 2 at
// its end is the source and the one without it the follower, so skeletonE_12 is the source of
// skeletonE_1, not a twelfth effect point. By the descriptions, the "MySke - " prefix sits on the
// follower of the top pair but on the source of effect point 1, so a node's prefix does not tell
// which side it is on. Only fields are registered here; follow() and pairs() are not.
void registerMetaCreature(script::Registry& r) {
    using M = MetaCreature;
    // Each entry joins a member pointer, checked by the compiler, to a quoted name that scripts
    // use, so renaming a field breaks the build here while changing a quoted name does not. A
    // further attach pair needs two fields in the header, an entry in pairs(), whose array size is
    // fixed at 18, and two variables here. The order of this list has no effect on following,
    // which goes by pairs(). mats is optional and so has an unset state, while pss is a plain
    // vector that starts empty.
    r.cls<M>("MetaCreature", "A character model's attach points, meshes and particle scales")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&M::index>("index", "A number kept for scripts")
        .variable<&M::skeletonTop>("skeletonTop", "Follows skeletonTop2 (\"MySke - D_Top\")")
        .variable<&M::skeletonTop2>("skeletonTop2", "The top bone (\"D_Top\")")
        .variable<&M::skeletonHead>("skeletonHead", "Follows skeletonHead2")
        .variable<&M::skeletonHead2>("skeletonHead2", "The head bone")
        .variable<&M::skeletonBody>("skeletonBody", "Follows skeletonBody2")
        .variable<&M::skeletonBody2>("skeletonBody2", "The body bone")
        .variable<&M::skeletonLeftHand>("skeletonLeftHand", "Follows skeletonLeftHand2")
        .variable<&M::skeletonLeftHand2>("skeletonLeftHand2", "The left hand bone")
        .variable<&M::skeletonRightHand>("skeletonRightHand", "Follows skeletonRightHand2")
        .variable<&M::skeletonRightHand2>("skeletonRightHand2", "The right hand bone")
        .variable<&M::skeletonLeftFoot>("skeletonLeftFoot", "Follows skeletonLeftFoot2")
        .variable<&M::skeletonLeftFoot2>("skeletonLeftFoot2", "The left foot bone")
        .variable<&M::skeletonRightFoot>("skeletonRightFoot", "Follows skeletonRightFoot2")
        .variable<&M::skeletonRightFoot2>("skeletonRightFoot2", "The right foot bone")
        .variable<&M::skeletonFoot>("skeletonFoot", "Follows skeletonFoot2")
        .variable<&M::skeletonFoot2>("skeletonFoot2", "The foot bone")
        .variable<&M::skeletonWeaponL>("skeletonWeaponL", "Follows skeletonWeaponL2")
        .variable<&M::skeletonWeaponL2>("skeletonWeaponL2", "The left weapon bone")
        .variable<&M::skeletonWeaponR>("skeletonWeaponR", "Follows skeletonWeaponR2")
        .variable<&M::skeletonWeaponR2>("skeletonWeaponR2", "The right weapon bone")
        .variable<&M::skeletonAhead>("skeletonAhead", "Follows skeletonAhead2")
        .variable<&M::skeletonAhead2>("skeletonAhead2", "The point ahead")
        .variable<&M::skeletonE_1>("skeletonE_1", "Effect point 1 (\"E_1\"), follows skeletonE_12")
        .variable<&M::skeletonE_12>("skeletonE_12", "Source of effect point 1 (\"MySke - E_1\")")
        .variable<&M::skeletonE_2>("skeletonE_2", "Effect point 2")
        .variable<&M::skeletonE_22>("skeletonE_22", "Source of effect point 2")
        .variable<&M::skeletonE_3>("skeletonE_3", "Effect point 3")
        .variable<&M::skeletonE_32>("skeletonE_32", "Source of effect point 3")
        .variable<&M::skeletonE_4>("skeletonE_4", "Effect point 4")
        .variable<&M::skeletonE_42>("skeletonE_42", "Source of effect point 4")
        .variable<&M::skeletonE_5>("skeletonE_5", "Effect point 5")
        .variable<&M::skeletonE_52>("skeletonE_52", "Source of effect point 5")
        .variable<&M::pointTop>("pointTop", "Follows pointTop2")
        .variable<&M::pointTop2>("pointTop2", "The top point")
        .variable<&M::pointFeet>("pointFeet", "Follows pointFeet2")
        .variable<&M::pointFeet2>("pointFeet2", "The feet point")
        .variable<&M::mats>("mats", "Body mesh node, then equipment mesh node; nil until searched")
        .variable<&M::pss>("pss", "The particle-scale components under the model")
        .end();
}

}  // namespace world

/*
 * Keeps paired nodes of a creature model together by copying the source node's position to its
 * follower in every late update. The references normally come with the model; when mats is unset,
 * start finds them again by node name and then collects the mesh nodes and particle scalers. One
 * table of pairs drives both the lookup and the copying, so the two cannot disagree about which
 * node follows which. The mesh names are derived from the object's own name, and a name that does
 * not fit the pattern ends the rebuild after the attach points.
 */
#include "world/MetaCreature.h"

#include <cctype>
#include <charconv>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Renderer.h"

namespace world {

// Member pointers let one shared table serve all instances, each row giving the follower with its
// node name and then the source with its own. The size must match the rows: a missing row would
// leave a pair of null member pointers that follow would go through.
const std::array<MetaCreature::Pair, 18>& MetaCreature::pairs() {
    using M = MetaCreature;
    // The effect points run the other way: the plain-named node follows the "MySke - " one.
    static const std::array<Pair, 18> kPairs{{
        {&M::skeletonTop, "MySke - D_Top", &M::skeletonTop2, "D_Top"},
        {&M::skeletonHead, "MySke - D_Head", &M::skeletonHead2, "D_Head"},
        {&M::skeletonBody, "MySke - D_Body", &M::skeletonBody2, "D_Body"},
        {&M::skeletonLeftHand, "MySke - D_LeftHand", &M::skeletonLeftHand2, "D_LeftHand"},
        {&M::skeletonRightHand, "MySke - D_RightHand", &M::skeletonRightHand2, "D_RightHand"},
        {&M::skeletonLeftFoot, "MySke - D_LeftFoot", &M::skeletonLeftFoot2, "D_LeftFoot"},
        {&M::skeletonRightFoot, "MySke - D_RightFoot", &M::skeletonRightFoot2, "D_RightFoot"},
        {&M::skeletonFoot, "MySke - D_Foot", &M::skeletonFoot2, "D_Foot"},
        {&M::skeletonWeaponL, "MySke - D_Weapon", &M::skeletonWeaponL2, "D_Weapon"},
        {&M::skeletonWeaponR, "MySke - D_WeaponR", &M::skeletonWeaponR2, "D_WeaponR"},
        {&M::skeletonE_1, "E_1", &M::skeletonE_12, "MySke - E_1"},
        {&M::skeletonE_2, "E_2", &M::skeletonE_22, "MySke - E_2"},
        {&M::skeletonE_3, "E_3", &M::skeletonE_32, "MySke - E_3"},
        {&M::skeletonE_4, "E_4", &M::skeletonE_42, "MySke - E_4"},
        {&M::skeletonE_5, "E_5", &M::skeletonE_52, "MySke - E_5"},
        {&M::skeletonAhead, "MySke - D_Ahead", &M::skeletonAhead2, "D_Ahead"},
        {&M::pointTop, "MySke - P_Top", &M::pointTop2, "P_Top"},
        {&M::pointFeet, "MySke - Foot", &M::pointFeet2, "Foot"},
    }};
    return kPairs;
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A decimal integer with optional surrounding blanks and sign; nothing when out of range.
std::optional<int> parseDecimal(std::string_view text) {
    text = trim(text);
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a leading plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must use up the whole text, so "12a" gives nothing rather than 12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    // The wider type lets -2147483648 through, whose magnitude does not fit an int.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, since an empty one matches everywhere and the
// loop would not end.
std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Parents come before their children, and an inactive node leaves out its whole subtree.
void collectActive(engine::Transform& node, std::vector<engine::Transform*>& out) {
    if (!node.sceneObject().activeInHierarchy()) return;
    out.push_back(&node);
    for (std::size_t i = 0; i < node.childCount(); ++i) collectActive(*node.child(i), out);
}

}  // namespace

// For "1203_npc_wolf(Clone)" the part from the bracket on is cut, 1203 is rounded down to 1200,
// and the results are "1200_npc_wolf_mo" and "1200_equ_wolf_mo". Without an underscore, or with a
// non-number before the first one, there is no result.
std::optional<MetaCreature::MeshNames> MetaCreature::meshNamesFor(std::string_view modelName) {
    std::string_view base = modelName.substr(0, modelName.find('('));
    const std::size_t split = base.find('_');
    if (split == std::string_view::npos) return std::nullopt;
    std::optional<int> head = parseDecimal(base.substr(0, split));
    if (!head) return std::nullopt;
    MeshNames names;
    names.body =
        std::to_string(*head / 100 * 100) + "_" + std::string(base.substr(split + 1)) + "_mo";
    // A name without "_npc_" leaves both names equal.
    names.equipment = replaceAll(names.body, "_npc_", "_equ_");
    return names;
}

// Where several nodes share a name, the first in depth-first order wins. A name that is not found
// leaves its reference as it was.
void MetaCreature::findAttachPoints() {
    std::vector<engine::Transform*> nodes;
    collectActive(transform(), nodes);
    auto first = [&](const char* name) -> engine::Transform* {
        for (engine::Transform* n : nodes)
            if (n->name() == name) return n;
        return nullptr;
    };
    for (const Pair& p : pairs()) {
        if (engine::Transform* f = first(p.followerName)) this->*p.follower = NodeRef(*f);
        if (engine::Transform* s = first(p.sourceName)) this->*p.source = NodeRef(*s);
    }
}

void MetaCreature::start() {
    if (mats) return;  // the attach points came with the model
    const std::string& model = sceneObject().name();
    // The message says that the skeleton links were lost and are being looked up again, and names
    // the model.
    engine().log().error("骨骼关系丢了，重新查找，模型=" + model);
    findAttachPoints();
    const std::vector<render::Renderer*> renderers =
        sceneObject().getComponentsInChildren<render::Renderer>();
    std::optional<MeshNames> names = meshNamesFor(model);
    if (!names) return;
    std::vector<NodeRef> found;
    // Body comes before equipment, with at most one node for each. A mesh that is not found leaves
    // no gap, so the first entry can be the equipment.
    for (const std::string* wanted : {&names->body, &names->equipment})
        for (render::Renderer* r : renderers)
            if (r->sceneObject().name() == *wanted) {
                found.emplace_back(r->transform());
                break;
            }
    mats = std::move(found);
    pss.clear();
    for (ParticleSystemScale* p : sceneObject().getComponentsInChildren<ParticleSystemScale>())
        pss.emplace_back(*p);
}

// Only the position is copied, so a follower keeps its own rotation. A pair with either node
// missing is skipped, which lets models without some of the points work.
void MetaCreature::follow() {
    for (const Pair& p : pairs()) {
        engine::Transform* follower = (this->*p.follower).get();
        if (!follower) continue;
        engine::Transform* source = (this->*p.source).get();
        if (!source) continue;
        follower->setPosition(source->position());
    }
}

void MetaCreature::lateUpdate() {
    follow();
}

}  // namespace world

// Controller JSON reading: parameters, states with bone tracks, transitions.
#include "platform/engine/ControllerAsset.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include "platform/engine/CurveAsset.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Thrown inside the reader only; decode turns it into the error text.
struct Refused {
    // Says where the fault is and what it is, such as "state 2 needs an integer 'id'"; decode puts
    // "controller: " in front.
    std::string reason;
};

// A missing key gives the fallback, but a key of the wrong type is refused rather than defaulted.
// A value written as 1.0 is a floating-point number to the JSON library and is refused too.
// Callers for whom the key is mandatory test for it first, as transition does for 'to'.
int integer(const Json& o, const char* key, int fallback, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_number_integer()) throw Refused{where + ": '" + key + "' is not an integer"};
    return it->get<int>();
}

// Three curves, x, y and z, each an array of keys.
CurveVector3 vectorCurves(const Json& v, const std::string& where) {
    if (!v.is_object()) throw Refused{where + " is not an object of x, y and z curves"};
    CurveVector3 out;
    // Paired with names by index, so both arrays must keep the same order.
    AnimationCurve* axes[3] = {&out.x, &out.y, &out.z};
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto it = v.find(names[i]);
        if (it == v.end()) throw Refused{where + " lacks its '" + names[i] + "' curve"};
        std::string error;
        auto curve = CurveAsset::readKeys(*it, error);
        // Each level adds its place to the text, so a bad key deep in the file reads "state 2
        // track 0 localPosition.y: curve: key 1 needs ...".
        if (!curve) throw Refused{where + "." + names[i] + ": " + error};
        *axes[i] = std::move(*curve);
    }
    return out;
}

// Builds the clip of one state from its 'tracks'. No 'tracks' gives a null clip, while an empty
// array gives a clip with no tracks. The 'loop' value is looked at after that early return, so it
// is not checked for a state without tracks.
std::shared_ptr<const TransformClip> clip(const Json& s, const std::string& name,
                                          const std::string& where) {
    auto tracks = s.find("tracks");
    if (tracks == s.end()) return nullptr;  // a state that only waits
    if (!tracks->is_array()) throw Refused{where + ": 'tracks' is not an array"};
    auto loop = s.find("loop");
    if (loop != s.end() && !loop->is_boolean())
        throw Refused{where + ": 'loop' is not true or false"};
    // A missing 'loop' means the clip does not loop.
    auto out = std::make_shared<TransformClip>(name, loop != s.end() && loop->get<bool>());
    for (std::size_t i = 0; i < tracks->size(); ++i) {
        const Json& t = (*tracks)[i];
        const std::string at = where + " track " + std::to_string(i);
        if (!t.is_object() || !t.contains("path") || !t["path"].is_string())
            throw Refused{at + " needs a 'path' text"};
        BoneTrack track;
        track.path = t["path"].get<std::string>();
        // Both curve sets are optional. One that is absent leaves the track's member as BoneTrack
        // initialises it, but one that is present must have all three axes.
        if (t.contains("localPosition"))
            track.localPosition = vectorCurves(t["localPosition"], at + " localPosition");
        if (t.contains("localEulerAngles"))
            track.localEulerAngles = vectorCurves(t["localEulerAngles"], at + " localEulerAngles");
        out->addTrack(std::move(track));
    }
    return out;
}

// Reads one state. The id is mandatory because transitions and the default state refer to states
// by it; a missing name or speed keeps the value AnimatorState starts with.
AnimatorState state(const Json& s, std::size_t index) {
    const std::string where = "state " + std::to_string(index);
    if (!s.is_object() || !s.contains("id") || !s["id"].is_number_integer())
        throw Refused{where + " needs an integer 'id'"};
    AnimatorState out;
    out.id = s["id"].get<int>();
    if (s.contains("name")) {
        if (!s["name"].is_string()) throw Refused{where + ": 'name' is not a text"};
        out.name = s["name"].get<std::string>();
    }
    if (s.contains("speed")) {
        if (!s["speed"].is_number()) throw Refused{where + ": 'speed' is not a number"};
        out.speed = s["speed"].get<float>();
    }
    // Comes after the name has been read, because the clip is given the state's name.
    out.clip = clip(s, out.name, where);
    return out;
}

// Reads one transition and checks both ends against ids, which must already hold the id of every
// state in the file. With the complete set, a transition may name a state that is listed later
// than others.
AnimatorTransition transition(const Json& t, std::size_t index, const std::set<int>& ids) {
    static const std::map<std::string, ConditionMode> kModes = {
        {"Equals", ConditionMode::Equals},
        {"NotEqual", ConditionMode::NotEqual},
        {"Greater", ConditionMode::Greater},
        {"Less", ConditionMode::Less}};
    const std::string where = "transition " + std::to_string(index);
    if (!t.is_object()) throw Refused{where + " is not an object"};
    AnimatorTransition out;
    // A transition without 'from' can start from any state.
    out.from = integer(t, "from", AnimatorTransition::kAnyState, where);
    if (!t.contains("to")) throw Refused{where + " needs a 'to' state"};
    out.to = integer(t, "to", 0, where);
    // kAnyState is a marker rather than the id of a listed state, so it is let through before the
    // lookup.
    for (int id : {out.from, out.to})
        if (id != AnimatorTransition::kAnyState && !ids.contains(id))
            throw Refused{where + " names state " + std::to_string(id) + ", which is not there"};
    if (t.contains("parameter")) {
        if (!t["parameter"].is_string()) throw Refused{where + ": 'parameter' is not a text"};
        out.parameter = t["parameter"].get<std::string>();
    }
    if (t.contains("mode")) {
        // A mode that is not a string is mapped to end() as well, so a wrong type and an unknown
        // word share the refusal below.
        auto m = t["mode"].is_string() ? kModes.find(t["mode"].get<std::string>()) : kModes.end();
        if (m == kModes.end())
            throw Refused{where + ": 'mode' is not Equals, NotEqual, Greater or Less"};
        out.mode = m->second;
    }
    out.threshold = integer(t, "threshold", 0, where);
    // Pairs each key with the member it fills. An absent key leaves the member's own default in
    // place.
    for (auto [key, flag] : {std::pair{"hasExitTime", &out.hasExitTime},
                             std::pair{"canTransitionToSelf", &out.canTransitionToSelf}}) {
        if (!t.contains(key)) continue;
        if (!t[key].is_boolean()) throw Refused{where + ": '" + key + "' is not true or false"};
        *flag = t[key].get<bool>();
    }
    return out;
}

// Builds the controller in dependency order: the states come before the default state and the
// transitions, since both are checked against the ids gathered from the states. Whatever is wrong
// leaves by a thrown Refused, so a half-built controller is dropped and not returned.
std::shared_ptr<AnimatorController> read(const Json& doc) {
    if (!doc.is_object() || !doc.contains("states") || !doc["states"].is_array())
        throw Refused{"not a JSON object with a 'states' array"};
    auto out = std::make_shared<AnimatorController>();
    if (doc.contains("parameters")) {
        const Json& p = doc["parameters"];
        if (!p.is_object()) throw Refused{"'parameters' is not an object of integers"};
        for (const auto& [name, value] : p.items()) {
            if (!value.is_number_integer())
                throw Refused{"parameter '" + name + "' is not an integer"};
            out->addParameter(name, value.get<int>());
        }
    }
    std::set<int> ids;
    const Json& states = doc["states"];
    for (std::size_t i = 0; i < states.size(); ++i) {
        AnimatorState s = state(states[i], i);
        // insert reports false when the id was already in the set, so a duplicate is refused
        // before the second state is added.
        if (!ids.insert(s.id).second)
            throw Refused{"two states have the id " + std::to_string(s.id)};
        out->addState(std::move(s));
    }
    // Optional: without the key, setDefaultState is not called and the controller keeps its own
    // choice.
    if (doc.contains("defaultState")) {
        const int id = integer(doc, "defaultState", 0, "the controller");
        if (!ids.contains(id))
            throw Refused{"the default state " + std::to_string(id) + " is not there"};
        out->setDefaultState(id);
    }
    if (doc.contains("transitions")) {
        const Json& ts = doc["transitions"];
        if (!ts.is_array()) throw Refused{"'transitions' is not an array"};
        for (std::size_t i = 0; i < ts.size(); ++i) out->addTransition(transition(ts[i], i, ids));
    }
    return out;
}

}  // namespace

// Parses the bytes, lets read build the controller and turns a Refused into the error text. On
// failure the result is null and error is set; on success error is left untouched.
std::unique_ptr<ControllerAsset> ControllerAsset::decode(Bytes bytes, std::string& error) {
    // The last argument turns the parser's exceptions off; bad syntax then yields a discarded
    // value, which is tested next.
    auto doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "controller: not JSON";
        return nullptr;
    }
    try {
        return std::make_unique<ControllerAsset>(read(doc));
    } catch (const Refused& r) {
        error = "controller: " + r.reason;
        return nullptr;
    }
}

}  // namespace engine

/*
 * Drives the battle editor by calling functions of the script table BattleEdit through the script
 * host links and keeping what they return. On start the script is loaded, then StartBattle passes
 * it the prefabs, skills, counts and curves and selects the first skill, which in turn fetches
 * that skill's two camera lists. Results come back as script values, and the helpers at the top
 * turn them into id lists, dropping entries that are no ids. The static methods reach the editor
 * through _instance and do nothing while it is null.
 */
#include "world/BattleEditor.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/script/Stack.h"
#include "platform/tween/TweenManager.h"
#include "world/ScriptHostLinks.h"

namespace world {

namespace {

constexpr const char* kPrefix = "BattleEdit.";

// A value as text, the way the editor script's ids are compared: numbers in Lua's text form,
// texts as they are. Other kinds (tables, functions) are no ids and give nothing.
std::optional<std::string> idText(const script::Value& v) {
    switch (v.type()) {
        case script::Value::Type::Number:
        case script::Value::Type::Int64:
        case script::Value::Type::String:
            return v.string();
        case script::Value::Type::Boolean:
            return std::string(v.boolean() ? "true" : "false");
        default:
            return std::nullopt;
    }
}

// Every value of the first result, in the table's own order; nothing when it is no table.
std::vector<script::Value> valuesOf(lua_State* L, const std::vector<script::Value>& results) {
    std::vector<script::Value> out;
    if (!L || results.empty() || results[0].type() != script::Value::Type::Table) return out;
    results[0].push(L);
    const int t = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        out.push_back(script::Value::from(L, -1));
        // Pops the value only: lua_next needs the key left on top of the stack to find the next
        // pair.
        lua_pop(L, 1);
    }
    lua_settop(L, t - 1);
    return out;
}

// A decimal integer, with optional sign and surrounding blanks; none otherwise.
std::optional<int> decimal(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so the plus is removed first.
    if (s.starts_with('+')) s.remove_prefix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: " 12 " gives 12, while "12a" and "12.0" give none, as does a
    // number too large for int.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

}  // namespace

ScriptHostLinks& BattleEditor::host() const {
    ScriptHostLinks* links = ScriptHostLinks::of(engine());
    if (!links) throw std::logic_error("BattleEditor: the engine has no script host links");
    return *links;
}

void BattleEditor::start() {
    if (host().GameHostRunning()) {
        sceneObject().setActive(false);
        return;
    }
    oldTimeScale = float(engine().clock().timeScale());
    _instance = this;
    host().ApplyTweenDefaults();
    // Has to come before StartBattle, which calls into the script loaded here.
    host().DoToolFile(kScript);
    StartBattle();
}

void BattleEditor::onDestroy() {
    // Another editor may have been set as the instance since, and its entry must stay.
    if (_instance == this) _instance = nullptr;
}

void BattleEditor::MarkStart() {
    startTime = float(engine().clock().time());
}

float BattleEditor::Now() const {
    double editorTime = 0;
    if (lua_State* L = host().State()) {
        lua_getglobal(L, "BattleSkill");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "EditorTime");
            if (lua_isnumber(L, -1)) editorTime = lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    // Subtracted as doubles and narrowed last, which keeps more precision when both times are
    // large.
    return float(engine().clock().time() - editorTime);
}

void BattleEditor::SetTimeScale(float scale) {
    if (BattleEditor* e = _instance) e->host().CallFunc("BattleEdit.SetTimeScale", {scale});
}

void BattleEditor::SaveFile() {
    if (BattleEditor* e = _instance) e->host().CallFunc("BattleEdit.SaveFile");
}

// Passes the ids over the Lua stack to get a table value usable as a call argument; the pop leaves
// the stack as it was. Without a Lua state the result is an empty value.
script::Value BattleEditor::skillArray(const std::vector<int>& ids) const {
    lua_State* L = host().State();
    if (!L) return {};
    script::push(L, ids);
    script::Value list = script::Value::from(L, -1);
    lua_pop(L, 1);
    return list;
}

void BattleEditor::StartBattle() {
    const std::vector<int>& ids = SkillIDs();
    // Falls back to skill 1, since front() must not be called on an empty list.
    const int first = ids.empty() ? 1 : ids.front();
    script::Value curveList;
    if (lua_State* L = host().State()) {
        script::push(L, curves);
        curveList = script::Value::from(L, -1);
        lua_pop(L, 1);
    }
    host().CallFunc("BattleEdit.Start",
                    {script::Value::object(srcPrefab.get()), script::Value::object(tarPrefab.get()),
                     skillArray(ids), srcCount, tarCount, curveList, openCamera});
    SelectSkill(first);
}

const std::vector<int>& BattleEditor::SkillIDs() {
    // An empty list counts as fetched too, so a script without skills is asked only once.
    if (skillIDs) return *skillIDs;
    std::vector<int> ids;
    for (const script::Value& v :
         valuesOf(host().State(), host().CallFunc("BattleEdit.GerSkills", {gerid})))
        if (auto text = idText(v))
            if (auto id = decimal(*text); id && *id > 0) ids.push_back(*id);
    // The script table's order is not fixed, so the ids are sorted: "12", "3", "-1" and "x" end up
    // as {3, 12}.
    std::sort(ids.begin(), ids.end());
    skillIDs = std::move(ids);
    return *skillIDs;
}

std::vector<std::string> BattleEditor::cameraList(const char* side, int skill) {
    std::vector<std::string> ids;
    for (const script::Value& v :
         valuesOf(host().State(), host().CallFunc(std::string(kPrefix) + side, {skill})))
        if (auto text = idText(v); text && text->size() > 2) ids.push_back(std::move(*text));
    return ids;
}

void BattleEditor::SelectSkill(int id) {
    host().CallFunc("BattleEdit.SetSkillID", {id});
    curSkillID = id;
    srcCameras = cameraList("SrcCameras", id);
    tarCameras = cameraList("TarCameras", id);
    SetCamera("");
}

void BattleEditor::SetCamera(const std::string& id) {
    host().CallFunc("BattleEdit.SetCamera", {id});
}

void BattleEditor::CallScript(const std::string& name) {
    host().CallFunc(kPrefix + name);
}

void BattleEditor::Pause() {
    pause = true;
    if (auto* tweens = tween::TweenManager::of(engine())) tweens->pauseAll();
    // Read before the clock is set to 0, because Resume puts this value back.
    oldTimeScale = float(engine().clock().timeScale());
    engine().clock().setTimeScale(0);
}

void BattleEditor::Resume() {
    pause = false;
    auto* tweens = tween::TweenManager::of(engine());
    if (tweens) tweens->playAll();
    engine().clock().setTimeScale(oldTimeScale);
    // Takes the scale from the clock, so it must follow the restore above.
    if (tweens) tweens->setTimeScale(float(engine().clock().timeScale()));
}

float BattleEditor::CameraTime() const {
    return currentCameraTime > 0 ? float(engine().clock().time()) - currentCameraTime : 0.0f;
}

}  // namespace world

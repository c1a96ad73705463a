// Battle camera editor of the authoring tools: starts a scripted battle in its test scene and
// lets the author pick a skill, one of its attacker or defender cameras, pause and resume time
// and shake the screen. The battle and the cameras live in the editor script
// "App/Logic/Test/BattleEdit.lua"; this component owns the panel, the time scale and the order
// of calls into that script. Never part of the running game: when the game's script host is
// up, the component switches its object off.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Value.h"

namespace world {

class ScriptHostLinks;

class BattleEditor : public engine::Component {
public:
    static constexpr const char* kScript = "App/Logic/Test/BattleEdit.lua";

    engine::Ref<engine::SceneObject> srcPrefab, tarPrefab;
    int srcCount = 0, tarCount = 0;
    int gerid = 0;  // whose skills are listed
    std::vector<engine::AnimationCurve> curves;
    bool openCamera = false;
    bool showBtns = true;
    bool pause = false;
    float oldTimeScale = 1;
    float startTime = 0;
    float currentCameraTime = 0;
    int curSkillID = 0;
    std::optional<std::vector<int>> skillIDs;  // fetched once
    std::vector<std::string> srcCameras, tarCameras;

    static BattleEditor* Instance() { return _instance; }
    static void setInstance(BattleEditor* editor) { _instance = editor; }

    void SetCurrentCameraTime(float t) { currentCameraTime = t; }
    void MarkStart();
    float StartTime() const { return startTime; }
    // Game time minus BattleSkill.EditorTime (a number or a numeric text; 0 when absent).
    float Now() const;
    static void SetTimeScale(float scale);
    static void SaveFile();
    void StartBattle();

    // The skill ids above 0 of "BattleEdit.GerSkills", ascending; fetched on first use.
    const std::vector<int>& SkillIDs();
    // Tells the script, reloads both camera lists and clears the camera.
    void SelectSkill(int id);
    // A camera id, or "" for none.
    void SetCamera(const std::string& id);
    void Pause();
    void Resume();
    // Seconds since the current camera began (0 before any).
    float CameraTime() const;
    // Calls a script function of the editor with no arguments ("ShakeCamera", "Test", ...).
    void CallScript(const std::string& name);

    void start() override;
    // Runs the panel's presses of the frame before (see later).
    void update() override;
    // The panel, while showBtns is on.
    void onGUI() override;
    void onDestroy() override;

private:
    void later(std::function<void()> action);
    ScriptHostLinks& host() const;
    std::vector<std::string> cameraList(const char* side, int skill);
    script::Value skillArray(const std::vector<int>& ids) const;

    std::vector<std::function<void()>> pressed_;
    static inline BattleEditor* _instance = nullptr;
};

}  // namespace world

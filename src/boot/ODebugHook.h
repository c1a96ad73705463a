// Live script reload for development set-ups: once a second, compares the times of a hook
// script and of the scripts it names with the times recorded, and tells the scripts which
// changed through two global functions.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "boot/LuaFileWatch.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace boot {

class ODebugHook : public engine::Component {
public:
    using DateTime = std::filesystem::file_time_type;
    // Script path (below the script root, "/" separators, ".lua" kept) -> recorded time, in the
    // order the entries were made (the order changes are reported in).
    using LuaTimes = std::vector<std::pair<std::string, DateTime>>;

    static inline ODebugHook* _instance = nullptr;
    static ODebugHook* Instance() { return _instance; }

    std::string hookLuaPath;
    LuaTimes dicLuaHook;    // the hook script only
    LuaTimes dicLuaReload;  // the watched scripts
    // Ask the kernel which files changed (inotify) and read the times of those only; false:
    // read every watched file's time on every pass. Either way a file counts as modified when
    // its last-write time differs from the recorded one.
    bool useFileEvents = true;

    // Starts the check loop unless it is running already (a second loop would report every
    // change twice).
    void DoCheckHook();
    // Appends the paths of `dic` whose files exist and whose last-write time differs from the
    // recorded one (recording the new time); returns the length of `retList`.
    int CheckLuaModify(std::vector<std::string>& retList, LuaTimes& dic);
    // Runs the file through the script host: whether it ran without error.
    bool TryDoLua(const std::string& path);
    // Depth first below `path`: script paths of the files named in `targetTitleList` (without
    // extension, any case) with extension `targetExt`, files of a directory before its
    // subdirectories, each name matched once. 0, or -1 when a directory could not be listed.
    int FindFileByTarget(std::vector<std::string>& retList, const std::string& path,
                         const std::vector<std::string>& targetTitleList,
                         const std::string& targetExt);

    // Whether the check loop is running.
    bool checking() const;
    // Adds `paths` to dicLuaReload stamped with the current time (so the next check reports
    // them) and watches their files, as a reload of the hook script does with what it found.
    void watchScripts(const std::vector<std::string>& paths) { stampNow(dicLuaReload, paths); }

    void awake() override;
    void onDestroy() override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    engine::Routine checkLoop();
    void checkPass();
    void reloadHook();
    void callReload(const std::vector<std::string>& paths);
    // Records `paths` in `dic` stamped with the current time, watched from now on.
    void stampNow(LuaTimes& dic, const std::vector<std::string>& paths);
    int findIn(std::vector<std::string>& retList, const std::filesystem::path& dir,
               const std::vector<std::string>& titles, const std::string& ext,
               std::vector<bool>& found);

    engine::RoutineHandle loop_;
    LuaFileWatch watch_;
    std::unordered_set<std::string> dirty_;  // paths whose time is to be read at the next check
    bool trustWatch_ = false;                // the last takeChanges answer
};

}  // namespace boot

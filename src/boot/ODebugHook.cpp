// The live reload check loop, the modification check and the search for watched scripts.
#include "boot/ODebugHook.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "boot/LuaMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/script/Error.h"
#include "resources/ResMgrSettings.h"

namespace boot {

namespace {

// Globals the hook script has to define: the first is called without arguments and returns a table
// of script names, the second is called with the script paths to reload.
constexpr const char* kListFunction = "ODEBUG_RELOAD_LUA_LIST";
constexpr const char* kCallFunction = "ODEBUG_RELOAD_LUA_CALL";

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Script paths are appended to this by plain concatenation and cut off again by its length, so the
// root needs to end with a separator.
const std::string& scriptRoot() {
    return resources::ResMgrSettings::luaRootPath;
}

}  // namespace

void ODebugHook::awake() {
    _instance = this;
    hookLuaPath = "Quillo/Common/ODebugHook.lua";
    // Stamped with the current time: the first check runs the hook script.
    stampNow(dicLuaHook, {hookLuaPath});
    DoCheckHook();
}

// Another component may have taken over _instance since; it is cleared only while it still points
// here.
void ODebugHook::onDestroy() {
    if (_instance == this) _instance = nullptr;
}

void ODebugHook::DoCheckHook() {
    if (checking()) return;
    loop_ = startRoutine(checkLoop());
}

// The handle stays set after a routine has ended, so the engine is asked as well.
bool ODebugHook::checking() const {
    return loop_ && engine().routines().running(loop_);
}

// The wait comes first, so no script runs until a second after the start.
engine::Routine ODebugHook::checkLoop() {
    for (;;) {
        co_await engine::waitSeconds(1.0);
        checkPass();
    }
}

void ODebugHook::checkPass() {
    LuaMgr* host = LuaMgr::Instance();
    // Returning before CheckLuaModify keeps the recorded times as they are, so edits made while
    // there is no host are still noticed later.
    if (!host || !host->lua) return;
    std::vector<std::string> changed;
    if (CheckLuaModify(changed, dicLuaHook) > 0) {
        reloadHook();
        return;
    }
    // `changed` is still empty here, as the check of the hook script returned 0, so the list holds
    // watched scripts only.
    if (CheckLuaModify(changed, dicLuaReload) > 0) callReload(changed);
}

// The hook script names the scripts to watch; they are found, recorded and all reported once.
void ODebugHook::reloadHook() {
    // A true result also means there was a live host, which the dereference below relies on.
    if (!TryDoLua(hookLuaPath)) return;
    LuaMgr& host = *LuaMgr::Instance();
    std::vector<std::string> names;
    try {
        std::optional<LuaMgr::Values> results = host.CallFunction(kListFunction, {});
        if (!results) throw script::LuaError(std::string(kListFunction) + " is not defined");
        script::TableRef list = results->empty() ? script::TableRef() : results->front().table();
        if (!list) throw script::LuaError(std::string(kListFunction) + " returned no table");
        // Lua lists start at 1 and reading stops at the first nil: {"A", nil, "B"} yields just
        // "A".
        for (int i = 1;; ++i) {
            script::Value v = list.get(script::Value(i));
            if (v.isNil()) break;
            names.push_back(v.string());
        }
    } catch (const std::exception& e) {
        // Logged, and the loop goes on: a later edit of the hook script gets another try.
        engine().log().error(std::string("ODebugHook: ") + hookLuaPath + ": " + e.what());
        return;
    }
    // The old entries are replaced only now that the names have been read; an error above leaves
    // the previous scripts watched.
    std::vector<std::string> found;
    FindFileByTarget(found, scriptRoot(), names, ".lua");
    dicLuaReload.clear();
    watch_.clear();
    // Clearing dropped the watch on the hook script too, so it is set again; stampNow adds those
    // of the found scripts.
    watch_.watch(scriptRoot(), hookLuaPath);
    stampNow(dicLuaReload, found);
    callReload(found);
}

void ODebugHook::callReload(const std::vector<std::string>& paths) {
    LuaMgr::Values args(paths.begin(), paths.end());
    // An exception escaping from here would pass through checkPass and end the checkLoop
    // coroutine, so errors are logged instead.
    try {
        if (!LuaMgr::Instance()->CallFunction(kCallFunction, args))
            engine().log().error(std::string("ODebugHook: ") + kCallFunction + " is not defined");
    } catch (const std::exception& e) {
        engine().log().error(std::string("ODebugHook: ") + kCallFunction + ": " + e.what());
    }
}

bool ODebugHook::TryDoLua(const std::string& path) {
    LuaMgr* host = LuaMgr::Instance();
    if (!host || !host->lua) return false;
    try {
        host->DoFile(path);
        return true;
    } catch (const std::exception& e) {
        engine().log().error(std::string("ODebugHook: ") + path + ": " + e.what());
        return false;
    }
}

void ODebugHook::stampNow(LuaTimes& dic, const std::vector<std::string>& paths) {
    const DateTime now = DateTime::clock::now();
    for (const std::string& p : paths) {
        // The stamp is not the file's own time, and that difference is what makes the next check
        // report it. Entries are appended without looking for an earlier one, hence the clear in
        // reloadHook.
        dic.emplace_back(p, now);
        // With file events on, CheckLuaModify skips paths that are not in dirty_, and a new watch
        // tells nothing about earlier edits, so the first reading is requested here.
        dirty_.insert(p);
        watch_.watch(scriptRoot(), p);
    }
}

int ODebugHook::CheckLuaModify(std::vector<std::string>& retList, LuaTimes& dic) {
    // A false answer means the events cannot be relied on for this pass, so every file's time is
    // read.
    if (useFileEvents) trustWatch_ = watch_.takeChanges(dirty_);
    const bool everyFile = !useFileEvents || !trustWatch_;
    std::vector<std::pair<std::size_t, DateTime>> changed;
    for (std::size_t i = 0; i < dic.size(); ++i) {
        const std::string& path = dic[i].first;
        // dirty_ serves both lists. Paths belonging to the other list stay in it for that list's
        // own check.
        if (!everyFile && !dirty_.contains(path)) continue;
        dirty_.erase(path);
        std::error_code ec;
        const DateTime t = std::filesystem::last_write_time(scriptRoot() + path, ec);
        if (ec) continue;  // missing files are passed over
        // Compared for inequality, so restoring an older copy counts too: recorded 12:00, file now
        // 11:00, reported.
        if (t != dic[i].second) {
            retList.push_back(path);
            changed.emplace_back(i, t);
        }
    }
    for (const auto& [i, t] : changed) dic[i].second = t;
    return static_cast<int>(retList.size());
}

int ODebugHook::FindFileByTarget(std::vector<std::string>& retList, const std::string& path,
                                 const std::vector<std::string>& targetTitleList,
                                 const std::string& targetExt) {
    // One set of flags serves the whole recursion, so a name matched in one directory is not
    // matched again in another.
    std::vector<bool> found(targetTitleList.size(), false);
    return findIn(retList, path, targetTitleList, targetExt, found);
}

int ODebugHook::findIn(std::vector<std::string>& retList, const std::filesystem::path& dir,
                       const std::vector<std::string>& titles, const std::string& ext,
                       std::vector<bool>& found) {
    std::error_code ec;
    // Subdirectories are set aside until the files here are done, so with both Foo.lua and
    // a/Foo.lua present, "Foo" gives the upper one.
    std::vector<std::filesystem::path> subdirectories;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (p.filename() != ".svn") subdirectories.push_back(p);
            continue;
        }
        if (!sameIgnoringCase(p.extension().string(), ext)) continue;
        const std::string stem = p.stem().string();
        for (std::size_t k = 0; k < titles.size(); ++k) {
            // The first file found for a name counts; a deeper namesake does not.
            if (found[k] || !sameIgnoringCase(stem, titles[k])) continue;
            found[k] = true;
            std::string name = p.string();
            // Separators are unified before the root is compared. With the root "/lua/",
            // "/lua/Quillo/Foo.lua" becomes "Quillo/Foo.lua", the form the time lists use.
            std::replace(name.begin(), name.end(), '\\', '/');
            if (name.rfind(scriptRoot(), 0) == 0) name.erase(0, scriptRoot().size());
            retList.push_back(name);
            // Stops the search once there are as many paths as names, which presumes that the
            // caller passed an empty retList.
            if (retList.size() >= titles.size()) return 0;
            break;
        }
    }
    // Covers a failure to open the directory or to advance in it. Matches made so far remain in
    // retList, but the search goes no further.
    if (ec) return -1;
    int status = 0;
    for (const auto& sub : subdirectories) {
        status = findIn(retList, sub, titles, ext, found);
        if (status < 0 || retList.size() >= titles.size()) return status;
    }
    return status;
}

}  // namespace boot

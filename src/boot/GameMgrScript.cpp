/*
 * Publishes GameMgr to scripts as "Tavrin.GameMgr", mostly through static functions that need no
 * instance in hand. SetAppTable stores a table on the manager in gInstance, and from then on that
 * manager's scene, focus and pause events call functions of the table by name. SetInitArgs takes a
 * function, not a table, and calls it at once. The name and version are read-only, while gInstance
 * can be replaced from a script, which also changes where SetAppTable stores its table and which
 * engine the static calls use.
 */
#include "boot/GameMgr.h"

#include "boot/BootScript.h"
#include "platform/script/Registry.h"

namespace boot {

void registerGameMgr(script::Registry& r) {
    r.cls<GameMgr>("Tavrin.GameMgr", "The application: its table, switches, versions and log")
        .base<engine::Component>()
        .component()
        .function<&GameMgr::GetLocalVersion>("GetLocalVersion",
                                             "GameMgr.GetLocalVersion(): the installed version")
        .function<&GameMgr::SetAppTable>(
            "SetAppTable",
            "GameMgr.SetAppTable(t): the table told of scene, focus and pause events")
        .function<&GameMgr::SetInitArgs>(
            "SetInitArgs",
            "GameMgr.SetInitArgs(f): all four start-up switches from f(), or an error")
        .function<&GameMgr::GetCurPlatform>("GetCurPlatform",
                                            "GameMgr.GetCurPlatform(): the platform's number")
        .function<&GameMgr::Log>("Log", "GameMgr.Log(text): an information line")
        .function<&GameMgr::LogWarning>("LogWarning", "GameMgr.LogWarning(text): a warning line")
        .function<&GameMgr::LogError>("LogError", "GameMgr.LogError(text): an error line")
        .function<&GameMgr::GetSysLanguage>("GetSysLanguage",
                                            "GameMgr.GetSysLanguage(): the system's language name")
        .staticReadOnly<&GameMgr::AppName>("AppName", "The application's name")
        .staticReadOnly<&GameMgr::BasicVersion>("BasicVersion", "The version of the client")
        .staticVariable<&GameMgr::gInstance>("gInstance", "The manager in use (settable)")
        .staticReadOnly<&GameMgr::Instance>("Instance", "The manager in use")
        .end();
}

}  // namespace boot

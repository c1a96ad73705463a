// tavrin-client --dump-api: the script API reference of this build, from the registrations the
// script host binds its state with.
#pragma once

#include <string>

#include "platform/script/ApiDoc.h"

namespace script {
class State;
}

namespace boot {

/// A state bound as the script host binds its own (native libraries, every registration, the
/// start-up scripts from `runtimeScripts`, lazily bound types bound), and the extras of its
/// API: the globals the start-up scripts define and the TCP event codes. Throws on failure.
struct ScriptApi {
    script::Catalog catalog;
    script::ApiExtras extras;
};
ScriptApi collectScriptApi(const std::string& runtimeScripts);

/// Writes tavrin-api.lua (annotations), .luacheckrc and script-api.md into `dir` (made when
/// missing). False with `error` set on failure.
bool dumpScriptApi(const std::string& dir, const std::string& runtimeScripts, std::string& error);

}  // namespace boot

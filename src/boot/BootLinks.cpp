// The boot layer's side of the links: answers from the game manager, the script bundle reader,
// the script host's state and the network manager.
#include "boot/BootLinks.h"

#include "boot/AbLuaMgr.h"
#include "boot/GameMgr.h"
#include "net/NetMgr.h"
#include "platform/engine/Log.h"
#include "platform/http/HttpClient.h"
#include "platform/script/State.h"
#include "resources/ResourceError.h"

namespace boot {

std::string BootLinks::AppName() const {
    return GameMgr::AppName;
}

std::string BootLinks::BasicVersion() const {
    return GameMgr::BasicVersion;
}

resources::ScriptBundleSource* BootLinks::ScriptSource() {
    AbLuaMgr& reader = AbLuaMgr::Instance();
    return reader.hostState() ? &reader : nullptr;
}

std::optional<std::string> BootLinks::VersionOfChunk(const resources::Bytes& chunk,
                                                     const std::string& chunkName) {
    script::State* state = AbLuaMgr::Instance().hostState();
    if (!state) throw resources::ResourceError("ReadPkgVersion: no Lua state");
    std::vector<script::Value> results = state->doBuffer(chunk, chunkName);
    script::TableRef table = results.empty() ? script::TableRef() : results.front().table();
    if (!table) throw resources::ResourceError(chunkName + " did not return a table");
    script::Value v = table.get(script::Value("version"));
    if (v.type() != script::Value::Type::String) return std::nullopt;
    return v.string();
}

std::optional<std::string> BootLinks::TextRequest(const std::string& url, engine::Log* log) {
    if (net::NetMgr::Instance()) return net::NetMgr::GetTextByUrl("POST", url);
    // Without a network manager (tools, tests), the same request, with the same failure line.
    http::Client client;
    http::Request req;
    req.method = "POST";
    req.url = url;
    req.timeoutSeconds = 10;
    http::Response res = client.perform(req);
    if (!res.received || res.status >= 400) {
        const std::string why =
            res.received ? "HTTP status " + std::to_string(res.status) : res.error;
        if (log) log->error("Http请求异常，info = " + why + "，Url = " + url);
        return std::nullopt;
    }
    return std::move(res.body);
}

}  // namespace boot

/*
 * Turns a share request into a vendor post on the session's worker and reports the outcome through
 * `done`. The body and the image path are copied on the calling thread; the file check, the post
 * and the callback follow in one job. Each job calls `done` once, on the worker thread.
 */
#include "platform/natives/DesktopShareService.h"

#include <filesystem>

namespace natives {

namespace {
VendorJson requestOf(int platform, const ShareSettings& settings, const ShareContent& content) {
    VendorJson body{{"platform", std::to_string(platform)}, {"type", std::to_string(content.type)}};
    // Written after platform and type, so a content entry with either name replaces it.
    for (const auto& [key, value] : content.entries) body[key] = value;
    auto keys = settings.platforms.find(platform);
    body["configured"] = keys != settings.platforms.end() ? "1" : "0";
    return body;
}

std::string text(const nlohmann::json& doc, const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void DesktopShareService::share(int platform, const ShareSettings& settings,
                                const ShareContent& content, Done done) {
    VendorJson body = requestOf(platform, settings, content);
    // An imageUrl takes precedence: a local path is then not checked and no imageSize is added.
    const std::string* image = content.find("imageUrl") ? nullptr : content.find("imagePath");
    const std::string imagePath = image ? *image : std::string();
    DesktopAccountSession* s = &session_;
    session_.worker().post([s, body, imagePath, done = std::move(done)]() mutable {
        if (!imagePath.empty()) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(imagePath, ec);
            if (ec) {
                done(ShareState::Fail, {{"stack", "desktop share: reading the image"},
                                        {"msg", "image file not found: " + imagePath}});
                return;
            }
            body["imageSize"] = std::to_string(size);
        }
        const VendorJson answer = s->postShare(body);
        // Goes through text because the vendor document and the one `done` takes are separate JSON
        // types.
        const nlohmann::json r = nlohmann::json::parse(answer.dump());
        // "1" is success and "3" is cancel; other codes, or none, fail.
        const std::string code = text(r, "code");
        if (code == "1")
            done(ShareState::Success, r);
        else if (code == "3")
            done(ShareState::Cancel, r);
        else
            done(ShareState::Fail, {{"stack", text(r, "stack")}, {"msg", text(r, "msg")}});
    });
}

}  // namespace natives

// The jar form reads one entry of a zip package; the file form reads a whole file.
#include "platform/engine/LocalWebRequest.h"

#include <zip.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace engine {

namespace {

// Answers a URL by its scheme: get() strips the prefix and passes the remainder to the plain file
// reader or the zip entry reader. Both return the whole content in memory, or a WebResult built by
// failure() with ok false and an error text.
constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kJarScheme = "jar:file://";

WebResult failure(std::string text) {
    return WebResult{false, {}, std::move(text)};
}

WebResult readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure("Could not open file " + path);
    std::ostringstream body;
    // An empty file sets failbit on body, not on in, so it still succeeds with empty bytes.
    body << in.rdbuf();
    if (in.bad()) return failure("Could not read file " + path);
    return WebResult{true, std::move(body).str(), {}};
}

WebResult readJarEntry(const std::string& package, const std::string& entry) {
    int code = 0;
    // zip_discard closes the archive without writing anything back. It is declared before the
    // entry handle, so the entry is closed first.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(package.c_str(), ZIP_RDONLY, &code), &zip_discard);
    if (!archive) return failure("Could not open package " + package);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size must be known as well as the entry found, because it sets the buffer length below.
    if (zip_stat(archive.get(), entry.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return failure("No entry " + entry + " in package " + package);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen(archive.get(), entry.c_str(), 0), &zip_fclose);
    if (!file) return failure("Could not open entry " + entry + " in package " + package);
    std::string body(stat.size, '\0');
    zip_int64_t got = zip_fread(file.get(), body.data(), body.size());
    // A short read counts as a failure, so a caller never gets a body padded with zero bytes.
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size)
        return failure("Could not read entry " + entry + " in package " + package);
    return WebResult{true, std::move(body), {}};
}

}  // namespace

WebResult LocalWebRequest::get(std::string_view url) {
    if (url.starts_with(kJarScheme)) {
        std::string_view rest = url.substr(kJarScheme.size());
        size_t bang = rest.find("!/");
        if (bang == std::string_view::npos) return failure("Malformed jar URL " + std::string(url));
        return readJarEntry(std::string(rest.substr(0, bang)), std::string(rest.substr(bang + 2)));
    }
    if (url.starts_with(kFileScheme)) return readFile(std::string(url.substr(kFileScheme.size())));
    return failure("Unsupported URL " + std::string(url));
}

}  // namespace engine

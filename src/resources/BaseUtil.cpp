// Paths, MD5 names and digests, and file helpers of the resource layer.
#include "resources/BaseUtil.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "resources/AtomicFile.h"
#include "resources/GameLinks.h"
#include "resources/ResMgrSettings.h"
#include "resources/ResourceError.h"
#include "resources/SafeName.h"

namespace fs = std::filesystem;

namespace resources {

namespace {

// Derives the resource folders from the attached application, and provides the file operations and
// bundle names built on them. Attach stores the application data and clears the cached paths; each
// path is then built on first use, with the update paths growing out of the writeable folder, so
// Attach has to come before any path is read. Writes go through writeAtomically after their names
// are checked. Names and file contents are hashed by DigestContext, whose result FormatMd5 turns
// into hex text.
std::optional<engine::AppInfo>& attachedApp() {
    static std::optional<engine::AppInfo> app;
    return app;
}

std::string& attachedAppName() {
    static std::string name = StandaloneLinks::kAppName;
    return name;
}

// The MD5 algorithm is fetched once for the process.
const EVP_MD* md5Algorithm() {
    // If the lambda throws, the static stays uninitialised and the next call tries the fetch
    // again. The fetched object is kept for the life of the process.
    static const EVP_MD* md = [] {
        const EVP_MD* m = EVP_MD_fetch(nullptr, "MD5", nullptr);
        if (!m) throw ResourceError("MD5 is not available from the crypto library");
        return m;
    }();
    return md;
}

// Every digest starts from a freshly initialised MD5 state. The context object holding that
// state is kept per thread and re-initialised each time: allocating one per call costs more
// than hashing a short name.
class DigestContext {
public:
    // Takes this thread's kept context if it is free, otherwise allocates one of its own. The
    // holder is thread_local, so the busy flag needs no lock.
    DigestContext() {
        Holder& h = holder();
        if (!h.busy) {
            h.busy = true;
            shared_ = true;
            ctx_ = h.ctx;
        } else {
            ctx_ = EVP_MD_CTX_new();  // a digest nested in another one on this thread
        }
        if (!ctx_ || EVP_DigestInit_ex2(ctx_, md5Algorithm(), nullptr) != 1) {
            // A destructor does not run for an object whose constructor throws, so the context has
            // to be given back here.
            release();
            throw ResourceError("cannot start an MD5 digest");
        }
    }
    ~DigestContext() { release(); }
    DigestContext(const DigestContext&) = delete;
    DigestContext& operator=(const DigestContext&) = delete;

    void update(const void* p, std::size_t n) {
        if (EVP_DigestUpdate(ctx_, p, n) != 1) throw ResourceError("MD5 digest failed");
    }
    // Ends the digest: after the final call the context takes no more data until it is initialised
    // again, so call this once, after the last update.
    std::string finish() {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(ctx_, out, &len) != 1) throw ResourceError("MD5 digest failed");
        return BaseUtil::FormatMd5({out, len});
    }

private:
    struct Holder {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        bool busy = false;
        ~Holder() { EVP_MD_CTX_free(ctx); }
    };
    static Holder& holder() {
        thread_local Holder h;
        return h;
    }
    // A shared context is only marked free for the next digest, while a private one is really
    // freed. Clearing both fields makes a second call harmless, as freeing a null context does
    // nothing.
    void release() {
        if (shared_)
            holder().busy = false;
        else
            EVP_MD_CTX_free(ctx_);
        shared_ = false;
        ctx_ = nullptr;
    }

    EVP_MD_CTX* ctx_ = nullptr;
    bool shared_ = false;
};

std::string digestOf(const void* p, std::size_t n) {
    DigestContext d;
    d.update(p, n);
    return d.finish();
}

char lowerAscii(char c) {
    // 'A' is 65 and becomes 97, 'a'. Other bytes, including those of UTF-8 sequences, pass
    // through, and the locale plays no part, so names come out the same on every machine.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    // The size test must come first: with a longer suffix the subtraction would wrap around and
    // substr would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Removes `path` less its last character plus ".meta" (the editor's side file), if present.
void deleteMetaOf(const std::string& path) {
    if (path.empty()) return;
    std::string meta = path.substr(0, path.size() - 1) + ".meta";
    std::error_code ec;
    if (fs::is_regular_file(meta, ec)) fs::remove(meta, ec);
}

}  // namespace

// ---- paths ----

void BaseUtil::Attach(const engine::AppInfo& app) {
    Attach(app, StandaloneLinks::kAppName);
}

void BaseUtil::Attach(const engine::AppInfo& app, const std::string& appName) {
    attachedApp() = app;
    attachedAppName() = appName;
    // All cached paths depend on the application or its name, so they are dropped together. This
    // also ends the life of the strings behind references returned earlier by the path getters;
    // fetch them again after attaching.
    _WriteableDir.reset();
    _ResUpdatePath.reset();
    _ResUpdateDataPath.reset();
    _ResUpdateTmpPath.reset();
    _localPath.reset();
    _ResLocalDataPath.reset();
    ResMgrSettings::FillEngineSettings(app);
}

bool BaseUtil::Attached() {
    return attachedApp().has_value();
}

const engine::AppInfo& BaseUtil::App() {
    if (!attachedApp())
        throw ResourceError("the resource paths are read before an engine was attached");
    return *attachedApp();
}

const std::string& BaseUtil::cached(std::optional<std::string>& slot, std::string (*make)()) {
    // If make throws, the slot stays empty and the next call tries again. Once filled, the slot no
    // longer follows changes to the settings it was built from.
    if (!slot) slot = make();
    return *slot;
}

std::string BaseUtil::makeWriteableDir() {
    using engine::Platform;
    const engine::AppInfo& app = App();
    std::string a = attachedAppName();
    // The folder name is in lower case whatever the case of the application name.
    for (char& c : a) c = lowerAscii(c);
    switch (app.platform()) {
        case Platform::Android:
        case Platform::IPhone:
            return app.persistentDataDir() + "/" + a + "/";
        case Platform::WindowsPlayer:
            return app.dataDir() + "/" + a + "/";
        case Platform::WindowsEditor:
        case Platform::MacEditor: {
            // The project folder: the data directory cut before "Assets", separator included.
            std::size_t at = app.dataDir().find("Assets");
            if (at == std::string::npos) return app.dataDir() + "/" + a + "/";
            // With data directory "/p/Assets" and name "Game" this gives "/p/game/", beside the
            // assets folder and not inside it.
            return app.dataDir().substr(0, at) + a + "/";
        }
        default:
            return app.dataDir() + "/" + a + "/";
    }
}

std::string BaseUtil::makeLocalPath() {
    const engine::AppInfo& app = App();
    if (app.platform() == engine::Platform::Android) return app.dataDir() + "!assets/";
    return app.streamingAssetsDir() + "/";
}

const std::string& BaseUtil::WriteableDir() {
    return cached(_WriteableDir, &makeWriteableDir);
}

const std::string& BaseUtil::ResUpdatePath() {
    // Built on WriteableDir, so the first read of this path fills that slot as well. The lambda
    // captures nothing, which lets it convert to the plain function pointer that cached takes.
    return cached(_ResUpdatePath, [] { return WriteableDir() + ResMgrSettings::updateDir + "/"; });
}

const std::string& BaseUtil::ResUpdateDataPath() {
    return cached(_ResUpdateDataPath,
                  [] { return ResUpdatePath() + ResMgrSettings::abFileDir + "/"; });
}

const std::string& BaseUtil::ResUpdateTmpPath() {
    return cached(_ResUpdateTmpPath, [] { return ResUpdatePath() + "tmp/"; });
}

const std::string& BaseUtil::ResLocalPath() {
    return cached(_localPath, &makeLocalPath);
}

const std::string& BaseUtil::ResLocalDataPath() {
    return cached(_ResLocalDataPath,
                  [] { return ResLocalPath() + ResMgrSettings::abFileDir + "/"; });
}

// ---- directories and files ----

void BaseUtil::EnsureDirs() {
    EnsureDir(WriteableDir());
    EnsureDir(ResUpdatePath());
    EnsureDir(ResUpdateDataPath());
    // The temporary folder is emptied and not just created, so nothing from an earlier run
    // survives in it.
    CleanDir(ResUpdateTmpPath());
    // Scratch files of a write that was cut short by a crash; never part of the update set.
    removeAtomicLeftovers(ResUpdateDataPath());
}

void BaseUtil::EnsureDir(const std::string& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    fs::create_directories(dir, ec);
    // create_directories also makes missing parents. A plain file already standing at this path
    // ends up here as an error.
    if (ec) throw ResourceError("cannot create directory " + dir + ": " + ec.message());
}

void BaseUtil::CleanDir(const std::string& dir) {
    DeleteDir(dir);
    EnsureDir(dir);
}

void BaseUtil::DeleteDir(const std::string& dir) {
    std::error_code ec;
    // A missing directory counts as already deleted, which lets CleanDir be used before the folder
    // was ever created.
    if (!fs::is_directory(dir, ec)) return;
    fs::remove_all(dir, ec);
    if (ec) throw ResourceError("cannot delete directory " + dir + ": " + ec.message());
    deleteMetaOf(dir);
}

void BaseUtil::DeleteFile(const std::string& filePath) {
    std::error_code ec;
    if (!fs::is_regular_file(filePath, ec)) return;
    fs::remove(filePath, ec);
    if (ec) throw ResourceError("cannot delete file " + filePath + ": " + ec.message());
    deleteMetaOf(filePath);
}

void BaseUtil::WriteFile(const std::string& fileName, std::string_view contents) {
    throwIfUnsafe("WriteFile", fileName, relativePathProblem(fileName));
    // Only the base folder is created; a sub-folder named in fileName has to exist already, since
    // the scratch file is made inside it.
    EnsureDir(WriteableDir());
    writeAtomically(WriteableDir() + fileName, contents);
}

// A missing file and an empty one both give an empty string, so callers cannot tell them apart
// from the result.
std::string BaseUtil::ReadFile(const std::string& fileName) {
    throwIfUnsafe("ReadFile", fileName, relativePathProblem(fileName));
    std::error_code ec;
    if (!fs::is_directory(WriteableDir(), ec)) return {};
    const std::string path = WriteableDir() + fileName;
    if (!fs::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ResourceError("cannot read " + path);
    return text;
}

std::int32_t BaseUtil::FileSize(const std::string& filePath) {
    struct stat st {};
    // A missing path and one that is not a regular file, such as a directory, end in the same
    // error.
    if (::stat(filePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw ResourceError("cannot find file " + filePath);
    return static_cast<std::int32_t>(st.st_size);
}

void BaseUtil::SaveFileToUpdateDir(const std::string& fileName, const std::string& dir,
                                   std::span<const std::uint8_t> buff) {
    // Both parts are checked before they are joined to the update path, so nothing is created on
    // disk for a rejected name.
    throwIfUnsafe("SaveFileToUpdateDir", fileName, fileNameProblem(fileName));
    throwIfUnsafe("SaveFileToUpdateDir", dir, subDirProblem(dir));
    const std::string target = ResUpdatePath() + dir + "/";
    EnsureDir(target);
    writeAtomically(target + fileName, buff);
}

// ---- names and digests ----

std::string BaseUtil::FormatMd5(std::span<const std::uint8_t> md5Result) {
    // Two digits per byte from one table read: digests are formatted on every name lookup.
    static constexpr auto kPairs = [] {
        std::array<char, 512> t{};
        constexpr char kHex[] = "0123456789abcdef";
        for (int i = 0; i < 256; ++i) {
            // For byte 171 (0xab), i >> 4 is 10 and i & 15 is 11, so entries 342 and 343 hold 'a'
            // and 'b'.
            t[2 * i] = kHex[i >> 4];
            t[2 * i + 1] = kHex[i & 15];
        }
        return t;
    }();
    std::string out(md5Result.size() * 2, '0');
    char* p = out.data();
    for (std::uint8_t b : md5Result) {
        // The index is computed as int, so 2 * 255 = 510 does not wrap at the byte's range.
        std::memcpy(p, &kPairs[2 * b], 2);
        p += 2;
    }
    return out;
}

std::string BaseUtil::md5(std::string_view sSrc) {
    return digestOf(sSrc.data(), sSrc.size());
}

std::string BaseUtil::md5(std::span<const std::uint8_t> data) {
    return digestOf(data.data(), data.size());
}

// Hashes the file piece by piece, so memory use stays at one chunk however large the file is, and
// the result equals md5 over the same bytes.
std::string BaseUtil::md5file(const std::string& file) {
    // O_NONBLOCK: a FIFO in the update directory would otherwise block the open for good.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw ResourceError("cannot open " + file + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // The check is made on the open descriptor and not on the path, so it describes the very file
    // that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ResourceError("cannot read " + file + ": not a regular file");
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr std::size_t kChunk = 1 << 20;
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kChunk]);
    DigestContext d;
    for (;;) {
        ssize_t n = ::read(fd, buf.get(), kChunk);
        if (n < 0) {
            // A read interrupted by a signal has delivered nothing, so it is repeated without
            // touching the digest.
            if (errno == EINTR) continue;
            throw ResourceError("cannot read " + file + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        d.update(buf.get(), static_cast<std::size_t>(n));
    }
    return d.finish();
}

std::string BaseUtil::md5FileName(std::string_view source) {
    // With the switch off the readable name is used as it is. Bundles are found only if they were
    // named under the same setting.
    if (!useMd5FileName) return std::string(source);
    return md5(source);
}

std::string BaseUtil::ToAbFileName(std::string_view filePath) {
    std::string text;
    text.reserve(256);
    // Maps "UI/Main Panel" to "ui_main_panel" before the optional hashing, so spellings that
    // differ only in case or slash direction reach the same bundle.
    for (char c : filePath) text += (c == '\\' || c == '/' || c == ' ') ? '_' : lowerAscii(c);
    return md5FileName(text);
}

// Names the bundle after the script's folder and drops the script's own name, so scripts of one
// folder share a bundle. With preDir "lua", "ui/Shop/main.lua" gives "lua_ui_shop.bytes" and
// "main.lua" gives "lua.bytes", each before the optional hashing.
std::string BaseUtil::LuaAbName(std::string_view preDir, std::string_view fileName) {
    std::string text;
    text.reserve(256);
    text.append(preDir);
    std::size_t slash = fileName.rfind('/');
    // A slash at position 0 counts as no folder, so "/main.lua" is named like "main.lua".
    if (slash != std::string_view::npos && slash >= 1) {
        text += '_';
        for (char c : fileName.substr(0, slash)) text += lowerAscii(c);
        for (char& c : text)
            if (c == '\\' || c == '/') c = '_';
    }
    text += ".bytes";
    return md5FileName(text);
}

std::string BaseUtil::ToAbResName(std::string_view fileName) {
    std::size_t sep = fileName.find_last_of("/\\");
    std::string name(sep == std::string_view::npos ? fileName : fileName.substr(sep + 1));
    // Tested first so that a finished name is not extended again. Otherwise "x.pb" becomes
    // "x.pb.bytes" and a bare "main" becomes "main.lua.bytes"; the case of the name is kept.
    if (endsWith(name, ".bytes")) return name;
    if (endsWith(name, ".lua") || endsWith(name, ".pb")) return name + ".bytes";
    return name + ".lua.bytes";
}

// Returns the name with the suffix guaranteed, not a yes or no: "a" with ".ab" gives "a.ab", and
// "a.ab" stays as it is.
std::string BaseUtil::MyEndsWith(std::string_view name, std::string_view suffix) {
    if (suffix.empty() || endsWith(name, suffix)) return std::string(name);
    std::string out;
    out.reserve(name.size() + suffix.size());
    out.append(name).append(suffix);
    return out;
}

}  // namespace resources

// Paths of the writeable, update and packed directories, MD5 names and digests, file helpers,
// script-call helpers and the readers of script files from loaded bundles.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/AppInfo.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Ref.h"

namespace script {
class FunctionRef;
class Value;
}  // namespace script

namespace resources {

// Raw bytes (the same type as the engine's asset bytes).
using Bytes = std::vector<std::uint8_t>;

class BaseUtil {
public:
    // Directory paths (each ends with "/"), computed on first read from the attached
    // application identity and then kept. Reading one before Attach raises ResourceError.
    static const std::string& WriteableDir();
    static const std::string& ResUpdatePath();
    static const std::string& ResUpdateDataPath();
    static const std::string& ResUpdateTmpPath();
    static const std::string& ResLocalPath();
    static const std::string& ResLocalDataPath();

    // Binds the platform identity and directories the paths are made from and the application
    // name (whose lower-case form names the writable directory), and forgets the cached paths
    // (a process attaches once; tests and tools re-attach). Without a name: the game's own.
    static void Attach(const engine::AppInfo& app, const std::string& appName);
    static void Attach(const engine::AppInfo& app);
    static bool Attached();
    static const engine::AppInfo& App();

    // Directory and file helpers; they take full paths unless said otherwise.
    static void EnsureDirs();
    static void EnsureDir(const std::string& dir);
    static void CleanDir(const std::string& dir);
    static void DeleteDir(const std::string& dir);
    static void DeleteFile(const std::string& filePath);
    // `fileName` is relative to WriteableDir and may not leave it. The write is atomic.
    static void WriteFile(const std::string& fileName, std::string_view contents);
    // `fileName` is relative to WriteableDir and may not leave it; "" when missing.
    static std::string ReadFile(const std::string& fileName);
    static std::int32_t FileSize(const std::string& filePath);
    // Writes ResUpdatePath + dir + "/" + fileName atomically; `fileName` is a plain file name
    // and `dir` a relative directory, neither may leave the update root.
    static void SaveFileToUpdateDir(const std::string& fileName, const std::string& dir,
                                    std::span<const std::uint8_t> buff);

    // Names and digests.
    static std::string FormatMd5(std::span<const std::uint8_t> md5Result);
    static std::string md5(std::string_view sSrc);
    static std::string md5(std::span<const std::uint8_t> data);
    static std::string md5file(const std::string& file);
    static std::string md5FileName(std::string_view source);
    static std::string ToAbFileName(std::string_view filePath);
    static std::string LuaAbName(std::string_view preDir, std::string_view fileName);
    static std::string ToAbResName(std::string_view fileName);
    static std::string MyEndsWith(std::string_view name, std::string_view suffix);

    // One-shot callback: calls `func` (when set) with `args`, releases it, returns its results;
    // none without a function. CallFunc2 keeps `func` for further calls (progress reports).
    static std::optional<std::vector<script::Value>> CallFunc(
        script::FunctionRef& func, const std::vector<script::Value>& args);
    static std::optional<std::vector<script::Value>> CallFunc2(
        const script::FunctionRef& func, const std::vector<script::Value>& args);

    static bool UseMd5FileName() { return useMd5FileName; }
    static void SetUseMd5FileName(bool on) { useMd5FileName = on; }

    // Script files out of loaded bundles; none when the asset or the bundle is missing.
    static std::optional<Bytes> ReadLuaFromAb(engine::AssetBundle* ab, std::string_view fileName);
    using BundleDict = std::unordered_map<std::string, engine::Ref<engine::AssetBundle>>;
    static std::optional<Bytes> ReadLuaFromAbDict(const BundleDict& abDict,
                                                  const std::string& abName,
                                                  std::string_view fileName);

private:
    static const std::string& cached(std::optional<std::string>& slot, std::string (*make)());
    static std::string makeWriteableDir();
    static std::string makeLocalPath();

    static inline bool useMd5FileName = true;
    static inline std::optional<std::string> _WriteableDir;
    static inline std::optional<std::string> _ResUpdatePath;
    static inline std::optional<std::string> _ResUpdateDataPath;
    static inline std::optional<std::string> _ResUpdateTmpPath;
    static inline std::optional<std::string> _localPath;
    static inline std::optional<std::string> _ResLocalDataPath;
};

}  // namespace resources

// The package tool's work: script bundles per directory, one bundle per resource, the manifest
// with its dependency closure, the file list, and the bundles that changed since a package.
#include "Packer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>

#include "platform/engine/BundleBuilder.h"
#include "platform/engine/BundleManifest.h"
#include "resources/AtomicFile.h"
#include "resources/BaseUtil.h"
#include "resources/ResMgrSettings.h"
#include "resources/ScriptBundleNames.h"

namespace pack {

namespace {

using resources::BaseUtil;
using resources::ResMgrSettings;

// One script to pack; path decides its bundle and asset name, while file is only where the bytes
// are read from.
struct ScriptFile {
    std::string path;  // script path with "/" separators, as the reader asks for it
    fs::path file;
};

// One file under res/, which becomes one bundle; bundle is the name ToAbFileName derives from
// path.
struct Resource {
    std::string path;  // resource path, "UI/Login Panel.png"
    fs::path file;
    std::string bundle;
};

// Reads in binary so the bytes, and the digests made from them, match the file exactly. An empty
// file gives empty bytes and is not an error.
engine::Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PackError("cannot read " + file.string());
    return engine::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Regular files below `root`, as sorted "/"-separated relative paths (a stable order makes
// the output reproducible).
std::vector<std::pair<std::string, fs::path>> listTree(const fs::path& root) {
    std::vector<std::pair<std::string, fs::path>> out;
    std::error_code ec;
    // A missing directory counts as an empty one, which lets a source tree have only lua/ or only
    // res/.
    if (!fs::is_directory(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) throw PackError("cannot list " + root.string() + ": " + ec.message());
        if (!it->is_regular_file()) continue;
        out.emplace_back(fs::relative(it->path(), root).generic_string(), it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isScript(const std::string& path) {
    return endsWith(path, ".lua") || endsWith(path, ".pb");
}

// Game scripts go into the map first, so the start-up scripts can only fill paths still free. The
// map also leaves the result sorted by path, whichever tree a script came from.
std::vector<ScriptFile> collectScripts(const PackOptions& o) {
    std::map<std::string, ScriptFile> byPath;
    for (auto& [rel, file] : listTree(o.source / "lua")) {
        if (!isScript(rel)) {
            if (o.warn) o.warn("skipped " + rel + " (scripts are .lua, schemas .pb)");
            continue;
        }
        byPath[rel] = {rel, file};
    }
    // The binding layer's start-up scripts ride along; a game file of the same path wins.
    for (auto& [rel, file] : listTree(o.runtimeLua)) {
        if (!isScript(rel)) continue;
        if (byPath.count(rel)) {
            if (o.warn) o.warn("the game's " + rel + " replaces the start-up script of that name");
            continue;
        }
        byPath[rel] = {rel, file};
    }
    std::vector<ScriptFile> out;
    for (auto& [rel, s] : byPath) out.push_back(std::move(s));
    return out;
}

// Fails when two resources reduce to one bundle name, since the second bundle would overwrite the
// first on disk. The map remembers which path claimed each name so the error can show both.
std::vector<Resource> collectResources(const PackOptions& o) {
    std::vector<Resource> out;
    std::map<std::string, std::string> pathOfBundle;
    for (auto& [rel, file] : listTree(o.source / "res")) {
        Resource r{rel, file, BaseUtil::ToAbFileName(rel)};
        auto [it, fresh] = pathOfBundle.emplace(r.bundle, rel);
        if (!fresh)
            throw PackError("resources \"" + it->second + "\" and \"" + rel +
                            "\" map to the same bundle name (separators, blanks and case are "
                            "not told apart)");
        out.push_back(std::move(r));
    }
    return out;
}

std::string lastComponent(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// deps.json: {"resource path": ["resource path", ...]} with direct dependencies only.
engine::BundleManifest::DependencyMap readDependencies(const PackOptions& o,
                                                       const std::vector<Resource>& resources) {
    // Keys and values are bundle names, while deps.json speaks of resource paths; bundleOf
    // translates between the two.
    engine::BundleManifest::DependencyMap direct;
    std::map<std::string, std::string> bundleOf;
    for (const auto& r : resources) {
        bundleOf[r.path] = r.bundle;
        // Indexing alone creates an empty list, so a resource without dependencies still gets its
        // entry in the manifest.
        direct[r.bundle];
    }
    const fs::path depsFile = o.source / "deps.json";
    std::error_code ec;
    if (!fs::exists(depsFile, ec)) return direct;
    engine::Bytes bytes = readBytes(depsFile);
    auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw PackError(depsFile.string() + ": not a JSON object of resource paths");
    // Used for both the keys and the listed dependencies, so a misspelt path on either side stops
    // the run.
    auto bundleFor = [&](const std::string& path) {
        auto it = bundleOf.find(path);
        if (it == bundleOf.end())
            throw PackError(depsFile.string() + ": \"" + path + "\" is not a file under res/");
        return it->second;
    };
    for (auto& [path, deps] : doc.items()) {
        if (!deps.is_array())
            throw PackError(depsFile.string() + ": the dependencies of \"" + path +
                            "\" are not an array");
        auto& list = direct[bundleFor(path)];
        for (const auto& d : deps) {
            if (!d.is_string())
                throw PackError(depsFile.string() + ": a dependency of \"" + path +
                                "\" is not a text");
            std::string dep = bundleFor(d.get<std::string>());
            // Repeated dependencies are kept once, in the order they first appear.
            if (std::find(list.begin(), list.end(), dep) == list.end()) list.push_back(dep);
        }
    }
    return direct;
}

std::optional<engine::AssetType> typeOf(const std::string& name) {
    return engine::assetTypeFromName(assetTypeForResource(name));
}

// Writes `bytes` to `dir`/`name` and records it for the file list.
void emit(const fs::path& dir, const std::string& name, const engine::Bytes& bytes,
          std::vector<FileEntry>& files) {
    // The digest and size are taken from the same bytes that are written, so the list entry
    // describes exactly this file.
    resources::writeAtomically((dir / name).string(), bytes, false);
    files.push_back({name, BaseUtil::md5(bytes), bytes.size()});
}

// Turns a builder failure into a PackError that says which bundle was being built.
engine::Bytes build(const engine::BundleBuilder& b, const std::string& what) {
    std::string error;
    auto bytes = b.build(error);
    if (!bytes) throw PackError(what + ": " + error);
    return std::move(*bytes);
}

// The first `version = "x"` (or 'x') in the script. Scanned by hand: a regular expression
// here was a third of the tool's compile time.
std::optional<std::string> versionIn(const engine::Bytes& script) {
    const std::string_view text(reinterpret_cast<const char*>(script.data()), script.size());
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto isQuote = [](char c) { return c == '"' || c == '\''; };
    // Each failed match moves on to the next "version" in the text. For version = "1.4" at
    // position 0, the scan starts at 7, finds = at 8 and the quote at 10, and returns the three
    // characters from 11 up to the quote at 14.
    for (size_t at = text.find("version"); at != std::string_view::npos;
         at = text.find("version", at + 1)) {
        size_t i = at + 7;
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size() || !isQuote(text[i])) continue;
        const size_t begin = ++i;
        while (i < text.size() && !isQuote(text[i])) ++i;
        // An empty value or a missing closing quote is not accepted, and the search goes on with a
        // later match.
        if (i > begin && i < text.size()) return std::string(text.substr(begin, i - begin));
    }
    return std::nullopt;
}

// A bitmap font's glyph table (".fnt") travels with the atlas it names: both go into the
// table's bundle, so a font loads from one bundle.
void addFontAtlas(engine::BundleBuilder& b, const Resource& r) {
    std::string atlas;
    try {
        // Unlike deps.json, this is parsed with exceptions on, and the catch below adds the
        // resource's path to the parser's message. A PackError from readBytes passes through
        // unchanged.
        const engine::Bytes bytes = readBytes(r.file);
        const auto j = nlohmann::json::parse(bytes.begin(), bytes.end());
        if (j.is_object() && j.contains("texture") && j["texture"].is_string())
            atlas = j["texture"].get<std::string>();
    } catch (const nlohmann::json::exception& e) {
        throw PackError("glyph table \"" + r.path + "\" is not valid JSON: " + e.what());
    }
    // The atlas must lie in the table's own directory, so a name with a slash is refused. It must
    // also differ from the table's name, because both become assets of the same bundle.
    if (atlas.empty() || atlas.find('/') != std::string::npos || atlas == lastComponent(r.path))
        throw PackError("glyph table \"" + r.path +
                        "\" names no atlas \"texture\" beside it (a PNG file name)");
    const fs::path file = r.file.parent_path() / atlas;
    if (!fs::is_regular_file(file))
        throw PackError("glyph table \"" + r.path + "\": atlas \"" + atlas + "\" is missing");
    // Stored under its plain file name, the same text the table's "texture" field holds.
    b.addEncoded(atlas, engine::AssetType::texture, readBytes(file));
}

// Maps file name to digest for the top level only, which is where emit puts the bundles. Digests
// are computed from the files themselves, so the older package's file list is not consulted.
std::map<std::string, std::string> digestsOf(const fs::path& dataDir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dataDir, ec))
        if (e.is_regular_file())
            out[e.path().filename().string()] = BaseUtil::md5file(e.path().string());
    if (ec) throw PackError("cannot list " + dataDir.string() + ": " + ec.message());
    return out;
}

// Clears out an earlier run's files first, since a bundle whose source has gone would otherwise
// stay beside the new ones.
void resetDir(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) throw PackError("cannot create " + dir.string() + ": " + ec.message());
}

}  // namespace

std::string assetTypeForResource(const std::string& resourcePath) {
    static const std::map<std::string, std::string> kByExtension = {
        {".prefab", "prefab"},         {".scene", "scene"}, {".shader", "shader"},
        {".mat", "material"},          {".png", "texture"}, {".curve", "curve"},
        {".controller", "controller"},
    };
    // The extension is lowered before the lookup, so "Logo.PNG" is a texture like "logo.png".
    // Extensions outside the table, and files without one, count as "text".
    std::string ext = fs::path(resourcePath).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    auto it = kByExtension.find(ext);
    return it == kByExtension.end() ? "text" : it->second;
}

// One line per file as name|md5|size, with the size in bytes and a newline after the last entry
// too.
std::string fileListText(const std::vector<FileEntry>& files) {
    std::string text;
    for (const auto& f : files) text += f.name + "|" + f.md5 + "|" + std::to_string(f.size) + "\n";
    return text;
}

PackReport makePackage(const PackOptions& o) {
    std::error_code ec;
    if (!fs::is_directory(o.source, ec)) throw PackError("no source tree at " + o.source.string());
    if (!fs::is_directory(o.source / "lua", ec) && !fs::is_directory(o.source / "res", ec))
        throw PackError(o.source.string() + " has neither lua/ nor res/");
    if (!o.updateFrom.empty() && o.updateOut.empty())
        throw PackError("--update-from needs --update-out");
    // The output directory is cleared further down, so comparing with the package in the same
    // place would find the old bundles gone. The error code overload lets an --out that does not
    // exist yet pass as different.
    if (!o.updateFrom.empty() && fs::equivalent(o.updateFrom, o.out, ec))
        throw PackError("--update-from must name an older package, not --out itself");

    PackReport report;
    const auto scripts = collectScripts(o);
    const auto resources = collectResources(o);
    const auto direct = readDependencies(o, resources);

    // Script bundles: one per directory, each script an asset named by ToAbResName.
    std::map<std::string, std::vector<const ScriptFile*>> scriptBundles;
    // The map holds pointers into scripts, which is const and outlives it, so they stay valid
    // through the build loop.
    for (const auto& s : scripts) {
        std::string bundle = BaseUtil::LuaAbName(resources::kLuaAbName, s.path);
        scriptBundles[bundle].push_back(&s);
        report.scriptBundleOf[s.path] = bundle;
    }
    // Scripts and resources share one output directory, so a name used by both would make one
    // bundle overwrite the other.
    for (const auto& r : resources) {
        if (scriptBundles.count(r.bundle))
            throw PackError("resource \"" + r.path + "\" has the name of a script bundle");
        report.resourceBundles[r.path] = r.bundle;
    }

    const fs::path streaming = o.out / "StreamingAssets";
    const fs::path dataDir = streaming / ResMgrSettings::abFileDir;
    resetDir(dataDir);
    // The two extra steps are the manifest and the file list: 3 script bundles and 10 resources
    // make 15 steps.
    const std::size_t total = scriptBundles.size() + resources.size() + 2;
    std::size_t done = 0;
    auto step = [&](const std::string& label) {
        if (o.progress) o.progress(++done, total, label);
    };

    for (const auto& [bundle, files] : scriptBundles) {
        engine::BundleBuilder b;
        std::set<std::string> assetNames;
        for (const ScriptFile* s : files) {
            std::string asset = BaseUtil::ToAbResName(s->path);
            // Asset names must be unique inside a bundle. Paths that differ only in the case of a
            // directory can land in the same bundle under the same asset name, and one script
            // would then hide the other.
            if (!assetNames.insert(asset).second)
                throw PackError("two scripts are stored as \"" + asset + "\" in the bundle of \"" +
                                s->path + "\" (directory names differ only in case)");
            engine::Bytes bytes = readBytes(s->file);
            // Only the GameVersion.lua at the top level counts. It has to be read before the next
            // line moves the bytes away.
            if (s->path == "GameVersion.lua") report.version = versionIn(bytes);
            b.addBytes(asset, std::move(bytes));
        }
        emit(dataDir, bundle, build(b, "script bundle of " + files.front()->path), report.files);
        report.scriptFiles += files.size();
        const std::string& first = files.front()->path;
        const std::size_t slash = first.find_last_of('/');
        // The label is the directory of the bundle's first script: "ui/login/Main.lua" shows as
        // "scripts ui/login/", while a path without a slash shows as the top level.
        step(slash == std::string::npos || slash == 0 ? "scripts (top level)"
                                                      : "scripts " + first.substr(0, slash + 1));
    }
    report.scriptBundles = scriptBundles.size();

    for (const auto& r : resources) {
        engine::BundleBuilder b;
        auto type = typeOf(r.path);
        // The asset inside the bundle is named by the file name alone; the directory part survives
        // only in the bundle's name.
        b.addEncoded(lastComponent(r.path), *type, readBytes(r.file));
        if (fs::path(r.path).extension() == ".fnt") addFontAtlas(b, r);
        emit(dataDir, r.bundle, build(b, "resource \"" + r.path + "\""), report.files);
        step(r.path);
    }
    report.resources = resources.size();

    engine::BundleBuilder manifest;
    // Takes the direct dependencies between bundles as they are; following them further is left to
    // fromDirect.
    manifest.addManifest(*engine::BundleManifest::fromDirect(direct));
    // The manifest goes through emit like any bundle, so it appears in the file list and is
    // included in an update when it changes.
    emit(dataDir, ResMgrSettings::mainAbFileName, build(manifest, "manifest"), report.files);
    step(ResMgrSettings::mainAbFileName);

    // Files were recorded as scripts, resources, then the manifest; sorting by name makes the
    // list's order independent of that.
    std::sort(report.files.begin(), report.files.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    engine::BundleBuilder list;
    // The list is itself packed as a bundle holding one text. It is written beside the data
    // directory and has no entry for itself.
    list.addText(ResMgrSettings::dataListFileName, fileListText(report.files));
    const engine::Bytes listBytes = build(list, "file list");
    resources::writeAtomically((streaming / ResMgrSettings::dataListFileName).string(), listBytes,
                               false);
    step(ResMgrSettings::dataListFileName);

    if (!o.updateFrom.empty()) {
        const fs::path oldData = o.updateFrom / "StreamingAssets" / ResMgrSettings::abFileDir;
        if (!fs::is_directory(oldData, ec))
            throw PackError("no package at " + o.updateFrom.string() + " (missing " +
                            oldData.string() + ")");
        const auto old = digestsOf(oldData);
        const fs::path updData = o.updateOut / ResMgrSettings::abFileDir;
        resetDir(updData);
        for (const auto& f : report.files) {
            auto it = old.find(f.name);
            // Skips a bundle only if the older package has the same name with the same digest, so
            // new and altered bundles are both copied. Bundles that exist only in the older
            // package are not reported; they are simply absent from the new list.
            if (it != old.end() && it->second == f.md5) continue;
            fs::copy_file(dataDir / f.name, updData / f.name, fs::copy_options::overwrite_existing,
                          ec);
            if (ec) throw PackError("cannot copy " + f.name + ": " + ec.message());
            report.changed.push_back(f.name);
        }
        // The update carries the complete list, not just the changed entries, so it describes the
        // whole new package.
        resources::writeAtomically((o.updateOut / ResMgrSettings::dataListFileName).string(),
                                   listBytes, false);
        // Clients fetch this first: the new version and the digest that the verified fetch of
        // the file list needs.
        std::string versionText;
        // Without a version found in GameVersion.lua this line is left out and the file holds only
        // the datalist digest.
        if (report.version) versionText += "version=" + *report.version + "\n";
        // The digest covers the packed list exactly as written to disk, not the plain text inside
        // it.
        versionText += "datalist=" +
                       resources::BaseUtil::md5(
                           std::span<const std::uint8_t>(listBytes.data(), listBytes.size())) +
                       "\n";
        resources::writeAtomically((o.updateOut / "version.txt").string(), versionText, false);
    }
    return report;
}

}  // namespace pack

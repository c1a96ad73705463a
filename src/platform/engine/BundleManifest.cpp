// Manifest JSON reading and writing, and the dependency closure the writer records.
#include "platform/engine/BundleManifest.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <set>

namespace engine {
namespace {

// Turns direct bundle dependencies into full load-order lists and moves those lists to and from
// JSON. fromDirect() does the graph walk once per bundle, and lookups then read the finished map.
// encode() writes that map as it stands and decode() takes the stored lists in their stored order,
// without walking them again.
const std::vector<std::string> kNone;

using Closure = std::map<std::string, std::vector<std::string>, std::less<>>;

// Post-order walk: dependencies of a dependency are listed before it.
void collect(const BundleManifest::DependencyMap& direct, const std::string& name,
             const std::string& root, std::set<std::string>& seen, std::vector<std::string>& out) {
    auto it = direct.find(name);
    if (it == direct.end()) return;
    for (const std::string& dep : it->second) {
        // Marking a name before descending ends cycles and lists a shared dependency once. With a
        // -> b, c and b -> c, the walk for a gives c, b: the second c is skipped.
        if (dep == root || !seen.insert(dep).second) continue;
        collect(direct, dep, root, seen, out);
        out.push_back(dep);
    }
}

}  // namespace

BundleManifest::BundleManifest(DependencyMap all) : Asset(kType) {
    for (auto& [k, v] : all) all_.emplace(k, std::move(v));
}

std::unique_ptr<BundleManifest> BundleManifest::fromDirect(const DependencyMap& direct) {
    Closure all;
    for (const auto& [name, deps] : direct) {
        std::set<std::string> seen;
        std::vector<std::string> out;
        collect(direct, name, name, seen, out);
        // Assigned rather than emplaced, since an earlier bundle may have left an empty entry
        // under this name. The try_emplace below leaves an already finished list untouched.
        all[name] = std::move(out);
        // Bundles named only as dependencies are bundles without dependencies of their own.
        for (const auto& d : deps) all.try_emplace(d);
    }
    return std::unique_ptr<BundleManifest>(new BundleManifest(std::move(all)));
}

// The reference points into the manifest or to the shared empty list, so it must not outlive the
// manifest.
const std::vector<std::string>& BundleManifest::allDependencies(std::string_view bundle) const {
    auto it = all_.find(bundle);
    return it == all_.end() ? kNone : it->second;
}

std::vector<std::string> BundleManifest::allBundles() const {
    std::vector<std::string> names;
    names.reserve(all_.size());
    for (const auto& [name, deps] : all_) names.push_back(name);
    return names;
}

std::unique_ptr<BundleManifest> BundleManifest::decode(Bytes bytes, std::string& error) {
    // The last argument turns parse exceptions off: malformed text comes back as a discarded
    // value.
    auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "manifest: not a JSON object";
        return nullptr;
    }
    auto bundles = doc.find("bundles");
    if (bundles == doc.end() || !bundles->is_object()) {
        error = "manifest: no 'bundles' object";
        return nullptr;
    }
    Closure all;
    for (const auto& [name, entry] : bundles->items()) {
        auto deps = entry.is_object() ? entry.find("deps") : entry.end();
        if (!entry.is_object() || (deps != entry.end() && !deps->is_array())) {
            error = "manifest: entry '" + name + "' needs a 'deps' array";
            return nullptr;
        }
        // Created before 'deps' is looked at, so a bundle without that key is still known, with an
        // empty list.
        std::vector<std::string>& list = all[name];
        if (deps == entry.end()) continue;
        for (const auto& d : *deps) {
            if (!d.is_string()) {
                error = "manifest: a dependency of '" + name + "' is not a string";
                return nullptr;
            }
            list.push_back(d.get<std::string>());
        }
    }
    return std::unique_ptr<BundleManifest>(new BundleManifest(std::move(all)));
}

Bytes BundleManifest::encode() const {
    nlohmann::ordered_json bundles = nlohmann::ordered_json::object();
    // all_ iterates in name order and ordered_json keeps insertion order, so equal manifests give
    // equal text.
    for (const auto& [name, deps] : all_) bundles[name] = {{"deps", deps}};
    nlohmann::ordered_json doc;
    doc["bundles"] = std::move(bundles);
    std::string text = doc.dump(2) + "\n";
    return Bytes(text.begin(), text.end());
}

}  // namespace engine

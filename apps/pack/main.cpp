// tavrin-pack: a game source tree in, an installed package (and an update directory) out.
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Packer.h"
#include "platform/engine/InstallLayout.h"

#ifndef TAVRIN_PACK_RUNTIME_LUA
// A build that defines this macro on the compiler command line keeps its own value; the fallback
// only lets the program compile without one.
#define TAVRIN_PACK_RUNTIME_LUA ""
#endif

namespace {

// A raw string, so the quotes and line breaks reach the help text as typed. A closing parenthesis
// directly followed by a double quote would end the literal early.
const char* kDescription = R"(Packs a game source tree into an installed package.

Source tree (SRC):
  lua/            the script tree: lua/App/Logic/Hero.lua is the script App/Logic/Hero.lua.
                  Scripts of one directory share one script bundle; top-level scripts
                  (UpdateEnter.lua, GameVersion.lua, ...) go to the root script bundle.
                  Protocol schemas sit at lua/app/net/proto/*.pb. Other files are skipped.
  res/            resources: res/UI/Login Panel.png is the resource path "UI/Login Panel.png".
                  One bundle per resource; asset type by extension: .prefab prefab,
                  .scene scene, .shader shader, .mat material, .png texture, .curve curve,
                  anything else text (raw bytes).
  deps.json       optional: {"resource path": ["resource path it directly uses", ...]}.

Output (DATA_DIR, the client's --data-dir):
  StreamingAssets/data/<bundles>       script and resource bundles under their MD5 names
  StreamingAssets/data/mainbundles     the manifest (every bundle's full dependency list)
  StreamingAssets/datalist.bytes       the file list: one "name|md5|size" line per bundle

With --update-from OLD_DATA_DIR --update-out DIR it also writes an update-server directory:
  DIR/data/<bundles that are new or changed since OLD_DATA_DIR>
  DIR/datalist.bytes                   the new file list
  DIR/version.txt                      "version=<GameVersion.lua's version>" (when it names
                                       one) and "datalist=<md5 of datalist.bytes>" lines

The same input always gives byte-identical bundles, so MD5s change only with content.)";

// What makes a tree unpackable before any work starts: empty when it is fine.
std::string inputProblem(const std::string& src, const std::string& runtimeLua) {
    namespace fs = std::filesystem;
    // With an error code passed in, a path that can't be examined counts as false instead of
    // throwing. That matters because main calls this function outside its try block.
    std::error_code ec;
    if (!fs::is_directory(src, ec)) return "no source tree at '" + src + "'";
    if (!fs::is_regular_file(fs::path(src) / "lua" / "UpdateEnter.lua", ec))
        return "'" + src +
               "' has no lua/UpdateEnter.lua: a game source tree holds lua/ (with the update "
               "entry UpdateEnter.lua), res/ and an optional deps.json";
    // The emptiness test is needed: joining an empty path with "tavrin.lua" gives a relative name,
    // so a file of that name in the current directory would pass.
    if (runtimeLua.empty() || !fs::is_regular_file(fs::path(runtimeLua) / "tavrin.lua", ec))
        return "runtime-script directory '" + runtimeLua +
               "' does not hold the binding layer's start-up scripts (tavrin.lua); give "
               "--runtime-lua the lua/ folder of the Tavrin installation or source tree";
    return {};
}

// Update directories an earlier client run left under the package (desktop identities write
// hot updates to <data dir>/<app name>/update).
std::vector<std::string> earlierUpdates(const std::string& out) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    // A package folder that does not exist yet gives an iterator already at its end, so a first
    // install yields an empty list. With out "data", an existing data/Game/update is reported
    // under that path, while StreamingAssets is passed over as the package's own output.
    for (const auto& entry : fs::directory_iterator(out, ec))
        if (entry.is_directory(ec) && entry.path().filename() != "StreamingAssets" &&
            fs::is_directory(entry.path() / "update", ec))
            found.push_back((entry.path() / "update").string());
    return found;
}

bool stderrIsTerminal() {
    // Asks about stderr, not stdout, because progress and notes go there; the summary on stdout
    // can be redirected without changing how they are drawn.
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace

// Exit codes: 0 for a finished package, 1 when packing throws, 2 when the inputs are refused
// beforehand; command-line errors return the code CLI11 picks.
int main(int argc, char** argv) {
    CLI::App app(kDescription, "tavrin-pack");
    std::string src, out, updateFrom, updateOut,
        runtimeLua = engine::runtimeScriptsDir(TAVRIN_PACK_RUNTIME_LUA);
    bool quiet = false;
    app.add_option("SRC", src, "Game source tree (lua/, res/, deps.json)")->required();
    app.add_option("--out", out, "Package to write (the engine data directory)")->required();
    app.add_option("--update-from", updateFrom, "Older package to compare against");
    app.add_option("--update-out", updateOut, "Update-server directory to write")
        ->needs(app.get_option("--update-from"));
    // Together with the needs() above, this makes the two update options valid only as a pair. It
    // has to follow both add_option calls, since get_option throws for a name not yet added.
    app.get_option("--update-from")->needs(app.get_option("--update-out"));
    app.add_option(
           "--runtime-lua", runtimeLua,
           "Start-up scripts of the binding layer to add (default: <prefix>/share/tavrin/lua "
           "beside the installed program, else the source tree's lua/)")
        ->capture_default_str();
    app.add_flag("-q,--quiet", quiet, "Print nothing but errors");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help arrives here as an exception too; exit() prints the help and returns
        // 0 for it, or prints the error and returns nonzero.
        return app.exit(e);
    }

    if (std::string why = inputProblem(src, runtimeLua); !why.empty()) {
        std::cerr << "tavrin-pack: " << why << "\n";
        return 2;
    }
    // Quiet mode also makes this false, which switches off both the progress line and the line
    // break in the handler below.
    const bool terminal = stderrIsTerminal() && !quiet;
    if (!quiet)
        for (const std::string& old : earlierUpdates(out))
            std::fprintf(stderr,
                         "tavrin-pack: warning: %s holds hot updates of earlier runs; a desktop "
                         "client on this data directory reads them before the new bundles "
                         "(remove it for a clean install)\n",
                         old.c_str());
    pack::PackOptions options;
    options.source = src;
    options.out = out;
    options.runtimeLua = runtimeLua;
    // Without the update options both strings are still empty, and the empty paths tell
    // makePackage to write no update directory.
    options.updateFrom = updateFrom;
    options.updateOut = updateOut;
    if (terminal) {
        options.progress = [](std::size_t done, std::size_t total, const std::string& label) {
            // The carriage return and erase sequence redraw one line in place, so a short label
            // leaves no tail of a longer one. At the last file, such as [12/12], a line break
            // frees the line for the summary.
            std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", done, total, label.c_str());
            if (done == total) std::fputc('\n', stderr);
            std::fflush(stderr);
        };
    }
    if (!quiet) {
        options.warn = [terminal](const std::string& text) {
            // On a terminal the note first wipes the progress line it would otherwise be appended
            // to; redirected output gets no control codes.
            std::fprintf(stderr, "%stavrin-pack: note: %s\n", terminal ? "\r\033[K" : "",
                         text.c_str());
        };
    }
    try {
        pack::PackReport r = pack::makePackage(options);
        if (!quiet) {
            std::cout << "tavrin-pack: " << r.scriptFiles << " scripts in " << r.scriptBundles
                      << " script bundles, " << r.resources << " resources, " << r.files.size()
                      << " files in " << out << "\n";
            if (!updateOut.empty())
                std::cout << "tavrin-pack: " << r.changed.size() << " changed bundles in "
                          << updateOut << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        // Leaves a half-drawn progress line before the error is printed. The handler takes every
        // std::exception, so filesystem and memory errors end in exit code 1 just like a
        // PackError.
        if (terminal) std::fputc('\n', stderr);
        std::cerr << "tavrin-pack: " << e.what() << "\n";
        return 1;
    }
}

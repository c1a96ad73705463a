// Runs the real tavrin-client on a temporary editor tree of Lua files and collects its output.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace boot_test {

struct ClientResult {
    int status = -1;
    std::string out;  // what went to stdout, then (ClientTree runs) the lines scripts printed
    std::string err;  // the log lines and errors (ClientTree runs: without the printed lines)
    std::vector<std::string> outLines() const;
    std::vector<std::string> errLines() const;
    // Log lines equal to `line`.
    int countErr(const std::string& line) const;
};

// A temporary directory holding data/ (the engine data directory) with the binding layer's
// scripts in data/CodeScript/Lua/Runtime/, plus persistent and cache directories.
class ClientTree {
public:
    ClientTree();
    ~ClientTree();
    ClientTree(const ClientTree&) = delete;
    ClientTree& operator=(const ClientTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path dataDir() const { return root_ / "data"; }
    std::filesystem::path scriptDir() const { return root_ / "data/CodeScript/Lua"; }

    // Writes `text` to scriptDir()/name (directories made as needed).
    void script(const std::string& name, const std::string& text) const;
    void file(const std::filesystem::path& path, const std::string& text) const;

    // Runs the client with the tree's directories, `platform` and `args`, in `cwd` (the tree's
    // root when empty), with extra environment assignments such as "TZ=UTC0". Runs in fixed-step
    // mode unless `args` name a mode; printed lines are told apart by the log's source field.
    ClientResult run(const std::string& platform, const std::vector<std::string>& args = {},
                     const std::vector<std::string>& env = {},
                     const std::filesystem::path& cwd = {}) const;

    // Packs the game source tree `source` with tavrin-pack (`packBinary`) into the data
    // directory in place of the loose scripts, then runs the client on it as run() does. A
    // failed pack comes back as its own result (status and output).
    ClientResult runPacked(const std::string& packBinary, const std::filesystem::path& source,
                           const std::string& platform,
                           const std::vector<std::string>& args = {}) const;

private:
    std::filesystem::path root_;
};

// Runs any program with `args` in `cwd`; stdout and stderr are collected apart.
ClientResult runProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::filesystem::path& cwd);

// Runs the client binary with exactly `args` (no directories added).
ClientResult runClient(const std::vector<std::string>& args, const std::filesystem::path& cwd);

}  // namespace boot_test

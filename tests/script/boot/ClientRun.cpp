// Spawns tavrin-client with its output in files, so a test reads stdout and stderr apart.
#include "ClientRun.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

// Runs a program to its end and hands back its exit status, stdout and stderr as a ClientResult.
// Every start goes through spawnProgram, which sends the two streams to files and reads them back
// once the child is gone. ClientTree supplies the temporary directories and scripts; its run()
// adds the matching options and then sorts the log with splitPrinted, a step runClient leaves out.
// The capture files are reused, so runs that share a directory must follow one another.
extern char** environ;

namespace boot_test {

namespace fs = std::filesystem;

namespace {

// "a\n" gives one line and empty text none, while blank lines in between are kept.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ClientResult spawnProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env, const fs::path& cwd,
                          const fs::path& outDir) {
    fs::create_directories(outDir);
    const fs::path outFile = outDir / "stdout.txt", errFile = outDir / "stderr.txt";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // cargv points into argv's strings, so argv must be complete first and stay unchanged until
    // posix_spawn returns.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char*> cenv;
    for (auto& e : envStrings) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads stdin gets end of file at once and can't hang waiting for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in the order added: the opens come first, so relative capture paths resolve
    // against the parent's directory, where slurp looks for them too.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself; with no child started there is nothing to wait
    // for.
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ClientResult r;
    // Death by a signal is reported as shells do, 128 plus its number: SIGKILL (9) gives 137.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = slurp(outFile);
    r.err = slurp(errFile);
    return r;
}

bool has(const std::vector<std::string>& args, const char* option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

// The runs log with "--log-format source": a line a script printed names its script position,
// every other line "engine". Printed lines move to `out` (after what went to stdout); the
// others stay in `err` as the plain format writes them.
void splitPrinted(ClientResult& r) {
    std::string err, printed;
    for (const std::string& line : splitLines(r.err)) {
        // A log line has a one-letter level, as in "[I] text"; usage errors and other raw output
        // lack it and stay in err.
        const bool logged = line.size() > 4 && line[0] == '[' && line.compare(2, 2, "] ") == 0;
        if (!logged) {
            err += line + "\n";
            continue;
        }
        std::string rest = line.substr(4);
        if (rest.rfind("engine: ", 0) == 0) {
            // "[I] engine: run ended" becomes "[I] run ended"; 8 is the length of "engine: ".
            err += line.substr(0, 4) + rest.substr(8) + "\n";
            continue;
        }
        // The first ": " ends the position, since the colon before the line number has no space
        // after it: "UpdateEnter.lua:2: a: b" gives "a: b".
        std::size_t cut = rest.find(": ");
        printed += (cut == std::string::npos ? rest : rest.substr(cut + 2)) + "\n";
    }
    r.err = err;
    r.out += printed;
}

}  // namespace

std::vector<std::string> ClientResult::outLines() const {
    return splitLines(out);
}
std::vector<std::string> ClientResult::errLines() const {
    return splitLines(err);
}
int ClientResult::countErr(const std::string& line) const {
    int n = 0;
    for (const auto& l : errLines()) n += l == line;
    return n;
}

ClientTree::ClientTree() {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("tavrin-boot-" + std::to_string(rd()));
    // Makes root_ and the levels down to the script directory, which must exist before copy can
    // create Runtime in it.
    fs::create_directories(scriptDir());
    fs::copy(fs::path(TAVRIN_SOURCE_DIR) / "lua", scriptDir() / "Runtime",
             fs::copy_options::recursive);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
ClientTree::~ClientTree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void ClientTree::script(const std::string& name, const std::string& text) const {
    file(scriptDir() / name, text);
}

// Replaces a file that already exists, so a test can swap its script between runs.
void ClientTree::file(const fs::path& path, const std::string& text) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

ClientResult ClientTree::run(const std::string& platform, const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const fs::path& cwd) const {
    std::vector<std::string> all{"--data-dir",       dataDir().string(),
                                 "--persistent-dir", (root_ / "persistent").string(),
                                 "--cache-dir",      (root_ / "cache").string(),
                                 "--platform",       platform};
    // Script tests count frames and game time: exact game time unless a test picks a mode.
    if (!has(args, "--realtime") && !has(args, "--fixed-step")) all.push_back("--fixed-step");
    // splitPrinted relies on this source field to tell printed lines from the engine's.
    all.insert(all.end(), {"--log-format", "source"});
    all.insert(all.end(), args.begin(), args.end());
    ClientResult r =
        spawnProgram(TAVRIN_CLIENT_BINARY, all, env, cwd.empty() ? root_ : cwd, root_ / "run");
    splitPrinted(r);
    return r;
}

ClientResult runProgram(const std::string& program, const std::vector<std::string>& args,
                        const fs::path& cwd) {
    return spawnProgram(program, args, {}, cwd, cwd / "run");
}

ClientResult runClient(const std::vector<std::string>& args, const fs::path& cwd) {
    return runProgram(TAVRIN_CLIENT_BINARY, args, cwd);
}

ClientResult ClientTree::runPacked(const std::string& packBinary, const fs::path& source,
                                   const std::string& platform,
                                   const std::vector<std::string>& args) const {
    ClientResult pack = runProgram(packBinary,
                                   {source.string(), "--out", dataDir().string(), "--runtime-lua",
                                    (fs::path(TAVRIN_SOURCE_DIR) / "lua").string(), "--quiet"},
                                   root());
    if (pack.status != 0) return pack;
    // Comes after the status check, so a failed pack leaves the loose scripts, Runtime included,
    // in place.
    fs::remove_all(scriptDir());
    return run(platform, args);
}

}  // namespace boot_test

// tavrin-capture-check PICTURE CHECK...: checks a captured screen (see CaptureCheck.h for the
// forms of CHECK); exit 0 when all hold, 1 when some fail (one line each), 2 on bad use.
// tavrin-capture-check --cut PICTURE X,Y,W,H OUT.png writes a region as a golden picture.
#include <cstdio>
#include <string>

#include "CaptureCheck.h"

namespace {

// Returns the exit status 2, so a caller can report and leave in one statement.
int usage(const std::string& why) {
    std::fprintf(stderr,
                 "tavrin-capture-check: %s\nusage: tavrin-capture-check PICTURE CHECK...\n"
                 "       tavrin-capture-check --cut PICTURE X,Y,W,H OUT.png\n",
                 why.c_str());
    return 2;
}

int cutRegion(const std::string& from, const std::string& rect, const std::string& to) {
    engine::Image picture, part;
    capture_check::Rect area;
    std::string error;
    if (!capture_check::parseRect(rect, area)) return usage("bad region " + rect);
    if (!capture_check::readPng(from, picture, error)) return usage(error);
    if (!capture_check::cut(picture, area, part)) return usage(rect + " is outside " + from);
    auto png = part.encodePng(error);
    // The output file is opened after encoding has succeeded, so a failed encoding neither creates
    // it nor empties an existing one.
    std::FILE* out = png ? std::fopen(to.c_str(), "wb") : nullptr;
    const bool ok = out && std::fwrite(png->data(), 1, png->size(), out) == png->size();
    // Buffered bytes may reach the disk as late as fclose, so a full disk can show up here after
    // fwrite has reported success.
    if (out && std::fclose(out) != 0) return usage("cannot write " + to);
    return ok ? 0 : usage(png ? "cannot write " + to : error);
}

}  // namespace

int main(int argc, char** argv) {
    // A cut needs exactly its three arguments; with any other count "--cut" is taken as the name
    // of a picture.
    if (argc == 5 && std::string(argv[1]) == "--cut") return cutRegion(argv[2], argv[3], argv[4]);
    if (argc < 3) return usage("nothing to check");
    engine::Image picture;
    std::string error;
    if (!capture_check::readPng(argv[1], picture, error)) return usage(error);
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        capture_check::Check check;
        if (!capture_check::parseCheck(argv[i], check, error)) return usage(error);
        engine::Image golden;
        const bool haveGolden =
            !check.golden.empty() && capture_check::readPng(check.golden, golden, error);
        // A golden picture that cannot be read ends the run with status 2 instead of counting as a
        // failed check, and the checks after it are not made.
        if (!check.golden.empty() && !haveGolden) return usage(error);
        for (const std::string& line :
             capture_check::run(picture, check, haveGolden ? &golden : nullptr)) {
            // A failed check does not stop the loop, so one run reports the failures of all the
            // checks.
            std::printf("%s: %s\n", argv[1], line.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

// The decoder is made on first use (loading the model takes a second) and kept.
#include "platform/natives/SpeechRecognizer.h"

#include <pocketsphinx.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace natives {

namespace {
// Silence before and after the speech only costs time and invites inserted words.
std::vector<int16_t> trimSilence(const std::vector<int16_t>& in) {
    // Magnitudes up to 600 count as silence; 601 already marks speech.
    constexpr int kLoud = 600;
    constexpr std::size_t kMargin = 1600;  // 0.1 s
    std::size_t begin = 0, end = in.size();
    while (begin < end && std::abs(in[begin]) <= kLoud) ++begin;
    while (end > begin && std::abs(in[end - 1]) <= kLoud) --end;
    // Tested before subtracting because the indices are unsigned: 5000 becomes 3400, while 1000
    // becomes 0 instead of wrapping round.
    begin = begin > kMargin ? begin - kMargin : 0;
    // Input that is silent throughout is not emptied: with 16000 samples both indices meet at
    // 16000, and the last 1600 are kept.
    end = std::min(in.size(), end + kMargin);
    return {in.begin() + static_cast<std::ptrdiff_t>(begin),
            in.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Takes the text before the first blank of each line as the word. An unreadable dictionary gives
// an empty set, which grammarFile then reports as no known word.
std::set<std::string> dictionaryWords(const std::string& dictPath) {
    std::set<std::string> words;
    std::ifstream in(dictPath);
    std::string line;
    while (std::getline(in, line)) words.insert(line.substr(0, line.find(' ')));
    return words;
}
}  // namespace

SpeechRecognizer::SpeechRecognizer(SpeechRecognizerOptions options)
    : options_(std::move(options)) {}

SpeechRecognizer::~SpeechRecognizer() {
    if (decoder_) ps_free(decoder_);
    if (config_) cmd_ln_free_r(config_);
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    if (!grammarPath_.empty()) std::filesystem::remove(grammarPath_, ec);
}

// A grammar that takes any sequence of the vocabulary's words the dictionary knows.
std::string SpeechRecognizer::grammarFile(std::string& error) {
    std::ifstream in(options_.vocabularyFile);
    if (!in) {
        error = "cannot read the speech vocabulary " + options_.vocabularyFile;
        return {};
    }
    const std::set<std::string> known = dictionaryWords(options_.modelDir + "/cmudict-en-us.dict");
    std::set<std::string> words;
    for (std::string w; in >> w;) {
        // The cast to unsigned char matters: tolower is undefined for negative values, which
        // non-ASCII bytes can be.
        for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Words missing from the dictionary have no pronunciation to decode with, so they are left
        // out; the set also drops duplicates.
        if (known.count(w)) words.insert(w);
    }
    if (words.empty()) {
        error = "the speech vocabulary " + options_.vocabularyFile + " has no known English word";
        return {};
    }
    std::ostringstream g;
    g << "#JSGF V1.0;\ngrammar vocabulary;\npublic <utterance> = <word>+;\n<word> = ";
    bool first = true;
    // The words go and stop give "<word> = go | stop;".
    for (const std::string& w : words) g << (first ? "" : " | ") << w, first = false;
    g << ";\n";
    // The random number keeps recognisers running side by side from overwriting each other's
    // grammar.
    const auto path = std::filesystem::temp_directory_path() /
                      ("tavrin-vocabulary-" + std::to_string(std::random_device{}()) + ".gram");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // decoder reads it.
    std::ofstream(path) << g.str();
    return path.string();
}

// Runs under the lock taken by recognise. A failure leaves decoder_ null, so the next call tries
// again.
bool SpeechRecognizer::setUp(std::string& error) {
    if (decoder_) return true;
    const std::string& m = options_.modelDir;
    if (!std::filesystem::is_directory(m + "/en-us")) {
        error = "no English speech model in " + m;
        return false;
    }
    std::string grammar;
    if (!options_.vocabularyFile.empty()) {
        grammar = grammarFile(error);
        if (grammar.empty()) return false;
        grammarPath_ = grammar;
    }
    const std::string hmm = m + "/en-us", dict = m + "/cmudict-en-us.dict",
                      lm = m + "/en-us.lm.bin";
    // Exactly one of -lm and -jsgf is given, as the two are alternative search modes. The null
    // pointer ends the variable argument list.
    config_ =
        grammar.empty()
            ? cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                          dict.c_str(), "-logfn", "/dev/null", nullptr)
            : cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-jsgf", grammar.c_str(),
                          "-dict", dict.c_str(), "-logfn", "/dev/null", nullptr);
    if (config_) decoder_ = ps_init(config_);
    if (!decoder_) error = "the speech recogniser cannot load its model from " + m;
    return decoder_ != nullptr;
}

std::optional<std::string> SpeechRecognizer::recognise(const std::vector<int16_t>& samples,
                                                       std::string& error) {
    // Held through set-up and decoding, since all callers share one decoder and its current
    // utterance.
    std::lock_guard lock(mutex_);
    if (!setUp(error)) return std::nullopt;
    const std::vector<int16_t> speech = trimSilence(samples);
    if (ps_start_utt(decoder_) < 0) {
        error = "the speech recogniser cannot start";
        return std::nullopt;
    }
    // FALSE keeps the search on, and TRUE says that the samples are the whole utterance.
    ps_process_raw(decoder_, speech.data(), speech.size(), FALSE, TRUE);
    ps_end_utt(decoder_);
    int32 score = 0;
    const char* hyp = ps_get_hyp(decoder_, &score);
    // Copied while the lock is held, because the text belongs to the decoder. Hearing nothing
    // gives an empty string, unlike the nullopt of a failure.
    return std::string(hyp ? hyp : "");
}

}  // namespace natives

// English speech to text over an acoustic model, a pronouncing dictionary and either the
// model's language model or a vocabulary: a list of words any sequence of which may be said.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

namespace natives {

struct SpeechRecognizerOptions {
    std::string modelDir = "/usr/share/pocketsphinx/model/en-us";
    std::string vocabularyFile;  ///< words separated by blanks or lines; empty: the language model
};

class SpeechRecognizer {
public:
    explicit SpeechRecognizer(SpeechRecognizerOptions options);
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    // The words heard in 16 kHz mono samples (lower case, single spaces); none with `error`
    // set when the recogniser cannot be set up. Thread-safe (one decode at a time).
    std::optional<std::string> recognise(const std::vector<int16_t>& samples, std::string& error);

private:
    bool setUp(std::string& error);
    std::string grammarFile(std::string& error);

    SpeechRecognizerOptions options_;
    std::mutex mutex_;
    ps_decoder_s* decoder_ = nullptr;
    cmd_ln_s* config_ = nullptr;
    std::string grammarPath_;
};

}  // namespace natives

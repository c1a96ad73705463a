// Hand-built writer: the voice bridge fills a template per reply, many per frame at times.
#include "sdk/JsonText.h"

#include <nlohmann/json.hpp>

namespace sdk {

void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the test below
        // 0x20 and index kHex out of range; the unsigned copy prevents that.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

std::string jsonObject(
    std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    // Two braces, plus six per field for four quotes, a colon and a comma. One field a with value
    // b gives 2 + 1 + 1 + 6 = 10, one more than the text needs because the first field has no
    // comma.
    std::size_t size = 2;
    for (const auto& [key, value] : fields) size += key.size() + value.size() + 6;
    std::string out;
    out.reserve(size + 8);  // a few escapes fit without growing
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : fields) {
        if (!first) out.push_back(',');
        first = false;
        appendJsonString(out, key);
        out.push_back(':');
        appendJsonString(out, value);
    }
    out.push_back('}');
    return out;
}

std::optional<std::map<std::string, std::string>> readTextFields(
    const std::string& text, const std::vector<std::string_view>& keys) {
    // The last argument turns parse exceptions off; bad text yields a discarded value, which the
    // next line tests.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (std::string_view key : keys) {
        auto it = doc.find(key);
        // One unsuitable key rejects the whole text, so a caller holding a result can read each
        // requested key without testing for it.
        if (it == doc.end() || !it->is_string()) return std::nullopt;
        out.emplace(std::string(key), it->get<std::string>());
    }
    return out;
}

}  // namespace sdk

// A text asset: the raw bytes of an entry, also readable as UTF-8 text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Asset.h"

namespace engine {

class TextAsset : public Asset {
public:
    static constexpr AssetType kType = AssetType::text;

    explicit TextAsset(Bytes bytes) : Asset(kType), bytes_(std::move(bytes)) {}

    const Bytes& bytes() const { return bytes_; }
    // The bytes as text; no conversion is made, so a script source comes back unchanged.
    std::string_view text() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

    static std::unique_ptr<TextAsset> decode(Bytes bytes, std::string&) {
        return std::make_unique<TextAsset>(std::move(bytes));
    }
    Bytes encode() const { return bytes_; }

private:
    Bytes bytes_;
};

}  // namespace engine

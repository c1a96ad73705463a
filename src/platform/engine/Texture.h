// A texture asset: a PNG entry decoded to RGBA8.
#pragma once

#include <memory>

#include "platform/engine/Asset.h"
#include "platform/engine/Image.h"

namespace engine {

class Texture : public Asset {
public:
    static constexpr AssetType kType = AssetType::texture;

    explicit Texture(Image image) : Asset(kType), image_(std::move(image)) {}

    std::uint32_t width() const { return image_.width; }
    std::uint32_t height() const { return image_.height; }
    const Image& image() const { return image_; }
    Image& image() { return image_; }

    static std::unique_ptr<Texture> decode(Bytes bytes, std::string& error) {
        auto image = Image::decodePng(bytes.data(), bytes.size(), error);
        return image ? std::make_unique<Texture>(std::move(*image)) : nullptr;
    }
    // PNG bytes (empty plus a reason in `error` if the image cannot be encoded).
    Bytes encode(std::string& error) const {
        auto png = image_.encodePng(error);
        return png ? std::move(*png) : Bytes{};
    }

private:
    Image image_;
};

}  // namespace engine

// PNG encoding through libpng, writing into memory.
#include "platform/render/Png.h"

#include <png.h>

#include <cstdio>
#include <fstream>

namespace render {

namespace {

// Encodes 8-bit RGB or RGBA rows as a PNG in memory, and separately writes a byte vector to a
// file. encodePng gives libpng the address of its output vector, and appendBytes gets it back
// through the io pointer to add each piece as it is produced.
void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void flushNothing(png_structp) {}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const std::uint8_t* pixels, int width,
                                                   int height, int channels, std::string& error,
                                                   PngOptions options) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) {
        error = "png: nothing to encode";
        return std::nullopt;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Serves both failures: info is null in either case, and libpng accepts a null png here.
        png_destroy_write_struct(&png, nullptr);
        error = "png: out of memory";
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    // A starting guess of a quarter of the raw size plus 1024, which saves regrowth: 100 by 100
    // RGBA reserves 11024 bytes. The vector still grows if needed.
    out.reserve(std::size_t(width) * height * channels / 4 + 1024);
    // libpng reports errors by jumping back here, so this must stand before the calls that can
    // fail. The vector is declared above it, so the return destroys it normally.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "png: encoding failed";
        return std::nullopt;
    }
    png_set_write_fn(png, &out, &appendBytes, &flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, options.compression);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, options.filterUp ? PNG_FILTER_UP : PNG_FILTER_NONE);
    png_write_info(png, info);
    const std::size_t stride = std::size_t(width) * channels;
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + stride * std::size_t(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
               std::string& error) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot open '" + path + "' for writing";
        return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // Flushing before the check brings out errors, such as a full disk, that buffered writes would
    // hide.
    f.flush();
    if (!f) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace render

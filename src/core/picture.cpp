/*
 * Owns one tightly packed pixel buffer and keeps the two sides in step with it. Allocation happens
 * in the sized constructor alone; both copy operations go through it and so share its size check
 * and its errors. Moves hand the buffer over and leave the source 0 x 0.
 */
#include "picture.h"

#include "error.h"
#include "memory_trim.h"

#include <cstring>
#include <new>
#include <string>

namespace vistrel {

void Picture::checkSize(std::int64_t width, std::int64_t height) {
    // The sides are tested first, so the product is at most 2^32 and cannot overflow. 65536 x 4096
    // is exactly the limit and passes.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        throw Error("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels (at most " + std::to_string(kMaxSide) + " a side and " +
                    std::to_string(kMaxPixels / 1000000) + " megapixels)");
    }
}

Picture::Picture(int width, int height) {
    checkSize(width, height);
    const std::size_t bytes = std::size_t(width) * 3 * std::size_t(height);
    // With a zero side pixels_ stays null, so users of the buffer must check the size first.
    if (bytes > 0) {
        pixels_.reset(new (std::nothrow) std::uint8_t[bytes]);
        if (!pixels_)
            throw Error("Out of memory for a picture of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels");
        adviseHugePages(pixels_.get(), bytes);
    }
    width_ = width;
    height_ = height;
}

Picture::Picture(const Picture& other) : Picture(other.width_, other.height_) {
    if (other.byteSize() > 0)
        std::memcpy(pixels_.get(), other.pixels_.get(), other.byteSize());
}

Picture& Picture::operator=(const Picture& other) {
    if (this != &other) {
        // The copy is made before anything changes: if it throws, this picture keeps its pixels.
        Picture copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Picture::Picture(Picture&& other) noexcept
    : width_(other.width_), height_(other.height_), pixels_(std::move(other.pixels_)) {
    other.width_ = other.height_ = 0;
}

Picture& Picture::operator=(Picture&& other) noexcept {
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = std::move(other.pixels_);
    // On self-move the buffer survives, so the sides must too.
    if (&other != this)
        other.width_ = other.height_ = 0;
    return *this;
}

void Picture::fill(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::uint8_t* p = data();
    const std::size_t n = std::size_t(width_) * std::size_t(height_);
    for (std::size_t i = 0; i < n; ++i, p += 3) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    }
}

bool Picture::operator==(const Picture& other) const {
    if (width_ != other.width_ || height_ != other.height_)
        return false;
    return byteSize() == 0 || std::memcmp(pixels_.get(), other.pixels_.get(), byteSize()) == 0;
}

} // namespace vistrel

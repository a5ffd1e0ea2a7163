#pragma once
// A 24-bit picture: rows top to bottom, tightly packed, each pixel stored blue, green, red.
// Value semantics: a copy is a deep copy, a move takes the pixels over.
#include <cstddef>
#include <cstdint>
#include <memory>


namespace vistrel {

class Picture {
public:
    // Sides and pixel count a picture may have; a decoder refuses larger headers before it
    // allocates anything. 2^28 pixels are 768 MiB of pixel data.
    static constexpr int kMaxSide = 65536;
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

    Picture() = default;
    // A width x height picture with undefined content. Throws Error when the size is
    // negative or beyond the limits above, or when the memory cannot be had.
    Picture(int width, int height);
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    ~Picture() = default;

    // Throws Error with a readable message when a picture of this size cannot be held.
    static void checkSize(std::int64_t width, std::int64_t height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::size_t stride() const { return std::size_t(width_) * 3; }
    std::size_t byteSize() const { return stride() * std::size_t(height_); }

    std::uint8_t* data() { return pixels_.get(); }
    const std::uint8_t* data() const { return pixels_.get(); }
    std::uint8_t* row(int y) { return pixels_.get() + std::size_t(y) * stride(); }
    const std::uint8_t* row(int y) const { return pixels_.get() + std::size_t(y) * stride(); }
    // Pointer to pixel (x, y): [0] blue, [1] green, [2] red.
    std::uint8_t* at(int x, int y) { return row(y) + std::size_t(x) * 3; }
    const std::uint8_t* at(int x, int y) const { return row(y) + std::size_t(x) * 3; }

    void fill(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

    bool operator==(const Picture& other) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

} // namespace vistrel

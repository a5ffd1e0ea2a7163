#pragma once
// Fixed texts of the about box.
namespace vistrel::about_texts {
inline constexpr char kCaption[] = "About";
inline constexpr char kOk[] = "OK";
} // namespace vistrel::about_texts

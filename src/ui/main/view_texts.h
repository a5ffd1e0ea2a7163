#pragma once
// Fixed texts of the panes' split view.
namespace vistrel::view_texts {
inline constexpr char kMenuSplit[] = "Split view";
} // namespace vistrel::view_texts

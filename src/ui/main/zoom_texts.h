#pragma once
// Fixed texts of the panes' zoom: the View menu items and the zoom readout.
namespace vistrel::zoom_texts {
inline constexpr char kMenuZoomIn[] = "Zoom in";
inline constexpr char kMenuZoomOut[] = "Zoom out";
inline constexpr char kMenuActualSize[] = "Actual size";
inline constexpr char kMenuFit[] = "Zoom to fit";
// %1 is the factor in percent.
inline constexpr char kReadout[] = "%1%";
inline constexpr char kReadoutFit[] = "Fit %1%";
inline constexpr char kReadoutHint[] = "Zoom of both pictures (Ctrl + mouse wheel)";
} // namespace vistrel::zoom_texts

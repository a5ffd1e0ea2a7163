#pragma once
// Fixed texts of the about box.
namespace vistrel::about_texts {
inline constexpr char kCaption[] = "About";
inline constexpr char kOk[] = "OK";
inline constexpr char kVersionDesign[] = "v6.xx";
inline constexpr char kForceUpdateHint[] = "force update";
inline constexpr char kHiddenMessage[] = "Hidden message ;)\rv1 compiled : 08.jul.2004\rv6 compiled : 16.apr.2011";
} // namespace vistrel::about_texts

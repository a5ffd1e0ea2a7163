#pragma once
// Fixed texts of the batch windows.
namespace vistrel::batch_texts {
inline constexpr char kBatchCaption[] = "Multi Compress";
inline constexpr char kDirectoryCaption[] = "Directory select";
inline constexpr char kEffectCaption[] = "Effect";
inline constexpr char kFiles[] = "Files";
inline constexpr char kGo[] = "GO !";
inline constexpr char kOk[] = "OK";
} // namespace vistrel::batch_texts

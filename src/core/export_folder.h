#pragma once
// The default export folders. Their readers name a folder on drive C ("c:\picture export" in
// the options window, "C:\picture export" in the batch window, "C:\Picture export" after a
// reset); on Linux each stands for the same-named folder in the user's home. The mapping lives
// here only.
#include <QString>

namespace vistrel::paths {

// The readers' literal folders.
inline constexpr char kOptionsOutputDir[] = "c:\\picture export";
inline constexpr char kBatchOutputDir[] = "C:\\picture export";
inline constexpr char kResetOutputDir[] = "C:\\Picture export";

// The folder a drive-C literal stands for on this platform: the literal itself on Windows;
// elsewhere the home folder followed by the part after "c:\", with "/" for "\".
QString platformFolder(const char* driveCLiteral);

} // namespace vistrel::paths

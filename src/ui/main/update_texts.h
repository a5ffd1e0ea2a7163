#pragma once
// Fixed texts of the update check.
namespace vistrel::update_texts {
inline constexpr char kCurrentVersion[] = "current version: ";
inline constexpr char kAvailableVersion[] = "\ravailable version: ";
inline constexpr char kUpdateNow[] = "\r\rUpdate now?";
inline constexpr char kInstallNow[] =
    "Update downloaded.\rTo complete installation application will terminate and run installer.\rInstall now ?";
inline constexpr char kInfoFailed[] = "Error downloading update information!";
inline constexpr char kDownloadFailed[] = "Error downloading update!";
inline constexpr char kSignatureFailed[] =
    "The downloaded installer failed the signature check and was not started.";
// The answers of a check the user asked for.
inline constexpr char kNoUpdateAddress[] = "No update address is set, so there is nothing to check.";
inline constexpr char kUpToDate[] = "This is the current version.";
} // namespace vistrel::update_texts

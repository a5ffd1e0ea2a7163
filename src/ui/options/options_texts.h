/*
 * Holds the window's wording as inline constexpr arrays, so the sources that include it share one
 * definition of each; the options window turns them into QString as UTF-8 when it builds its
 * controls and asks its questions.
 */
#pragma once
// Fixed texts of the options window: captions and messages.

namespace vistrel::options_texts {

inline constexpr char kCaption[] = "Options";
inline constexpr char kEnvironment[] = "Environment";
inline constexpr char kProgressive[] =
    "Use always progressive compression type (incompatible with some photo frames)";
inline constexpr char kFullScreen[] = "Start always in full screen mode";
inline constexpr char kNoUpdateInfo[] = "Do not show software update information";
inline constexpr char kClasicView[] = "Clasic view";
inline constexpr char kAskQuit[] = "Ask to save a changed picture before quitting";
inline constexpr char kLivePreview[] = "Show the output while the quality slider moves";
inline constexpr char kOtherEncoders[] = "AVIF and JPEG XL";
inline constexpr char kAvifSpeed[] = "AVIF speed:";
// The numbers repeat the range that buildControls() gives the spin box, 0 to 10, so the two have
// to change together.
inline constexpr char kAvifSpeedHint[] = "0 is the slowest and gives the smallest files, 10 the fastest (default 6)";
inline constexpr char kJxlEffort[] = "JPEG XL effort:";
// The scale runs against the AVIF one: here a higher number is slower, there it is faster.
inline constexpr char kJxlEffortHint[] = "1 is the fastest, 9 the slowest and gives the smallest files (default 7)";
inline constexpr char kLanguage[] = "Language:";
inline constexpr char kCredit[] = "translated by Ostrik";
inline constexpr char kSendTo[] = "Add \"send to\" link";
inline constexpr char kCopyrightSetup[] = "Copyright text setup";
inline constexpr char kDirectories[] = "Directory settings";
inline constexpr char kEncoder[] = "JPEG encoder";
// Entropy coding loses nothing, so tables fitted to the picture change only the file's size.
inline constexpr char kOptimize[] = "Optimized tables (smaller baseline files, the same picture)";
inline constexpr char kSubsampling[] = "Chroma subsampling:";
inline constexpr char kBestSubsampling[] = "Fit to size tries every subsampling";
inline constexpr char kBestSubsamplingHint[] =
    "Fit to size keeps the subsampling whose file looks closest to the picture within the size";
// For 16 by 16 pixels each colour channel keeps 8 by 8 samples at 4:2:0, 8 by 16 at 4:2:2 and all
// 16 by 16 at 4:4:4.
inline constexpr char kSubsamplingHint[] =
    "4:2:0 suits photographs; 4:2:2 and 4:4:4 keep colour edges of graphics and red text sharp, in larger files";

// The three folder captions serve twice, as group titles and as titles of the folder dialogs.
inline constexpr char kTempDirectory[] = "Temp directory";
inline constexpr char kOutputDirectory[] = "Default output directory";
inline constexpr char kPluginsDirectory[] = "Plugins directory";
inline constexpr char kOk[] = "Ok";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kReset[] = "Reset to default settings";

inline constexpr char kResetQuestion[] = "Reset all settings to default?";
// Shown once the settings are already deleted, just before the window closes.
inline constexpr char kResetClosing[] = "Application will close to perform cleanup.";
inline constexpr char kDone[] = "Done.";

// The folder beside the program that the temp directory defaults to.
inline constexpr char kTempFolder[] = "temp";

} // namespace vistrel::options_texts

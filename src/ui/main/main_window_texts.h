/*
 * Gathers the wording of the editor window as compile-time constants, so the code that builds
 * controls and messages holds no literals of its own. The users shown turn them into QString with
 * fromUtf8, and the numbered markers such as %1 are filled with arg() where a message is shown.
 * Some texts do not go straight to the screen: buildQualityTools puts them into named TextEntry
 * objects and entryText reads them back, so the constant is the starting text of that entry. A
 * marker's number is a contract with the calling code: the words around it may change, its meaning
 * may not.
 */
#pragma once
// Fixed texts of the editor window: captions, menu items, messages.
#include "core/program_texts.h"

namespace vistrel::main_texts {

// A pointer to the program's name and not an array like the others, so sizeof gives the size of a
// pointer here and not the length of the text.
inline constexpr const char* kCaption = texts::kProgramName;

inline constexpr char kVersionDesign[] = "v6.xx";

// Toolbar
inline constexpr char kOpen[] = "Open picture(s)";
// The toolbar and the menu have separate constants even where the words agree, as with kMenuSave,
// so one can be reworded without the other.
inline constexpr char kSave[] = "Save";
inline constexpr char kUndo[] = "Undo";
inline constexpr char kEffects[] = "Effects";
inline constexpr char kResize[] = "Resize";
inline constexpr char kGraph[] = "Compression graph";
inline constexpr char kMulti[] = "Multi compress & upload";

// Hints of the toolbar buttons
inline constexpr char kOpenHint[] = "Open a picture; several pictures go to Multi compress";
// The promise about the typed extension is kept by the formatChosen connection in buildParts,
// which moves the format chooser to the format asked for by name.
inline constexpr char kSaveHint[] = "Save the compressed output (the extension typed chooses the format)";
inline constexpr char kUndoHint[] = "Back to the picture before the last change";
inline constexpr char kEffectsHint[] = "Apply an effect to the picture";
inline constexpr char kResizeHint[] = "Change the picture's size";
inline constexpr char kGraphHint[] = "Output size at every quality";
inline constexpr char kMultiHint[] = "Compress many pictures or folders at once";
// The page is the maker's web address with kDonationPath put directly behind it, which is why that
// path begins with a slash.
inline constexpr char kDonateHint[] = "Support the program (opens the web page)";

// Hints of the readouts
inline constexpr char kInputSizeHint[] = "Size of the input file in KB";
// Names a colour that displayColour produces for SizeColour::Red; if that colour changes, this
// wording has to follow.
inline constexpr char kOutputSizeHint[] = "Size of the compressed output in KB (red: larger than the input)";
inline constexpr char kResolutionHint[] = "Picture size in pixels; click to resize";
inline constexpr char kQualityHint[] = "Quality of the output, set with the slider";
// The figure grows as the output shrinks: 2000 KB in and 500 KB out is 4 times smaller.
inline constexpr char kRatioHint[] = "How many times smaller the output is than the input";
inline constexpr char kDifferenceHint[] = "How much the output differs from the input";

// Panes and bars
inline constexpr char kInputPicture[] = "Input picture";
inline constexpr char kOutputPicture[] = "Output picture";
inline constexpr char kPreview[] = "Preview";
inline constexpr char kKb[] = "Kb";
inline constexpr char kNA[] = "N/A";
inline constexpr char kGpsHint[] = "GPS info";
inline constexpr char kExifHint[] = "EXIF info";
inline constexpr char kToggleHint[] = "Right click to toggle preview";
inline constexpr char kSaveAllTexts[] = "Save all texts";
inline constexpr char kLoadAllTexts[] = "Load all texts";
inline constexpr char kSelectLanguage[] = "Select language menu";
inline constexpr char kBusy[] = "Compression in progress . . . .";

// Menus
inline constexpr char kMenuFile[] = "File";
inline constexpr char kMenuOpen[] = "Open";
inline constexpr char kMenuSave[] = "Save";
inline constexpr char kMenuExport[] = "Export";
inline constexpr char kMenuBmp[] = "BMP";
inline constexpr char kMenuPng[] = "PNG";
inline constexpr char kMenuOptions[] = "Options";
inline constexpr char kMenuLast[] = "Last opened picture";
inline constexpr char kMenuExit[] = "Exit";
inline constexpr char kMenuEdit[] = "Edit";
inline constexpr char kMenuUndo[] = "Undo";
inline constexpr char kMenuCopy[] = "Copy";
inline constexpr char kMenuPaste[] = "Paste";
inline constexpr char kMenuView[] = "View";
inline constexpr char kMenuTools[] = "Tools";
inline constexpr char kMenuMulti[] = "Multi compress";
inline constexpr char kMenuResize[] = "Resize";
inline constexpr char kMenuGraph[] = "Compression graph";
inline constexpr char kMenuCopyright[] = "Copyright";
inline constexpr char kMenuAddToPicture[] = "Add to picture";
inline constexpr char kMenuSetup[] = "Setup";
inline constexpr char kMenuExif[] = "EXIF info";
inline constexpr char kMenuGps[] = "GPS info";
inline constexpr char kMenuEffects[] = "Effects";
inline constexpr char kMenuLanguage[] = "Language";
inline constexpr char kMenuAbout[] = "About";
inline constexpr char kMenuCheckUpdates[] = "Check for updates";

// Dialogs and messages
inline constexpr char kFileMissing[] = "file does not exist anymore";
// Asked by Timer1Timer only while the "sendto" setting is false and no packaged entry is
// installed. Yes and no both store true, so the question is not repeated. If writing the entry
// throws, the setting stays false and the next start asks again. The \r separates the two lines of
// the message.
inline constexpr char kSendToQuestion[] =
    "Create \"send to\" shortcut for VSTL6?\r(this can be done later in options menu)";
// The suffix carries its dot, and each suffix belongs to the filter next to it, so the two must
// change together.
inline constexpr char kSaveSuffix[] = ".jpg";
// Label and pattern are separated by a bar. Qt's own file dialogs expect "JPG (*.jpg)", so the
// text needs converting before it could serve as a filter there.
inline constexpr char kSaveFilter[] = "JPG|*.jpg";
inline constexpr char kBmpSuffix[] = ".bmp";
inline constexpr char kBmpFilter[] = "BMP|*.bmp";
inline constexpr char kPngSuffix[] = ".png";
inline constexpr char kPngFilter[] = "PNG|*.png";
// A pasted picture's window title ("Vistrel 6" is put after it) and the name Save proposes for it.
inline constexpr char kPastedTitle[] = "Pasted picture %1x%2";
// Has no extension, while the suffixes above bring their own dot: "pasted" and ".png" join to
// "pasted.png".
inline constexpr char kPastedName[] = "pasted";
// Asked when the name written is not the one chosen in the dialog (an extension was added).
inline constexpr char kReplaceQuestion[] = "%1 already exists.\rDo you want to replace it?";
// Asked when the window closes after a change that was not saved.
inline constexpr char kQuitQuestion[] =
    "The picture was changed and the change is not saved.\rSave it before quitting?";

// The output format chooser beside the quality slider; its items are the formats' own names
// (the format table's labels, format_registry.h).
inline constexpr char kFormatLabel[] = "Format:";
inline constexpr char kFormatHint[] = "The format the output is compressed to";
inline constexpr char kBestFormat[] = "Best in fit";
// Lists the formats by name, so the text must be kept in step with the formats the search really
// tries.
inline constexpr char kBestFormatHint[] =
    "Fit to size also chooses the format: of JPEG, WebP and AVIF the file that looks closest to the picture";

// Amount and resize panels
inline constexpr char kEffectAmount[] = "Effect amount";
inline constexpr char kAutoPreview[] = "Auto preview";
inline constexpr char kApply[] = "Apply";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kResizeX[] = "X:";
inline constexpr char kResizeY[] = "Y:";
inline constexpr char kKeepAspect[] = "Keep aspect ratio";
inline constexpr char kSharpReduction[] = "Sharp reduction";
inline constexpr char kSharpReductionHint[] = "A finer filter: no false patterns from fine detail, slightly slower";
inline constexpr char kAspectToX[] = "Aspect ratio to X";
inline constexpr char kAspectToY[] = "Aspect ratio to Y";
// The limit is written out in the text and not filled in, so a changed limit needs a changed text.
// As worded, 5 is still accepted and 4 is not.
inline constexpr char kUnderFive[] = "Value X or Y can't be under 5 pixels !";

// The donation page, under the maker's web address.
inline constexpr char kDonationPath[] = "/donate.html";

// Compression graph panel
inline constexpr char kChartTitle[] = "Compression size / quality graph";
inline constexpr char kQualityAxis[] = "Quality %";
inline constexpr char kSizeAxis[] = "File size in KB";
// SSIM and score each have their own axis title, view name and hint; a further measure would need
// the same set.
inline constexpr char kSsimAxis[] = "SSIM";
inline constexpr char kSsimView[] = "Size / SSIM";
inline constexpr char kSsimViewHint[] = "Plot the sizes against SSIM, where the formats compare fairly";
inline constexpr char kScoreAxis[] = "Score";
inline constexpr char kScoreView[] = "Size / Score";
inline constexpr char kScoreViewHint[] =
    "Plot the sizes against the perceptual score (SSIMULACRA 2), colour included: the fairest comparison of the "
    "formats";
// Takes four values in the order format, quality, size, score, for example "WebP quality 80: 120
// KB, score 75".
inline constexpr char kFormatPointScoreTip[] = "%1 quality %2: %3 KB, score %4";
inline constexpr char kCalc[] = "Calc";
inline constexpr char kAbort[] = "Abort";
inline constexpr char kAbortedByUser[] = "Aborted by user.";
// The numbering differs from the tips that name a format: %1 is the quality here but the format
// there, so the arguments cannot be carried over unchanged.
inline constexpr char kPointTip[] = "Quality %1: %2 KB";
// Takes its values in the same order as kFormatPointScoreTip; only the measure in last place
// differs.
inline constexpr char kFormatPointTip[] = "%1 quality %2: %3 KB, SSIM %4";

// Fit to size, difference map, SSIM readout
inline constexpr char kMenuFitToSize[] = "Fit to size...";
// Becomes the TextEntry named "FitTitle", which Fittosize1Click looks up by that name. A name that
// does not match yields an empty title, not an error.
inline constexpr char kFitTitle[] = "Fit to size";
// The answer is in units of 1024 bytes: 200 means a limit of 204800 bytes. The dialog accepts 1 to
// 2097152 KB, which is 2 GiB.
inline constexpr char kFitPrompt[] = "Largest output size in KB:";
// %1 is the smallest size reached and %2 the limit asked for. The size is rounded up, so 204801
// bytes against a limit of 200 KB reads 201 and not a puzzling 200. The slider has already been
// set when the message appears.
inline constexpr char kFitUnreachable[] = "Even quality 1 gives %1 KB, more than %2 KB. Quality 1 is set.";
inline constexpr char kMenuReachScore[] = "Reach score...";
inline constexpr char kReachTitle[] = "Reach score";
// The score is a lower bound, where Fit to size asks for an upper one. That is why the message for
// an unreachable score speaks of quality 100 and the one for an unreachable size of quality 1.
inline constexpr char kReachPrompt[] =
    "Smallest perceptual score (SSIMULACRA 2): 90 visually lossless, 80 very high, 70 high, 50 medium:";
inline constexpr char kReachUnreachable[] = "Even quality 100 scores %1, less than %2. Quality 100 is set.";
// The text of the one action behind both the View menu item and the button in the output pane's
// caption bar, so a longer wording also widens that button.
inline constexpr char kMenuDifferenceMap[] = "Difference map";
inline constexpr char kMenuScoreMap[] = "Map of the score";
inline constexpr char kScoreMapHint[] =
    "The difference map shows where the perceptual score is lost (white: the lowest local score) instead of "
    "the pixel difference";
inline constexpr char kDifferenceMapHint[] =
    "Where the output differs from the input: black is equal, white is the largest difference "
    "on the scale";
// White is a threshold and not the maximum: with %1 at 32, a pixel that differs by 40 looks as
// white as one that differs by 90. %2 tells how far the differences really go.
inline constexpr char kLegendHint[] =
    "Difference per pixel (largest of the three channels, 0-255): white from %1 up; largest anywhere: %2";
// Luma only, so a change in colour alone hardly moves this value; the perceptual score described
// next includes colour.
inline constexpr char kSsimHint[] = "Structural similarity (SSIM) of the output with the input, on luma: 1 is "
                                    "identical";
// The steps from 90 to 50 repeat those in kReachPrompt and should stay equal to them; the step at
// 30 is given only here.
inline constexpr char kScoreHint[] =
    "Perceptual score (SSIMULACRA 2) of the output with the input, colour included: 90 visually lossless, "
    "80 very high, 70 high, 50 medium, 30 low quality";

// EXIF indicator and GPS view
inline constexpr char kExifPresent[] = "EXIF ";
inline constexpr char kGpsLocation[] = "GPS Location";
inline constexpr char kCloseX[] = "X";
// In place of the map when its page cannot be loaded or the position is not to be sent.
inline constexpr char kMapFallback[] = "The map cannot be shown: %1\n\nPosition: %2";
// This and the next text are reasons that fit into %1 of kMapFallback, which explains the small
// first letter and the missing full stop: "The map cannot be shown: the map page could not be
// loaded".
inline constexpr char kMapNotLoaded[] = "the map page could not be loaded";
// The reason for the case where kMapConsent was not agreed to; the position itself can still be
// shown through %2 of kMapFallback.
inline constexpr char kMapNotSent[] = "the position was not sent to the map site";
// Asked once before a position leaves the computer; %1 is the map site's address.
inline constexpr char kMapConsent[] =
    "To show the map, the picture's GPS position is sent to %1.\rSend the position to this site?";
// The EXIF information's buttons for a picture with a position.
inline constexpr char kCopyPosition[] = "Copy position";
inline constexpr char kOpenInBrowser[] = "Open in browser";

} // namespace vistrel::main_texts

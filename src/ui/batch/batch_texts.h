/*
 * Holds captions, hints and messages as compile-time constants, so that the windows name a
 * constant instead of repeating a string. TForm2 turns the bytes into a QString through its text()
 * helper. Some messages hold markers such as %1 that are to be filled with numbers, and the button
 * arrays are read by position, so their order is part of their meaning.
 */
#pragma once
// Fixed texts of the batch windows (UTF-8).
namespace vistrel::batch_texts {
inline constexpr char kBatchCaption[] = "Multi Compress";
inline constexpr char kDirectoryCaption[] = "Directory select";
inline constexpr char kDirectoryLoading[] = "Loading file list, please wait ...";
inline constexpr char kEffectCaption[] = "Effect";

// Batch window.
inline constexpr char kOpenFiles[] = "Open files";
inline constexpr char kSelectDirs[] = "Select dirs";
inline constexpr char kFiles[] = "Files";
inline constexpr char kGo[] = "GO !";
inline constexpr char kQualityGroup[] = "Output quality";
inline constexpr char kResizeGroup[] = "Picture resize";
inline constexpr char kEnableResize[] = "Enable resize";
inline constexpr char kX[] = "X:";
inline constexpr char kY[] = "Y:";
inline constexpr char kKeepAspect[] = "Keep aspect ratio";
// The side named is the one the user sets: choosing this leaves only the X field open in TForm2,
// the next one only the Y field, and kLimitMaxSide opens both.
inline constexpr char kAspectToX[] = "Aspect ratio to X";
inline constexpr char kAspectToY[] = "Aspect ratio to Y";
inline constexpr char kLimitMaxSide[] = "Limit max side size";
inline constexpr char kCopyrightGroup[] = "Copyright text";
inline constexpr char kAddCopyright[] = "Add copyright";
inline constexpr char kSetup[] = "Setup";
inline constexpr char kAdjustmentsGroup[] = "Image adjustments";
inline constexpr char kAddEffect[] = "Add effect";
// For the list of effects. The file list has its own constant, kRemoveFiles, though both read the
// same.
inline constexpr char kRemove[] = "Remove";
inline constexpr char kExportGroup[] = "Export directory";
// Fills the field only while the window is built. TForm2::formShow puts the folder from the
// settings in its place, and as the field's change signal is not connected yet at that time, this
// text is not stored.
inline constexpr char kExportDesignText[] = "C:\\VSTL export";
inline constexpr char kBrowse[] = "...";
inline constexpr char kOpenExportAfter[] = "Open export directory after done";
inline constexpr char kOpenExportHint[] = "Open the export directory";
// Reads on into the number field beside it, as in "Copy JPEG files saving less than 5 %".
inline constexpr char kMinSaving[] = "Copy JPEG files saving less than";
inline constexpr char kSharpReduction[] = "Sharp reduction";
inline constexpr char kSharpReductionHint[] = "A finer filter: no false patterns from fine detail, slightly slower";
// How the JPEG files are written.
inline constexpr char kProgressive[] = "Progressive";
// Like the progressive and chroma choices this concerns JPEG alone; showFormatControls disables
// the control for other formats.
inline constexpr char kOptimize[] = "Optimized tables";
inline constexpr char kOptimizeHint[] = "Smaller baseline files with the same picture";
inline constexpr char kSubsampling[] = "Chroma:";
inline constexpr char kSubsamplingHint[] =
    "Chroma subsampling: 4:2:0 suits photographs; 4:2:2 and 4:4:4 keep colour edges of graphics and red text sharp";
// The outputs' format, beside the quality.
inline constexpr char kFormat[] = "Format:";
inline constexpr char kFormatHint[] = "The format the outputs are compressed to";
// Title of the folder picker that sDirectoryEdit1Browse opens; kExportGroup, with the same words,
// heads the group box.
inline constexpr char kPickExportFolder[] = "Export directory";
// The file list, its buttons and the estimate.
inline constexpr char kColumnName[] = "Name";
inline constexpr char kColumnFolder[] = "Folder";
inline constexpr char kColumnSize[] = "Size";
// Shown in the size column when BatchFileModel::sizeOf answers -1.
inline constexpr char kSizeUnknown[] = "?";
inline constexpr char kRemoveFiles[] = "Remove";
inline constexpr char kRemoveFilesHint[] = "Remove the selected files from the list";
inline constexpr char kClearFiles[] = "Clear";
inline constexpr char kClearFilesHint[] = "Empty the file list";
inline constexpr char kEstimate[] = "Estimate";
inline constexpr char kEstimateHint[] = "Convert a few files of the list to estimate the total output size";
// updateCount returns to this text after each change of the file list, since an estimate holds
// only for the list it was made from.
inline constexpr char kEstimateNone[] = "Output size: not estimated";
inline constexpr char kEstimating[] = "Estimating the output size . . .";
// %1 the estimate in KB, %2 the files converted for it, %3 the files of the list.
inline constexpr char kEstimateResult[] = "Output size: about %1 KB (estimated from %2 of %3 files)";
inline constexpr char kEstimateFailed[] = "Output size: no estimate, the sample files could not be converted";
// Folders chosen while the list holds files.
inline constexpr char kAddOrReplace[] = "The file list holds %1 files. Add the %2 files found in the folders, or replace the list with them?";
// The position is the answer: TForm2::takeSearchResult reads 0 as add, 1 as replace and anything
// else as cancel, so a new order here would change what the buttons do.
inline constexpr const char* kAddOrReplaceButtons[] = {"Add", "Replace", "Cancel"};
// Outputs that exist before a run.
inline constexpr char kOutputsExist[] = "%1 of the %2 output files exist already in the export directory.";
// "Replace" has position 0 here but 1 in kAddOrReplaceButtons, so the answers to the two questions
// cannot share one test.
inline constexpr const char* kOutputsExistButtons[] = {"Replace", "Skip existing", "Cancel"};
inline constexpr char kKeepDates[] = "Keep the files' dates";
inline constexpr char kKeepDatesHint[] = "The outputs get the modification time of their originals";
inline constexpr char kSuffix[] = "Name suffix:";
inline constexpr char kSuffixHint[] = "Added to every output's name as name-suffix.jpg, so outputs can lie beside their originals";
inline constexpr char kSuffixRefused[] = "The name suffix is part of a file name and cannot hold \"/\".";
// Ends in a line break, so whatever is appended starts on a line of its own.
inline constexpr char kExportFolderTooLong[] =
    "The export directory's path is longer than the system allows for a file in it:\r\n";

// Progress panel.
inline constexpr char kStatusGroup[] = "Status:";
inline constexpr char kStatusInitial[] = "....";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kInputSize[] = "Input size (all files)";
inline constexpr char kOutputSize[] = "Output size (all files)";
inline constexpr char kProgressInitial[] = "Progress:";
inline constexpr char kRatioInitial[] = "Total compression ratio:";
inline constexpr char kElapsedInitial[] = "00 sec.";

// Directory selection window.
inline constexpr char kAddFolderHint[] = "Add a folder";
inline constexpr char kRemoveFolderHint[] = "Remove the selected folder";
inline constexpr char kOk[] = "OK";
inline constexpr char kPickFolder[] = "Select a folder";

// Effect chooser.
inline constexpr char kEffectName[] = "Effect name:";
inline constexpr char kAmount[] = "Amount: ";
inline constexpr char kChooserOk[] = "Ok";
inline constexpr char kChooserCancel[] = "Cancel";

// Window tags of the two small windows in the control registry.
inline constexpr char kDirectoryTag[] = "[F7]";
inline constexpr char kEffectTag[] = "[F8]";
} // namespace vistrel::batch_texts

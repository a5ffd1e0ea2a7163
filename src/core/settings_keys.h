#pragma once
// Every key of the settings store, declared once with its value type and the default most of
// its readers use. SettingsStore::read(key) gives that default for an absent key; a reader
// whose default differs passes its own (read(key, readerDefault)).
#include "core/decode_limit.h"
#include "core/update_defaults.h"

namespace vistrel::keys {

inline constexpr char kSection[] = "VSTL6";

enum class Type { Text, Integer, Boolean };

// The key types; their names are read through `name`.
struct TextKey {
    const char* name;
    const char* fallback; // UTF-8
};
struct IntKey {
    const char* name;
    int fallback;
};
struct BoolKey {
    const char* name;
    bool fallback;
};

// Named defaults, used by the keys below and by code that needs the same value without a key.
inline constexpr int kDefaultQuality = 74;      // the editor's JPEG quality
inline constexpr int kDefaultMinSaving = 10;    // percent
inline constexpr int kDefaultBatchQuality = 76; // the batch's JPEG quality
inline constexpr char kDefaultCopyrightText[] = "By Ostrik";
inline constexpr int kCopyrightUpLeft = 1;   // "cpos": stamp in the upper left corner
inline constexpr int kCopyrightDownLeft = 2; // "cpos": stamp in the lower left corner
inline constexpr int kDefaultCopyrightPosition = kCopyrightUpLeft;
inline constexpr int kDefaultCopyrightFontSize = 8;   // points
inline constexpr int kDefaultCopyrightFontColour = 0; // 0x00BBGGRR: black
inline constexpr char kDefaultLanguage[] = "English";
inline constexpr int kDefaultBatchWidth = 1280;
inline constexpr int kDefaultBatchHeight = 1024;
inline constexpr int kDefaultFitSizeKb = 200;
inline constexpr int kDefaultReachScore = 80; // "very high" on the score's scale

// Editor and program.
inline constexpr TextKey tempdir{"tempdir", ""}; // empty: "temp" in the program folder
inline constexpr TextKey last{"last", ""};       // the main window shows its "N/A" caption instead
inline constexpr IntKey q{"q", kDefaultQuality};
inline constexpr BoolKey progressive{"progressive", true};
// The editor's JPEG encoder beside "progressive": optimized Huffman tables for baseline files,
// and the chroma subsampling as 420, 422 or 444 (anything else reads as 420).
inline constexpr BoolKey optimize{"optimize", false};
inline constexpr IntKey subsampling{"subsampling", 420};
// "Fit to size" searches every subsampling and keeps (and stores in "subsampling") the one whose
// file looks best within the size.
inline constexpr BoolKey bestsubsampling{"bestsubsampling", false};
// The resize panel's "Sharp reduction": the Lanczos-3 resample instead of the bilinear one.
inline constexpr BoolKey sharp{"sharp", false};
inline constexpr BoolKey clasic{"clasic", true};
inline constexpr BoolKey fs{"fs", false};
inline constexpr BoolKey previewing{"previewing", true};
inline constexpr BoolKey aspect{"aspect", false};
inline constexpr BoolKey aspectt{"aspectt", false}; // "Aspect ratio to X" reads it with true
inline constexpr TextKey lang{"lang", kDefaultLanguage};
inline constexpr BoolKey sendto{"sendto", false};
inline constexpr BoolKey prompt{"prompt", false};
// The web map the GPS view asks for a position: a service that answers "/maps?q=".
inline constexpr TextKey mapurl{"mapurl", "https://maps.google.com"};
// The user agreed that the GPS view sends the picture's position to the web map above.
inline constexpr BoolKey mapconsent{"mapconsent", false};
// The folder Save and the exports last wrote into; empty: beside the opened picture.
inline constexpr TextKey savedir{"savedir", ""};
// Quitting after a change that was not saved asks whether to save it first.
inline constexpr BoolKey askquit{"askquit", true};
// The size "Fit to size" last aimed at, in KB of 1024 bytes.
inline constexpr IntKey fitkb{"fitkb", kDefaultFitSizeKb};
inline constexpr IntKey fitscore{"fitscore", kDefaultReachScore}; // "Reach score": the last score asked for
inline constexpr BoolKey scoremap{"scoremap", false}; // the difference map shows where the score is lost
// What outputs keep of a photo's metadata: 0 all, 1 all but the GPS position, 2 only the colour
// profile, 3 nothing (see MetaKeep).
inline constexpr IntKey meta{"meta", 0};
// Loads convert the pixels from the embedded colour profile to sRGB (and outputs carry no profile).
inline constexpr BoolKey srgb{"srgb", false};
// The editor's output format: 0 JPEG, 1 WebP, 2 AVIF (see EncodeFormat); others read as JPEG.
inline constexpr IntKey fmt{"fmt", 0};
// "Fit to size" chooses the format too: among JPEG, WebP and AVIF the file within the size that
// looks closest to the picture, which then becomes the editor's format.
inline constexpr BoolKey fitbest{"fitbest", false};
// The output pane follows every quality change with the region it shows, encoded on its own,
// before the whole probe lands.
inline constexpr BoolKey livepreview{"livepreview", true};
// How hard the AV1 and JPEG XL encoders work for the editor: slower settings give smaller files.
inline constexpr IntKey avifspeed{"avifspeed", 6}; // 0 (slowest, smallest) .. 10
inline constexpr IntKey jxleffort{"jxleffort", 7}; // 1 (fastest) .. 9
// One pane with the input left and the output right of a divider, and where the divider stands
// (per mille of the pane's width).
inline constexpr BoolKey splitview{"splitview", false};
inline constexpr IntKey splitpos{"splitpos", 500};
// The panes' zoom: 0 fits a picture larger than the pane (never enlarging), otherwise a fixed
// factor in percent. The last one chosen stays.
inline constexpr IntKey zoom{"zoom", 0};
// The editor window's place and size (QWidget::saveGeometry, base64) and whether it was
// maximised when it closed.
inline constexpr TextKey geometry{"geometry", ""};
inline constexpr BoolKey maximized{"maximized", false};

// Copyright stamp.
inline constexpr TextKey cptext{"cptext", kDefaultCopyrightText};
inline constexpr TextKey fname{"fname", ""}; // empty: the preview keeps its face
inline constexpr IntKey fsize{"fsize", kDefaultCopyrightFontSize};
inline constexpr IntKey fcolor{"fcolor", kDefaultCopyrightFontColour};
inline constexpr BoolKey autocolor{"autocolor", false};
inline constexpr IntKey cpos{"cpos", kDefaultCopyrightPosition};

// Batch.
inline constexpr IntKey qM{"qM", kDefaultBatchQuality};
inline constexpr BoolKey resizeactive{"resizeactive", false};
inline constexpr BoolKey ratio{"ratio", false};
inline constexpr IntKey dx{"dx", kDefaultBatchWidth};
inline constexpr IntKey dy{"dy", kDefaultBatchHeight};
inline constexpr BoolKey cpr{"cpr", false};
inline constexpr BoolKey openexport{"openexport", true};
// The batch's JPEG encoder: progressive or baseline, optimized tables, chroma subsampling.
inline constexpr BoolKey progressiveM{"progressiveM", false};
inline constexpr BoolKey optimizeM{"optimizeM", false};
inline constexpr IntKey subsamplingM{"subsamplingM", 420};
// The batch's output format: 0 JPEG, 1 WebP, 2 AVIF (see EncodeFormat); others read as JPEG.
inline constexpr IntKey fmtM{"fmtM", 0};
// The batch's "Sharp reduction".
inline constexpr BoolKey sharpM{"sharpM", false};
// A JPEG file whose batch output would not be at least "minsaving" percent smaller is copied
// unchanged, when "minsavingon" is set.
inline constexpr BoolKey minsavingon{"minsavingon", false};
inline constexpr IntKey minsaving{"minsaving", kDefaultMinSaving};
// Batch outputs get their inputs' modification times.
inline constexpr BoolKey keepdates{"keepdates", false};
// Put after a "-" between a batch output's name and its extension; empty: none.
inline constexpr TextKey suffix{"suffix", ""};
// The export folder's default depends on the platform (a folder in the user's home on Linux);
// its readers pass it.
inline constexpr TextKey outputdir{"outputdir", ""};

// Update check. The server's base address (scheme, host, port); empty: no update check. The
// maker's public key (PEM) that every downloaded installer's signature must match. Both
// defaults are fixed when the program is built.
inline constexpr TextKey updateurl{"updateurl", VISTREL_UPDATE_URL};
inline constexpr TextKey updatekey{"updatekey", VISTREL_UPDATE_KEY};
// The largest installer the update check downloads, in MiB; a larger one is a failed download.
inline constexpr IntKey updatemaxmb{"updatemaxmb", 512};
// The most one picture load may allocate, in MiB, the libraries' decoders and buffers included;
// a file that would need more is refused as too large.
inline constexpr IntKey maxdecodemb{"maxdecodemb", kDefaultMaxDecodeMiB};

// Every key of the store, for code that walks all of them.
struct Key {
    const char* name;
    Type type;
};
constexpr Key entry(const TextKey& key) {
    return {key.name, Type::Text};
}
constexpr Key entry(const IntKey& key) {
    return {key.name, Type::Integer};
}
constexpr Key entry(const BoolKey& key) {
    return {key.name, Type::Boolean};
}

inline constexpr Key kAll[] = {
    entry(tempdir),   entry(last),       entry(q),      entry(progressive), entry(clasic),
    entry(fs),        entry(previewing), entry(aspect), entry(aspectt),     entry(lang),
    entry(sendto),    entry(prompt),     entry(cptext), entry(fname),       entry(fsize),
    entry(fcolor),    entry(autocolor),  entry(cpos),   entry(qM),          entry(resizeactive),
    entry(ratio),     entry(dx),         entry(dy),     entry(cpr),         entry(openexport),
    entry(outputdir), entry(updateurl), entry(updatekey), entry(updatemaxmb),
    entry(mapurl),    entry(fitkb),      entry(fitscore),   entry(scoremap),      entry(meta),   entry(srgb),        entry(minsavingon),
    entry(minsaving), entry(optimize),  entry(subsampling), entry(progressiveM), entry(optimizeM),
    entry(subsamplingM), entry(bestsubsampling), entry(sharp), entry(sharpM), entry(fmt),
    entry(fmtM),      entry(fitbest), entry(maxdecodemb), entry(keepdates), entry(suffix),
    entry(mapconsent), entry(savedir), entry(askquit), entry(livepreview), entry(avifspeed), entry(jxleffort), entry(splitview),
    entry(splitpos),  entry(zoom),     entry(geometry), entry(maximized),
};

} // namespace vistrel::keys

#pragma once
// The one table of effects: command-line name, menu caption, menu place, menu object name and
// handler, kind, amount slider range and start, and a uniform apply function. The Effects menu,
// the amount panel, vistrel-cli and the tests all read it.
#include "core/picture.h"

#include <span>
#include <string_view>

namespace vistrel {

enum class EffectId {
    BlackWhite,
    Contrast,
    Lightness,
    Darkness,
    Emboss,
    Pixelate,
    Spray,
    Posterize,
    Trace,
    TurnToSand,
    Antialias,
    GaussianBlur,
    Smooth,
    InvertColours,
    Saturate,
    Solarize,
    MirrorVertical,
    MirrorHorizontal,
    WaterLevelVertical,
    WaterLevelHorizontal,
    RotateClockwise,
    RotateCounterClockwise,
    FakeHdr,
};

enum class EffectKind {
    Direct,            // applied at once, no amount
    Amount,            // opens the amount panel; changes the picture
    AmountIntoScratch, // opens the amount panel; writes its result into the scratch picture
};

// The amount slider's minimum for every amount effect.
inline constexpr int kEffectAmountMinimum = 1;

struct EffectInfo {
    EffectId id;
    const char* cliName;     // vistrel-cli's name, e.g. "black-white"
    const char* caption;     // menu text (UTF-8); "&&" shows as "&"
    const char* group;       // submenu of the Effects menu: "Basic", "Artistic", ...
    const char* subgroup;    // submenu inside the group ("Mirror", "Water level"), or nullptr
    bool separatorBefore;    // a separator line precedes this item's group in the Effects menu
    const char* objectName;  // the menu item's object name, e.g. "BlackWhite1"
    const char* handlerName; // its click handler: objectName + "Click"
    EffectKind kind;
    int amountMaximum; // amount slider maximum (0 for direct effects)
    int amountStart;   // amount slider position when the effect is chosen (0 for direct effects)
    // Applies the effect. Direct effects ignore the amount (Fake HDR always uses 60). Amount
    // effects change the picture. AmountIntoScratch effects (Solarize, Posterize) leave the
    // picture as it is and put their result into scratch. Rotations replace the picture by the
    // turned one.
    void (*apply)(Picture& picture, int amount, Picture& scratch);

    bool takesAmount() const { return kind != EffectKind::Direct; }
};

// All twenty-three effects in menu order.
std::span<const EffectInfo> effectTable();

const EffectInfo& effectInfo(EffectId id);
// nullptr when no effect has that name.
const EffectInfo* findEffectByCliName(std::string_view cliName);
const EffectInfo* findEffectByObjectName(std::string_view objectName);

// effectInfo(id).apply(picture, amount, scratch): for Solarize and Posterize the result is in
// scratch and picture is unchanged; every other effect changes picture and leaves scratch alone.
void applyEffect(EffectId id, Picture& picture, int amount, Picture& scratch);

} // namespace vistrel

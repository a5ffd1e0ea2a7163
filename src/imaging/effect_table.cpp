/*
 * Holds a compile-time table with one row per effect and dispatches through it. The effects come
 * in four signatures, so each row stores a template instance that adapts its effect to one
 * function-pointer type. A call goes from an id to the row at that index, then through the adapter
 * into the effect, while the name lookups scan the rows instead. The table is constant, and the
 * pictures a call works on are the ones its caller passes in.
 */
#include "imaging/effect_table.h"

#include "imaging/artistic_effects.h"
#include "imaging/colour_effects.h"
#include "imaging/fake_hdr.h"
#include "imaging/geometry_effects.h"
#include "imaging/neighbourhood_effects.h"
#include "imaging/spray_random.h"
#include "imaging/tone_effects.h"
#include "imaging/trace_effect.h"

#include <array>

namespace vistrel {

namespace {

using Apply = void (*)(Picture&, int, Picture&);

// Adapters from each effect's own signature to the uniform one.
template <void (*effect)(Picture&)> void direct(Picture& picture, int, Picture&) {
    effect(picture);
}

template <void (*effect)(Picture&, int)> void withAmount(Picture& picture, int amount, Picture&) {
    effect(picture, amount);
}

// The effect is a template argument, so each instance is a plain function whose address fits the
// table without any captured state.
template <void (*effect)(const Picture&, Picture&, int)>
void intoScratch(Picture& picture, int amount, Picture& scratch) {
    // The order changes here: the effect takes source, result, amount, while the uniform signature
    // puts the amount in the middle.
    effect(picture, scratch, amount);
}

template <Picture (*effect)(const Picture&)> void replacing(Picture& picture, int, Picture&) {
    // The effect builds a separate picture from its const source, and the assignment then replaces
    // the old one, so width and height may change.
    picture = effect(picture);
}

constexpr EffectKind kDirect = EffectKind::Direct;
constexpr EffectKind kAmount = EffectKind::Amount;
constexpr EffectKind kScratch = EffectKind::AmountIntoScratch;

// A new effect needs its enumerator, a row at the same position and a larger array size; a size
// raised without a row leaves a zeroed entry with id 0, which fails the check below. Kind and
// adapter in a row must agree, because takesAmount() looks only at the kind. Solarize starts at
// 255, which no channel average exceeds, and Posterize at 1, where each value is its own multiple,
// so both begin with an unchanged copy.
constexpr std::array<EffectInfo, 23> kEffects = {{
    {EffectId::BlackWhite, "black-white", "Black&&White", "Basic", nullptr, false, "BlackWhite1",
     "BlackWhite1Click", kDirect, 0, 0, &direct<blackWhite>},
    {EffectId::Contrast, "contrast", "Contrast", "Basic", nullptr, false, "Contrast1", "Contrast1Click",
     kAmount, 255, 1, &withAmount<contrast>},
    {EffectId::Lightness, "lightness", "Lightness", "Basic", nullptr, false, "Lightness1", "Lightness1Click",
     kAmount, 255, 1, &withAmount<lightness>},
    {EffectId::Darkness, "darkness", "Darkness", "Basic", nullptr, false, "Darknes1", "Darknes1Click",
     kAmount, 255, 1, &withAmount<darkness>},
    {EffectId::Emboss, "emboss", "Emboss", "Artistic", nullptr, true, "Embos1", "Embos1Click", kDirect, 0, 0,
     &direct<emboss>},
    {EffectId::Pixelate, "pixelate", "Pixelate", "Artistic", nullptr, false, "Pixelate1", "Pixelate1Click",
     kAmount, 255, 1, &withAmount<pixelate>},
    {EffectId::Spray, "spray", "Spray", "Artistic", nullptr, false, "Noise1", "Noise1Click", kAmount, 255, 1,
     &withAmount<spray>},
    {EffectId::Posterize, "posterize", "Posterize", "Artistic", nullptr, false, "Posterize1",
     "Posterize1Click", kScratch, 255, 1, &intoScratch<posterize>},
    {EffectId::Trace, "trace", "Trace", "Artistic", nullptr, false, "race1", "race1Click", kAmount, 5, 1,
     &withAmount<trace>},
    {EffectId::TurnToSand, "sand", "Turn to sand", "Artistic", nullptr, false, "a2", "a2Click", kAmount, 255,
     1, &withAmount<turnToSand>},
    {EffectId::Antialias, "antialias", "Antialias", "Blur", nullptr, false, "Antialias1", "Antialias1Click",
     kDirect, 0, 0, &direct<antialias>},
    {EffectId::GaussianBlur, "blur", "Gausian Blur", "Blur", nullptr, false, "Blur1", "Blur1Click", kDirect,
     0, 0, &direct<gaussianBlur>},
    {EffectId::Smooth, "smooth", "Smooth", "Blur", nullptr, false, "Smooth1", "Smooth1Click", kDirect, 0, 0,
     &direct<smooth>},
    {EffectId::InvertColours, "invert", "Invert colors", "Color change", nullptr, false, "Invert1",
     "Invert1Click", kDirect, 0, 0, &direct<invertColours>},
    {EffectId::Saturate, "saturate", "Saturate", "Color change", nullptr, false, "Saturate1",
     "Saturate1Click", kAmount, 255, 255, &withAmount<saturate>},
    {EffectId::Solarize, "solarize", "Solarize", "Color change", nullptr, false, "a1", "a1Click", kScratch,
     255, 255, &intoScratch<solarize>},
    {EffectId::MirrorVertical, "mirror-vertical", "Vertical", "Shape/Position", "Mirror", false, "f1",
     "f1Click", kDirect, 0, 0, &direct<mirrorVertical>},
    {EffectId::MirrorHorizontal, "mirror-horizontal", "Horizontal", "Shape/Position", "Mirror", false,
     "Horisontal2", "Horisontal2Click", kDirect, 0, 0, &direct<mirrorHorizontal>},
    {EffectId::WaterLevelVertical, "water-vertical", "Vertical", "Shape/Position", "Water level", false,
     "Vertical1", "Vertical1Click", kDirect, 0, 0, &direct<waterLevelVertical>},
    {EffectId::WaterLevelHorizontal, "water-horizontal", "Horizontal", "Shape/Position", "Water level", false,
     "Horisontal1", "Horisontal1Click", kDirect, 0, 0, &direct<waterLevelHorizontal>},
    {EffectId::RotateClockwise, "rotate-cw", "Rotate +90\u00B0 [CW]", "Shape/Position", nullptr, false,
     "Rotate90CWW1", "Rotate90CWW1Click", kDirect, 0, 0, &replacing<rotateClockwise>},
    {EffectId::RotateCounterClockwise, "rotate-ccw", "Rotate - 90\u00B0 [CCW]", "Shape/Position", nullptr,
     false, "R1", "R1Click", kDirect, 0, 0, &replacing<rotateCounterClockwise>},
    {EffectId::FakeHdr, "fake-hdr", "Fake HDR", "Other", nullptr, false, "FakeHDR1", "FakeHDR1Click", kDirect,
     0, 0, &direct<fakeHdr>},
}};

// Compares each row's id with its index during compilation: Solarize has the value 15, so its row
// must be the sixteenth. Swapping two rows stops the build.
constexpr bool listedInIdOrder() {
    for (std::size_t i = 0; i < kEffects.size(); ++i)
        if (static_cast<std::size_t>(kEffects[i].id) != i)
            return false;
    return true;
}
static_assert(listedInIdOrder(), "effectInfo() indexes the table by EffectId");

} // namespace

std::span<const EffectInfo> effectTable() {
    return kEffects;
}

// The id must be a declared enumerator, since the array's operator[] does no range check.
const EffectInfo& effectInfo(EffectId id) {
    // The table lists the effects in the order of EffectId.
    return kEffects[static_cast<std::size_t>(id)];
}

// Compares whole strings with case, so "contrast" is found and "Contrast" is not. The result
// points into the static table and must not be freed.
const EffectInfo* findEffectByCliName(std::string_view cliName) {
    for (const EffectInfo& effect : kEffects)
        if (cliName == effect.cliName)
            return &effect;
    return nullptr;
}

// Captions would not identify a row, as "Vertical" stands under both Mirror and Water level.
const EffectInfo* findEffectByObjectName(std::string_view objectName) {
    for (const EffectInfo& effect : kEffects)
        if (objectName == effect.objectName)
            return &effect;
    return nullptr;
}

// The amount is passed on without being limited to the row's slider range.
void applyEffect(EffectId id, Picture& picture, int amount, Picture& scratch) {
    effectInfo(id).apply(picture, amount, scratch);
}

} // namespace vistrel

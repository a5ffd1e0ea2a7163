#pragma once
// The "meta" setting's choice as a list box, shared by the options and batch windows: one entry
// per MetaKeep value, in the setting's order.
#include "core/photo_metadata.h"

class QComboBox;

namespace vistrel {

class ControlBuilder;

namespace metadata_choice_texts {
inline constexpr char kLabel[] = "Metadata:";
inline constexpr char kKeepAll[] = "Keep all";
inline constexpr char kAllButGps[] = "Keep all but GPS position";
inline constexpr char kProfileOnly[] = "Only colour profile";
inline constexpr char kNone[] = "Strip all";
inline constexpr char kSrgb[] = "Convert to sRGB";
} // namespace metadata_choice_texts

// Records the four entries' texts as text entries of the window (named "MetaKeepAll",
// "MetaAllButGps", "MetaProfileOnly", "MetaStripAll"), so language files translate them; the
// box shows them from then on.
void recordMetadataChoices(ControlBuilder& build, QComboBox* box);

// Fills the box with the four entries and selects the setting's value (out of range: keep all).
void fillMetadataChoice(QComboBox* box, int settingValue);

// The setting's value of the box's selection.
int metadataChoiceValue(const QComboBox* box);

} // namespace vistrel

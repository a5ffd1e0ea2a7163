// The hints of the editor's readouts. The readouts' own texts are the program's (sizes,
// figures), so their hints are text entries of their own that language files translate.
#include "ui/main/main_window.h"

#include "ui/common/text_entry.h"
#include "ui/main/digit_display.h"
#include "ui/main/main_window_texts.h"

#include <QLabel>

namespace vistrel {

void TForm1::buildReadoutHints() {
    using namespace main_texts;
    const auto hint = [this](const char* name, const char* text, std::initializer_list<QWidget*> readouts) {
        auto* entry = controls_.make<TextEntry>(this, name, QString::fromUtf8(text));
        for (QWidget* readout : readouts)
            entry->showAsToolTipOf(readout);
    };
    hint("InputSizeHint", kInputSizeHint, {JvgDigits1});
    hint("OutputSizeHint", kOutputSizeHint, {JvgDigits2});
    hint("ResolutionHint", kResolutionHint, {ResolutionPanel1, ResolutionPanel2});
    hint("QualityHint", kQualityHint, {sPanel2});
    hint("RatioHint", kRatioHint, {sPanel300});
    hint("DifferenceHint", kDifferenceHint, {sPanel7});
}

} // namespace vistrel

// The output format beside the quality slider: the probe compresses the working picture to the
// format chosen (JPEG, WebP or AVIF), its readouts describe that file, and Save writes it under
// the format's extension.
#include "ui/main/main_window.h"
#include "core/format_registry.h"
#include "ui/main/output_format_choice.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/main/graph_panel.h"
#include "ui/main/main_window_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace vistrel {

using namespace main_texts;

void TForm1::buildFormatChooser(QHBoxLayout* qualityRow) {
    // The label carries the hint, so that language files translate both.
    FormatLabel = controls_.make<QLabel>(sPanel1, "FormatLabel", QString::fromUtf8(kFormatLabel),
                                         QString::fromUtf8(kFormatHint));
    FormatComboBox = controls_.make<QComboBox>(sPanel1, "FormatComboBox");
    // The formats' own names, in the format table's order (the index is the "fmt" setting).
    for (const OutputFormatInfo& format : outputFormats())
        FormatComboBox->addItem(QString::fromUtf8(format.label));
    FormatComboBox->setCurrentIndex(int(encodeFormatFromSetting(settings_->read(keys::fmt))));
    FormatLabel->setBuddy(FormatComboBox);
    BestFormatCheckBox = controls_.make<QCheckBox>(sPanel1, "BestFormatCheckBox", QString::fromUtf8(kBestFormat),
                                                   QString::fromUtf8(kBestFormatHint));
    BestFormatCheckBox->setChecked(settings_->read(keys::fitbest));
    qualityRow->addWidget(FormatLabel);
    qualityRow->addWidget(FormatComboBox);
    qualityRow->addWidget(BestFormatCheckBox);
    connect(FormatComboBox, &QComboBox::currentIndexChanged, this, &TForm1::FormatComboBoxChange);
    connect(BestFormatCheckBox, &QCheckBox::clicked, this,
            [this] { settings_->write(keys::fitbest, BestFormatCheckBox->isChecked()); });
}


EncodeFormat storedOutputFormat(const SettingsStore& settings) {
    return encodeFormatFromSetting(settings.read(keys::fmt));
}

EncodeFormat TForm1::outputFormat() const { return storedOutputFormat(*settings_); }

void TForm1::FormatComboBoxChange(int index) {
    settings_->write(keys::fmt, int(encodeFormatFromSetting(index)));
    Graf->markQuality(QualityTrackbar->value());
    if (model_.hasPicture() && sPanel1->isEnabled())
        runCompressionProbe();
}

std::pair<std::string, std::string> saveFilterAndSuffixFor(EncodeFormat format) {
    // "JPG|*.jpg", "WEBP|*.webp": the label the open dialog gives the kind, and the extension
    // outputs of the format are named with.
    const OutputFormatInfo& info = outputFormatInfo(format);
    const InputFormatInfo* input = inputFormatInfo(info.kind);
    return {std::string(input ? input->label : info.label) + "|*" + info.extension, info.extension};
}

} // namespace vistrel

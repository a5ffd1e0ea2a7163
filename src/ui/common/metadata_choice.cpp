#include "ui/common/metadata_choice.h"

#include <QComboBox>

namespace vistrel {

void fillMetadataChoice(QComboBox* box, int settingValue) {
    using namespace metadata_choice_texts;
    box->clear();
    for (const char* text : {kKeepAll, kAllButGps, kProfileOnly, kNone})
        box->addItem(QString::fromUtf8(text));
    box->setCurrentIndex(int(metaKeepFromSetting(settingValue)));
}

int metadataChoiceValue(const QComboBox* box) {
    return int(metaKeepFromSetting(box->currentIndex()));
}

} // namespace vistrel

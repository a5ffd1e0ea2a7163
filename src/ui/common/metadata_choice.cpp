/*
 * Ties the four metadata choices to a combo box whose row number is the setting's value.
 * recordMetadataChoices makes one TextEntry per choice as a child of the box; fillMetadataChoice
 * later reads the texts from those children by name, so both orders of translating and filling
 * work.
 */
#include "ui/common/metadata_choice.h"

#include "ui/common/control_registry.h"
#include "ui/common/text_entry.h"

#include <QComboBox>

#include <array>
#include <utility>

namespace vistrel {

namespace {

using namespace metadata_choice_texts;

// The entries in the setting's order: their names and English texts.
constexpr std::array<std::pair<const char*, const char*>, 4> kChoices{{{"MetaKeepAll", kKeepAll},
                                                                       {"MetaAllButGps", kAllButGps},
                                                                       {"MetaProfileOnly", kProfileOnly},
                                                                       {"MetaStripAll", kNone}}};

// Falls back to the English text when the choices were not recorded for this box.
QString choiceText(const QComboBox* box, int index) {
    const auto* entry = box->findChild<const TextEntry*>(
        QString::fromLatin1(kChoices[std::size_t(index)].first), Qt::FindDirectChildrenOnly);
    return entry ? entry->text() : QString::fromUtf8(kChoices[std::size_t(index)].second);
}

} // namespace

void recordMetadataChoices(ControlBuilder& build, QComboBox* box) {
    for (int index = 0; index < int(kChoices.size()); ++index) {
        auto* entry = build.make<TextEntry>(box, kChoices[std::size_t(index)].first,
                                            QString::fromUtf8(kChoices[std::size_t(index)].second));
        // Changes the row's text in place, which keeps the selection. The count test covers a text
        // that changes before the box is filled; filling then picks up the new text.
        QObject::connect(entry, &TextEntry::changed, box, [box, index, entry] {
            if (index < box->count())
                box->setItemText(index, entry->text());
        });
    }
}

void fillMetadataChoice(QComboBox* box, int settingValue) {
    // Clearing and refilling moves the current index, so slots connected to it can run before the
    // final selection is set.
    box->clear();
    for (int index = 0; index < int(kChoices.size()); ++index)
        box->addItem(choiceText(box, index));
    box->setCurrentIndex(int(metaKeepFromSetting(settingValue)));
}

int metadataChoiceValue(const QComboBox* box) {
    // An empty box has index -1, which goes through the same conversion as a stored setting.
    return int(metaKeepFromSetting(box->currentIndex()));
}

} // namespace vistrel

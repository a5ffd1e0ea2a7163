// vistrel-cli effect NAME [AMOUNT] IN OUT.bmp: one effect of the Effects menu on a loaded picture.
// Solarize and Posterize write their scratch result. AMOUNT is for effects that take one
// (0 up to the slider's maximum; the slider's start value when left out).
#include "command_registry.h"

#include "core/picture_file.h"
#include "imaging/effect_table.h"

#include <string>

namespace vistrel::cli {

namespace {

std::string effectNames() {
    std::string names;
    for (const EffectInfo& effect : effectTable()) {
        if (!names.empty())
            names += ' ';
        names += effect.cliName;
    }
    return names;
}

int runEffect(const QStringList& arguments) {
    if (arguments.size() != 3 && arguments.size() != 4)
        throw UsageError("effect needs an effect name, an optional amount, an input file and an output file");
    const std::string name = arguments[0].toStdString();
    const EffectInfo* effect = findEffectByCliName(name);
    if (effect == nullptr)
        throw UsageError("unknown effect \"" + name + "\"; effects: " + effectNames());

    int amount = effect->amountStart;
    if (arguments.size() == 4) {
        if (!effect->takesAmount())
            throw UsageError("effect " + name + " takes no amount");
        amount = parseInt(arguments[1], "amount");
        if (amount < 0 || amount > effect->amountMaximum)
            throw UsageError("amount of " + name + " must be from 0 to " +
                             std::to_string(effect->amountMaximum));
    }
    const QString& input = arguments[arguments.size() - 2];
    const QString& output = arguments[arguments.size() - 1];

    Picture picture = loadPicture(input);
    Picture scratch;
    applyEffect(effect->id, picture, amount, scratch);
    writeBmpFile(output, effect->kind == EffectKind::AmountIntoScratch ? scratch : picture);
    return kExitOk;
}

CommandRegistration reg({"effect", "NAME [AMOUNT] IN OUT.bmp", &runEffect});

} // namespace

} // namespace vistrel::cli

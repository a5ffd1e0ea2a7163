// vistrel-cli stamp IN OUT.bmp [--text T] [--position N] [--auto-colour]: the editor's copyright
// stamp on one file, with the font record of the program folder, at 96 dots per inch.
#include "command_registry.h"

#include "core/picture_file.h"
#include "core/settings_keys.h"
#include "imaging/stamp.h"

namespace vistrel::cli {

namespace {

struct StampOptions {
    QStringList files;
    QString text = QString::fromUtf8(keys::kDefaultCopyrightText);
    int position = kStampUpLeft;
    bool autoColour = false;
};

StampOptions parseOptions(const QStringList& arguments) {
    StampOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        auto value = [&]() { return takeOptionValue(arguments, i); };
        if (argument == QLatin1String("--text"))
            options.text = value();
        else if (argument == QLatin1String("--position"))
            options.position = parseInt(value(), "position");
        else if (argument == QLatin1String("--auto-colour"))
            options.autoColour = true;
        else if (argument.startsWith(QLatin1String("--")) || options.files.size() == 2)
            throw UsageError("unexpected argument \"" + argument.toStdString() + "\"");
        else
            options.files << argument;
    }
    if (options.files.size() != 2)
        throw UsageError("stamp needs an input file and an output file");
    return options;
}

int runStamp(const QStringList& arguments) {
    const StampOptions options = parseOptions(arguments);
    Picture picture = loadPicture(options.files[0]);
    StampFont font;
    stampCopyright(picture, options.text, options.position, options.autoColour, font);
    writeBmpFile(options.files[1], picture);
    return kExitOk;
}

CommandRegistration reg({"stamp", "IN OUT.bmp [--text T] [--position N] [--auto-colour]", &runStamp});

} // namespace

} // namespace vistrel::cli

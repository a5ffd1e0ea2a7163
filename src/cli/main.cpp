// vistrel-cli's engine: the editor's picture engine for scripts, loaded by the program for
// every command line but `--version` (engine_entry.h). Exit 0 on success, 1 when a picture or
// file fails (the desktop program's message on stderr), 2 on a usage error. No Qt application
// object is made here: the subcommands run on Qt Core's plain classes, and only the stamp's text
// module (stamp_drawing.h) makes the QGuiApplication that drawing text needs.
#include "command.h"
#include "engine_entry.h"

#include "core/error.h"
#include "core/program_texts.h"

#include <CLI/CLI.hpp>

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

namespace vistrel::cli {

void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

namespace {
// Whether everything printed on standard output reached it; a closed or full output, or one
// opened only for reading, fails the command, as a file that cannot be written would.
void checkStandardOutput() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout))
        return;
    const int reason = !flushed && errno != 0 ? errno : EBADF;
    throw Error("Cannot write to standard output. " + std::string(std::strerror(reason)));
}
} // namespace

void printError(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
}

void warnAboutSettings(const SettingsStore& settings) {
    if (const QString notice = settings.notice(); !notice.isEmpty())
        printError(QStringLiteral("warning: ") + notice);
}

int parseInt(const std::string& text, const char* what) {
    bool ok = false;
    // toInt() clears ok for "abc", for "12x" and for a number beyond int such as "3000000000", so
    // all three end in the same UsageError.
    const int value = QString::fromStdString(text).toInt(&ok);
    if (!ok)
        throw UsageError(std::string(what) + " must be a whole number, not \"" + text + "\"");
    return value;
}

QString textArgument(const std::string& text) {
    return QString::fromLocal8Bit(QByteArray::fromStdString(text));
}

namespace {

constexpr char kProgram[] = "vistrel-cli";

// The name serves as the CLI11 subcommand name, as the key of findEntry() and in the usage lines,
// so these cannot drift apart. make is a function pointer so that the table can be constexpr while
// the objects are made at run time.
struct CommandEntry {
    const char* name;
    const char* arguments; // the usage after the name
    const char* summary;
    std::unique_ptr<Command> (*make)();
};

// Every subcommand, in the order help lists them. The usage lines give the positional
// arguments as written here; the options are read off each subcommand's own declarations.
constexpr CommandEntry kCommands[] = {
    {"decode", "IN OUT",
     "Load a picture as the editor does (kind by content) and write it as BMP, PNG, JPEG, WebP, AVIF or JPEG XL, as "
     "OUT's extension says.",
     &makeDecodeCommand},
    {"probe", "IN",
     "The editor's compression probe at a quality given or chosen by size or SSIM: print its readouts, write the "
     "output file (JPEG, WebP, AVIF or JPEG XL) and exports on request.",
     &makeProbeCommand},
    {"effect", "NAME [AMOUNT] IN OUT",
     "Apply one effect of the Effects menu and write the result in the format of OUT's extension.", &makeEffectCommand},
    {"resize", "W H IN OUT", "The editor's resampling resize to W x H pixels, written as OUT's extension says.",
     &makeResizeCommand},
    {"stamp", "IN OUT",
     "The copyright stamp with the font record font.ini (see man vistrel-cli), written as OUT's extension says.", &makeStampCommand},
    {"exif", "FILE", "The EXIF data of a picture file: text, GPS position, map address and summary.",
     &makeExifCommand},
    {"graph", "IN", "The compression graph: the JPEG size in KB at every quality from 0 to 100, as sorted lines qqq|kb.",
     &makeGraphCommand},
    {"batch", "[PATH...]",
     "The batch converter: every file (or every picture below the folders with --dirs) as a JPEG, WebP, AVIF or JPEG XL file, at a "
     "quality given or chosen for each file by size or SSIM.",
     &makeBatchCommand},
    {"repack", "IN OUT",
     "Store a JPEG file as JPEG XL without loss, or turn such a JPEG XL file back into the very JPEG bytes it came "
     "from.",
     &makeRepackCommand},
    {"score", "ORIGINAL DISTORTED",
     "How DISTORTED looks beside ORIGINAL (two pictures of one size, any kind): the perceptual score SSIMULACRA 2 "
     "(100 identical, 90 visually lossless, 30 low) and the SSIM.",
     &makeScoreCommand},
};

// The subcommands' parsers, in kCommands' order, once declared.
std::vector<const CLI::App*>& declaredApps() {
    static std::vector<const CLI::App*> apps;
    return apps;
}

// "[--quality Q] [--json] ...": a subcommand's options as declared, in their order.
std::string optionsOf(const CLI::App& app) {
    std::string text;
    for (const CLI::Option* option : app.get_options()) {
        if (!option->nonpositional() || option == app.get_help_ptr())
            continue;
        std::string names;
        for (const std::string& name : option->get_snames())
            names += (names.empty() ? "-" : "|-") + name;
        for (const std::string& name : option->get_lnames())
            names += (names.empty() ? "--" : "|--") + name;
        if (!option->get_type_name().empty()) // a flag takes no value
            names += ' ' + option->get_type_name();
        const bool required = option->get_required();
        text += required ? ' ' + names : " [" + names + ']';
        if (option->get_expected_max() > 1)
            text += "...";
    }
    return text;
}

const CommandEntry* findEntry(const std::string& name) {
    for (const CommandEntry& entry : kCommands)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

std::string usageOf(const CommandEntry& entry) {
    std::string usage = std::string(kProgram) + ' ' + entry.name + ' ' + entry.arguments;
    const std::size_t index = std::size_t(&entry - kCommands);
    if (index < declaredApps().size())
        usage += optionsOf(*declaredApps()[index]);
    return usage;
}

// Every usage line: the program's, then one per subcommand.
std::string programUsage() {
    std::string text = "usage: " + std::string(kProgram) + " [--help] [--version] SUBCOMMAND ...\n";
    for (const CommandEntry& entry : kCommands)
        text += "       " + usageOf(entry) + '\n';
    return text;
}

// Help with our usage lines (CLI11 would list the subcommand's positionals in declaration
// order, which reads wrong for "effect NAME [AMOUNT] IN OUT").
class UsageFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string) const override {
        // The top app has no parent and gets the whole list; a subcommand is found by its CLI11
        // name, which run() took from the same table.
        if (const CommandEntry* entry = app->get_parent() ? findEntry(app->get_name()) : nullptr)
            return "usage: " + usageOf(*entry) + '\n';
        return programUsage();
    }
};

// A null entry means that no subcommand was recognised, so the full list is printed instead of one
// usage line.
void printUsageError(const QString& message, const CommandEntry* entry) {
    printError(message);
    if (entry) {
        printError(QStringLiteral("usage: ") + QString::fromStdString(usageOf(*entry)));
        printError(QStringLiteral("Run \"%1 %2 --help\" for more information.")
                       .arg(QLatin1String(kProgram), QLatin1String(entry->name)));
    } else {
        std::fputs(programUsage().c_str(), stderr);
        printError(QStringLiteral("Run \"%1 --help\" for more information.").arg(QLatin1String(kProgram)));
    }
}

int run(int argc, char** argv) {
    CLI::App app("The picture engine of the Vistrel 6 editor for scripts.", kProgram);
    app.formatter(std::make_shared<UsageFormatter>());
    app.set_version_flag("--version", std::string(texts::kVersion));
    app.require_subcommand(1);
    // A repeated option keeps its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.footer("Exit status: 0 success, 1 a picture or file failed (message on stderr), 2 usage error.");

    std::vector<std::unique_ptr<Command>> commands;
    std::vector<CLI::App*> subcommands;
    for (const CommandEntry& entry : kCommands) {
        CLI::App* subcommand = app.add_subcommand(entry.name, entry.summary);
        commands.push_back(entry.make());
        commands.back()->declare(*subcommand);
        subcommands.push_back(subcommand);
        declaredApps().push_back(subcommand);
    }

    std::size_t chosen = std::size(kCommands);
    const auto findChosen = [&] {
        for (std::size_t i = 0; i < subcommands.size(); ++i)
            if (subcommands[i]->parsed())
                chosen = i;
    };
    try {
        app.parse(argc, argv);
        findChosen();
    } catch (const CLI::Success& e) { // --help, --version: on stdout
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        findChosen();
        if (chosen == std::size(kCommands) && argc > 1 && argv[1][0] != '-') {
            printUsageError(QStringLiteral("unknown subcommand \"%1\"").arg(textArgument(argv[1])), nullptr);
            return kExitUsage;
        }
        printUsageError(QString::fromStdString(e.what()),
                        chosen < std::size(kCommands) ? &kCommands[chosen] : nullptr);
        return kExitUsage;
    }
    if (chosen == std::size(kCommands))
        return kExitUsage; // require_subcommand makes the parse fail first

    const CommandEntry& entry = kCommands[chosen];
    FileArguments files;
    try {
        commands[chosen]->run(files);
        files.finish();
        checkStandardOutput();
        return kExitOk;
    } catch (const UsageError& e) {
        printUsageError(textArgument(e.what()), &entry);
        return kExitUsage;
    } catch (const ExitWith& e) {
        try {
            files.finish();
        } catch (const std::exception&) {
        }
        if (*e.what())
            printError(QString::fromUtf8(e.what()));
        return e.code();
    } catch (const std::exception& e) {
        const QString message = files.shown(QString::fromUtf8(e.what()));
        try {
            files.finish(); // keep what was written completely
        } catch (const std::exception&) {
        }
        printError(message);
        return kExitFailed;
    }
}

} // namespace

} // namespace vistrel::cli

extern "C" __attribute__((visibility("default"))) int vistrelCliEngineMain(int argc, char** argv) {
    static_assert(std::is_same_v<decltype(&vistrelCliEngineMain), vistrel::cli::EngineMainFunction>);
    try {
        return vistrel::cli::run(argc, argv);
    } catch (const std::exception& e) {
        vistrel::cli::printError(QString::fromUtf8(e.what()));
        return vistrel::cli::kExitFailed;
    }
}

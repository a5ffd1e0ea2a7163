// vistrel-cli: the editor's picture engine for scripts. Exit 0 on success, 1 when a picture or
// file fails (the desktop program's message on stderr), 2 on a usage error.
#include "command_registry.h"

#include "core/error.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>

namespace vistrel::cli {

std::vector<Command>& commands() {
    static std::vector<Command> all;
    return all;
}

void printLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void printError(const QString& line) {
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

QString takeOptionValue(const QStringList& arguments, qsizetype& index) {
    if (index + 1 >= arguments.size())
        throw UsageError(arguments[index].toStdString() + " needs a value");
    return arguments[++index];
}

int parseInt(const QString& text, const char* what) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw UsageError(std::string(what) + " must be a whole number, not \"" + text.toStdString() + "\"");
    return value;
}

namespace {
void printUsage() {
    printError(QStringLiteral("usage: vistrel-cli SUBCOMMAND ..."));
    for (const Command& command : commands())
        printError(QStringLiteral("  vistrel-cli %1 %2").arg(QString::fromLatin1(command.name), QString::fromLatin1(command.usage)));
}
} // namespace

} // namespace vistrel::cli

int main(int argc, char** argv) {
    using namespace vistrel::cli;
    // Text is drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help")) {
        printUsage();
        return arguments.isEmpty() ? kExitUsage : kExitOk;
    }
    const QString name = arguments.takeFirst();
    for (const Command& command : commands()) {
        if (name != QLatin1String(command.name))
            continue;
        try {
            return command.run(arguments);
        } catch (const UsageError& e) {
            printError(QString::fromUtf8(e.what()));
            printError(QStringLiteral("usage: vistrel-cli %1 %2").arg(name, QString::fromLatin1(command.usage)));
            return kExitUsage;
        } catch (const std::exception& e) {
            printError(QString::fromUtf8(e.what()));
            return kExitFailed;
        }
    }
    printError(QStringLiteral("unknown subcommand \"%1\"").arg(name));
    printUsage();
    return kExitUsage;
}

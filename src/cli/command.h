#pragma once
// What every subcommand of vistrel-cli shares: exit codes, the usage error, output lines, whole
// number arguments, and the Command interface that main's table builds the command line from.
#include "cli/file_arguments.h"
#include "core/settings_store.h"

#include <CLI/App.hpp>

#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

namespace vistrel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // a picture or file failed
inline constexpr int kExitUsage = 2;  // the command line is wrong

// Thrown by a subcommand for a value the parser cannot check (an unknown effect name, an amount
// out of range); main prints the message and the subcommand's usage line, and exits 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// Thrown by a subcommand that ends on purpose with an exit code of its own (a batch stopped by
// SIGTERM exits 143); main prints the message, when there is one, and exits with the code.
class ExitWith : public std::runtime_error {
public:
    ExitWith(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// One subcommand: declare() puts its positionals and options on its CLI11 app, which stores
// the values in the command object; run() does the work after a successful parse. run() throws
// UsageError for values the parser could not check and any other exception (vistrel::Error
// with the desktop program's message) when a picture or file fails.
class Command {
public:
    virtual ~Command() = default;
    virtual void declare(CLI::App& app) = 0;
    virtual void run(FileArguments& files) = 0;
};

// The subcommands, each made by its cmd_*.cpp.
std::unique_ptr<Command> makeDecodeCommand();
std::unique_ptr<Command> makeProbeCommand();
std::unique_ptr<Command> makeEffectCommand();
std::unique_ptr<Command> makeResizeCommand();
std::unique_ptr<Command> makeStampCommand();
std::unique_ptr<Command> makeExifCommand();
std::unique_ptr<Command> makeGraphCommand();
std::unique_ptr<Command> makeBatchCommand();
std::unique_ptr<Command> makeRepackCommand();
std::unique_ptr<Command> makeScoreCommand();

// Output helpers: one line to stdout / stderr (UTF-8).
void printLine(const QString& line);
void printError(const QString& line);
// The settings store's notice (see SettingsStore::notice) as a warning line, when it has one.
void warnAboutSettings(const SettingsStore& settings);

// Parses a whole decimal integer argument; throws UsageError naming the argument otherwise.
int parseInt(const std::string& text, const char* what);

// A text argument (not a file name) as the user's locale spells it.
QString textArgument(const std::string& text);

} // namespace vistrel::cli

#pragma once
// Subcommands of vistrel-cli. Each subcommand lives in its own cmd_*.cpp and registers itself
// with a static CommandRegistration, so main() needs no list of them.
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace vistrel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a picture or file failed
inline constexpr int kExitUsage = 2;   // the command line is wrong

// Thrown by a subcommand for a usage error; main() prints the message and the usage line.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct Command {
    const char* name;
    const char* usage;  // the arguments after the subcommand name
    int (*run)(const QStringList& arguments);
};

std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(const Command& command) { commands().push_back(command); }
};

// Output helpers: one line to stdout / stderr (UTF-8).
void printLine(const QString& line);
void printError(const QString& line);

// The value after the option at arguments[index]; advances index past it. Throws UsageError
// when the option is the last argument.
QString takeOptionValue(const QStringList& arguments, qsizetype& index);

// Parses a whole decimal integer argument; throws UsageError naming the argument otherwise.
int parseInt(const QString& text, const char* what);

} // namespace vistrel::cli

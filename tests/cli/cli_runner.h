#pragma once
// Runs vistrel-cli as a separate process, without a display, and collects what it printed.
// Arguments go to the program as bytes, so tests can name files that are not valid UTF-8.
#include "core/bytes.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

namespace vistrel::test {

struct CliOutcome {
    int exitCode = -1; // 128 + signal number when the program was killed by a signal
    QStringList lines; // stdout, one entry per non-empty line
    QByteArray output; // stdout as printed
    QString errors;    // stderr
};

// Environment entries (name, value) are set on top of this process's environment, after
// QT_QPA_PLATFORM=offscreen; a null value removes the variable.
using EnvironmentEntries = std::vector<std::pair<QString, QString>>;

// Runs the given program (a copy of vistrel-cli elsewhere, for instance).
// With stdinPath, standard input is read from that file. With closedStdout the program starts
// with its standard output closed (nothing is collected of it).
inline CliOutcome runProgram(QByteArray program, const std::vector<QByteArray>& arguments,
                             const EnvironmentEntries& environmentEntries = {}, const QByteArray& stdinPath = {},
                             bool closedStdout = false) {
    CliOutcome outcome;
    QTemporaryDir streams;
    EXPECT_TRUE(streams.isValid());
    const QByteArray outPath = QFile::encodeName(streams.filePath(QStringLiteral("stdout")));
    const QByteArray errPath = QFile::encodeName(streams.filePath(QStringLiteral("stderr")));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [name, value] : environmentEntries) {
        if (value.isNull())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    std::vector<QByteArray> environmentBytes;
    for (const QString& entry : environment.toStringList())
        environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<QByteArray> argumentBytes = arguments;
    std::vector<char*> argv{program.data()};
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (closedStdout)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!stdinPath.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 0, stdinPath.constData(), O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0)
        return outcome;

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "vistrel-cli did not finish within 60 s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    QFile out(QFile::decodeName(outPath));
    QFile err(QFile::decodeName(errPath));
    if (out.open(QIODevice::ReadOnly))
        outcome.output = out.readAll();
    if (err.open(QIODevice::ReadOnly))
        outcome.errors = QString::fromUtf8(err.readAll());
    outcome.lines = QString::fromUtf8(outcome.output).split(u'\n', Qt::SkipEmptyParts);
    return outcome;
}

inline CliOutcome runCliBytes(const std::vector<QByteArray>& arguments,
                              const EnvironmentEntries& environmentEntries = {}) {
    return runProgram(QByteArray(VISTREL_CLI), arguments, environmentEntries);
}

inline CliOutcome runCli(const QStringList& arguments, const EnvironmentEntries& environmentEntries = {}) {
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    return runCliBytes(bytes, environmentEntries);
}

// The bytes as a QByteArray, for comparing with file contents.
inline QByteArray bytesOf(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A file's whole content; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "name: value" readout lines by name.
inline QMap<QString, QString> fields(const QStringList& lines) {
    QMap<QString, QString> map;
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon > 0)
            map.insert(line.left(colon), line.mid(colon + 2));
    }
    return map;
}

} // namespace vistrel::test

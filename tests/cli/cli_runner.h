#pragma once
// Runs vistrel-cli as a separate process, without a display, and collects what it printed.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vistrel::test {

struct CliOutcome {
    int exitCode = -1;
    QStringList lines; // stdout, one entry per non-empty line
    QString errors;    // stderr
};

// Extra environment entries (name, value) are set on top of this process's environment.
inline CliOutcome runCli(const QStringList& arguments,
                         const std::vector<std::pair<QString, QString>>& environmentEntries = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [name, value] : environmentEntries)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VISTREL_CLI), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    CliOutcome outcome;
    outcome.exitCode = process.exitCode();
    outcome.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    outcome.errors = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

} // namespace vistrel::test

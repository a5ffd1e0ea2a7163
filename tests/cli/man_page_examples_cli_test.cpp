// The examples of vistrel-cli's man page run as written: each one whose paths are all under the
// home folder or relative, in a home and a current folder that hold small pictures under the
// names the examples use. A wrong option or a missing one (a folder without --dirs) fails here.
#include "core/jpeg_codec.h"
#include "picture_makers.h"

#include "cli_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// The commands of each example block (.EX ... .EE) of the EXAMPLES section, with the man
// escapes undone and continued lines joined.
std::vector<QStringList> manPageExamples(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    std::vector<QStringList> blocks;
    bool inExamples = false;
    bool inBlock = false;
    QString pending;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral(".SH ")))
            inExamples = line == QStringLiteral(".SH EXAMPLES");
        else if (inExamples && line == QStringLiteral(".EX")) {
            inBlock = true;
            blocks.emplace_back();
        } else if (inExamples && line == QStringLiteral(".EE"))
            inBlock = false;
        else if (inBlock) {
            QString text = line;
            text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
            const bool continued = text.endsWith(QStringLiteral("\\e"));
            if (continued)
                text.chop(2);
            pending += text;
            if (!continued) {
                blocks.back().push_back(pending.simplified());
                pending.clear();
            }
        }
    }
    return blocks;
}

void writeJpeg(const QString& path, int seed) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const Bytes jpeg = encodeJpeg(test::makePhotoLikePicture(96, 64, std::uint32_t(seed)), {90, false});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    file.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
}

TEST(ManPageExamples, EveryExampleOnLocalFilesRuns) {
    const std::vector<QStringList> blocks =
        manPageExamples(QStringLiteral(VISTREL_SOURCE_DIR) + QStringLiteral("/docs/vistrel-cli.1"));
    ASSERT_GE(blocks.size(), 3u);
    const QString program = QStringLiteral(VISTREL_CLI);
    const QRegularExpression absolutePath(QStringLiteral("(^| )/"));
    int ran = 0;
    for (const QStringList& block : blocks) {
        ASSERT_FALSE(block.isEmpty());
        SCOPED_TRACE(block.join(QStringLiteral("; ")).toStdString());
        bool local = true;
        for (const QString& command : block)
            local = local && command.startsWith(QStringLiteral("vistrel-cli ")) && !absolutePath.match(command).hasMatch();
        if (!local)
            continue; // another program, or folders of another machine
        QTemporaryDir home;
        QTemporaryDir current;
        ASSERT_TRUE(home.isValid() && current.isValid());
        writeJpeg(home.filePath(QStringLiteral("photos/IMG_0001.jpg")), 1);
        writeJpeg(home.filePath(QStringLiteral("photos/trip/two.jpg")), 2);
        writeJpeg(home.filePath(QStringLiteral("shots/three.jpg")), 3);
        for (const char* folder : {"web", "archive"})
            ASSERT_TRUE(QDir().mkpath(home.filePath(QLatin1String(folder))));
        writeJpeg(current.filePath(QStringLiteral("photo.jpg")), 4);
        // The same photo in the other formats the examples compare.
        for (const char* copy : {"photo.png", "photo.webp"}) {
            const test::CliOutcome made = test::runProgram(
                VISTREL_CLI, {"decode", QFile::encodeName(current.filePath(QStringLiteral("photo.jpg"))),
                              QFile::encodeName(current.filePath(QLatin1String(copy)))});
            ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
        }
        for (QString command : block) {
            command.replace(QRegularExpression(QStringLiteral("^vistrel-cli ")), QString());
            QProcess shell;
            shell.setWorkingDirectory(current.path());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("HOME"), home.path());
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            shell.setProcessEnvironment(environment);
            // The shell expands ~ and the patterns as a user's would; the program is this build's.
            shell.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + command, program});
            ASSERT_TRUE(shell.waitForFinished(120000));
            EXPECT_EQ(shell.exitCode(), 0) << command.toStdString() << "\n"
                                           << shell.readAllStandardError().toStdString();
        }
        ++ran;
    }
    EXPECT_GE(ran, 3);
}

} // namespace
} // namespace vistrel

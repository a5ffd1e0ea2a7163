// The batch's error lines where names and paths are hostile: a name that holds a line break, a
// picture below a path too long for the system, an output the system refuses. Each gives one
// error line that says what went wrong, and the run fails.
#include "core/png_codec.h"
#include "core/safe_file.h"

#include "picture_makers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

class ErrorLinesCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const char* folder : {"in", "out", "program", "config"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString path(const char* name) const { return path(QString::fromLatin1(name)); }
    test::CliOutcome runBatch(const QStringList& arguments) {
        return test::runCli(QStringList{"batch"} + arguments,
                            {{QStringLiteral("VISTREL_PROGRAM_DIR"), path("program")},
                             {QStringLiteral("XDG_CONFIG_HOME"), path("config")}});
    }
    QStringList logLines() const {
        return QString::fromUtf8(test::readAll(path("program/error.log"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QTemporaryDir dir_;
};

TEST_F(ErrorLinesCli, ANameWithALineBreakStaysOnItsOwnLine) {
    // Not a picture: it fails, and its name would start a line of its own in the log.
    const QString forged = path("in/x\n[ERROR][FILE NOT FOUND]passwd.jpg");
    writeFileAtomically(forged, Bytes{'n', 'o'});
    const test::CliOutcome outcome = runBatch({"--out", path("out"), forged});
    EXPECT_EQ(outcome.exitCode, 1);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("x\\x0A[ERROR][FILE NOT FOUND]passwd.jpg")))
        << lines[0].toStdString();
    EXPECT_FALSE(outcome.errors.contains(QStringLiteral("\n[ERROR][FILE NOT FOUND]passwd.jpg")));
}

// Made level by level relative to the one above, as no single path may be this long.
TEST_F(ErrorLinesCli, PicturesBelowAPathTooLongAreNamedInAnErrorLine) {
    writeFileAtomically(path("in/top.png"), encodePng(test::makeGradientPicture(8, 8)));
    int fd = ::open(QFile::encodeName(path("in")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string level(200, 'd');
    for (int i = 0; i < 22; ++i) {
        ASSERT_EQ(::mkdirat(fd, level.c_str(), 0700), 0);
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int picture = ::openat(fd, "deep.png", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(picture, 0);
    const Bytes png = encodePng(test::makeGradientPicture(8, 8));
    ASSERT_EQ(::write(picture, png.data(), png.size()), ssize_t(png.size()));
    ::close(picture);
    ::close(fd);

    const test::CliOutcome outcome = runBatch({"--dirs", "--out", path("out"), path("in")});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errors.toStdString();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[ERROR][UNABLE TO READ: ") + systemReason(ENAMETOOLONG) +
                                    QStringLiteral("]") + path("in/") + QString::fromStdString(level)))
        << lines[0].left(120).toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("out/top.jpg")));
}

TEST_F(ErrorLinesCli, ARefusedWriteNamesTheSystemsReason) {
    writeFileAtomically(path("in/a.png"), encodePng(test::makeGradientPicture(8, 8)));
    // A folder where the output belongs cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(path("out/a.jpg")));
    const test::CliOutcome outcome = runBatch({"--overwrite", "--out", path("out"), path("in/a.png")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("[ERROR][UNABLE TO SAVE: It is not a regular file.]") +
                                      path("in/a.png")});
}

// The resume manifest lives in the output tree, where others may write: what they put at its name
// is never written through, and a manifest that cannot be written is an error of the run.
TEST_F(ErrorLinesCli, ManifestsAreWrittenOnlyAsRegularFilesOfTheirOwn) {
    writeFileAtomically(path("in/a.png"), encodePng(test::makeGradientPicture(8, 8)));
    const QString manifest = path("out/.vistrel-manifest");
    ASSERT_EQ(::mkfifo(QFile::encodeName(manifest).constData(), 0600), 0);
    test::CliOutcome outcome = runBatch({"--resume", "--out", path("out"), path("in/a.png")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("[ERROR][UNABLE TO SAVE: It is not a regular file.]") + manifest});
    EXPECT_TRUE(QFileInfo(path("out/a.jpg")).isFile());
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(manifest).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A link at the name is no regular file either: refused the same way, and the file it names
    // is left alone.
    ASSERT_TRUE(QFile::remove(manifest));
    writeFileAtomically(path("victim"), Bytes{'k', 'e', 'e', 'p'});
    ASSERT_TRUE(QFile::link(path("victim"), manifest));
    outcome = runBatch({"--resume", "--overwrite", "--out", path("out"), path("in/a.png")});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errors.toStdString();
    EXPECT_EQ(test::readAll(path("victim")), QByteArray("keep"));
    ASSERT_EQ(::lstat(QFile::encodeName(manifest).constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

} // namespace
} // namespace vistrel

// What vistrel-cli loads: Qt Gui only for the stamp, and for `--version` neither Qt nor ICU.
// The dynamic loader itself lists every library it opens (LD_DEBUG=files), also those the
// engine module brings and any a module opens later.
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "support/picture_makers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

struct Case {
    const char* name;
    QStringList arguments;
    QStringList notLoaded; // names of libraries that must not appear
};

TEST(LoadedLibrariesCli, SubcommandsLoadOnlyWhatTheyNeed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpeg = dir.filePath(QStringLiteral("small.jpg"));
    writeFileAtomically(jpeg, encodeJpeg(test::makePhotoLikePicture(100, 100, 3), {90, false}));
    const QStringList gui{QStringLiteral("libQt6Gui"), QStringLiteral("libQt6Widgets")};
    const Case cases[] = {
        {"--version", {QStringLiteral("--version")}, gui + QStringList{"libQt6Core", "libicu"}},
        {"probe", {QStringLiteral("probe"), jpeg}, gui},
        {"decode", {QStringLiteral("decode"), jpeg, dir.filePath(QStringLiteral("out.bmp"))}, gui},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir logs;
        ASSERT_TRUE(logs.isValid());
        // The loader writes its list to <prefix>.<process id>.
        const QString prefix = logs.filePath(QStringLiteral("loader"));
        const test::CliOutcome outcome =
            test::runCli(c.arguments, {{QStringLiteral("LD_DEBUG"), QStringLiteral("files")},
                                       {QStringLiteral("LD_DEBUG_OUTPUT"), prefix}});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        QByteArray log;
        for (const QString& name : QDir(logs.path()).entryList(QDir::Files)) {
            QFile file(logs.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            log += file.readAll();
        }
        // The list is there: the C library is in every process.
        ASSERT_TRUE(log.contains("libc.so")) << "the loader wrote no list";
        for (const QString& library : c.notLoaded)
            EXPECT_FALSE(log.contains(library.toLatin1())) << library.toStdString() << " was loaded";
    }
}

} // namespace
} // namespace vistrel

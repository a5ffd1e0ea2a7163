// What vistrel-cli loads: Qt Gui only for the stamp, for `--version` neither Qt nor ICU, and
// libavif with its AV1 codecs, libheif with its HEVC decoder and libjxl only for files of
// their own.
// The dynamic loader itself lists every library it opens (LD_DEBUG=files), also those the
// engine module brings and any a module opens later.
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "support/picture_makers.h"
#include "support/heif_jxl_tiff_gif_files.h"
#include "support/webp_avif_files.h"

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
    QStringList notLoaded;   // names of libraries that must not appear
    QStringList loaded = {}; // names of libraries that must appear
    QString output = {};     // a file the command writes
};

TEST(LoadedLibrariesCli, SubcommandsLoadOnlyWhatTheyNeed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpeg = dir.filePath(QStringLiteral("small.jpg"));
    const Picture picture = test::makePhotoLikePicture(100, 100, 3);
    writeFileAtomically(jpeg, encodeJpeg(picture, {90, false}));
    const QString avif = dir.filePath(QStringLiteral("small.avif"));
    writeFileAtomically(avif, test::makeAvif(picture));
    const QStringList gui{QStringLiteral("libQt6Gui"), QStringLiteral("libQt6Widgets")};
    const QStringList av1{QStringLiteral("libavif"), QStringLiteral("libdav1d"), QStringLiteral("libaom")};
    const QStringList heif{QStringLiteral("libheif"), QStringLiteral("libde265")};
    const QStringList jxl{QStringLiteral("libjxl"), QStringLiteral("libhwy"), QStringLiteral("libbrotli")};
    const QString heic = dir.filePath(QStringLiteral("small.heic"));
    writeFileAtomically(heic, test::makeHeif(picture));
    const QString jxlFile = dir.filePath(QStringLiteral("small.jxl"));
    writeFileAtomically(jxlFile, test::makeJxl(picture));
    const QString heicOut = dir.filePath(QStringLiteral("heic.bmp"));
    const QString jxlOut = dir.filePath(QStringLiteral("jxl.bmp"));
    const QString jpegOut = dir.filePath(QStringLiteral("out.bmp"));
    const QString avifOut = dir.filePath(QStringLiteral("avif.bmp"));
    const Case cases[] = {
        {"--version", {QStringLiteral("--version")}, gui + av1 + QStringList{"libQt6Core", "libicu"}},
        {"probe", {QStringLiteral("probe"), jpeg}, gui + av1 + heif + jxl},
        {"decode", {QStringLiteral("decode"), jpeg, jpegOut}, gui + av1 + heif + jxl, {}, jpegOut},
        // libheif itself links the AV1 codecs it reads AVIF-coded HEIF items with.
        {"decode HEIC", {QStringLiteral("decode"), heic, heicOut}, gui + jxl, {QStringLiteral("libheif"), QStringLiteral("libde265")}, heicOut},
        {"decode JPEG XL", {QStringLiteral("decode"), jxlFile, jxlOut}, gui + av1 + heif, {QStringLiteral("libjxl")}, jxlOut},
        {"decode AVIF", {QStringLiteral("decode"), avif, avifOut}, gui, {QStringLiteral("libavif")}, avifOut},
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
        for (const QString& library : c.loaded)
            EXPECT_TRUE(log.contains(library.toLatin1())) << library.toStdString() << " was not loaded";
        if (!c.output.isEmpty()) {
            const Picture written = loadPicture(c.output);
            EXPECT_EQ(written.width(), picture.width());
            EXPECT_EQ(written.height(), picture.height());
        }
    }
}

} // namespace
} // namespace vistrel

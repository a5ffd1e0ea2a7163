// vistrel-cli on WebP and AVIF inputs: every subcommand that reads a picture opens them by
// content, and their failures reach the user with the format's message.
#include "core/bmp_reader.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "support/picture_makers.h"
#include "support/webp_avif_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

class WebpAvifCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(path("program")));
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString put(const QString& name, const Bytes& bytes) {
        writeFileAtomically(path(name), bytes);
        return path(name);
    }
    test::CliOutcome run(const QStringList& arguments) {
        return test::runCli(arguments, {{QStringLiteral("XDG_CONFIG_HOME"), path("config")},
                                        {QStringLiteral("VISTREL_PROGRAM_DIR"), path("program")}});
    }

    QTemporaryDir dir_;
    const Picture picture_ = test::makePhotoLikePicture(120, 80, 3);
};

TEST_F(WebpAvifCliTest, SubcommandsOpenBothFormatsByContent) {
    // Named as another format: the content decides.
    const QString webp = put("lossless.jpg", test::makeWebp(picture_, {.lossless = true}));
    const QString avif = put("photo.png", test::makeAvif(picture_));

    const test::CliOutcome decoded = run({"decode", webp, path("webp.bmp")});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors.toStdString();
    EXPECT_EQ(decodeBmp(readFile(path("webp.bmp"))), picture_);

    for (const auto& [file, kind] : {std::pair{webp, "kind: 6"}, std::pair{avif, "kind: 7"}}) {
        SCOPED_TRACE(kind);
        const test::CliOutcome probed = run({"probe", file, "--quality", "80"});
        ASSERT_EQ(probed.exitCode, 0) << probed.errors.toStdString();
        EXPECT_EQ(probed.lines.value(0), QString::fromLatin1(kind));
        EXPECT_TRUE(probed.lines.contains(QStringLiteral("size: 120x80"))) << probed.lines.join('\n').toStdString();
        const test::CliOutcome effect = run({"effect", "invert", file, path("inverted.bmp")});
        EXPECT_EQ(effect.exitCode, 0) << effect.errors.toStdString();
    }

    ASSERT_TRUE(QDir().mkpath(path("out")));
    const test::CliOutcome batch = run({"batch", "--out", path("out"), "--quality", "90", webp, avif});
    ASSERT_EQ(batch.exitCode, 0) << batch.errors.toStdString();
    for (const char* name : {"out/lossless.jpg", "out/photo.jpg"}) {
        SCOPED_TRACE(name);
        const Picture written = decodeJpeg(readFile(path(QString::fromLatin1(name))));
        EXPECT_EQ(written.width(), 120);
        EXPECT_EQ(written.height(), 80);
    }
}

TEST_F(WebpAvifCliTest, DamagedFilesFailWithTheFormatsMessage) {
    Bytes webp = test::makeWebp(picture_);
    webp.resize(webp.size() / 2);
    Bytes avif = test::makeAvif(picture_);
    avif.resize(avif.size() / 2);
    const QString cutWebp = put("cut_webp.webp", webp);
    const QString cutAvif = put("cut_avif.avif", avif);
    for (const auto& [file, message] : {std::pair{cutWebp, "WebP error: "}, std::pair{cutAvif, "AVIF error: "}}) {
        SCOPED_TRACE(message);
        const test::CliOutcome outcome = run({"decode", file, path("out.bmp")});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errors.contains(QString::fromLatin1(message))) << outcome.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("out.bmp")));

    ASSERT_TRUE(QDir().mkpath(path("out")));
    const test::CliOutcome batch = run({"batch", "--out", path("out"), cutWebp, cutAvif});
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_TRUE(batch.errors.contains("[ERROR][NOT WEBP!]" + cutWebp)) << batch.errors.toStdString();
    EXPECT_TRUE(batch.errors.contains("[ERROR][NOT AVIF!]" + cutAvif)) << batch.errors.toStdString();
}

} // namespace
} // namespace vistrel

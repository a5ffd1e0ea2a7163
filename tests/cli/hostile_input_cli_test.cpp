// vistrel-cli on crafted files that claim far more than they hold: each run stays within a few
// seconds of processor time and a few hundred megabytes, whichever subcommand reads the file.
#include "core/safe_file.h"

#include "bench_measure.h"
#include "decode_bombs.h"
#include "hostile_files.h"
#include "picture_makers.h"
#include "webp_avif_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_runner.h"

namespace vistrel {
namespace {

// Runs the program on small files that announce huge pictures or texts, and bounds the processor
// time and memory of each run. A table gives each file's bytes, the command to run and the
// expected exit code and error. The loop writes the file, fills in the paths, runs the command as
// a child process and reads the resource counters the system keeps for children.
struct HostileCase {
    const char* name;
    const char* fileName;
    Bytes bytes;
    QStringList command; // "%in" and "%out" stand for the file and an output path
    int exitCode;
    const char* message; // the start of the error, or nothing
};

TEST(HostileInputCli, EveryCraftedFileCostsUnderFiveSecondsAndSixHundredMegabytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Order matters: the batch case also reads padded.jpg and cmyk.jpg, which earlier cases leave
    // in the shared folder. The claimed sizes are chosen to break the bounds if believed: 16384 x
    // 16384 pixels at 3 bytes each are 768 MB, and a thousand texts of 8 MB are about 8 GB.
    std::vector<HostileCase> cases = {
        {"PNG tEXt chunk claiming 2 GiB", "text.png", test::makePngWithHugeChunkClaim("tEXt"),
         {"decode", "%in", "%out.bmp"}, 1, "PNG error: chunk tEXt"},
        {"PNG iTXt chunk claiming 2 GiB", "itext.png", test::makePngWithHugeChunkClaim("iTXt"),
         {"probe", "%in", "--quality", "80"}, 1, "PNG error: chunk iTXt"},
        {"PNG with a thousand compressed texts of 8 MB", "texts.png",
         test::makePngWithCompressedText(1000, std::size_t(8) << 20), {"decode", "%in", "%out.bmp"}, 0, nullptr},
        {"progressive 16384 x 16384 JPEG behind 140 KB of comments", "padded.jpg",
         test::withJpegPadding(test::makeJpegBomb(16384, 16384, 1, 1), 140000), {"probe", "%in", "--quality", "80"},
         1, "Picture too large: 16384 x 16384"},
        {"progressive CMYK 16384 x 16384 JPEG behind 140 KB of comments", "cmyk.jpg",
         test::withJpegPadding(test::makeJpegBomb(16384, 16384, 4, 40), 140000), {"decode", "%in", "%out.bmp"}, 1,
         "Picture too large: 16384 x 16384"},
        {"arithmetic-coded 16384 x 16384 JPEG of 2.6 KB", "arithmetic.jpg",
         test::makeJpegBomb(16384, 16384, 1, 1, false, true, 2600),
         {"probe", "%in", "--quality", "80"}, 1, "Picture too large: 16384 x 16384"},
        {"TIFF with 4096 entries naming the same 4 MB", "region.tif",
         test::makeTiffNamingOneRegion(4096, std::uint32_t(4) << 20), {"exif", "%in"}, 0, nullptr},
        {"lossless 16383 x 16383 WebP of a few bytes", "claim.webp",
         test::withWebpFrameSize(test::makeWebp(test::makeGradientPicture(8, 8), {.lossless = true}), 16383, 16383),
         {"probe", "%in", "--quality", "80"}, 1, nullptr},
        {"16000 x 16000 AVIF of a few hundred bytes", "claim.avif",
         test::withAvifSize(test::makeAvif(test::makeGradientPicture(8, 8)), 16000, 16000),
         {"decode", "%in", "%out.bmp"}, 1, nullptr},
        {"batch of PNG text and JPEG padding bombs", "batch.png", test::makePngWithHugeChunkClaim("zTXt"),
         {"batch", "--out", "%out", "%in", "%dir/padded.jpg", "%dir/cmyk.jpg"}, 1, nullptr},
    };
    // Each of these files runs twice, through decode and through probe, and both must agree on
    // whether it loads.
    for (const test::HostileFile& file : test::floodsAndGrids())
        for (const char* command : {"decode", "probe"})
            cases.push_back({file.name, file.fileName, file.bytes,
                             command == std::string("decode") ? QStringList{"decode", "%in", "%out.bmp"}
                                                              : QStringList{"probe", "%in", "--quality", "80"},
                             file.loads ? 0 : 1, file.loads ? nullptr : "Picture too large"});
    for (const HostileCase& c : cases) {
        // The subcommand is part of the trace because the files added above appear twice under one
        // name.
        SCOPED_TRACE(c.name + std::string(" ") + c.command.front().toStdString());
        const QString in = dir.filePath(QString::fromLatin1(c.fileName));
        writeFileAtomically(in, c.bytes);
        const QString out = dir.filePath(QStringLiteral("out_") + QString::fromLatin1(c.fileName));
        QStringList arguments;
        // Taken by value, as replace changes the string. "%out.bmp" for text.png ends up as
        // out_text.png.bmp in the temporary folder.
        for (QString argument : c.command) {
            argument.replace(QStringLiteral("%in"), in);
            argument.replace(QStringLiteral("%out"), out);
            argument.replace(QStringLiteral("%dir"), dir.path());
            arguments << argument;
        }
        // For a batch "%out" is a folder, for the other commands part of a file name.
        if (c.command.front() == QStringLiteral("batch"))
            ASSERT_TRUE(QDir().mkpath(out));
        // The counter adds up all children that have ended and been waited for, so one run's cost
        // is the difference: 12.0 before and 13.5 after make 1.5 seconds. Processor time, unlike
        // elapsed time, hardly grows when the machine is busy.
        const double before = test::cpuSeconds(RUSAGE_CHILDREN);
        const test::CliOutcome outcome = test::runCli(arguments);
        const double cpu = test::cpuSeconds(RUSAGE_CHILDREN) - before;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors.toStdString();
        if (c.message)
            EXPECT_TRUE(outcome.errors.contains(QString::fromLatin1(c.message))) << outcome.errors.toStdString();
        EXPECT_LT(cpu, 5.0);
        // The peak is that of the largest child so far and never falls, so no difference can be
        // taken. Once one case exceeds the bound, the later ones fail as well; the first one
        // reported is the cause.
        EXPECT_LT(test::peakMegabytes(RUSAGE_CHILDREN), test::memoryBoundMegabytes(600));
    }
}

} // namespace
} // namespace vistrel

// The per-file work of a batch: the new size by resize mode, the output name, the stages at
// which bad files fail, and what reaches the disk.
#include "batch/batch_worker.h"
#include "core/safe_file.h"
#include "batch/file_names.h"
#include "batch/output_file.h"
#include "batch_fixture.h"

#include "core/jpeg_codec.h"
#include "core/error.h"
#include "core/picture_file.h"
#include "core/ssim.h"
#include "imaging/batch_effects.h"
#include "imaging/resize.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vistrel::batch {
namespace {

using test::writeBytes;

// The names in a folder as bytes (Qt's listing drops names it cannot spell).
std::vector<QByteArray> rawNames(const QByteArray& folder) {
    // A folder that cannot be opened gives an empty list, just as an empty one does. The names
    // come in the order of readdir, which is not sorted, so comparing the whole list is sound only
    // for a single name.
    std::vector<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        // The name is copied at once, since the next readdir call may overwrite the entry it
        // returned.
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// One call of targetSize() and its answer. No value means that the picture is not to be resized,
// which differs from a size with a side of 0: that one was computed and is too small to use.
struct SizeCase {
    const char* name;
    ResizeMode mode;
    int width, height, x, y;
    std::optional<Size> expected;
};

class TargetSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TargetSizeTest, GivesTheSizeOfTheMode) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(targetSize(c.mode, c.width, c.height, c.x, c.y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TargetSizeTest,
    ::testing::Values(
        SizeCase{"none", ResizeMode::None, 4000, 3000, 1280, 1024, std::nullopt},
        SizeCase{"exact_ignores_aspect", ResizeMode::Exact, 4000, 3000, 1280, 1024, Size{1280, 1024}},
        SizeCase{"exact_same_size", ResizeMode::Exact, 800, 600, 800, 600, Size{800, 600}},
        SizeCase{"to_y_enlarges", ResizeMode::ToY, 1000, 500, 1280, 1024, Size{2048, 1024}},
        SizeCase{"to_y_truncates", ResizeMode::ToY, 1001, 999, 5, 100, Size{100, 100}},
        SizeCase{"to_x", ResizeMode::ToX, 4000, 3000, 1280, 1024, Size{1280, 960}},
        SizeCase{"to_x_truncates_to_zero", ResizeMode::ToX, 10000, 1, 1280, 1024, Size{1280, 0}},
        SizeCase{"fit_landscape", ResizeMode::Fit, 4000, 3000, 1280, 1024, Size{1280, 960}},
        SizeCase{"fit_portrait", ResizeMode::Fit, 3000, 4000, 1280, 1024, Size{768, 1024}},
        SizeCase{"fit_never_enlarges", ResizeMode::Fit, 800, 600, 1280, 1024, Size{800, 600}},
        SizeCase{"fit_height_bound_landscape", ResizeMode::Fit, 2000, 1900, 1280, 1024, Size{1078, 1024}},
        // 1000 x 3 into 100: 0.3 rounds to 0; 5 x 2 into 5 x 5 stays.
        SizeCase{"fit_flat_gives_zero", ResizeMode::Fit, 1000, 3, 100, 100, Size{100, 0}},
        SizeCase{"fit_narrow_gives_zero", ResizeMode::Fit, 1, 10000, 1280, 1024, Size{0, 1024}},
        // 8 x 3 into X = 4: t = 1.5 rounds up to 2; 8 x 5 into X = 4: t = 2.5 rounds down to 2.
        SizeCase{"fit_tie_to_even_up", ResizeMode::Fit, 8, 3, 4, 100, Size{4, 2}},
        SizeCase{"fit_tie_to_even_down", ResizeMode::Fit, 8, 5, 4, 100, Size{4, 2}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

struct NameCase {
    const char* source;
    bool mirror;
    const char* expected;
};

// Only the last extension is replaced, so a.tar.bmp keeps its ".tar", and a name without one gets
// ".jpg" added. These calls pass no searched root, so mirroring takes the whole source folder.
TEST(OutputPath, ReplacesTheExtensionAndMirrorsTheFolderWithoutItsRoot) {
    const NameCase cases[] = {
        {"/photos/2010/a.png", false, "/export/a.jpg"},
        {"/photos/2010/a.tar.bmp", false, "/export/a.tar.jpg"},
        {"/photos/2010/noext", false, "/export/noext.jpg"},
        {"/photos/2010/a.JPG", false, "/export/a.jpg"},
        {"/photos/2010/a.png", true, "/export/photos/2010/a.jpg"},
        {"/a.png", true, "/export/a.jpg"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(outputPathFor(QString::fromUtf8(c.source), QStringLiteral("/export"), c.mirror),
                  QString::fromUtf8(c.expected))
            << c.source << " mirror " << c.mirror;
    // A slash at the end of the export folder must not be doubled in the result.
    EXPECT_EQ(outputPathFor(QStringLiteral("/p/a.png"), QStringLiteral("/export/"), false),
              QStringLiteral("/export/a.jpg"));
}

// The fourth argument is the searched root, and only the folders below it are recreated:
// /x/y/z/a.png searched from /x/y keeps just "z". A slash at the root's end makes no difference,
// and an empty root acts as if none were given.
TEST(OutputPath, MirrorsThePartBelowTheSearchedRootWhateverItHolds) {
    struct RootCase {
        const char* source;
        const char* root;
        const char* expected;
    };
    const RootCase cases[] = {
        // Folders that differ only before a ':' stay apart.
        {"/col/trip:2010/a.jpg", "/col", "/export/trip:2010/a.jpg"},
        {"/col/other:2010/a.jpg", "/col", "/export/other:2010/a.jpg"},
        {"/col/a.jpg", "/col/", "/export/a.jpg"},
        {"/a.jpg", "/", "/export/a.jpg"},
        {"/x/y/z/a.png", "/x/y", "/export/z/a.jpg"},
        // Not below the root ("/colder" is not "/col"): the whole folder without its root.
        {"/colder/a.jpg", "/col", "/export/colder/a.jpg"},
        {"/d/e/a.jpg", "", "/export/d/e/a.jpg"},
    };
    for (const RootCase& c : cases)
        EXPECT_EQ(outputPathFor(QString::fromUtf8(c.source), QStringLiteral("/export"), true, QString::fromUtf8(c.root)),
                  QString::fromUtf8(c.expected))
            << c.source << " below " << c.root;
}

// Calls convertFile() directly on the test's thread, with no BatchRun and no event loop, so each
// outcome belongs to exactly one call. The tests change job_ step by step, and a later call sees
// the earlier settings.
class ConvertFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        exportFolder_ = dir_.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(exportFolder_));
        job_.exportFolder = exportFolder_;
        job_.quality = 76;
    }
    // Only builds the path. SetUp() does not create the "in" folder: the picture writers do so as
    // needed, and a test that makes entries with system calls has to create it first.
    QString input(const char* name) const { return dir_.filePath(QStringLiteral("in/") + QLatin1String(name)); }

    QTemporaryDir dir_;
    QString exportFolder_;
    Job job_;
};

TEST_F(ConvertFileTest, BadFilesFailAtTheirStageAndWriteNothing) {
    struct BadCase {
        const char* name;
        QByteArray content;
        const char* stage;
    };
    // Real encodes, cut short further down: 20 and 40 bytes are enough to be taken for a JPEG or
    // PNG but not to decode, so these fail at their format's stage and not as unsupported.
    QByteArray jpeg = test::toByteArray(encodeJpeg(test::makeGradientPicture(64, 48), {80, false}));
    QByteArray png = test::toByteArray(encodePng(test::makeGradientPicture(16, 16)));
    // The lengths are given because the contents hold zero bytes, at which a plain C string would
    // end. The HEIC literal is split after \x18 because the "f" that follows is a hex digit and
    // would be read as part of the escape. The stage follows the content, not the extension:
    // gif.jpg fails as a GIF.
    const BadCase cases[] = {
        {"gif.jpg", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), stages::kNotGif},
        {"cut.tif", QByteArray("II*\x00\x08\x00\x00\x00\x01\x00", 10), stages::kNotTiff},
        {"cut.jxl", QByteArray("\xFF\x0A\xFA\x7F", 4), stages::kUnsupported},
        {"cut.heic", QByteArray("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00" "mif1heic", 24), stages::kNotHeif},
        {"empty.jpg", QByteArray(), stages::kUnsupported},
        {"four.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4), stages::kUnsupported},
        {"text.png", QByteArray("hello, world"), stages::kUnsupported},
        {"cut.jpg", jpeg.left(20), stages::kNotJpeg},
        {"cut.png", png.left(40), stages::kNotPng},
        {"badheader.bmp", QByteArray("BM\x10\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\x00\x00", 14), stages::kNotBmp},
    };
    for (const BadCase& c : cases) {
        const QString path = input(c.name);
        writeBytes(path, c.content);
        const FileOutcome outcome = convertFile(path, job_);
        EXPECT_EQ(outcome.failedStage, QLatin1String(c.stage)) << c.name;
        EXPECT_TRUE(outcome.outputPath.isEmpty()) << c.name;
    }
    // Hidden entries and folders are listed too, so a leftover file under a temporary name would
    // show. One look at the end covers all cases, as they share the folder.
    EXPECT_TRUE(QDir(exportFolder_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// Entries that are not readable pictures: each ends with its own stage, promptly (a FIFO without
// a writer is never waited on), and nothing is written.
TEST_F(ConvertFileTest, EntriesThatAreNotReadableFilesFailWithTheirReason) {
    // This also creates the "in" folder, which the system calls below need and do not make
    // themselves.
    ASSERT_TRUE(QDir().mkpath(input("folder.jpg")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(input("pipe.jpg")).constData(), 0600), 0);
    // The target is relative to the link's own folder, so the link points to itself and following
    // it ends with ELOOP.
    ASSERT_EQ(::symlink("loop.jpg", QFile::encodeName(input("loop.jpg")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere.jpg", QFile::encodeName(input("dangling.jpg")).constData()), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(input("socket.png"));
    // sun_path is a short fixed array. The strict comparison leaves room for the closing zero,
    // which the empty initializer has already put there.
    ASSERT_LT(socketPath.size(), qsizetype(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    // Binding is what creates the entry in the folder. Nobody has to listen on the socket, since
    // the test needs only a file that is not regular.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

    // The text is taken from the system at run time, because its wording differs between
    // platforms.
    const QString loopReason =
        QLatin1String(stages::kUnableToRead) + QStringLiteral(": ") +
        QString::fromStdString(std::error_code(ELOOP, std::generic_category()).message());
    const std::pair<const char*, QString> cases[] = {
        {"folder.jpg", QLatin1String(stages::kNotRegular)},
        {"pipe.jpg", QLatin1String(stages::kNotRegular)},
        {"socket.png", QLatin1String(stages::kNotRegular)},
        {"loop.jpg", loopReason},
        {"dangling.jpg", QLatin1String(stages::kFileNotFound)},
        {"absent.jpg", QLatin1String(stages::kFileNotFound)},
    };
    for (const auto& [name, stage] : cases) {
        const FileOutcome outcome = convertFile(input(name), job_);
        EXPECT_EQ(outcome.failedStage, stage) << name;
        // The stage alone is not enough: each of these failures must also carry a reason.
        EXPECT_FALSE(outcome.reason.isEmpty()) << name;
    }
    ::close(sock);
    EXPECT_TRUE(QDir(exportFolder_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A file the process may not read fails with the system's reason, as the editor reports it. Run
// in a child that has given up root, since root may read anything.
TEST_F(ConvertFileTest, AFileThatMayNotBeReadSaysWhy) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file another user cannot read";
    test::writeJpeg(input("secret.jpg"), 20, 20);
    ASSERT_EQ(::chmod(QFile::encodeName(input("secret.jpg")).constData(), 0600), 0);
    // QTemporaryDir makes its folder for the owner alone. Without opening both folders the child
    // would be stopped there, and the test would pass without the file's own mode being tried.
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.filePath(QStringLiteral("in"))).constData(), 0755), 0);
    // The child has its own copy of the memory, so its result can reach the parent's assertions
    // only through this pipe.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        // Sent back unchanged if giving up root fails, so that the comparison at the end shows
        // this cause instead of an empty text.
        QByteArray stage = "cannot become nobody";
        // The group has to change first: once the user is no longer root, setgid would be refused.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            stage = convertFile(input("secret.jpg"), job_).failedStage.toUtf8();
        (void)!::write(channel[1], stage.constData(), std::size_t(stage.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray stage;
    char buffer[256];
    // Reads until the child's end is closed by its exit. This works only because the parent closed
    // its own writing end above, as otherwise read would wait forever.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        stage.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(QString::fromUtf8(stage), QLatin1String(stages::kUnableToRead) + QStringLiteral(": ") +
                                            QString::fromStdString(std::error_code(EACCES, std::generic_category()).message()));
}

// A name that is not valid UTF-8 is read and its output written under the same bytes.
TEST_F(ConvertFileTest, NamesThatAreNotUtf8KeepTheirBytes) {
    const QByteArray folder = QFile::encodeName(dir_.filePath(QStringLiteral("in")));
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // Neither \xe9 before a space nor \xff can occur in valid UTF-8, so the name cannot pass
    // through an ordinary QString conversion unchanged.
    const QByteArray source = folder + "/caf\xe9 \xff.png";
    const QByteArray png = test::toByteArray(encodePng(test::makeGradientPicture(12, 8)));
    // Written with system calls because the fixture's writers take a QString and go through QFile,
    // which cannot spell this name.
    const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, png.constData(), std::size_t(png.size())), png.size());
    ::close(fd);

    const QString name = nameFromBytes(source);
    // The QString form has to be recognisable as holding raw bytes and has to turn back into
    // exactly the bytes it came from. The output's name depends on both.
    EXPECT_TRUE(holdsRawBytes(name));
    EXPECT_EQ(bytesOfName(name), source);
    const FileOutcome outcome = convertFile(name, job_);
    ASSERT_TRUE(outcome.failedStage.isEmpty()) << outcome.reason.toStdString();
    // Only the extension changes. The two odd bytes must come out as they went in, not as
    // replacement characters.
    EXPECT_EQ(bytesOfName(outcome.outputPath), QFile::encodeName(exportFolder_) + "/caf\xe9 \xff.jpg");
    struct stat st {};
    EXPECT_EQ(::stat(bytesOfName(outcome.outputPath).constData(), &st), 0);
    EXPECT_EQ(std::int64_t(st.st_size), outcome.outputBytes);
    // Only the output is there: the name used while writing is gone.
    EXPECT_EQ(rawNames(QFile::encodeName(exportFolder_)), (std::vector<QByteArray>{"caf\xe9 \xff.jpg"}));
    // Qt cannot remove what it cannot spell.
    ::unlink(bytesOfName(outcome.outputPath).constData());
    ::unlink(source.constData());
}

TEST_F(ConvertFileTest, OutputsThatMayNotBeReplacedAreRefusedAndKept) {
    test::writeJpeg(input("a.jpg"), 40, 30);
    // Another size than the input's 40 x 30, so the bytes differ and a replaced file can be told
    // from a kept one.
    test::writeJpeg(exportFolder_ + QStringLiteral("/a.jpg"), 8, 8);
    const QByteArray before = test::readAll(exportFolder_ + QStringLiteral("/a.jpg"));

    job_.replaceExisting = false;
    EXPECT_EQ(convertFile(input("a.jpg"), job_).failedStage, QLatin1String(stages::kOutputExists));
    EXPECT_EQ(test::readAll(exportFolder_ + QStringLiteral("/a.jpg")), before);

    // The export folder is the input's own folder: the output would be the input itself. Also
    // through a link to it.
    job_.replaceExisting = true;
    // Records the inputs so that convertFile() can recognise an output that is one of them. It is
    // passed by pointer and has to outlive the calls.
    const InputIdentities inputs({input("a.jpg")});
    const QByteArray original = test::readAll(input("a.jpg"));
    job_.exportFolder = QFileInfo(input("a.jpg")).path();
    EXPECT_EQ(convertFile(input("a.jpg"), job_, {}, FileContext{{}, nullptr, &inputs}).failedStage,
              QLatin1String(stages::kOutputIsInput));
    // Through the link the output has another path but is the same file, so comparing path texts
    // would not notice it and the input would be overwritten.
    const QString linkFolder = dir_.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(QFileInfo(input("a.jpg")).path(), linkFolder));
    job_.exportFolder = linkFolder;
    EXPECT_EQ(convertFile(input("a.jpg"), job_, {}, FileContext{{}, nullptr, &inputs}).failedStage,
              QLatin1String(stages::kOutputIsInput));
    EXPECT_EQ(test::readAll(input("a.jpg")), original);

    // Without the inputs' list (nothing to protect) an existing output is replaced.
    job_.exportFolder = exportFolder_;
    const FileOutcome replaced = convertFile(input("a.jpg"), job_);
    ASSERT_TRUE(replaced.failedStage.isEmpty());
    EXPECT_NE(test::readAll(exportFolder_ + QStringLiteral("/a.jpg")), before);
}

TEST_F(ConvertFileTest, ACancelledFileFailsAsAbortedAndWritesNothing) {
    test::writeJpeg(input("c.jpg"), 64, 64);
    // Set before the call, so the file is cancelled from the start. The flag can be const because
    // the context only reads it through a pointer; a null pointer, as in the test above, stands
    // for no flag.
    const std::atomic<bool> cancel{true};
    const FileOutcome outcome = convertFile(input("c.jpg"), job_, {}, FileContext{{}, &cancel, nullptr});
    EXPECT_EQ(outcome.failedStage, QLatin1String(stages::kCancelled));
    EXPECT_FALSE(QFileInfo::exists(exportFolder_ + QStringLiteral("/c.jpg")));
}

TEST_F(ConvertFileTest, ZeroSideFailsAtResizing) {
    test::writeBmp(input("line.bmp"), 1, 3000); // fits into 0.34 x 1024
    job_.resizeMode = ResizeMode::Fit;
    // 1 * 1024 / 3000 = 0.34 rounds to a width of 0. targetSize() returns such a size as it is, so
    // convertFile() has to turn it down before a picture without width is made.
    EXPECT_EQ(convertFile(input("line.bmp"), job_).failedStage, QLatin1String(stages::kResizing));
}

TEST_F(ConvertFileTest, MissingExportFolderFailsAtSavingAndIsNotCreated) {
    test::writeJpeg(input("a.jpg"), 40, 30);
    job_.exportFolder = dir_.filePath(QStringLiteral("missing"));
    // The stage, then the system's reason.
    EXPECT_EQ(convertFile(input("a.jpg"), job_).failedStage,
              QLatin1String(stages::kSave) + QStringLiteral(": ") + systemReason(ENOENT));
    // Folders are created only below the export folder, when mirroring. The export folder itself
    // must exist, so a mistyped or unmounted one is reported instead of being filled.
    EXPECT_FALSE(QFileInfo::exists(job_.exportFolder));
}

TEST_F(ConvertFileTest, FailedWriteKeepsThePreviousFileWhole) {
    test::writeJpeg(input("a.jpg"), 40, 30);
    // A folder in the output's place cannot be replaced: the write fails, the folder stays.
    ASSERT_TRUE(QDir().mkpath(exportFolder_ + QStringLiteral("/a.jpg")));
    EXPECT_EQ(convertFile(input("a.jpg"), job_).failedStage,
              QLatin1String(stages::kSave) + QStringLiteral(": It is not a regular file."));
    EXPECT_TRUE(QFileInfo(exportFolder_ + QStringLiteral("/a.jpg")).isDir());
}

TEST_F(ConvertFileTest, WritesTheBaselineEncodeOfThePipelineResult) {
    // An 8-bit BMP is read, resized, turned and adjusted like any other picture.
    test::writeBmp(input("b.bmp"), 300, 200);
    // 300 x 200 fits into 150 x 150 as 150 x 100, and the quarter turn afterwards makes it 100 x
    // 150.
    job_.resizeMode = ResizeMode::Fit;
    job_.x = 150;
    job_.y = 150;
    job_.effects = {QStringLiteral("Contrast|40"), QStringLiteral("Rotate 90CW")};
    job_.quality = 0;
    const FileOutcome outcome = convertFile(input("b.bmp"), job_);
    ASSERT_TRUE(outcome.failedStage.isEmpty());
    EXPECT_EQ(outcome.outputPath, exportFolder_ + QStringLiteral("/b.jpg"));

    // The same steps done by hand in the order the job must keep: resize, then the effects as
    // listed. Another order would change the bytes compared below.
    Picture expected = loadPicture(input("b.bmp"));
    resizeTo(expected, 150, 100);
    applyBatchEffectEntry(expected, QStringLiteral("Contrast|40"));
    applyBatchEffectEntry(expected, QStringLiteral("Rotate 90CW"));
    const Bytes bytes = encodeJpeg(expected, {1, false}); // quality 0 encodes as 1
    const QByteArray written = test::readAll(outcome.outputPath);
    // Comparing bytes and not pixels also catches a different quality or encoder setting.
    EXPECT_EQ(written, test::toByteArray(bytes));
    EXPECT_EQ(outcome.outputBytes, written.size());
    const Picture decoded = decodeJpeg(bytes);
    EXPECT_EQ(decoded.width(), 100);
    EXPECT_EQ(decoded.height(), 150);
}

TEST_F(ConvertFileTest, GoalsChooseTheQualityOnTheFinalPicture) {
    // Resized and turned: a search on the file as read would find other qualities.
    test::writeJpeg(input("g.jpg"), 320, 240, 3);
    job_.resizeMode = ResizeMode::Fit;
    job_.x = 160;
    job_.y = 160;
    job_.effects = {QStringLiteral("Rotate 90CW")};
    // The picture the quality search has to work on: 320 x 240 reduced to 160 x 120 and turned to
    // 120 x 160. The two helpers below measure its encodes independently of convertFile().
    Picture pipelined = loadPicture(input("g.jpg"));
    resizeTo(pipelined, 160, 120);
    applyBatchEffectEntry(pipelined, QStringLiteral("Rotate 90CW"));
    const auto size = [&](int quality) { return std::int64_t(encodeJpeg(pipelined, {quality, false}).size()); };
    const auto ssim = [&](int quality) {
        return structuralSimilarity(pipelined, decodeJpeg(encodeJpeg(pipelined, {quality, false})));
    };
    const std::int64_t middle = size(50);
    // Makes sure that quality 1 lies well inside the size goal. If both sizes were equal, the
    // search would have nothing to choose.
    ASSERT_LT(size(1), middle);

    // The two missed goals are out of reach by construction: one byte less than the encode at
    // quality 1, and an SSIM of exactly 1, which a lossy encode does not reach even at 100.
    const struct {
        const char* name;
        QualityRule rule;
        bool missed;
    } cases[] = {
        {"fixed 0", QualityRule(0), false},
        {"size within reach", QualityRule::largestWithin(middle), false},
        {"size under quality 1", QualityRule::largestWithin(size(1) - 1), true},
        {"ssim within reach", QualityRule::smallestReaching(0.95), false},
        {"ssim above quality 100", QualityRule::smallestReaching(1.0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        job_.quality = c.rule;
        const FileOutcome outcome = convertFile(input("g.jpg"), job_);
        // A missed goal is not a failure: the file is still written, at the nearest quality there
        // is, and only goalMissed tells.
        ASSERT_TRUE(outcome.failedStage.isEmpty());
        EXPECT_EQ(outcome.goalMissed, c.missed);
        const int q = outcome.quality;
        ASSERT_TRUE(q >= 1 && q <= 100) << q;
        // Ties the reported quality to the file: encoding at that quality must give the very same
        // bytes, whatever the rule.
        EXPECT_EQ(test::readAll(outcome.outputPath), test::toByteArray(encodeJpeg(pipelined, {q, false})));
        switch (c.rule.goal) {
        case QualityRule::Goal::Fixed:
            EXPECT_EQ(q, 1); // 0 encodes as 1
            break;
        case QualityRule::Goal::MaxBytes:
            if (c.missed) {
                // The lowest quality is the closest the search can come to a size that is too
                // small.
                EXPECT_EQ(q, 1);
            } else {
                EXPECT_LE(outcome.outputBytes, c.rule.maxBytes);
                // One step higher must already break the limit, unless 100 is reached. Only this
                // neighbour is tried, so a search that stops too early is noticed.
                EXPECT_TRUE(q == 100 || size(q + 1) > c.rule.maxBytes) << q;
            }
            break;
        case QualityRule::Goal::MinSsim:
            if (c.missed) {
                EXPECT_EQ(q, 100);
                EXPECT_LT(ssim(100), c.rule.minSsim);
            } else {
                EXPECT_GE(ssim(q), c.rule.minSsim) << q;
                // The mirror image of the size goal: one step lower must fall short, unless the
                // quality is already 1.
                EXPECT_TRUE(q == 1 || ssim(q - 1) < c.rule.minSsim) << q;
            }
            break;
        }
    }
}

TEST(MissedGoalNotice, NamesTheQualityAndTheGoal) {
    // A limit that is a whole number of KB is shown in KB, 200 * 1024 as 200, and another one in
    // bytes, so 1500 is not rounded. SSIM has four decimals.
    const struct {
        QualityRule rule;
        int quality;
        const char* expected;
    } cases[] = {
        {QualityRule::largestWithin(200 * 1024), 1, "quality 1 is still larger than 200 KB"},
        {QualityRule::largestWithin(1500), 1, "quality 1 is still larger than 1500 bytes"},
        {QualityRule::smallestReaching(0.999), 100, "quality 100 does not reach SSIM 0.9990"},
    };
    // The figures keep their '.' under a locale that writes a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& c : cases)
        EXPECT_EQ(missedGoalNotice(c.rule, c.quality), QString::fromLatin1(c.expected));
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow. The checks above are EXPECTs, which do not leave the test, so this line is reached
    // even when they fail.
    QLocale::setDefault(QLocale::c());
}

TEST_F(ConvertFileTest, StampsOnceAfterTheLastEffect) {
    test::writeJpeg(input("s.jpg"), 64, 48);
    job_.effects = {QStringLiteral("Black&White"), QStringLiteral("Lightness|10"), QStringLiteral("Darkness|5")};
    job_.copyright = true;
    job_.copyrightText = QStringLiteral("(c) me");
    job_.copyrightPosition = 2;
    job_.autoColour = true;
    int calls = 0;
    Picture seen;
    // Stands in for the drawing of the text. It leaves the picture as it is and keeps a copy,
    // because the reference is good only during the call.
    job_.stamp = [&](Picture& picture, const QString& text, int position, bool autoColour) {
        ++calls;
        seen = picture;
        EXPECT_EQ(text, QStringLiteral("(c) me"));
        EXPECT_EQ(position, 2);
        EXPECT_TRUE(autoColour);
    };
    ASSERT_TRUE(convertFile(input("s.jpg"), job_).failedStage.isEmpty());
    EXPECT_EQ(calls, 1);
    Picture expected = loadPicture(input("s.jpg"));
    for (const QString& entry : job_.effects)
        applyBatchEffectEntry(expected, entry);
    // The picture handed over already has all three effects, which shows that the stamp comes last
    // and that no effect would alter the text.
    EXPECT_EQ(seen, expected);

    // An exception from the stamp must end as a failed stage of this file and not leave
    // convertFile(), where it would reach the caller.
    job_.stamp = [](Picture&, const QString&, int, bool) { throw Error("no font"); };
    EXPECT_EQ(convertFile(input("s.jpg"), job_).failedStage, QLatin1String(stages::kCopyright));
}

TEST_F(ConvertFileTest, MirroringCreatesTheFolders) {
    test::writeJpeg(input("deep/er/c.jpg"), 20, 20);
    job_.mirrorFolders = true;
    const FileOutcome outcome = convertFile(input("deep/er/c.jpg"), job_);
    ASSERT_TRUE(outcome.failedStage.isEmpty());
    // With no searched root given, the whole absolute folder is mirrored. Its leading slashes go,
    // so that it can be appended to the export folder.
    QString relative = QFileInfo(input("deep/er")).absoluteFilePath();
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    EXPECT_EQ(outcome.outputPath, exportFolder_ + QLatin1Char('/') + relative + QStringLiteral("/c.jpg"));
    EXPECT_TRUE(QFileInfo(outcome.outputPath).isFile());
}

} // namespace
} // namespace vistrel::batch

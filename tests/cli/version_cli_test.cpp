// `--version` of both programs: the version string alone, and with `--verbose` the program's
// name, the version and one line per library the program runs with.
#include "cli_runner.h"

#include "core/library_versions.h"
#include "core/program_texts.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::CliOutcome;

// The line of the named library, or an empty text.
QString libraryLine(const QStringList& lines, const QString& name) {
    for (const QString& line : lines)
        if (line.startsWith(name + u' '))
            return line;
    return {};
}

TEST(ProgramVersions, PlainVersionIsTheVersionString) {
    const CliOutcome cli = test::runProgram(VISTREL_CLI, {"--version"});
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_EQ(cli.output, QByteArray(texts::kVersion) + '\n');
    const CliOutcome desktop = test::runProgram(VISTREL_DESKTOP, {"--version"});
    EXPECT_EQ(desktop.exitCode, 0);
    EXPECT_EQ(desktop.output, "vistrel " + QByteArray(texts::kVersion) + '\n');
}

TEST(ProgramVersions, VerboseVersionNamesTheProgramAndEveryLibrary) {
    const QStringList engine{"Qt",      "libjpeg-turbo", "libpng", "zlib",    "Little CMS", "libwebp",
                             "libavif", "libheif",       "libjxl", "libtiff", "giflib"};
    struct Case {
        const char* program;
        std::vector<QByteArray> arguments;
        const char* name;
        QStringList libraries;
    };
    const Case cases[] = {
        {VISTREL_CLI, {"--version", "--verbose"}, "vistrel-cli", engine},
        {VISTREL_CLI, {"--verbose", "--version"}, "vistrel-cli", engine},
        {VISTREL_DESKTOP, {"--version", "--verbose"}, "vistrel",
         engine + QStringList{"Qt WebEngine", "libcurl", "OpenSSL"}},
    };
    // A version starts with a digit (a "v" for some codecs).
    const QRegularExpression version(QStringLiteral("^v?[0-9]+\\.[0-9]+"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + ' ' + c.arguments.front().toStdString());
        // No display: the desktop program answers before it would open one.
        const CliOutcome outcome = test::runProgram(c.program, c.arguments, {{"QT_QPA_PLATFORM", QString()}, {"DISPLAY", QString()}, {"WAYLAND_DISPLAY", QString()}});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.toStdString();
        ASSERT_FALSE(outcome.lines.isEmpty());
        EXPECT_EQ(outcome.lines.front(), QString::fromLatin1(c.name) + u' ' + QLatin1String(texts::kVersion));
        EXPECT_EQ(outcome.lines.size(), c.libraries.size() + 1) << outcome.output.toStdString();
        for (const QString& library : c.libraries) {
            const QString line = libraryLine(outcome.lines, library);
            ASSERT_FALSE(line.isEmpty()) << library.toStdString();
            EXPECT_TRUE(version.match(line.mid(library.size() + 1)).hasMatch()) << line.toStdString();
        }
        // The running Qt, not the one the build saw.
        EXPECT_EQ(libraryLine(outcome.lines, QStringLiteral("Qt")), QStringLiteral("Qt ") + QLatin1String(qVersion()));
        // libavif is opened for the listing and tells its AV1 codecs.
        EXPECT_TRUE(libraryLine(outcome.lines, QStringLiteral("libavif")).contains(u'(')) << outcome.output.toStdString();
    }
}

// A libavif that cannot be opened is listed with the reason; the other libraries still are.
TEST(ProgramVersions, AMissingLibavifIsListedWithTheReason) {
    const char* soname = "libvistrel-test-no-such-avif.so.0";
    const std::vector<LibraryVersion> libraries = coreLibraryVersions(soname);
    ASSERT_EQ(libraries.size(), 11u);
    const LibraryVersion& avif = libraries[6];
    EXPECT_EQ(avif.name, "libavif");
    EXPECT_EQ(avif.version.rfind(texts::kLibraryUnavailable, 0), 0u) << avif.version;
    EXPECT_NE(avif.version.find(soname), std::string::npos) << avif.version;
    for (const LibraryVersion& library : libraries)
        EXPECT_FALSE(library.version.empty()) << library.name;
    const std::string report = versionReport("vistrel-cli", libraries);
    EXPECT_EQ(report.rfind("vistrel-cli v6.993\nQt ", 0), 0u) << report;
}

} // namespace
} // namespace vistrel

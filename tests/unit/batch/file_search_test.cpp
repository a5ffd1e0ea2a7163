// The directory selection's search: masks, skipped dot folders, order and duplicates.
#include "batch/file_names.h"
#include "batch/file_search.h"
#include "batch_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vistrel::batch {
namespace {

// Builds small trees of real files in a temporary folder, searches them and compares the whole
// result list, so a missing, extra or misplaced path fails alike. The fixture tests write with
// touch(), search absolute paths from path() and state what they expect through paths().
// GoogleTest makes a new fixture for each test, so no test sees another's files. The later tests
// check root matching, byte-exact names and the sorted list on literal values.
class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Joins without cleaning: path("a/") keeps its trailing separator, which the test of
    // overlapping folders relies on.
    QString path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }
    void touch(const QString& relative) { test::writeBytes(path(relative), "x"); }
    QStringList paths(const QStringList& relatives) const {
        QStringList result;
        for (const QString& relative : relatives)
            result << path(relative);
        return result;
    }
    QTemporaryDir dir_;
};

TEST_F(FileSearchTest, FindsTheMasksWithoutCaseSortedAndSkipsDotFolders) {
    // The dot rule is for folders only: .hidden.jpg is expected, the files in .cache and .git are
    // not. A mask must match the whole extension, so notajpg.jpgx stays out.
    for (const char* name : {"a/x.JPG", "a/y.jpeg", "a/z.png", "a/w.gif", "a/v.Bmp", "a/.hidden.jpg", "a/u.WebP", "a/t.avif",
                             "a/s.HEIC", "a/s2.heif", "a/p.jxl", "a/o.tif", "a/o2.TIFF", "a/n.txt", "a/notajpg.jpgx",
                             "a/.cache/c.jpg", "a/.git/g.png", "a/B/q.jpg", "a/b2/r.png"})
        touch(QString::fromLatin1(name));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a/folder.jpg")))); // a folder, not a file

    const QStringList found = searchFolders({path(QStringLiteral("a"))});
    // The order compares whole paths without case, the separator included: a/B/q.jpg precedes
    // a/b2/r.png because '/' (0x2F) is below '2' (0x32).
    EXPECT_EQ(found, paths({"a/.hidden.jpg", "a/B/q.jpg", "a/b2/r.png", "a/o.tif", "a/o2.TIFF", "a/p.jxl", "a/s.HEIC",
                            "a/s2.heif", "a/t.avif", "a/u.WebP", "a/v.Bmp", "a/w.gif", "a/x.JPG", "a/y.jpeg", "a/z.png"}));
}

TEST_F(FileSearchTest, OverlappingFoldersAndATrailingSeparatorGiveEachFileOnce) {
    touch(QStringLiteral("a/one.jpg"));
    touch(QStringLiteral("a/b/two.png"));
    // All three walks reach b/two.png. Hits under "a/" must come out with a single slash, or they
    // would pass for different files.
    const QStringList found = searchFolders({path(QStringLiteral("a")), path(QStringLiteral("a/b")),
                                             path(QStringLiteral("a/"))});
    EXPECT_EQ(found, paths({"a/b/two.png", "a/one.jpg"}));
}

TEST_F(FileSearchTest, NamesThatDifferOnlyInCaseAreTwoFiles) {
    // Needs a case-sensitive file system; elsewhere the second name would open the first file
    // again.
    touch(QStringLiteral("c/x.jpg"));
    touch(QStringLiteral("c/X.jpg"));
    touch(QStringLiteral("c/Sub/a.png"));
    touch(QStringLiteral("c/sub/a.png"));
    // Case only breaks ties, capitals first: Sub and sub both precede X.jpg, as s sorts before x.
    EXPECT_EQ(searchFolders({path(QStringLiteral("c"))}), paths({"c/Sub/a.png", "c/sub/a.png", "c/X.jpg", "c/x.jpg"}));
}

TEST_F(FileSearchTest, TheFilterDecidesPerFileWithTheFilesOwnRoot) {
    touch(QStringLiteral("f/keep.jpg"));
    touch(QStringLiteral("f/drop.jpg"));
    touch(QStringLiteral("f/in/keep.png"));
    QStringList asked;
    int pumped = 0;
    // The second folder lies inside the first: its files belong to the first, as searchRootOf says.
    const QStringList roots = {path(QStringLiteral("f")), path(QStringLiteral("f/in"))};
    const QStringList found = searchFolders(
        roots, [&] { ++pumped; },
        [&](const QString& file, const QString& root) {
            EXPECT_EQ(root, path(QStringLiteral("f"))) << file.toStdString();
            asked << file;
            return file.contains(QStringLiteral("keep"));
        });
    EXPECT_EQ(found, paths({"f/in/keep.png", "f/keep.jpg"}));
    // Three questions from the walk of f and one from f/in. Duplicates are dropped after the
    // filter, so a filter must bear being asked twice about one file.
    EXPECT_EQ(asked.size(), 4); // the inner file is found by both walks
    EXPECT_GE(pumped, 2);       // once per folder at least
}

TEST_F(FileSearchTest, ADeepTreeIsSearchedToItsBottom) {
    // Deeper than the levels the search keeps open: the bottom is reached all the same.
    QString relative = QStringLiteral("deep");
    // Each level adds two characters, so 300 levels make the tree deep while the path stays far
    // below Linux's limit of 4096 bytes.
    for (int level = 0; level < 300; ++level)
        relative += QStringLiteral("/d");
    touch(relative + QStringLiteral("/bottom.jpg"));
    touch(QStringLiteral("deep/top.jpg"));
    EXPECT_EQ(searchFolders({path(QStringLiteral("deep"))}), paths({relative + QStringLiteral("/bottom.jpg"), "deep/top.jpg"}));
}

TEST_F(FileSearchTest, LinksBackUpTheTreeAndMissingFoldersEndTheSearch) {
    touch(QStringLiteral("l/p.jpg"));
    // A walk that followed the link would also report l/loop/p.jpg, and so on downwards.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("l")), path(QStringLiteral("l/loop"))));
    EXPECT_EQ(searchFolders({path(QStringLiteral("l")), path(QStringLiteral("nothing"))}), paths({"l/p.jpg"}));
}

TEST_F(FileSearchTest, NamesThatAreNotUtf8AreFoundWithTheirBytes) {
    const QByteArray folder = QFile::encodeName(path(QStringLiteral("raw")));
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // Neither name is valid UTF-8, so both are made with POSIX calls on bytes, not through touch()
    // and its QString.
    const QByteArray sub = folder + "/d\xe9j\xe0";
    ASSERT_EQ(::mkdir(sub.constData(), 0700), 0);
    const QByteArray file = sub + "/\xff.JPG";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QStringList found = searchFolders({path(QStringLiteral("raw"))});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(bytesOfName(found[0]), file);
    EXPECT_EQ(searchRootOf(found[0], {path(QStringLiteral("elsewhere")), path(QStringLiteral("raw"))}),
              path(QStringLiteral("raw")));
    ::unlink(file.constData());
    ::rmdir(sub.constData());
}

TEST(SearchRoot, IsTheFirstFolderThatHoldsTheFile) {
    const QStringList folders = {"/a/b", "/a", "/"};
    EXPECT_EQ(searchRootOf("/a/b/c/x.jpg", folders), "/a/b");
    // "/a/b" is a prefix of this path as text but not a folder above it: a match has to end at a
    // separator.
    EXPECT_EQ(searchRootOf("/a/bc/x.jpg", folders), "/a");
    EXPECT_EQ(searchRootOf("/z/x.jpg", folders), "/");
    EXPECT_EQ(searchRootOf("/z/x.jpg", {"/a/"}), QString());
}

TEST(FileNames, BytesThatAreNotUtf8SurviveTheRoundTrip) {
    const QByteArray cases[] = {
        "plain.jpg", "caf\xc3\xa9.jpg", "caf\xe9.jpg", "\xff\xfe", "\xc0\xaf overlong", "\xed\xa0\x80 surrogate",
        "\xf0\x9f\x98\x80 four bytes", "cut \xe2\x82", "\xf4\x90\x80\x80 beyond",
    };
    for (const QByteArray& bytes : cases) {
        const QString name = nameFromBytes(bytes);
        EXPECT_EQ(bytesOfName(name), bytes) << bytes.toStdString();
        // fromUtf8() puts U+FFFD in place of invalid bytes, so encoding again gives other bytes
        // exactly when the name was not valid UTF-8.
        EXPECT_EQ(holdsRawBytes(name), QString::fromUtf8(bytes).toUtf8() != bytes) << bytes.toStdString();
    }
    EXPECT_EQ(nameFromBytes("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
}

TEST(SortedUniqueList, KeepsCaseInsensitiveOrderAndDropsEqualLines) {
    SortedUniqueList list;
    EXPECT_TRUE(list.add(QStringLiteral("b")));
    EXPECT_TRUE(list.add(QStringLiteral("C")));
    EXPECT_TRUE(list.add(QStringLiteral("a")));
    // Here lines that differ only in case are equal and the first one stays, unlike the search
    // result, which keeps both.
    EXPECT_FALSE(list.add(QStringLiteral("B")));
    EXPECT_EQ(list.lines(), (QStringList{"a", "b", "C"}));
}

} // namespace
} // namespace vistrel::batch

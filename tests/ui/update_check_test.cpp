// The update check against a loopback server: the version question, the download with its
// gauge, the install question and the signature check before anything is started.
#include "core/bmp_writer.h"
#include "core/safe_file.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "editor_harness.h"
#include "http_test_server.h"
#include "picture_makers.h"
#include "ui/main/update_flow.h"
#include "ui/main/update_texts.h"
#include "update/http_get.h"
#include "update/update_addresses.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace vistrel;
using test::EditorHarness;
using test::HttpTestResponse;
using test::HttpTestServer;

namespace {

// A key pair made for the test: its public half as PEM and a signing function.
struct TestKey {
    // A new P-256 key for each object, so two TestKeys in one test stand for two unrelated
    // signers.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ~TestKey() { EVP_PKEY_free(key); }
    QByteArray publicPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        // BIO_get_mem_data hands out a pointer into the BIO's own buffer, so the bytes are copied
        // into the QByteArray before BIO_free releases it.
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, size);
        BIO_free(bio);
        return pem;
    }
    // Signs with ECDSA over SHA-256 in two calls: the first, without a buffer, only asks for the
    // largest possible size, and the second writes the signature.
    QByteArray sign(const QByteArray& bytes) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key);
        std::size_t size = 0;
        EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       std::size_t(bytes.size()));
        QByteArray signature(qsizetype(size), '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()));
        // A DER-encoded ECDSA signature varies in length, and the second call stores the real one
        // in size. Without the cut, trailing zero bytes would be served as part of the signature.
        signature.resize(qsizetype(size));
        EVP_MD_CTX_free(context);
        return signature;
    }
};

// An editor whose update check talks to the test server; nothing is really started or ended.
struct UpdateFixture {
    EditorHarness h;
    HttpTestServer server;
    QStringList started;
    int ended = 0;

    // Without a key the updatekey setting is left as it is; the signature tests pass the public
    // half of their own key here.
    explicit UpdateFixture(const QByteArray& publicKey = {}) {
        h.create();
        // The tests start the check themselves; the start-up task would start it a second time.
        h.find<QTimer>("Timer1")->stop();
        // The address is written before any check starts, so that requests go to the local server.
        h.editor->settings().write(keys::updateurl, server.base());
        if (!publicKey.isEmpty())
            h.editor->settings().write(keys::updatekey, QString::fromUtf8(publicKey));
        // The hooks take the place of starting the installer and ending the program: the first
        // records the path and reports success, the second counts. Both capture this, so the
        // fixture has to stay where it was built.
        h.editor->updateFlow().setHooks({[this](const QString& path) {
                                             started << path;
                                             return true;
                                         },
                                         [this] { ++ended; }});
    }
    UpdateFlow& flow() { return h.editor->updateFlow(); }
    // Waits until none of the flow's downloads runs any more.
    void settle() {
        // The flow goes through several downloads and then the signature check, so all four must
        // be idle at once. When the 10 seconds run out, the macro returns from settle() only; the
        // calling test goes on and meets its own checks.
        QTRY_VERIFY_WITH_TIMEOUT(!flow().HTTPGet1->busy() && !flow().HTTPGet2->busy() && !flow().HTTPGet3->busy() &&
                                     !flow().verifying(),
                                 10000);
        // Gives the event loop a little more time for work still queued when the last download
        // reports idle.
        QTest::qWait(20);
    }
    QString installer() const { return h.editor->updateFlow().installerPath(); }
};

QString msg(const char* text) { return QString::fromUtf8(text); }

// The private folders the update check stages installers in.
QStringList stagingFolders() {
    // Returns folder names, not paths. The temporary folder is shared between tests, so a staging
    // folder that one test leaves behind would break another's check for an empty list; tests that
    // let an installer start therefore remove its folder.
    return QDir(QDir::tempPath()).entryList({QStringLiteral("vistrel-update-*")}, QDir::Dirs | QDir::Hidden);
}

// Everything the download left in the program folder.
QStringList installerLeftovers(const QString& installer) {
    // The wide pattern and the Hidden flag also catch partial or renamed files, not just the final
    // installer name.
    return QDir(QFileInfo(installer).absolutePath()).entryList({"*install*"}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

class UpdateCheckTest : public QObject {
    Q_OBJECT
private slots:
    void versionAnswers_data();
    void versionAnswers();
    void noRequestWhenTurnedOffOrWithoutServer();
    void requestsAreHttp10WithTheProgramsAgent();
    void checkForUpdatesAsksEvenWhenTheStartUpCheckIsOff_data();
    void checkForUpdatesAsksEvenWhenTheStartUpCheckIsOff();
    void startUpCheckFollowsOnlyACommandLineFileThatLoaded();
    void downloadShowsProgressAndFailuresLeaveNoInstaller_data();
    void downloadShowsProgressAndFailuresLeaveNoInstaller();
    void onlyAGoodSignatureStartsTheInstaller_data();
    void onlyAGoodSignatureStartsTheInstaller();
    void installerLargerThanTheSettingIsAFailedDownload_data();
    void installerLargerThanTheSettingIsAFailedDownload();
    void signatureIsCheckedOffTheWindowsThread();
    void installerSwappedBeforeTheCheckIsNotStarted();
};

// Each row is one server answer and the single kind of prompt it may lead to. The rows show that
// the answer is compared as exact text, not ordered as a version number.
void UpdateCheckTest::versionAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown"); // "": nothing, "question", or "error"
    QTest::newRow("same version") << 200 << QByteArray("v6.993") << "";
    // One line break at the end is accepted as a single line, but the text then differs from
    // v6.993, so the question comes up.
    QTest::newRow("same with a line break") << 200 << QByteArray("v6.993\n") << "question";
    // An older version also leads to the question, since being different is enough.
    QTest::newRow("older version") << 200 << QByteArray("v6.990") << "question";
    QTest::newRow("empty body") << 200 << QByteArray() << "error";
    QTest::newRow("error page") << 404 << QByteArray("<html>Not found</html>") << "error";
    // The body would be a valid version; the status alone makes this an error.
    QTest::newRow("server error") << 500 << QByteArray("v7.000") << "error";
    // Only one short line is a version; the question never shows anything else.
    QTest::newRow("1 MiB answer") << 200 << QByteArray(1 << 20, 'v') << "error";
    // This row and the next fix the limit: 64 bytes are still a version, 65 are not.
    QTest::newRow("65 bytes") << 200 << QByteArray(65, 'v') << "error";
    QTest::newRow("64 bytes") << 200 << QByteArray(64, 'v') << "question";
    QTest::newRow("two lines") << 200 << QByteArray("v7.000\nand more") << "error";
    QTest::newRow("control character") << 200 << QByteArray("v7.\x1b[2J000") << "error";
}

void UpdateCheckTest::versionAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    UpdateFixture f;
    f.server.route(update::kVersionPath, {status, body});
    f.flow().start();
    f.settle();
    // Exactly one request, also in the error rows, so a failed answer is not retried.
    QCOMPARE(f.server.requests().size(), 1);
    // This counts prompts of every kind, so an unexpected extra message fails the row even if the
    // expected one is there.
    QCOMPARE(f.h.prompts.shown.size(), shown.isEmpty() ? 0 : 1);
    if (shown == "question") {
        // The body goes into the question unchanged, including the line break of the "same with a
        // line break" row.
        QCOMPARE(f.h.prompts.messages("question").first(),
                 msg(update_texts::kCurrentVersion) + "v6.993" + msg(update_texts::kAvailableVersion) +
                     QString::fromUtf8(body) + msg(update_texts::kUpdateNow));
        QVERIFY(!QFile::exists(f.installer())); // answered No
    } else if (shown == "error") {
        QCOMPARE(f.h.prompts.messages("error"), QStringList{msg(update_texts::kInfoFailed)});
    }
}

void UpdateCheckTest::noRequestWhenTurnedOffOrWithoutServer() {
    {
        UpdateFixture f;
        f.server.route(update::kVersionPath, {200, "v7.0"});
        // In this setting true means that the check at start-up is turned off.
        f.h.editor->settings().write(keys::prompt, true);
        f.flow().start();
        f.settle();
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(f.h.prompts.shown.isEmpty());
    }
    {
        UpdateFixture f;
        // An empty address makes the start-up check end silently, without a request and without an
        // error.
        f.h.editor->settings().write(keys::updateurl, QString());
        f.flow().start();
        f.settle();
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(f.h.prompts.shown.isEmpty());
    }
    {
        // A server that refuses the connection.
        UpdateFixture f;
        // Nothing is expected to listen on port 1, so the connection fails at once. Unlike an
        // empty address, an unreachable one is reported.
        f.h.editor->settings().write(keys::updateurl, QStringLiteral("http://127.0.0.1:1"));
        f.flow().start();
        f.settle();
        QCOMPARE(f.h.prompts.messages("error"), QStringList{msg(update_texts::kInfoFailed)});
    }
}

// Rows for the menu command, which has to answer in each case: no address, same version, and a
// different version.
void UpdateCheckTest::checkForUpdatesAsksEvenWhenTheStartUpCheckIsOff_data() {
    QTest::addColumn<bool>("withServer");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("no update address")
        << false << QByteArray() << "information" << msg(update_texts::kNoUpdateAddress);
    QTest::newRow("up to date") << true << QByteArray("v6.993") << "information"
                                << msg(update_texts::kUpToDate);
    QTest::newRow("newer version") << true << QByteArray("v7.000") << "question"
                                   << msg(update_texts::kCurrentVersion) + "v6.993" +
                                          msg(update_texts::kAvailableVersion) + "v7.000" +
                                          msg(update_texts::kUpdateNow);
}

void UpdateCheckTest::checkForUpdatesAsksEvenWhenTheStartUpCheckIsOff() {
    QFETCH(bool, withServer);
    QFETCH(QByteArray, body);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    UpdateFixture f;
    f.h.editor->settings().write(keys::prompt, true); // no check at start-up
    if (!withServer)
        f.h.editor->settings().write(keys::updateurl, QString());
    f.server.route(update::kVersionPath, {200, body});
    // Goes through the menu action instead of flow().start(), because only the action is meant to
    // ignore the prompt setting.
    f.h.find<QAction>("Checkforupdates1")->trigger();
    f.settle();
    QCOMPARE(f.server.requests().size(), withServer ? 1 : 0);
    // Together with the next check this shows that the one prompt is of the expected kind and that
    // no other kind came with it.
    QCOMPARE(f.h.prompts.shown.size(), 1);
    QCOMPARE(f.h.prompts.messages(kind), QStringList{text});
    // A same version at the next start-up check says nothing: only the asked-for check answers.
    if (withServer && body == "v6.993") {
        // Turns the start-up check on again so that start() really sends a request; the prompt
        // count staying at 1 then shows that the same version is passed over in silence.
        f.h.editor->settings().write(keys::prompt, false);
        f.flow().start();
        f.settle();
        QCOMPARE(f.h.prompts.shown.size(), 1);
    }
}

void UpdateCheckTest::startUpCheckFollowsOnlyACommandLineFileThatLoaded() {
    // The failing case writes six bytes that begin like a PNG and then stop; the other writes a
    // complete small BMP.
    for (const bool loads : {false, true}) {
        UpdateFixture f;
        f.server.route(update::kVersionPath, {200, "v7.000"});
        const QString path = f.h.folder() + (loads ? "good.bmp" : "broken.png");
        writeFileAtomically(path, loads ? encodeBmp(test::makeGradientPicture(8, 6))
                                        : Bytes{0x89, 'P', 'N', 'G', 1, 2});
        f.h.editor->setCommandLine({path});
        // The fixture has stopped the timer, so the start-up task is run by hand, after the
        // command line is set.
        f.h.editor->Timer1Timer();
        // The order matters: first the file is loaded or fails, which decides whether a request
        // follows, and then the flow's downloads are waited for.
        test::settle();
        f.settle();
        // A file that fails ends the task with its error: no version request follows.
        QCOMPARE(f.h.prompts.count("error"), loads ? 0 : 1);
        QCOMPARE(f.server.requests().size(), loads ? 1 : 0);
        // The question for v7.000 shows that the check went through to its end after the file
        // loaded, not merely that a request was sent.
        QCOMPARE(f.h.prompts.count("question"), loads ? 1 : 0);
    }
}

void UpdateCheckTest::requestsAreHttp10WithTheProgramsAgent() {
    UpdateFixture f;
    f.server.route(update::kVersionPath, {200, "v6.993"});
    f.flow().start();
    f.settle();
    QCOMPARE(f.server.requests().size(), 1);
    const test::HttpTestRequest& request = f.server.requests().first();
    QCOMPARE(request.requestLine, QByteArray("GET /info/ver.php?id=1 HTTP/1.0"));
    QVERIFY(request.hasHeader("User-Agent: VSTL6"));
    QVERIFY(request.hasHeader("Accept: */*"));
    // Header names ignore case, so each line is lowered before it is compared.
    for (const QByteArray& header : request.headers)
        QVERIFY2(!header.toLower().startsWith("authorization"), header.constData());
}

// In cutAfter, -1 sends the whole body, while 100000 ends the connection after a third of the
// 300000 bytes. Without a Content-Length the download counts as failed even though the server
// sends every byte.
void UpdateCheckTest::downloadShowsProgressAndFailuresLeaveNoInstaller_data() {
    QTest::addColumn<bool>("withLength");
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("whole file") << true << -1 << 200 << true;
    QTest::newRow("no Content-Length") << false << -1 << 200 << false;
    QTest::newRow("cut connection") << true << 100000 << 200 << false;
    QTest::newRow("error page") << true << -1 << 404 << false;
}

void UpdateCheckTest::downloadShowsProgressAndFailuresLeaveNoInstaller() {
    QFETCH(bool, withLength);
    QFETCH(int, cutAfter);
    QFETCH(int, status);
    QFETCH(bool, succeeds);
    UpdateFixture f;
    const QByteArray installer(300000, 'x');
    f.server.route(update::kVersionPath, {200, "v7.000"});
    f.server.route(update::kInstallerPath, {status, installer, withLength, cutAfter});
    // Answers are used in the order the questions come up. The second one is reached only when the
    // download succeeds.
    f.h.prompts.questionAnswers = {true, false}; // update now: yes; install now: no
    // The spy is connected before start(), or early progress signals would be missed.
    QSignalSpy progress(f.flow().HTTPGet2, &update::HttpGet::progress);
    f.flow().start();
    f.settle();
    if (succeeds) {
        QCOMPARE(f.h.prompts.count("question"), 2);
        QCOMPARE(f.h.prompts.messages("question").last(), msg(update_texts::kInstallNow));
        QVERIFY(!progress.isEmpty());
        // The first argument is the bytes received and the second the total; at the end both must
        // be 300000.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(installer.size()));
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(installer.size()));
        QFile file(f.installer());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installer);
        QVERIFY(f.h.find<QProgressBar>("sGauge1")->isHidden());
    } else {
        QCOMPARE(f.h.prompts.messages("error"), QStringList{msg(update_texts::kDownloadFailed)});
        QVERIFY(!QFile::exists(f.installer()));
        // Looks beyond the final name, so a partly written file under a similar name is found as
        // well.
        QCOMPARE(QDir(QFileInfo(f.installer()).absolutePath()).entryList({"*install*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }
    // Holds for the successful row too, because the install question was answered with no.
    QVERIFY(f.started.isEmpty());
}

// Only the first row may start anything. The others change one thing each: the installer's bytes,
// the signing key, or whether a signature is served.
void UpdateCheckTest::onlyAGoodSignatureStartsTheInstaller_data() {
    QTest::addColumn<QString>("signatureCase");
    QTest::newRow("good") << "good";
    QTest::newRow("tampered installer") << "tampered";
    QTest::newRow("other key") << "other";
    QTest::newRow("missing signature") << "missing";
}

void UpdateCheckTest::onlyAGoodSignatureStartsTheInstaller() {
    QFETCH(QString, signatureCase);
    TestKey maker;
    TestKey stranger;
    UpdateFixture f(maker.publicPem());
    const QByteArray installer = "#!/bin/sh\nexit 0\n";
    // A separate copy, so the signature is still made over the untouched bytes. In the tampered
    // row byte 10, the e of exit, becomes X: the length stays the same and only the content
    // differs.
    QByteArray served = installer;
    QByteArray signature = maker.sign(installer);
    if (signatureCase == "tampered")
        served[10] = 'X';
    else if (signatureCase == "other")
        signature = stranger.sign(installer);
    f.server.route(update::kVersionPath, {200, "v7.000"});
    f.server.route(update::kInstallerPath, {200, served});
    if (signatureCase != "missing")
        f.server.route(QByteArray(update::kInstallerPath) + update::kSignatureSuffix, {200, signature});
    // Both questions are answered with yes, so the signature alone decides whether the installer
    // starts.
    f.h.prompts.questionAnswers = {true, true};
    f.flow().start();
    f.settle();
    if (signatureCase == "good") {
        // The file checked is the file started: moved out of the program folder into a folder
        // only we may change, and started from there.
        QCOMPARE(f.started.size(), 1);
        const QFileInfo started(f.started.first());
        QCOMPARE(started.fileName(), QStringLiteral("install.exe"));
        // value(0) gives an empty string when there is no staging folder, so the comparison fails
        // instead of reading past the end of the list.
        QCOMPARE(started.absolutePath(), QDir(QDir::tempPath()).filePath(stagingFolders().value(0)));
        // For a file of the current user Qt reports the User flags besides the Owner flags. They
        // are masked out, and what is left must be the owner's three rights with none for group or
        // others.
        QCOMPARE(QFileInfo(started.absolutePath()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(started.isExecutable());
        QFile file(started.absoluteFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installer);
        // The program is asked to end once, after the installer was handed over.
        QCOMPARE(f.ended, 1);
        QCOMPARE(f.h.prompts.count("error"), 0);
        QCOMPARE(installerLeftovers(f.installer()), QStringList());
        // The started installer's folder stays after the flow is done, so the test removes it; the
        // check at the end covers all rows.
        QDir(started.absolutePath()).removeRecursively();
    } else {
        QVERIFY(f.started.isEmpty());
        // After a refusal the program keeps running.
        QCOMPARE(f.ended, 0);
        QCOMPARE(f.h.prompts.messages("error"), QStringList{msg(update_texts::kSignatureFailed)});
        // A refused installer is not kept anywhere.
        QCOMPARE(installerLeftovers(f.installer()), QStringList());
    }
    // In the refused rows nothing was removed by the test, so here the flow itself must have
    // cleaned up its staging folder.
    QCOMPARE(stagingFolders(), QStringList());
}

void UpdateCheckTest::installerLargerThanTheSettingIsAFailedDownload_data() {
    QTest::addColumn<bool>("withLength");
    QTest::newRow("announced") << true;
    QTest::newRow("not announced") << false;
}

void UpdateCheckTest::installerLargerThanTheSettingIsAFailedDownload() {
    QFETCH(bool, withLength);
    UpdateFixture f;
    // Fixes the default limit of 512 MB before the test lowers it to 1.
    QCOMPARE(f.h.editor->settings().read(keys::updatemaxmb), 512);
    f.h.editor->settings().write(keys::updatemaxmb, 1);
    f.server.route(update::kVersionPath, {200, "v7.000"});
    // 1 MB counts as 1 << 20 = 1048576 bytes, so this body of 1048577 is one byte too large.
    f.server.route(update::kInstallerPath, {200, QByteArray((1 << 20) + 1, 'x'), withLength});
    f.h.prompts.questionAnswers = {true, true};
    f.flow().start();
    f.settle();
    QCOMPARE(f.h.prompts.messages("error"), QStringList{msg(update_texts::kDownloadFailed)});
    QCOMPARE(installerLeftovers(f.installer()), QStringList());
    // The install question had a yes waiting, so nothing but the failed download keeps the
    // installer from starting.
    QVERIFY(f.started.isEmpty());
    // Exactly the limit still downloads.
    UpdateFixture g;
    g.h.editor->settings().write(keys::updatemaxmb, 1);
    g.server.route(update::kVersionPath, {200, "v7.000"});
    g.server.route(update::kInstallerPath, {200, QByteArray(1 << 20, 'x')});
    g.h.prompts.questionAnswers = {true, false};
    g.flow().start();
    g.settle();
    QCOMPARE(g.h.prompts.count("error"), 0);
    // The full 1048576 bytes are on disk, so the limit itself is still allowed.
    QCOMPARE(QFileInfo(g.installer()).size(), qint64(1) << 20);
    QFile::remove(g.installer());
}

void UpdateCheckTest::signatureIsCheckedOffTheWindowsThread() {
    TestKey maker;
    UpdateFixture f(maker.publicPem());
    const QByteArray installer(4 << 20, 'i');
    f.server.route(update::kVersionPath, {200, "v7.000"});
    f.server.route(update::kInstallerPath, {200, installer});
    f.server.route(QByteArray(update::kInstallerPath) + update::kSignatureSuffix, {200, maker.sign(installer)});
    f.h.prompts.questionAnswers = {true, true};
    // Right after the signature arrives the check is under way and nothing has started: the
    // outcome only comes back through the event loop.
    bool checkedInline = true;
    // The flag starts as true, so a signature that never arrives fails the test as well. The slot
    // clears it only if the check is running and nothing has been started at that moment.
    QObject::connect(f.flow().HTTPGet3, &update::HttpGet::doneText, &f.flow(),
                     [&] { checkedInline = !f.flow().verifying() || !f.started.isEmpty(); });
    f.flow().start();
    f.settle();
    QVERIFY(!checkedInline);
    // The check that ran in the background must still lead to one start, with its result delivered
    // while settle() runs the event loop.
    QCOMPARE(f.started.size(), 1);
    // Removes the staged installer, since the other tests expect to find no staging folder.
    QDir(QFileInfo(f.started.first()).absolutePath()).removeRecursively();
}

void UpdateCheckTest::installerSwappedBeforeTheCheckIsNotStarted() {
    // Someone who may write the program folder puts another file (or a link to one) in place
    // of the download before its signature arrives: that file is neither started nor kept, and
    // a link's target is left alone.
    TestKey maker;
    const QByteArray installer = "#!/bin/sh\nexit 0\n";
    // The first round puts a copy in place of the download, the second a symbolic link to the same
    // file.
    for (const bool link : {false, true}) {
        UpdateFixture f(maker.publicPem());
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("victim");
        {
            // The block closes the file, so its content is written out before it is copied or
            // linked.
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\necho unsigned\n");
        }
        f.server.route(update::kVersionPath, {200, "v7.000"});
        f.server.route(update::kInstallerPath, {200, installer});
        // The signature is a good one for the installer that was served, so the refusal can only
        // come from the file that took its place.
        f.server.route(QByteArray(update::kInstallerPath) + update::kSignatureSuffix, {200, maker.sign(installer)});
        f.h.prompts.questionAnswers = {true, true};
        // doneFile is the moment when the download is complete but its signature has not been
        // checked yet.
        QObject::connect(f.flow().HTTPGet2, &update::HttpGet::doneFile, &f.flow(), [&] {
            // The download has to go first, as neither QFile::link nor QFile::copy replaces an
            // existing file. A QVERIFY that fails in here leaves the lambda only, not the test.
            QFile::remove(f.installer());
            if (link)
                QVERIFY(QFile::link(victim, f.installer()));
            else
                QVERIFY(QFile::copy(victim, f.installer()));
        });
        f.flow().start();
        f.settle();
        QVERIFY(f.started.isEmpty());
        QCOMPARE(f.h.prompts.messages("error"), QStringList{msg(update_texts::kSignatureFailed)});
        QCOMPARE(installerLeftovers(f.installer()), QStringList());
        QCOMPARE(stagingFolders(), QStringList());
        // Cleaning up must remove the link and not follow it to the file outside the program
        // folder.
        QVERIFY(QFile::exists(victim));
    }
}

QTEST_MAIN(UpdateCheckTest)
#include "update_check_test.moc"

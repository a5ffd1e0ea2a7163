// The about box: the version at every showing, the maker's links and "force update" through
// the desktop's opener, the icon's hidden message.
#include "core/program_texts.h"
#include "ui/common/shell_services.h"
#include "scripted_prompts.h"
#include "ui/about/about_box.h"
#include "ui/about/about_texts.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace vistrel;

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheProgramsVersionWhateverTheLabelSaid();
    void linksAndForceUpdateOpenTheirAddresses();
    void theIconsDoubleClickShowsTheHiddenMessage();
};

void AboutBoxTest::showsTheProgramsVersionWhateverTheLabelSaid() {
    // Before the first showing the label still holds its design text; the version given to the
    // constructor appears when the box is shown.
    TAboutBox box(QStringLiteral("v6.993"), {});
    auto* version = box.findChild<QLabel*>("Version");
    QCOMPARE(version->text(), QString::fromUtf8(about_texts::kVersionDesign));
    box.show();
    QCOMPARE(version->text(), QStringLiteral("v6.993"));
    // Hiding first makes the second show() a real showing, which has to overwrite the text set in
    // between.
    box.hide();
    version->setText(QStringLiteral("translated"));
    box.show();
    QCOMPARE(version->text(), QStringLiteral("v6.993"));
}

void AboutBoxTest::linksAndForceUpdateOpenTheirAddresses() {
    QList<QUrl> opened;
    shell::setOpenHandlerForTests([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    QString server;
    // The box gets a function and not a string, so the address set below, after the box was built,
    // is seen at the next click.
    TAboutBox box(QStringLiteral("v6.993"), [&server] { return server; });
    box.show();
    QTest::mouseClick(box.findChild<QLabel*>("sLabel1"), Qt::LeftButton);
    QTest::mouseClick(box.findChild<QLabel*>("sLabel2"), Qt::LeftButton);
    box.SpeedButton1Click(); // no update server: nothing to open
    server = QStringLiteral("http://127.0.0.1:8080/download/vstl/install.exe");
    QTest::mouseClick(box.findChild<QToolButton*>("SpeedButton1"), Qt::LeftButton);
    // Taken out before the comparisons: a failing QCOMPARE leaves the function at once, and the
    // handler would keep a reference to the local list.
    shell::setOpenHandlerForTests({});
    // Four clicks, three addresses: the one made while server was empty opened nothing.
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0], QUrl(QStringLiteral("mailto:") + QString::fromUtf8(texts::kMakerEmail)));
    QCOMPARE(opened[1], QUrl(QString::fromUtf8(texts::kMakerWebSite)));
    QCOMPARE(opened[2], QUrl(server));
}

void AboutBoxTest::theIconsDoubleClickShowsTheHiddenMessage() {
    // Must exist before the double click, which asks for the message box at once.
    test::ScriptedPrompts prompts;
    TAboutBox box(QStringLiteral("v6.993"), {});
    box.show();
    QTest::mouseDClick(box.findChild<QLabel*>("ProgramIcon"), Qt::LeftButton);
    QCOMPARE(prompts.messages("information"), QStringList{QString::fromUtf8(about_texts::kHiddenMessage)});
}

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"

// Effects, the amount panel with its preview cycle, one-level undo, the resize panel and the
// editor's copyright stamp.
#include "core/picture_file.h"
#include "core/settings_keys.h"
#include "editor_harness.h"
#include "imaging/effect_table.h"
#include "imaging/resize.h"
#include "picture_makers.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace vistrel;
using vistrel::test::EditorHarness;

namespace {

// An editor with a small photo-like BMP loaded.
TForm1& loaded(EditorHarness& h, int width = 64, int height = 48) {
    h.create();
    const QString path = h.folder() + "start.bmp";
    writeBmpFile(path, test::makePhotoLikePicture(width, height));
    h.prompts.openAnswers.push_back({path});
    h.editor->sSpeedButton1Click();
    return *h.editor;
}

Picture withEffect(const Picture& source, EffectId id, int amount) {
    Picture picture = source;
    Picture scratch;
    applyEffect(id, picture, amount, scratch);
    return effectInfo(id).kind == EffectKind::AmountIntoScratch ? scratch : picture;
}

const Picture& shownInput(EditorHarness& h) { return *h.find<PictureView>("Image1")->picture(); }

void release(TForm1& editor, QSlider* slider, int amount) {
    slider->setValue(amount);
    editor.Strackbar1MouseUp();
}

} // namespace

class EditorPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void directEffectsSetTheUndoPointAndUndoRestoresIt();
    void effectsMenuIsTheTableAndPopsUpOnlyWithAPicture();
    void amountPanelWithAutoPreviewAppliesAfreshEachRelease();
    void amountPanelWithoutPreviewStacksUntilPreviewOrApply();
    void cancelReturnsToThePictureBeforeTheEffect();
    void sliderRangesFollowTheEffect();
    void resizePanelKeepsTheAspectAndRefusesTinySizes();
    void resizeFieldStatesFollowTheAspectChoice();
    void stampSavesTheUndoPointEvenWhenItDrawsNothing();
};

void EditorPanelsTest::directEffectsSetTheUndoPointAndUndoRestoresIt() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = editor.state().working;
    for (const char* name : {"Blur1", "Rotate90CWW1", "FakeHDR1", "Invert1"}) {
        const EffectInfo* effect = findEffectByObjectName(name);
        QVERIFY(effect);
        h.find<QAction>(name)->trigger();
        QCOMPARE(editor.state().working, withEffect(original, effect->id, 0));
        QCOMPARE(shownInput(h), editor.state().working);
        QCOMPARE(h.find<QLabel>("ResolutionPanel1")->text(),
                 QStringLiteral("%1x%2").arg(editor.state().working.width()).arg(editor.state().working.height()));
        editor.sSpeedButton9Click();
        QCOMPARE(editor.state().working, original);
        editor.sSpeedButton9Click();  // one level: a second undo gives the same picture
        QCOMPARE(editor.state().working, original);
        QCOMPARE(shownInput(h), original);
    }
    QCOMPARE(h.prompts.count("error"), 0);
}

void EditorPanelsTest::effectsMenuIsTheTableAndPopsUpOnlyWithAPicture() {
    EditorHarness h;
    h.create();
    auto* menu = h.editor->findChild<QMenu*>("EffectsMenu");
    QVERIFY(menu);
    for (const EffectInfo& effect : effectTable()) {
        QAction* action = h.find<QAction>(effect.objectName);
        QVERIFY2(action, effect.objectName);
        QCOMPARE(action->text(), QString::fromUtf8(effect.caption));
    }
    QVERIFY(!h.find<QAction>("Effects1")->isEnabled());
    h.editor->sSpeedButton4Click();
    QVERIFY(!menu->isVisible());
}

void EditorPanelsTest::amountPanelWithAutoPreviewAppliesAfreshEachRelease() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = editor.state().working;
    auto* slider = h.find<QSlider>("Strackbar1");
    QVERIFY(h.find<QCheckBox>("sCheckBox1")->isChecked());

    h.find<QAction>("Lightness1")->trigger();
    QVERIFY(!h.find<QWidget>("AmmountPanel")->isHidden());
    QCOMPARE(slider->value(), 1);
    release(editor, slider, 100);
    QCOMPARE(shownInput(h), withEffect(original, EffectId::Lightness, 100));
    release(editor, slider, 50);
    // Lightness 50 of the picture as it was, not 50 on top of 100.
    QCOMPARE(shownInput(h), withEffect(original, EffectId::Lightness, 50));
    QCOMPARE(editor.state().working, original);
    QVERIFY(h.find<QLabel>("PROGRESSPANEL")->isHidden());

    editor.sSpeedButton12Click();  // Apply
    QVERIFY(h.find<QWidget>("AmmountPanel")->isHidden());
    QCOMPARE(editor.state().working, withEffect(original, EffectId::Lightness, 50));
    editor.sSpeedButton9Click();  // Undo returns to before Lightness
    QCOMPARE(editor.state().working, original);

    // Solarize previews through the scratch picture.
    h.find<QAction>("a1")->trigger();
    release(editor, slider, 100);
    QCOMPARE(shownInput(h), withEffect(original, EffectId::Solarize, 100));
    QCOMPARE(editor.state().working, original);
}

void EditorPanelsTest::amountPanelWithoutPreviewStacksUntilPreviewOrApply() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = editor.state().working;
    auto* slider = h.find<QSlider>("Strackbar1");
    QTest::mouseClick(h.find<QCheckBox>("sCheckBox1"), Qt::LeftButton);
    QVERIFY(!editor.settings().readBool(keys::previewing, true));

    h.find<QAction>("Lightness1")->trigger();
    for (int i = 0; i < 3; ++i)
        release(editor, slider, 50);
    Picture thrice = original;
    for (int i = 0; i < 3; ++i)
        thrice = withEffect(thrice, EffectId::Lightness, 50);
    QCOMPARE(editor.state().working, thrice);
    QCOMPARE(shownInput(h), original);  // nothing shown until Preview
    editor.sSpeedButton15Click();
    QCOMPARE(shownInput(h), thrice);

    // Apply without Preview keeps what the input pane shows.
    release(editor, slider, 50);
    editor.sSpeedButton12Click();
    QCOMPARE(editor.state().working, thrice);
}

void EditorPanelsTest::cancelReturnsToThePictureBeforeTheEffect() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = editor.state().working;
    auto* slider = h.find<QSlider>("Strackbar1");
    h.find<QAction>("Contrast1")->trigger();
    release(editor, slider, 200);
    release(editor, slider, 20);
    editor.sSpeedButton13Click();
    QVERIFY(h.find<QWidget>("AmmountPanel")->isHidden());
    QCOMPARE(editor.state().working, original);
    QCOMPARE(shownInput(h), original);

    // Apply without touching the slider keeps the picture: the slider shows 1.
    h.find<QAction>("Contrast1")->trigger();
    QCOMPARE(slider->value(), 1);
    editor.sSpeedButton12Click();
    QCOMPARE(editor.state().working, original);
}

void EditorPanelsTest::sliderRangesFollowTheEffect() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = editor.state().working;
    auto* slider = h.find<QSlider>("Strackbar1");
    struct Case {
        const char* item;
        int maximum;
        int start;
    };
    for (const Case& c : {Case{"Saturate1", 255, 255}, Case{"race1", 5, 1}, Case{"Pixelate1", 255, 1}}) {
        h.find<QAction>(c.item)->trigger();
        QCOMPARE(slider->maximum(), c.maximum);
        QCOMPARE(slider->value(), c.start);
        QCOMPARE(slider->minimum(), 1);
    }
    h.find<QAction>("Saturate1")->trigger();
    release(editor, slider, 255);  // Saturate 255 changes nothing
    QCOMPARE(shownInput(h), original);
    editor.sSpeedButton13Click();
}

void EditorPanelsTest::resizePanelKeepsTheAspectAndRefusesTinySizes() {
    EditorHarness h;
    TForm1& editor = loaded(h, 400, 300);
    auto* x = h.find<QLineEdit>("sSpinEdit1");
    auto* y = h.find<QLineEdit>("sSpinEdit2");
    editor.sSpeedButton8Click();
    QVERIFY(!h.find<QWidget>("ResizePAnel")->isHidden());

    QTest::mouseClick(h.find<QCheckBox>("sCheckBox3"), Qt::LeftButton);
    QVERIFY(editor.settings().readBool(keys::aspect, false));
    x->setText(QStringLiteral("100"));
    QCOMPARE(y->text(), QStringLiteral("75"));
    x->setText(QStringLiteral("abc"));  // not a number: ignored
    QCOMPARE(y->text(), QStringLiteral("75"));

    x->setText(QStringLiteral("4"));
    editor.sSpeedButton11Click();
    QCOMPARE(h.prompts.messages("error"), QStringList{QString::fromUtf8(main_texts::kUnderFive)});
    QCOMPARE(editor.state().working.width(), 400);
    QVERIFY(h.find<QLabel>("PROGRESSPANEL")->isHidden());

    const Picture before = editor.state().working;
    x->setText(QStringLiteral("200"));
    QCOMPARE(y->text(), QStringLiteral("150"));
    editor.sSpeedButton11Click();
    Picture expected = before;
    resizeTo(expected, 200, 150);
    QCOMPARE(editor.state().working, expected);
    QCOMPARE(h.find<QLabel>("ResolutionPanel1")->text(), QStringLiteral("200x150"));
    QCOMPARE(h.find<QLabel>("ResolutionPanel2")->text(), QStringLiteral("200x150"));
    QVERIFY(h.find<QWidget>("ResizePAnel")->isHidden());
    // Resize sets no undo point: undo returns to the loaded picture.
    editor.sSpeedButton9Click();
    QCOMPARE(editor.state().working, before);
}

void EditorPanelsTest::resizeFieldStatesFollowTheAspectChoice() {
    EditorHarness h;
    TForm1& editor = loaded(h, 300, 400);
    auto* x = h.find<QLineEdit>("sSpinEdit1");
    auto* y = h.find<QLineEdit>("sSpinEdit2");
    auto* toX = h.find<QRadioButton>("sRadioButton2");
    auto* toY = h.find<QRadioButton>("sRadioButton1");
    QVERIFY(toX->isChecked());
    QVERIFY(!toX->isEnabled() && !toY->isEnabled());
    QVERIFY(x->isEnabled() && y->isEnabled());

    editor.sSpeedButton8Click();
    QTest::mouseClick(h.find<QCheckBox>("sCheckBox3"), Qt::LeftButton);
    QVERIFY(toX->isEnabled() && toY->isEnabled());
    QVERIFY(x->isEnabled() && !y->isEnabled());
    QTest::mouseClick(toY, Qt::LeftButton);
    QVERIFY(!x->isEnabled() && y->isEnabled());
    QVERIFY(editor.settings().readBool(keys::aspectt, false));
    y->setText(QStringLiteral("100"));
    QCOMPARE(x->text(), QStringLiteral("75"));
    QTest::mouseClick(h.find<QCheckBox>("sCheckBox3"), Qt::LeftButton);
    QVERIFY(x->isEnabled() && y->isEnabled());

    // A stored "0" (only possible by hand) still leaves one side chosen at the next start.
    EditorHarness again;
    again.create();
    again.editor->settings().writeBool(keys::aspectt, false);
    again.editor->settings().writeBool(keys::aspect, true);
    again.batch.reset();
    again.editor.reset();
    TForm1& restarted = again.create();
    Q_UNUSED(restarted);
    QVERIFY(again.find<QRadioButton>("sRadioButton2")->isChecked());
    QVERIFY(again.find<QLineEdit>("sSpinEdit1")->isEnabled());
}

void EditorPanelsTest::stampSavesTheUndoPointEvenWhenItDrawsNothing() {
    EditorHarness h;
    TForm1& editor = loaded(h, 200, 100);
    const Picture original = editor.state().working;
    editor.settings().writeInt(keys::cpos, 3);
    h.find<QAction>("Blur1")->trigger();
    const Picture blurred = editor.state().working;
    const Bytes outputBefore = editor.state().outputJpeg;
    editor.settings().writeInt(keys::q, 5);
    h.find<QSlider>("QualityTrackbar")->setValue(20);
    editor.Addtopicture1Click();
    QCOMPARE(editor.state().working, blurred);
    QVERIFY(editor.state().outputJpeg != outputBefore);  // the probe ran again, at 20
    editor.sSpeedButton9Click();
    QCOMPARE(editor.state().working, blurred);  // the undo point is the picture before the stamp

    editor.settings().writeInt(keys::cpos, 1);
    editor.Addtopicture1Click();
    QVERIFY(!(editor.state().working == blurred));
    editor.sSpeedButton9Click();
    QCOMPARE(editor.state().working, blurred);
    Q_UNUSED(original);
}

QTEST_MAIN(EditorPanelsTest)
#include "editor_panels_test.moc"

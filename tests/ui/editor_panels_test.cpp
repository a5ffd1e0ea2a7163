// Effects, the amount panel with its preview cycle, one-level undo, the resize panel and the
// editor's copyright stamp.
#include "core/picture_file.h"
#include "core/settings_keys.h"
#include "editor_harness.h"
#include "imaging/effect_table.h"
#include "imaging/resize.h"
#include "imaging/sharp_resize.h"
#include "picture_makers.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/main/amount_panel.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/picture_view.h"
#include "ui/main/resize_panel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace vistrel;
using vistrel::test::EditorHarness;

namespace {

// An editor with a small photo-like BMP loaded.
TForm1& loaded(EditorHarness& h, int width = 64, int height = 48) {
    // The path goes into openAnswers before the open button's handler runs, because that handler
    // takes its answer from the queue; settling then lets the load finish. The returned reference
    // points into the harness, so it must not be used after h is gone or its editor has been
    // reset.
    h.create();
    const QString path = h.folder() + "start.bmp";
    writeBmpFile(path, test::makePhotoLikePicture(width, height));
    h.prompts.openAnswers.push_back({path});
    h.editor->sSpeedButton1Click();
    test::settle();
    return *h.editor;
}

// Works out the expected picture without going through the editor. applyEffect leaves its result
// in one of two places: effects of kind AmountIntoScratch write it to scratch, the others change
// picture itself. Returning the wrong one would hand back the unchanged source. The source is
// copied first, so a test can start from the same original again and again.
Picture withEffect(const Picture& source, EffectId id, int amount) {
    Picture picture = source;
    Picture scratch;
    applyEffect(id, picture, amount, scratch);
    return effectInfo(id).kind == EffectKind::AmountIntoScratch ? scratch : picture;
}

// Both lookups go by object name, so the odd spellings must match the names set in the editor
// exactly; findChild gives null when nothing matches.
AmountPanel* amountPanel(TForm1& editor) { return editor.findChild<AmountPanel*>("AmmountPanel"); }
ResizePanel* resizePanel(TForm1& editor) { return editor.findChild<ResizePanel*>("ResizePAnel"); }

// Gives what the input pane shows, which can differ from test::working while an amount effect is
// pending. It dereferences the view's picture, so one must be loaded. Call it afresh after each
// step instead of keeping the reference.
const Picture& shownInput(EditorHarness& h) { return *h.find<PictureView>("Image1")->picture(); }

// Stands in for dragging the slider and letting go. setValue alone emits valueChanged, and not
// even that when the value stays the same, so the mouse-up handler is called directly. That is why
// releasing at 50 three times in a row applies the effect three times.
void release(TForm1& editor, QSlider* slider, int amount) {
    slider->setValue(amount);
    amountPanel(editor)->Strackbar1MouseUp();
    test::settle();
}

} // namespace

// Qt Test runs the private slots in the order declared. Each one builds its own EditorHarness, so
// no picture, panel or pending effect carries over from one test to the next.
class EditorPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void directEffectsSetTheUndoPointAndUndoRestoresIt();
    void effectsMenuIsTheTableAndPopsUpOnlyWithAPicture();
    void amountPanelWithAutoPreviewAppliesAfreshEachRelease();
    void amountPanelWithoutPreviewStacksUntilPreviewOrApply();
    void cancelReturnsToThePictureBeforeTheEffect();
    void sliderRangesFollowTheEffect();
    void amountPanelNamesTheEffectEnterAppliesAndUndoCancels();
    void panelsMoveWithAnyMouseButton();
    void resizePanelKeepsTheAspectAndRefusesTinySizes();
    void resizeFieldStatesFollowTheAspectChoice();
    void stampSavesTheUndoPointEvenWhenItDrawsNothing();
};

void EditorPanelsTest::directEffectsSetTheUndoPointAndUndoRestoresIt() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = test::working(editor);
    // The undo at the end of a pass puts the original back, so each effect is checked on the same
    // start picture and not on the result of the one before.
    for (const char* name : {"Blur1", "Rotate90CWW1", "FakeHDR1", "Invert1"}) {
        const EffectInfo* effect = findEffectByObjectName(name);
        QVERIFY(effect);
        h.find<QAction>(name)->trigger();
        test::settle();
        QCOMPARE(test::working(editor), withEffect(original, effect->id, 0));
        QCOMPARE(shownInput(h), test::working(editor));
        // The label is compared with the current size, not with a fixed text, because an effect
        // that turns the picture swaps its sides: 64x48 becomes 48x64.
        QCOMPARE(h.find<QLabel>("ResolutionPanel1")->text(),
                 QStringLiteral("%1x%2").arg(test::working(editor).width()).arg(test::working(editor).height()));
        editor.sSpeedButton9Click();
        test::settle();
        QCOMPARE(test::working(editor), original);
        editor.sSpeedButton9Click();  // one level: a second undo gives the same picture
        QCOMPARE(test::working(editor), original);
        QCOMPARE(shownInput(h), original);
    }
    QCOMPARE(h.prompts.count("error"), 0);
}

void EditorPanelsTest::effectsMenuIsTheTableAndPopsUpOnlyWithAPicture() {
    EditorHarness h;
    h.create();
    auto* menu = h.editor->findChild<QMenu*>("EffectsMenu");
    QVERIFY(menu);
    // Walking the table means that a new row without a matching menu action fails here. The action
    // text may carry a mnemonic mark, which is stripped before it is compared with the plain
    // caption.
    for (const EffectInfo& effect : effectTable()) {
        QAction* action = h.find<QAction>(effect.objectName);
        QVERIFY2(action, effect.objectName);
        QCOMPARE(withoutMnemonic(action->text()), QString::fromUtf8(effect.caption));
    }
    QVERIFY(!h.find<QAction>("Effects1")->isEnabled());
    // The handler is called directly, past any disabled button, so it must itself decline to open
    // the menu while no picture is loaded.
    h.editor->sSpeedButton4Click();
    test::settle();
    QVERIFY(!menu->isVisible());
}

void EditorPanelsTest::amountPanelWithAutoPreviewAppliesAfreshEachRelease() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = test::working(editor);
    auto* slider = h.find<QSlider>("Strackbar1");
    // Automatic preview has to be on from the start. The rest of this test relies on it, and with
    // it off the releases would stack.
    QVERIFY(h.find<QCheckBox>("sCheckBox1")->isChecked());

    h.find<QAction>("Lightness1")->trigger();
    test::settle();
    // isHidden tells whether the panel itself was hidden, so it gives an answer even when the
    // editor window is not on screen, where isVisible would be false regardless.
    QVERIFY(!h.find<QWidget>("AmmountPanel")->isHidden());
    QCOMPARE(slider->value(), 1);
    release(editor, slider, 100);
    test::settle();
    QCOMPARE(shownInput(h), withEffect(original, EffectId::Lightness, 100));
    release(editor, slider, 50);
    test::settle();
    // Lightness 50 of the picture as it was, not 50 on top of 100.
    QCOMPARE(shownInput(h), withEffect(original, EffectId::Lightness, 50));
    // With automatic preview the result is only shown. The working picture stays the original
    // until Apply, and that is what lets the second release start afresh.
    QCOMPARE(test::working(editor), original);
    QVERIFY(h.find<QLabel>("PROGRESSPANEL")->isHidden());

    // Nothing settles between this click and the checks, so Apply must hide the panel and take
    // over the previewed picture before it returns. The same goes for the undo that follows.
    amountPanel(editor)->sSpeedButton12Click();  // Apply
    QVERIFY(h.find<QWidget>("AmmountPanel")->isHidden());
    QCOMPARE(test::working(editor), withEffect(original, EffectId::Lightness, 50));
    editor.sSpeedButton9Click();  // Undo returns to before Lightness
    QCOMPARE(test::working(editor), original);

    // Solarize previews through the scratch picture.
    h.find<QAction>("a1")->trigger();
    test::settle();
    release(editor, slider, 100);
    test::settle();
    QCOMPARE(shownInput(h), withEffect(original, EffectId::Solarize, 100));
    QCOMPARE(test::working(editor), original);
}

void EditorPanelsTest::amountPanelWithoutPreviewStacksUntilPreviewOrApply() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = test::working(editor);
    auto* slider = h.find<QSlider>("Strackbar1");
    QTest::mouseClick(h.find<QCheckBox>("sCheckBox1"), Qt::LeftButton);
    // The default passed here is true, so reading false proves that the click stored the choice.
    QVERIFY(!editor.settings().read(keys::previewing, true));

    h.find<QAction>("Lightness1")->trigger();
    test::settle();
    for (int i = 0; i < 3; ++i) {
        release(editor, slider, 50);
        test::settle();
    }
    // The expected picture is built in three passes of 50, not one of 150, since each release
    // works on the result of the last and the two need not give the same pixels.
    Picture thrice = original;
    for (int i = 0; i < 3; ++i)
        thrice = withEffect(thrice, EffectId::Lightness, 50);
    // This is the reverse of automatic preview: here the working picture moves ahead with each
    // release while the input pane stays behind.
    QCOMPARE(test::working(editor), thrice);
    QCOMPARE(shownInput(h), original);  // nothing shown until Preview
    amountPanel(editor)->sSpeedButton15Click();
    test::settle();
    QCOMPARE(shownInput(h), thrice);

    // Apply without Preview keeps what the input pane shows.
    release(editor, slider, 50);
    test::settle();
    amountPanel(editor)->sSpeedButton12Click();
    test::settle();
    QCOMPARE(test::working(editor), thrice);
}

void EditorPanelsTest::cancelReturnsToThePictureBeforeTheEffect() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = test::working(editor);
    auto* slider = h.find<QSlider>("Strackbar1");
    h.find<QAction>("Contrast1")->trigger();
    test::settle();
    release(editor, slider, 200);
    test::settle();
    // A second release makes sure that Cancel goes back to the picture before the effect, not
    // merely to the result of the release at 200.
    release(editor, slider, 20);
    test::settle();
    amountPanel(editor)->sSpeedButton13Click();
    test::settle();
    QVERIFY(h.find<QWidget>("AmmountPanel")->isHidden());
    QCOMPARE(test::working(editor), original);
    QCOMPARE(shownInput(h), original);

    // Apply without touching the slider keeps the picture: the slider shows 1.
    h.find<QAction>("Contrast1")->trigger();
    test::settle();
    QCOMPARE(slider->value(), 1);
    amountPanel(editor)->sSpeedButton12Click();
    test::settle();
    QCOMPARE(test::working(editor), original);
}

void EditorPanelsTest::amountPanelNamesTheEffectEnterAppliesAndUndoCancels() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = test::working(editor);
    auto* slider = h.find<QSlider>("Strackbar1");
    auto* label = h.find<QLabel>("AmountLabel");
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    // The label names the effect as its menu item reads and follows the slider.
    h.find<QAction>("Contrast1")->trigger();
    test::settle();
    QCOMPARE(label->text(), QStringLiteral("Contrast: 1"));
    release(editor, slider, 70);
    QCOMPARE(label->text(), QStringLiteral("Contrast: 70"));
    // Renaming the action while the program runs shows that the label takes its text from the menu
    // item when the effect is chosen. Lightness is chosen in between so that Contrast is started
    // anew and the label is written again.
    h.find<QAction>("Contrast1")->setText(QStringLiteral("Kontrast"));
    h.find<QAction>("Lightness1")->trigger();
    test::settle();
    QCOMPARE(label->text(), QStringLiteral("Lightness: 1"));
    h.find<QAction>("Contrast1")->trigger();
    test::settle();
    QCOMPARE(label->text(), QStringLiteral("Kontrast: 1"));

    // Enter applies what the pane shows, as Apply does.
    release(editor, slider, 90);
    QTest::keyClick(slider, Qt::Key_Return);
    test::settle();
    QVERIFY(h.find<QWidget>("AmmountPanel")->isHidden());
    // Contrast at 70 and the switch to Lightness came earlier in this test, yet the result is
    // Contrast 90 of the original: previews that were never applied leave no trace.
    QCOMPARE(test::working(editor), withEffect(original, EffectId::Contrast, 90));
    QVERIFY(!amountPanel(editor)->pendingEffect());
    editor.sSpeedButton9Click();
    QCOMPARE(test::working(editor), original);

    // Undo while the panel is open cancels it: panel gone, picture back, nothing left to apply.
    h.find<QAction>("Darknes1")->trigger();
    test::settle();
    release(editor, slider, 120);
    // Makes sure the preview really changed the pane; otherwise the comparison after the undo
    // would pass even if undo did nothing.
    QVERIFY(shownInput(h) != original);
    h.find<QAction>("Undo1")->trigger();
    test::settle();
    QVERIFY(h.find<QWidget>("AmmountPanel")->isHidden());
    QVERIFY(!amountPanel(editor)->pendingEffect());
    QCOMPARE(test::working(editor), original);
    QCOMPARE(shownInput(h), original);
    // A later Apply finds nothing to apply and leaves the picture.
    amountPanel(editor)->sSpeedButton12Click();
    test::settle();
    QCOMPARE(test::working(editor), original);
}

void EditorPanelsTest::panelsMoveWithAnyMouseButton() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    // The window must be on screen, because isVisible is false for a child of a window that is not
    // shown, and the loop below requires both panels to be visible.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    h.find<QAction>("Contrast1")->trigger();
    editor.sSpeedButton8Click(); // the resize panel
    test::settle();
    for (const char* name : {"AmmountPanel", "ResizePAnel"})
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            auto* panel = h.find<QWidget>(name);
            QVERIFY2(panel->isVisible(), name);
            // Each pass starts from the same spot, so the moves do not add up over the three
            // buttons.
            panel->move(20, 20);
            const QPoint grab(panel->width() - 4, panel->height() - 4); // the background, no control
            QTest::mousePress(panel, button, Qt::NoModifier, grab);
            // QTest::mouseMove takes no button, so the event is built by hand. A move reports
            // NoButton as its cause and carries the held button in the set of pressed buttons,
            // which is where a drag handler can find it.
            QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(30, 15)),
                             panel->mapToGlobal(QPointF(grab + QPoint(30, 15))), Qt::NoButton, button,
                             Qt::NoModifier);
            QApplication::sendEvent(panel, &move);
            QTest::mouseRelease(panel, button, Qt::NoModifier, grab + QPoint(30, 15));
            // Dragging by 30 and 15 takes the panel from (20, 20) to (50, 35), and letting go must
            // not shift it further.
            QCOMPARE(panel->pos(), QPoint(50, 35));
        }
}

void EditorPanelsTest::sliderRangesFollowTheEffect() {
    EditorHarness h;
    TForm1& editor = loaded(h);
    const Picture original = test::working(editor);
    auto* slider = h.find<QSlider>("Strackbar1");
    struct Case {
        const char* item;
        int maximum;
        int start;
    };
    // The effects are chosen one after another with the panel left open, so range and value must
    // both be set anew each time. Going from Saturate1 to race1, lowering the maximum from 255 to
    // 5 would by itself leave the slider at 5, but the start value has to be 1.
    for (const Case& c : {Case{"Saturate1", 255, 255}, Case{"race1", 5, 1}, Case{"Pixelate1", 255, 1}}) {
        h.find<QAction>(c.item)->trigger();
        test::settle();
        QCOMPARE(slider->maximum(), c.maximum);
        QCOMPARE(slider->value(), c.start);
        QCOMPARE(slider->minimum(), 1);
    }
    h.find<QAction>("Saturate1")->trigger();
    test::settle();
    // The slider already stands at 255, so setValue emits nothing here and the effect runs through
    // the direct mouse-up call alone.
    release(editor, slider, 255);  // Saturate 255 changes nothing
    QCOMPARE(shownInput(h), original);
    amountPanel(editor)->sSpeedButton13Click();
    test::settle();
}

void EditorPanelsTest::resizePanelKeepsTheAspectAndRefusesTinySizes() {
    EditorHarness h;
    TForm1& editor = loaded(h, 400, 300);
    auto* x = h.find<QLineEdit>("sSpinEdit1");
    auto* y = h.find<QLineEdit>("sSpinEdit2");
    editor.sSpeedButton8Click();
    test::settle();
    QVERIFY(!h.find<QWidget>("ResizePAnel")->isHidden());

    QTest::mouseClick(h.find<QCheckBox>("sCheckBox3"), Qt::LeftButton);
    QVERIFY(editor.settings().read(keys::aspect, false));
    x->setText(QStringLiteral("100"));
    // The height follows the sides of the loaded picture: 100 * 300 / 400 = 75.
    QCOMPARE(y->text(), QStringLiteral("75"));
    x->setText(QStringLiteral("abc"));  // not a number: ignored
    QCOMPARE(y->text(), QStringLiteral("75"));

    x->setText(QStringLiteral("4"));
    resizePanel(editor)->sSpeedButton11Click();
    test::settle();
    // Comparing with a list of one entry also checks that the refusal is reported once and that no
    // other error came before it.
    QCOMPARE(h.prompts.messages("error"), QStringList{QString::fromUtf8(main_texts::kUnderFive)});
    QCOMPARE(test::working(editor).width(), 400);
    QVERIFY(h.find<QLabel>("PROGRESSPANEL")->isHidden());

    const Picture before = test::working(editor);
    x->setText(QStringLiteral("200"));
    QCOMPARE(y->text(), QStringLiteral("150"));
    resizePanel(editor)->sSpeedButton11Click();
    test::settle();
    // resizeTo changes its argument in place, so it works on a copy and before stays usable for
    // the undo check and the sharp resize below.
    Picture expected = before;
    resizeTo(expected, 200, 150);
    QCOMPARE(test::working(editor), expected);
    QCOMPARE(h.find<QLabel>("ResolutionPanel1")->text(), QStringLiteral("200x150"));
    QCOMPARE(h.find<QLabel>("ResolutionPanel2")->text(), QStringLiteral("200x150"));
    QVERIFY(h.find<QWidget>("ResizePAnel")->isHidden());
    // Resize sets no undo point: undo returns to the loaded picture.
    editor.sSpeedButton9Click();
    test::settle();
    QCOMPARE(test::working(editor), before);

    // "Sharp reduction" is stored and resizes with the sharp resample.
    editor.sSpeedButton8Click();
    test::settle();
    // The box being off is also why the first resize was expected to match the plain resizeTo.
    QVERIFY(!h.find<QCheckBox>("SharpCheckBox")->isChecked());
    QTest::mouseClick(h.find<QCheckBox>("SharpCheckBox"), Qt::LeftButton);
    QVERIFY(editor.settings().read(keys::sharp));
    x->setText(QStringLiteral("120"));
    resizePanel(editor)->sSpeedButton11Click();
    test::settle();
    // The undo brought back the 400x300 picture, so this resize starts from before, and 120 wide
    // gives 120 * 300 / 400 = 90 high.
    QCOMPARE(test::working(editor), resampleSharp(before, 120, 90));
}

void EditorPanelsTest::resizeFieldStatesFollowTheAspectChoice() {
    EditorHarness h;
    TForm1& editor = loaded(h, 300, 400);
    auto* x = h.find<QLineEdit>("sSpinEdit1");
    auto* y = h.find<QLineEdit>("sSpinEdit2");
    auto* toX = h.find<QRadioButton>("sRadioButton2");
    auto* toY = h.find<QRadioButton>("sRadioButton1");
    QVERIFY(toX->isChecked());
    // One side is already chosen while the aspect is not kept, but the choice has no effect yet,
    // so both buttons are disabled and both fields can be edited.
    QVERIFY(!toX->isEnabled() && !toY->isEnabled());
    QVERIFY(x->isEnabled() && y->isEnabled());

    editor.sSpeedButton8Click();
    test::settle();
    QTest::mouseClick(h.find<QCheckBox>("sCheckBox3"), Qt::LeftButton);
    QVERIFY(toX->isEnabled() && toY->isEnabled());
    // With the aspect kept, only the field of the chosen side takes input, since the other is
    // worked out from it. Choosing the other button swaps the two.
    QVERIFY(x->isEnabled() && !y->isEnabled());
    QTest::mouseClick(toY, Qt::LeftButton);
    QVERIFY(!x->isEnabled() && y->isEnabled());
    QVERIFY(editor.settings().read(keys::aspectt, false));
    y->setText(QStringLiteral("100"));
    // The height leads now, in a 300x400 picture: 100 * 300 / 400 = 75.
    QCOMPARE(x->text(), QStringLiteral("75"));
    QTest::mouseClick(h.find<QCheckBox>("sCheckBox3"), Qt::LeftButton);
    QVERIFY(x->isEnabled() && y->isEnabled());

    // A stored "0" (only possible by hand) still leaves one side chosen at the next start.
    EditorHarness again;
    again.create();
    again.editor->settings().write(keys::aspectt, false);
    again.editor->settings().write(keys::aspect, true);
    // The settings are reached through the editor, so both values are written before it is
    // destroyed. The next create then builds an editor that starts from them.
    again.editor.reset();
    TForm1& restarted = again.create();
    Q_UNUSED(restarted);
    QVERIFY(again.find<QRadioButton>("sRadioButton2")->isChecked());
    QVERIFY(again.find<QLineEdit>("sSpinEdit1")->isEnabled());
}

void EditorPanelsTest::stampSavesTheUndoPointEvenWhenItDrawsNothing() {
    EditorHarness h;
    TForm1& editor = loaded(h, 200, 100);
    const Picture original = test::working(editor);
    // At this position the stamp leaves the pixels as they are, which the comparison with blurred
    // below confirms.
    editor.settings().write(keys::cpos, 3);
    // The blur leaves the original as the undo point. If the stamp did not save its own, the undo
    // further down would bring back the original instead of the blurred picture.
    h.find<QAction>("Blur1")->trigger();
    test::settle();
    const Picture blurred = test::working(editor);
    const Bytes outputBefore = test::output(editor);
    editor.settings().write(keys::q, 5);
    h.find<QSlider>("QualityTrackbar")->setValue(20);
    editor.Addtopicture1Click();
    test::settle();
    QCOMPARE(test::working(editor), blurred);
    QVERIFY(test::output(editor) != outputBefore);  // the probe ran again, at 20
    editor.sSpeedButton9Click();
    test::settle();
    QCOMPARE(test::working(editor), blurred);  // the undo point is the picture before the stamp

    // The same steps with a position where the stamp does draw: the picture must change, and one
    // undo must take away the stamp but keep the blur.
    editor.settings().write(keys::cpos, 1);
    editor.Addtopicture1Click();
    test::settle();
    QVERIFY(!(test::working(editor) == blurred));
    editor.sSpeedButton9Click();
    test::settle();
    QCOMPARE(test::working(editor), blurred);
    Q_UNUSED(original);
}

// Widgets need a QApplication, which QTEST_MAIN creates before running the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(EditorPanelsTest)
#include "editor_panels_test.moc"

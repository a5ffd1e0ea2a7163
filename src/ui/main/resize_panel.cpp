/*
 * Builds the floating panel that asks for a new size and passes it to the editor model. The two
 * number fields can be tied to the working picture's aspect ratio: the checked radio button picks
 * the leading field, and recomputeAspect fills in the other on each text change. The check boxes
 * and radio buttons start from the settings store and write back to it when clicked. The Resize
 * button checks both numbers and starts the job, and the panel closes only once that job succeeds.
 */
#include "ui/main/resize_panel.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "imaging/resize.h"
#include "ui/common/control_registry.h"
#include "ui/main/editor_host.h"
#include "ui/main/main_window_texts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vistrel {

using namespace main_texts;

namespace {
// The whole positive number in a field, or nothing.
std::optional<int> positive(const QLineEdit* field) {
    // Empty text, "12a" or a number too large for int fails the conversion; "0" and "-3" convert
    // but are rejected by the sign test.
    bool ok = false;
    const int value = field->text().toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}
} // namespace

ResizePanel::ResizePanel(QWidget* parent, ControlBuilder& controls, EditorHost& host)
    : FloatingPanel(parent, "ResizePAnel", QSize(234, 175), QPoint(60, 60), "sPanel8", QString::fromUtf8(kResize), 4),
      host_(host) {
    controls.record(this);
    controls.record(titleStrip());
    QGridLayout* layout = grid();
    sSpinEdit1 = controls.make<QLineEdit>(this, "sSpinEdit1");
    // Both fields hold 1280 until setPictureSize puts a picture's size in them.
    sSpinEdit1->setText(QStringLiteral("1280"));
    sSpinEdit2 = controls.make<QLineEdit>(this, "sSpinEdit2");
    sSpinEdit2->setText(QStringLiteral("1280"));
    layout->addWidget(controls.make<QLabel>(this, "XLabel1", QString::fromUtf8(kResizeX)), 1, 0);
    layout->addWidget(sSpinEdit1, 1, 1);
    layout->addWidget(controls.make<QLabel>(this, "YLabel1", QString::fromUtf8(kResizeY)), 1, 2);
    layout->addWidget(sSpinEdit2, 1, 3);
    sCheckBox3 = controls.make<QCheckBox>(this, "sCheckBox3", QString::fromUtf8(kKeepAspect));
    layout->addWidget(sCheckBox3, 2, 0, 1, 4);
    sRadioButton2 = controls.make<QRadioButton>(this, "sRadioButton2", QString::fromUtf8(kAspectToX));
    sRadioButton1 = controls.make<QRadioButton>(this, "sRadioButton1", QString::fromUtf8(kAspectToY));
    layout->addWidget(sRadioButton2, 3, 0, 1, 4);
    layout->addWidget(sRadioButton1, 4, 0, 1, 4);
    SharpCheckBox = controls.make<QCheckBox>(this, "SharpCheckBox", QString::fromUtf8(kSharpReduction),
                                            QString::fromUtf8(kSharpReductionHint));
    layout->addWidget(SharpCheckBox, 5, 0, 1, 4);
    auto* sSpeedButton11 = controls.make<QPushButton>(this, "sSpeedButton11", QString::fromUtf8(kResize));
    auto* sSpeedButton10 = controls.make<QPushButton>(this, "sSpeedButton10", QString::fromUtf8(kCancel));
    layout->addWidget(sSpeedButton11, 6, 0, 1, 2);
    layout->addWidget(sSpeedButton10, 6, 2, 1, 2);

    SettingsStore& settings = host_.settings();
    sCheckBox3->setChecked(settings.read(keys::aspect));
    SharpCheckBox->setChecked(settings.read(keys::sharp));
    sRadioButton1->setChecked(settings.read(keys::aspectt));
    sRadioButton2->setChecked(settings.read(keys::aspectt, true));
    // A stored "0" would leave neither side chosen and both fields locked: follow X then.
    if (!sRadioButton1->isChecked() && !sRadioButton2->isChecked())
        sRadioButton2->setChecked(true);
    // The fields' enabled state depends on the three buttons restored above, so it is worked out
    // after them.
    updateFieldStates();

    // The buttons use clicked, which a setChecked from code does not emit, so restoring the
    // settings writes nothing back. textChanged does fire for setText, so it is connected only
    // after the starting texts are in.
    connect(sSpeedButton11, &QPushButton::clicked, this, &ResizePanel::sSpeedButton11Click);
    connect(sSpeedButton10, &QPushButton::clicked, this, &ResizePanel::sSpeedButton10Click);
    connect(sCheckBox3, &QCheckBox::clicked, this, &ResizePanel::sCheckBox3Click);
    connect(SharpCheckBox, &QCheckBox::clicked, this,
            [this] { host_.settings().write(keys::sharp, SharpCheckBox->isChecked()); });
    connect(sRadioButton1, &QRadioButton::clicked, this, &ResizePanel::sRadioButton1Click);
    connect(sRadioButton2, &QRadioButton::clicked, this, &ResizePanel::sRadioButton2Click);
    connect(sSpinEdit1, &QLineEdit::textChanged, this, &ResizePanel::sSpinEdit1Change);
    connect(sSpinEdit2, &QLineEdit::textChanged, this, &ResizePanel::sSpinEdit2Change);
}

// Each setText also runs the aspect code when the ratio is kept. With Y leading, the new width is
// first replaced by one computed from the old Y; setting the height then computes X again from the
// right number.
void ResizePanel::setPictureSize(int width, int height) {
    sSpinEdit1->setText(QString::number(width));
    sSpinEdit2->setText(QString::number(height));
}

void ResizePanel::toggle() {
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also be false
    // while a parent is not shown.
    setVisible(isHidden());
    if (!isHidden())
        raise();
}

void ResizePanel::updateFieldStates() {
    const bool keep = sCheckBox3->isChecked();
    sRadioButton1->setEnabled(keep);
    sRadioButton2->setEnabled(keep);
    // Without the ratio both fields are open; with it only the leading one is, as the other is
    // computed.
    sSpinEdit1->setEnabled(!keep || sRadioButton2->isChecked());
    sSpinEdit2->setEnabled(!keep || sRadioButton1->isChecked());
}

void ResizePanel::sSpeedButton10Click() { hide(); }

void ResizePanel::sCheckBox3Click() {
    host_.settings().write(keys::aspect, sCheckBox3->isChecked());
    updateFieldStates();
    // Passes the leading field, so the ratio is applied at once if that field holds a usable
    // number. When the box was just cleared, recomputeAspect returns without changing anything.
    recomputeAspect(sRadioButton2->isChecked());
}

void ResizePanel::sRadioButton1Click() {
    // Only the editable field changes here; the numbers stay until the next edit.
    updateFieldStates();
    host_.settings().write(keys::aspectt, sRadioButton1->isChecked());
}

void ResizePanel::sRadioButton2Click() {
    updateFieldStates();
    host_.settings().write(keys::aspectt, sRadioButton2->isChecked());
}

void ResizePanel::sSpinEdit1Change() { recomputeAspect(true); }
void ResizePanel::sSpinEdit2Change() { recomputeAspect(false); }

// fromX names the field that was edited and serves only as a guard: half-typed or empty input
// leaves the other field alone. The direction of the computation comes from the radio buttons.
void ResizePanel::recomputeAspect(bool fromX) {
    const EditorModel& model = host_.model();
    if (!positive(fromX ? sSpinEdit1 : sSpinEdit2) || !model.hasPicture() || !sCheckBox3->isChecked())
        return;
    // The ratio is taken from the working picture and not from the fields, so rounding does not
    // build up over repeated edits. Reading it is allowed only after the hasPicture test above.
    const int w = model.working()->width();
    const int h = model.working()->height();
    // Setting a field to the text it already has raises no change, so this cannot loop.
    if (sRadioButton2->isChecked()) {
        // Writing Y calls this method once more through sSpinEdit2Change; X still leads, so the
        // same Y results and the chain ends.
        if (const auto x = positive(sSpinEdit1))
            sSpinEdit2->setText(QString::number(vistrel::heightForWidth(*x, w, h)));
    } else if (sRadioButton1->isChecked()) {
        if (const auto y = positive(sSpinEdit2))
            sSpinEdit1->setText(QString::number(vistrel::widthForHeight(*y, w, h)));
    }
}

void ResizePanel::sSpeedButton11Click() {
    bool xOk = false;
    bool yOk = false;
    const int x = sSpinEdit1->text().toInt(&xOk);
    const int y = sSpinEdit2->text().toInt(&yOk);
    // The smallest side accepted is 5; 4, or text that is not a whole number, shows the error and
    // leaves the panel open for correction.
    if (!xOk || !yOk || x < 5 || y < 5) {
        host_.showError(QString::fromUtf8(kUnderFive));
        return;
    }
    // x and y are captured by value, so the captions show the size that was asked for even if the
    // fields are edited before the outcome arrives.
    host_.model().resize(x, y, host_.probeParams(), [this, x, y](const JobOutcome& outcome) {
        if (outcome.failed())
            return; // reported by the model's failed signal
        hide();
        host_.setResolutionCaptions(x, y);
    });
}

} // namespace vistrel

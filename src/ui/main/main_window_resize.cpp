// The floating resize panel and the one-level undo.
#include "ui/main/main_window.h"

#include "core/picture_file.h"
#include "core/settings_keys.h"
#include "imaging/resize.h"
#include "ui/common/prompts.h"
#include "ui/main/floating_panel.h"
#include "ui/main/main_window_texts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vistrel {

using namespace main_texts;

// Lets the user type a new width and height in a floating panel and applies them to
// state_.working. Edits and clicks go through updateResizeFieldStates, which decides which field
// can be typed in, and recomputeAspect, which fills the other field from the picture's
// proportions. sSpeedButton11Click checks the numbers and resizes; sSpeedButton9Click goes back by
// loading the file at workingCopyPath(). That file is written by saveWorkingCopy, so it has to
// hold the earlier picture before an edit can be undone.
void TForm1::buildResizePanel(QWidget* parent) {
    ResizePAnel = new FloatingPanel(parent, "ResizePAnel", QSize(234, 153), QPoint(60, 60), "sPanel8",
                                    QString::fromUtf8(kResize), 4);
    QGridLayout* grid = ResizePAnel->grid();
    // These are plain line edits, so empty or non-numeric text is possible and the handlers parse
    // it with toInt and check the result.
    sSpinEdit1 = new QLineEdit(QStringLiteral("1280"), ResizePAnel);
    sSpinEdit1->setObjectName(QStringLiteral("sSpinEdit1"));
    sSpinEdit2 = new QLineEdit(QStringLiteral("1280"), ResizePAnel);
    sSpinEdit2->setObjectName(QStringLiteral("sSpinEdit2"));
    grid->addWidget(new QLabel(QString::fromUtf8(kResizeX), ResizePAnel), 1, 0);
    grid->addWidget(sSpinEdit1, 1, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(kResizeY), ResizePAnel), 1, 2);
    grid->addWidget(sSpinEdit2, 1, 3);
    sCheckBox3 = new QCheckBox(QString::fromUtf8(kKeepAspect), ResizePAnel);
    sCheckBox3->setObjectName(QStringLiteral("sCheckBox3"));
    grid->addWidget(sCheckBox3, 2, 0, 1, 4);
    // Both radio buttons get the same parent, so Qt makes them exclusive. Neither is checked here,
    // and until one is, recomputeAspect changes nothing.
    sRadioButton2 = new QRadioButton(QString::fromUtf8(kAspectToX), ResizePAnel);
    sRadioButton2->setObjectName(QStringLiteral("sRadioButton2"));
    sRadioButton1 = new QRadioButton(QString::fromUtf8(kAspectToY), ResizePAnel);
    sRadioButton1->setObjectName(QStringLiteral("sRadioButton1"));
    grid->addWidget(sRadioButton2, 3, 0, 1, 4);
    grid->addWidget(sRadioButton1, 4, 0, 1, 4);
    auto* sSpeedButton11 = new QPushButton(QString::fromUtf8(kResize), ResizePAnel);
    sSpeedButton11->setObjectName(QStringLiteral("sSpeedButton11"));
    auto* sSpeedButton10 = new QPushButton(QString::fromUtf8(kCancel), ResizePAnel);
    sSpeedButton10->setObjectName(QStringLiteral("sSpeedButton10"));
    grid->addWidget(sSpeedButton11, 5, 0, 1, 2);
    grid->addWidget(sSpeedButton10, 5, 2, 1, 2);

    connect(sSpeedButton11, &QPushButton::clicked, this, &TForm1::sSpeedButton11Click);
    connect(sSpeedButton10, &QPushButton::clicked, this, &TForm1::sSpeedButton10Click);
    connect(sCheckBox3, &QCheckBox::clicked, this, &TForm1::sCheckBox3Click);
    connect(sRadioButton1, &QRadioButton::clicked, this, &TForm1::sRadioButton1Click);
    connect(sRadioButton2, &QRadioButton::clicked, this, &TForm1::sRadioButton2Click);
    // Unlike clicked, textChanged also fires when code calls setText, so filling one field from
    // the other runs the second handler too.
    connect(sSpinEdit1, &QLineEdit::textChanged, this, &TForm1::sSpinEdit1Change);
    connect(sSpinEdit2, &QLineEdit::textChanged, this, &TForm1::sSpinEdit2Change);
}

// With the ratio kept, the field that drives the calculation stays editable and the derived one is
// locked: sRadioButton2 leaves X open, sRadioButton1 leaves Y open. Without it both are open and
// the radio buttons are disabled.
void TForm1::updateResizeFieldStates() {
    const bool keep = sCheckBox3->isChecked();
    sRadioButton1->setEnabled(keep);
    sRadioButton2->setEnabled(keep);
    sSpinEdit1->setEnabled(!keep || sRadioButton2->isChecked());
    sSpinEdit2->setEnabled(!keep || sRadioButton1->isChecked());
}

void TForm1::sSpeedButton8Click() {
    if (!state_.hasPicture())
        return;
    // isHidden() looks at the panel's own state, not at whether its parents are on screen, so the
    // toggle does not depend on them.
    ResizePAnel->setVisible(ResizePAnel->isHidden());
    if (!ResizePAnel->isHidden())
        ResizePAnel->raise();
}

void TForm1::sSpeedButton10Click() { ResizePAnel->hide(); }

void TForm1::sCheckBox3Click() {
    settings().writeBool(keys::aspect, sCheckBox3->isChecked());
    updateResizeFieldStates();
    // The argument names the driving field, so the derived one is brought up to date as soon as
    // the box is ticked.
    recomputeAspect(sRadioButton2->isChecked());
}

void TForm1::sRadioButton1Click() {
    updateResizeFieldStates();
    settings().writeBool(keys::aspectt, sRadioButton1->isChecked());
}

void TForm1::sRadioButton2Click() {
    updateResizeFieldStates();
    settings().writeBool(keys::aspectt, sRadioButton2->isChecked());
}

void TForm1::sSpinEdit1Change() { recomputeAspect(true); }
void TForm1::sSpinEdit2Change() { recomputeAspect(false); }

// fromX picks the field whose text must be a positive number; the direction of the calculation
// comes from the radio buttons. With sRadioButton2 checked, a new Y text set here calls this again
// with false, which derives the same Y from X and stops.
void TForm1::recomputeAspect(bool fromX) {
    QLineEdit* changed = fromX ? sSpinEdit1 : sSpinEdit2;
    bool ok = false;
    const int value = changed->text().toInt(&ok);
    if (!ok || value <= 0 || !state_.hasPicture() || !sCheckBox3->isChecked())
        return;
    const int w = state_.working.width();
    const int h = state_.working.height();
    // Setting a field to the text it already has raises no change, so this cannot loop.
    if (sRadioButton2->isChecked()) {
        bool xOk = false;
        const int x = sSpinEdit1->text().toInt(&xOk);
        if (xOk && x > 0)
            sSpinEdit2->setText(QString::number(vistrel::heightForWidth(x, w, h)));
    } else if (sRadioButton1->isChecked()) {
        bool yOk = false;
        const int y = sSpinEdit2->text().toInt(&yOk);
        if (yOk && y > 0)
            sSpinEdit1->setText(QString::number(vistrel::widthForHeight(y, w, h)));
    }
}

void TForm1::sSpeedButton11Click() {
    setBusy(true);
    bool xOk = false;
    bool yOk = false;
    const int x = sSpinEdit1->text().toInt(&xOk);
    const int y = sSpinEdit2->text().toInt(&yOk);
    // The smallest accepted side is 5. Text that toInt rejects, such as an empty field or "12.5",
    // gets the same message as a number that is too small.
    if (!xOk || !yOk || x < 5 || y < 5) {
        showError(QString::fromUtf8(kUnderFive));
        setBusy(false);
        return;
    }
    try {
        resizeTo(state_.working, x, y);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    showWorkingPicture();
    runCompressionProbe();
    ResizePAnel->hide();
    setResolutionCaptions(x, y);
}

void TForm1::sSpeedButton9Click() {
    if (!state_.hasPicture() || !QFileInfo::exists(state_.workingCopyPath()))
        return;
    try {
        // If loading throws, the assignment does not happen and the current picture stays in
        // place.
        state_.working = loadPicture(state_.workingCopyPath());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    showWorkingPicture();
    runCompressionProbe();
    // The size comes from the loaded picture, since the panel's fields may still hold the numbers
    // of the resize being undone.
    setResolutionCaptions(state_.working.width(), state_.working.height());
}

// Errors are not caught here, so a caller has to handle a failed write.
void TForm1::saveWorkingCopy() { writeBmpFile(state_.workingCopyPath(), state_.working); }

} // namespace vistrel

#pragma once
// The copyright setup window: text, position, automatic colour and the stamp's font. It lives
// for the whole run and keeps its control states between showings; open it with exec().
#include "imaging/font_record.h"

#include <QColor>
#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace vistrel {

class SettingsStore;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    // Remembers the settings store and the font record file ("font.ini" of the program folder).
    explicit TForm5(SettingsStore& settings, QWidget* parent = nullptr);

    QString fontRecordFile() const { return iniPath_; }
    // The font the preview shows (face, size, style, colour) and the font dialog's font.
    const StampFont& previewFont() const { return preview_; }
    const StampFont& dialogFont() const { return dialog_; }
    QColor previewBackground() const { return background_; }

public slots:
    void FormShow();
    void sSpeedButton1Click();  // "Font"
    void sSpeedButton3Click();  // "Color": the font's colour
    void Panel1Click();         // preview background colour
    void sCheckBox1Click();     // "Use automatic contrast color"
    void sEdit1Change();        // text copied to the preview
    void sSpeedButton2Click();  // "©"
    void sSpeedButton11Click(); // "Ok"
    void sSpeedButton10Click(); // "Cancel"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void updatePreview();
    // Fixes the window's size to what its controls, the preview font and the title need, and
    // never smaller than the window's design size.
    void fitToContent();
    void writeRecord();

    SettingsStore& settings_;
    QString iniPath_;
    StampFont preview_;
    StampFont dialog_;
    QColor background_ = Qt::white;

    QGroupBox* sGroupBox1 = nullptr;
    QToolButton* sSpeedButton1 = nullptr;
    QToolButton* sSpeedButton3 = nullptr;
    QGroupBox* sGroupBox4 = nullptr;
    QLabel* Panel1 = nullptr;
    QCheckBox* sCheckBox1 = nullptr;
    QGroupBox* sGroupBox3 = nullptr;
    QLineEdit* sEdit1 = nullptr;
    QToolButton* sSpeedButton2 = nullptr;
    QGroupBox* sGroupBox2 = nullptr;
    QRadioButton* sRadioButton1 = nullptr;
    QRadioButton* sRadioButton2 = nullptr;
    QToolButton* sSpeedButton11 = nullptr;
    QToolButton* sSpeedButton10 = nullptr;
};

} // namespace vistrel

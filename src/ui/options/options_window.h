#pragma once
// The options window: compression type, full-screen start, update information, toolbar style,
// interface language, temp and output folders, the reset of all settings, the copyright text
// setup and the "send to" entry. It lives for the whole run and is refilled from the settings
// store every time it is shown; open it with exec().
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vistrel {

class DirectoryEdit;
class SettingsStore;

// What the window asks of the rest of the program.
struct OptionsActions {
    std::function<void()> loadTexts;      // apply the language in "lang" to every window
    std::function<void()> applySettings;  // take "tempdir" and "clasic" into use now
    std::function<void()> copyrightSetup; // show the copyright setup window modally
    std::function<void()> endProgram;     // end through the ordinary shutdown
};

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(SettingsStore& settings, QWidget* parent = nullptr);

    void setActions(OptionsActions actions) { actions_ = std::move(actions); }

public slots:
    void FormShow();            // fills the controls
    void sSpeedButton11Click(); // "Ok"
    void sSpeedButton10Click(); // "Cancel"
    void sComboBox1Change();    // a language chosen in the list
    void sSpeedButton1Click();  // "Copyright text setup"
    void sSpeedButton2Click();  // "Reset to default settings"
    void sSpeedButton3Click();  // "Add \"send to\" link"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // The program folder followed by "temp".
    static QString defaultTempFolder();

    SettingsStore& settings_;
    OptionsActions actions_;

    QTabWidget* sPageControl1 = nullptr;
    QCheckBox* sCheckBox1 = nullptr;
    QCheckBox* sCheckBox2 = nullptr;
    QCheckBox* sCheckBox3 = nullptr;
    QCheckBox* sCheckBox4 = nullptr;
    QCheckBox* AskQuitCheckBox = nullptr; // the "askquit" setting
    QCheckBox* LivePreviewCheckBox = nullptr; // the "livepreview" setting
    QSpinBox* AvifSpeedSpinBox = nullptr;     // "avifspeed"
    QSpinBox* JxlEffortSpinBox = nullptr;     // "jxleffort"
    QLabel* sLabel1 = nullptr;
    QComboBox* sComboBox1 = nullptr;
    QLabel* MetaLabel = nullptr;
    QComboBox* MetaComboBox = nullptr; // the "meta" setting
    QCheckBox* SrgbCheckBox = nullptr; // the "srgb" setting
    QLabel* sPanel2 = nullptr;
    // "JPEG encoder": the editor's tables and chroma subsampling (probe, graph, fit to size, Save).
    QCheckBox* OptimizeCheckBox = nullptr;  // the "optimize" setting
    QLabel* SubsamplingLabel = nullptr;
    QComboBox* SubsamplingComboBox = nullptr; // the "subsampling" setting
    QCheckBox* BestSubsamplingCheckBox = nullptr; // the "bestsubsampling" setting
    QToolButton* sSpeedButton3 = nullptr;
    QToolButton* sSpeedButton1 = nullptr;
    QGroupBox* sGroupBox2 = nullptr;
    DirectoryEdit* sDirectoryEdit1 = nullptr;
    QGroupBox* sGroupBox1 = nullptr;
    DirectoryEdit* sDirectoryEdit2 = nullptr;
    QGroupBox* sGroupBox52 = nullptr;
    DirectoryEdit* sDirectoryEdit3 = nullptr;
    QToolButton* sSpeedButton11 = nullptr;
    QToolButton* sSpeedButton10 = nullptr;
    QToolButton* sSpeedButton2 = nullptr;
};

} // namespace vistrel

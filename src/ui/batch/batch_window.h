#pragma once
// The batch window "Multi Compress": the job controls (files, quality, resize, copyright,
// effect list, export folder) and, covering them during a run, the run panel (run_panel.h),
// which owns the run and shows what it reports. The run itself is the batch engine's
// (batch/batch_run.h); this window reads its controls into a job when "GO !" is pressed and
// hands it to the run panel.
#include "batch/batch_run.h"
#include "core/background_task.h"

#include <QDialog>
#include <QStringList>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolButton;
class QTreeView;

namespace vistrel {

class SettingsStore;
class TForm7;
class TForm8;
class BatchFileModel;
class RunPanel;
class ControlBuilder;

// The windows the batch window opens.
struct BatchCompanions {
    TForm7* directories = nullptr; // "Select dirs"
    TForm8* effects = nullptr;     // "Add effect" and the list's double-click
    QDialog* copyright = nullptr;  // "Setup": the copyright setup window
};

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // Runs the window's creation step (reads "cpr", "dx", "dy", "resizeactive", "ratio").
    explicit TForm2(SettingsStore& settings, QWidget* parent = nullptr);
    ~TForm2() override;

    void setCompanions(const BatchCompanions& companions);

    const QStringList& fileList() const { return files_; }
    bool folderMirroring() const { return mirror_; }
    const QStringList& effectList() const { return effects_; }
    batch::BatchRun& run();
    // The hand-over from the main window: appends the paths in order, shows the new count and
    // enables "GO !" (showing the window is the caller's).
    void appendFiles(const QStringList& paths);
    // The directory selection's result: replaces the list and turns folder mirroring on; the
    // folders searched are the roots the mirrored folders are taken below.
    void takeSearchResult(const QStringList& files, const QStringList& folders = {});
    // The job the controls describe now, with the stamp settings given.
    batch::Job jobFromControls(const QString& copyrightText, int copyrightPosition, bool autoColour) const;

public slots:
    void sBitBtn11Click();  // "Open files"
    void sBitBtn1Click();   // "Select dirs"
    void GO_BUTTONClick();  // start the run
    void sCheckBox1Click(); // "Enable resize"
    void sCheckBox3Click(); // "Keep aspect ratio"
    void sRadioButton2Click(); // "Aspect ratio to X"
    void sRadioButton1Click(); // "Aspect ratio to Y"
    void sRadioButton3Click();
    void sCheckBox2Click(); // "Add copyright"
    void sSpeedButton1Click(); // "Setup"
    void sCheckBox4Click();
    void sCheckBox5Click();
    // The JPEG encoder's controls and the copy of small savings serve JPEG outputs alone.
    void showFormatControls();        // copy JPEG files that would shrink too little
    void sSpinEdit3Change(int percent);
    void sScrollBar1Change(int position);
    void sBitBtn3Click(); // "Add effect"
    void sBitBtn2Click(); // "Remove"
    void ListBox1Click();
    void ListBox1DblClick();
    void sDirectoryEdit1Browse();
    void sDirectoryEdit1Change(const QString& text);
    void SpeedButton3Click(); // open the export folder
    void RemoveFilesButtonClick(); // the selected files leave the list
    void ClearFilesButtonClick();
    void EstimateButtonClick();    // a sample converted to estimate the outputs' total size
    void KeepDatesCheckBoxClick();
    void SuffixEditChange(const QString& text);
    void button_abortClick(); // the run panel's Cancel
    void Timer1Timer();       // the run panel's elapsed time

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildJobControls();
    // The window's fixed size: all of its controls, or as much as the screen has room for.
    void fitToScreen();
    void buildFileList(ControlBuilder& build, QBoxLayout* layout);
    // The files of the job whose outputs exist; asks once, when there are any, whether to
    // replace them, skip them or cancel. False for cancel; the job is changed to match.
    bool askAboutExistingOutputs(batch::Job& job);
    void estimateDone(std::uint64_t request, qint64 sampleIn, qint64 sampleOut, int converted, int sampled);
    void connectControls();
    void formCreate();
    void formShow();
    QWidget* content_ = nullptr; // holds the job's controls, inside a scroll area
    void updateCount();
    void enableGoWhenFiles();
    void setSpinFromStore(QSpinBox* spin, int value);
    void refreshEffectList();

    SettingsStore& settings_;
    BatchCompanions companions_;
    QStringList files_;
    bool mirror_ = false;
    QStringList searchRoots_;
    QStringList effects_;
    BatchFileModel* fileModel_ = nullptr;
    BackgroundTask estimate_;
    std::uint64_t estimateRequest_ = 0; // a newer estimate or a changed list makes a result stale
    RunPanel* runPanel_ = nullptr;

    // Job controls, in creation order.
    QPushButton* sBitBtn11 = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QLabel* sPanel22 = nullptr;
    QLabel* sPanel23 = nullptr;
    QPushButton* GO_BUTTON = nullptr;
    QTreeView* FileListView = nullptr;
    QPushButton* RemoveFilesButton = nullptr;
    QPushButton* ClearFilesButton = nullptr;
    QPushButton* EstimateButton = nullptr;
    QLabel* EstimateLabel = nullptr;
    QGroupBox* sGroupBox1 = nullptr;
    QScrollBar* sScrollBar1 = nullptr;
    QLabel* sPanel2 = nullptr;
    QLabel* FormatLabel = nullptr;
    QComboBox* FormatComboBox = nullptr; // the "fmtM" setting
    QGroupBox* sGroupBox2 = nullptr;
    QCheckBox* sCheckBox1 = nullptr;
    QLabel* sLabel5 = nullptr;
    QSpinBox* sSpinEdit1 = nullptr;
    QLabel* sLabel6 = nullptr;
    QSpinBox* sSpinEdit2 = nullptr;
    QCheckBox* sCheckBox3 = nullptr;
    QRadioButton* sRadioButton2 = nullptr;
    QRadioButton* sRadioButton1 = nullptr;
    QRadioButton* sRadioButton3 = nullptr;
    QGroupBox* sGroupBox3 = nullptr;
    QCheckBox* sCheckBox2 = nullptr;
    QToolButton* sSpeedButton1 = nullptr;
    QGroupBox* sGroupBox4 = nullptr;
    QPushButton* sBitBtn3 = nullptr;
    QPushButton* sBitBtn2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QGroupBox* sGroupBox5 = nullptr;
    QLineEdit* sDirectoryEdit1 = nullptr;
    QToolButton* sDirectoryEdit1Button = nullptr;
    QCheckBox* sCheckBox4 = nullptr;
    QCheckBox* KeepDatesCheckBox = nullptr; // the "keepdates" setting
    QLabel* SuffixLabel = nullptr;
    QLineEdit* SuffixEdit = nullptr;        // the "suffix" setting
    QLabel* MetaLabel = nullptr;
    QComboBox* MetaComboBox = nullptr; // the "meta" setting
    QCheckBox* SrgbCheckBox = nullptr; // the "srgb" setting
    QToolButton* SpeedButton3 = nullptr;
    QCheckBox* sCheckBox5 = nullptr;
    QSpinBox* sSpinEdit3 = nullptr;
    QCheckBox* SharpCheckBox = nullptr;       // the "sharpM" setting
    QCheckBox* ProgressiveCheckBox = nullptr; // the "progressiveM" setting
    QCheckBox* OptimizeCheckBox = nullptr;    // the "optimizeM" setting
    QLabel* SubsamplingLabel = nullptr;
    QComboBox* SubsamplingComboBox = nullptr; // the "subsamplingM" setting
};

} // namespace vistrel

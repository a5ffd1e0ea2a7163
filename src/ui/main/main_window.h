#pragma once
// The editor window: input picture left, compressed output right, toolbar, quality slider,
// status bar and main menu. The window builds its controls and hands them to the parts that
// own their behaviour: the quality bar (probe and readouts), the file commands, the commands
// that change the picture, the EXIF/GPS
// part, the language part, the panels and the shared zoom. Each talks to the editor model,
// which does the picture work off the interface thread. The public slots are the command
// table's handlers; each hands the command to its part.
#include "editor/editor_model.h"
#include "ui/common/control_registry.h"
#include "ui/main/command_table.h"
#include "ui/main/editor_host.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace vistrel {

class AmountPanel;
class EditCommands;
class ExifPart;
class FileCommands;
class LanguagePart;
class QualityBar;
class GraphPanel;
class CaptionBar;
class PaneZoom;
class LivePreview;
class SplitView;
class DigitDisplay;
class FitPictureView;
class PictureView;
class ResizePanel;
class SettingsStore;
class UpdateFlow;

class TForm1 : public QMainWindow, public EditorHost {
    Q_OBJECT
public:
    // Runs the window's creation step: opens the settings store, fixes the temp directory and
    // creates the editor model.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    EditorModel& model() override { return model_; }
    const EditorModel& model() const { return model_; }
    SettingsStore& settings() override { return *settings_; }
    ProbeParams probeParams() const override;
    void showError(const QString& message) override;
    void setResolutionCaptions(int width, int height) override;
    void undoLastChange() override { sSpeedButton9Click(); }

    const QString& version() const { return version_; }
    const QString& tempDirectory() const { return tempDirectory_; }

    // Arguments for the start-up task (without the program name).
    void setCommandLine(const QStringList& arguments) { commandLine_ = arguments; }
    // The update check run by the start-up task.
    UpdateFlow& updateFlow() { return *updateFlow_; }

    // Every change of the working picture ends here: the probe of the working picture at the
    // slider's quality.
    void runCompressionProbe();

public slots:
    // Toolbar and menu handlers.
    void sSpeedButton1Click();
    void Open1Click();
    void NA1Click();
    void JvDragDrop1Drop(const QStringList& paths);
    void sSpeedButton3Click();
    void BMP1Click();
    void PNG1Click();
    void Copy1Click();
    void Paste1Click();
    void sSpeedButton4Click();
    void sSpeedButton5Click();
    void sSpeedButton8Click();
    void sSpeedButton9Click();
    void sSpeedButton14Click();
    void Setup1Click();
    void Addtopicture1Click();
    void About2Click();
    void Checkforupdates1Click();
    void Options1Click();
    void Exit1Click();
    void QualityTrackbarChange(int position);
    void QualityTrackbarMouseUp();
    void sPagecontrol2Change(int index);
    void Timer1Timer();
    // Compression graph, EXIF information and GPS view.
    void sSpeedButton7Click();
    void Compressiongraph1Click();
    void sPanel3Click();
    void EXIF1Click();
    void GEObuttonClick();
    void GPSinfo1Click();
    // The output format beside the quality slider (main_window_format.cpp).
    void FormatComboBoxChange(int index);
    // Fit to size and the difference map.
    void Fittosize1Click();
    void Reachscore1Click();
    void Differencemap1Toggled(bool shown);
    // The language operations: save all texts, load all texts.
    void Button1Click();
    void Button2Click();
    // Takes the stored "tempdir" and "clasic" into use (the options window's Ok).
    void applyStoredSettings();
    // The options window's reset: the program ends with every default, keeping nothing of this
    // run (not even the window's place).
    void endAfterReset();
    // While a batch runs, the compression graph refuses to open.
    void setBatchRunning(bool running);

signals:
    // The companion windows the editor asks for; the program's windows are wired to them.
    // The batch window, with files to add to its list (none: just shown).
    void batchWindowWanted(const QStringList& files);
    void optionsWanted();
    void aboutWanted();
    void copyrightSetupWanted();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the window
    void buildToolbar(QWidget* parent, QVBoxLayout* layout);
    void buildPanes(QWidget* parent, QVBoxLayout* layout);
    void buildQualityAndStatus(QWidget* parent, QVBoxLayout* layout);
    void buildMenus();
    // The shared zoom of the two panes, its View menu items and readout (main_window_zoom.cpp).
    void buildZoom();
    // The readouts' hints (main_window_hints.cpp).
    void buildReadoutHints();
    // The parts that own the quality bar, the file commands, EXIF/GPS and the languages.
    void buildParts(QWidget* central);
    void buildEffectsMenu();
    void connectModel();
    void shutdown();
    // The window with its frame inside the screen's available room.
    void fitFrameToScreen();
    // The window's place, size and maximised state as the last run left them.
    void restoreWindowPlace();
    void rememberWindowPlace();

    // What the model's outcomes change in the window.
    void showInputView();
    void setBusy(bool busy);
    // The toolbar's gauge follows an export being written, and goes once it is done.
    void showWriteProgress(int percent);
    void endWriteProgress();

    // The format chooser in the quality row, and the format the probe writes (main_window_format.cpp).
    void buildFormatChooser(QHBoxLayout* qualityRow);
    EncodeFormat outputFormat() const;

    std::unique_ptr<SettingsStore> settings_;
    EditorModel model_;
    ControlBuilder controls_;
    CommandSet commands_{*this, controls_};
    QString version_;
    QString tempDirectory_; // always ends with a separator
    QStringList commandLine_;


    // Toolbar
    QWidget* sPanel6 = nullptr;
    QToolButton* sSpeedButton1 = nullptr;
    QToolButton* sSpeedButton3 = nullptr;
    QToolButton* sSpeedButton9 = nullptr;
    QToolButton* sSpeedButton4 = nullptr;
    QToolButton* sSpeedButton8 = nullptr;
    QToolButton* sSpeedButton7 = nullptr;
    QToolButton* sSpeedButton5 = nullptr;
    QToolButton* sSpeedButton14 = nullptr;
    QProgressBar* sGauge1 = nullptr;
    bool gaugeShowsWrite_ = false; // sGauge1 follows an export (otherwise the update's download)
    // Panes
    QWidget* panes_ = nullptr; // holds the two panes side by side
    QWidget* LeftIMGPanel = nullptr;
    QWidget* RightIMGPanel = nullptr;
    QTabWidget* sPageControl1 = nullptr;
    QTabWidget* sPagecontrol2 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    PictureView* Image1 = nullptr;
    PictureView* Image2 = nullptr;
    FitPictureView* JvSpecialImage1 = nullptr;
    DigitDisplay* JvgDigits1 = nullptr;
    DigitDisplay* JvgDigits2 = nullptr;
    QToolButton* GEObutton = nullptr;
    QLabel* sPanel3 = nullptr;
    QLabel* ResolutionPanel1 = nullptr;
    QLabel* ResolutionPanel2 = nullptr;
    QLabel* PROGRESSPANEL = nullptr;
    // Quality and status bar
    QWidget* sPanel1 = nullptr;
    QSlider* QualityTrackbar = nullptr;
    QLabel* FormatLabel = nullptr;
    QComboBox* FormatComboBox = nullptr;
    QCheckBox* BestFormatCheckBox = nullptr; // the "fitbest" setting
    QLabel* sPanel2 = nullptr;
    QLabel* sLabel2 = nullptr;
    QLabel* sPanel7 = nullptr;
    QLabel* sPanel300 = nullptr;
    QLabel* SsimPanel = nullptr;
    QLabel* ScorePanel = nullptr;
    QLabel* LoadNotice = nullptr; // what the user is told about the loaded picture
    // Menus
    QMenu* EffectsMenu = nullptr;
    QAction* effectsToolsItem_ = nullptr;
    QAction* NA1 = nullptr;
    QAction* Resize1 = nullptr;
    QAction* Compressiongraph1 = nullptr;
    QAction* Fittosize1 = nullptr;
    QAction* Reachscore1 = nullptr;
    QMenu* Copyright1 = nullptr;
    QAction* Multicompress1 = nullptr;
    QAction* EXIF1 = nullptr;
    QAction* GPSinfo1 = nullptr;
    QMenu* Language1 = nullptr;
    QMenu* View1 = nullptr;
    // Panels
    AmountPanel* AmmountPanel = nullptr;
    ResizePanel* ResizePAnel = nullptr;
    GraphPanel* Graf = nullptr;
    PaneZoom* zoom_ = nullptr;
    SplitView* split_ = nullptr;
    bool keepWindowPlace_ = true; // false after a reset of the settings
    LivePreview* live_ = nullptr;
    // The parts
    QualityBar* quality_ = nullptr;
    FileCommands* files_ = nullptr;
    EditCommands* edits_ = nullptr;
    ExifPart* exif_ = nullptr;
    LanguagePart* language_ = nullptr;

    QTimer* Timer1 = nullptr;
    UpdateFlow* updateFlow_ = nullptr;
};

} // namespace vistrel

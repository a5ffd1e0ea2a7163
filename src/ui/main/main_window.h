#pragma once
// The editor window: input picture left, compressed output right, toolbar, quality slider,
// status bar and main menu. Picture work is done by the libraries; the handlers here read
// controls, call a library function and write controls.
#include "core/editor_state.h"
#include "ui/main/picture_view.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class QToolButton;
class QWidget;

namespace vistrel {

class DigitDisplay;
class FitPictureView;
class FloatingPanel;
class TForm2;
class TForm3;
class TForm5;
class TAboutBox;
struct StampFont;

// The companion windows the editor reaches.
struct CompanionWindows {
    TForm2* batch = nullptr;
    TForm3* options = nullptr;
    TAboutBox* about = nullptr;
    TForm5* copyright = nullptr;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Runs the window's creation step: opens the settings store, fixes the temp directory and
    // creates the shared state.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    EditorState& state() { return state_; }
    SettingsStore& settings() { return *state_.settings; }
    void setCompanions(const CompanionWindows& companions) { companions_ = companions; }
    // Arguments for the start-up task (without the program name).
    void setCommandLine(const QStringList& arguments) { commandLine_ = arguments; }

    // Every change of the working picture ends here.
    void runCompressionProbe();
    // Shows the working picture in the input pane.
    void showWorkingPicture();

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
    void Options1Click();
    void Exit1Click();
    void QualityTrackbarChange(int position);
    void QualityTrackbarMouseUp();
    void sPagecontrol2Change(int index);
    void Timer1Timer();
    // Amount panel
    void Strackbar1MouseUp();
    void sSpeedButton12Click();
    void sSpeedButton13Click();
    void sSpeedButton15Click();
    void sCheckBox1Click();
    // Resize panel
    void sSpeedButton10Click();
    void sSpeedButton11Click();
    void sCheckBox3Click();
    void sRadioButton1Click();
    void sRadioButton2Click();
    void sSpinEdit1Change();
    void sSpinEdit2Change();

protected:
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
    void buildEffectsMenu();
    void buildAmountPanel(QWidget* parent);
    void buildResizePanel(QWidget* parent);
    void shutdown();

    // Loading: openPicture is the open handler's work; its errors reach the caller.
    void openPicture();
    void loadFile(const QString& path);
    void enablePictureCommands();
    void setResolutionCaptions(int width, int height);

    // Panels
    void runEffect(int effectId);
    void chooseAmountEffect(int effectId);
    void saveWorkingCopy();
    void recomputeAspect(bool fromX);
    void updateResizeFieldStates();

    // Save and the exports: the shared save dialog, then the write; a failure is shown.
    void saveOutput(const char* filter, const char* suffix, const QString& proposedName,
                    const std::function<void(const QString&)>& write);

    // Panes
    void syncScroll(QScrollArea* from, Qt::Orientation orientation);
    void panBoth(QPoint origin, QPoint current);
    void setBusy(bool busy);
    void showError(const QString& message);

    EditorState state_;
    CompanionWindows companions_;
    QStringList commandLine_;
    std::unique_ptr<StampFont> stampFont_;

    // Open dialog state: its file name and file list, and the dialog skip flag.
    QString openFileName_;
    QStringList openFiles_;
    bool skipOpenDialog_ = false;
    QString lastDialogName_;  // the name last used in the shared save dialog

    QPoint dragOrigin_;
    bool syncing_ = false;
    int pendingEffect_ = -1;  // the pending amount effect, -1 for none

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
    // Panes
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
    QLabel* sPanel2 = nullptr;
    QLabel* sLabel2 = nullptr;
    QLabel* sPanel7 = nullptr;
    QLabel* sPanel300 = nullptr;
    // Menus
    QMenu* EffectsMenu = nullptr;
    QAction* effectsToolsItem_ = nullptr;
    QAction* NA1 = nullptr;
    QAction* Resize1 = nullptr;
    QAction* Compressiongraph1 = nullptr;
    QMenu* Copyright1 = nullptr;
    QAction* Multicompress1 = nullptr;
    QAction* EXIF1 = nullptr;
    QAction* GPSinfo1 = nullptr;
    QMenu* Language1 = nullptr;
    // Amount panel
    FloatingPanel* AmmountPanel = nullptr;
    QSlider* Strackbar1 = nullptr;
    QCheckBox* sCheckBox1 = nullptr;
    // Resize panel
    FloatingPanel* ResizePAnel = nullptr;
    QLineEdit* sSpinEdit1 = nullptr;
    QLineEdit* sSpinEdit2 = nullptr;
    QCheckBox* sCheckBox3 = nullptr;
    QRadioButton* sRadioButton1 = nullptr;
    QRadioButton* sRadioButton2 = nullptr;

    QTimer* Timer1 = nullptr;
};

} // namespace vistrel

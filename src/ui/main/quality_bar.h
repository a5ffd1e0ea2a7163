#pragma once
// The quality bar and the probe's readouts: the slider, the quality, size, ratio, difference
// and SSIM readouts, the output pane's two tabs, the difference map view and fit to size. It
// asks the editor model for probes and shows what the model reports through its signals.
#include "core/jpeg_region.h"
#include "editor/editor_types.h"

#include <QObject>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QSlider;
class QTabWidget;
class QWidget;

namespace vistrel {

class ControlBuilder;
class DifferenceLegend;
class DigitDisplay;
class EditorModel;
class FitPictureView;
class GraphPanel;
class PictureView;
class SettingsStore;

class QualityBar : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QWidget* bar = nullptr;                // the slider's panel, enabled with a picture
        QSlider* slider = nullptr;
        QLabel* quality = nullptr;             // the quality readout
        DigitDisplay* outputKb = nullptr;      // the output size
        QLabel* ratio = nullptr;
        QLabel* difference = nullptr;
        QLabel* ssim = nullptr;
        QLabel* score = nullptr;               // the perceptual score readout
        QTabWidget* outputTabs = nullptr;      // "Output picture" and "Preview"
        QScrollArea* outputBox = nullptr;      // the output tab's scroll area
        PictureView* output = nullptr;
        FitPictureView* preview = nullptr;
        GraphPanel* graph = nullptr;
    };
    // `window` parents the prompts and the quality tools' text entries.
    QualityBar(QWidget* window, EditorModel& model, SettingsStore& settings, const Widgets& widgets);

    // The difference map's item in `view`, its button in the output caption bar and its legend,
    // and the texts of the fit-to-size dialog.
    void buildTools(ControlBuilder& controls, QMenu* view);

    // The slider's quality and the encoder settings, read now.
    ProbeParams probeParams() const;
    // The probe of the working picture at the slider's quality; the region `regionSource` names
    // (the part of the output the pane shows) is shown first.
    void probe();
    void setRegionSource(std::function<std::optional<PixelRect>(const ProbeParams&)> regionSource) {
        regionSource_ = std::move(regionSource);
    }
    // The probe again when there is a picture and the bar is in use (settings changed).
    void probeAgain();
    // A loaded picture starts at this quality: the slider is enabled and set to it.
    void startAt(int quality);

    // Every change of the slider's position, by mouse, keyboard, wheel or program: the quality
    // text, the readouts marked pending (or those found earlier for that quality), and a probe
    // at the new quality, which replaces any probe not finished yet. A release probes only
    // when the last probe asked for was of other settings.
    void sliderMoved(int position);
    void sliderReleased();
    // The output pane's tab changed; a right click on it switches the tab.
    void outputTabChanged(int index);
    void toggleOutputTab();
    void differenceMapToggled(bool shown);
    // Asks for a size and searches the highest quality within it.
    void fitToSize();
    // "Reach score": the smallest file whose score reaches the figure asked for.
    void reachScore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A goal's choice becomes the slider's quality, the chooser's format and the subsampling.
    void takeGoalChoice(const JobOutcome& outcome, const ProbeParams& params);
    QAction* scoreMap_ = nullptr; // "Map of the score": what the difference map shows
    void showFigures();
    // The last probe's readouts, or the pending ones when the slider has moved on.
    void showReadouts();
    void showSsim();
    // The readouts of a quality whose probe has not landed: what earlier probes and the graph
    // found for it, the rest marked pending.
    void showPending(int quality);
    // The slider set by the program to a quality whose probe is already asked for or done.
    void setQuietly(int quality);
    // The output pane shows the output picture, or its difference map while that is chosen.
    void showOutputPane();
    // The text of the window's text entry of that name (text_entry.h).
    QString entryText(const char* name) const;
    // A readout text with its English label replaced by the language's (the entries
    // "QualityText", "RatioText", "DifferenceText" and "SsimText").
    QString translated(const QString& readout) const;
    // The entries' names and the labels they replace.
    static std::vector<std::pair<const char*, const char*>> readoutLabels();
    void showTranslatedReadouts();

    QWidget* window_;
    EditorModel& model_;
    SettingsStore& settings_;
    Widgets w_;
    QAction* differenceMap_ = nullptr;
    DifferenceLegend* legend_ = nullptr;
    std::function<std::optional<PixelRect>(const ProbeParams&)> regionSource_;
    std::optional<ProbeParams> asked_; // the parameters of the last probe this bar asked for
};

} // namespace vistrel

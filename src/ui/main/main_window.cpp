#include "core/processors.h"
#include "ui/main/main_window.h"

#include "core/app_paths.h"
#include "core/decode_limit.h"
#include "core/program_texts.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/common/prompts.h"
#include "ui/main/amount_panel.h"
#include "ui/main/caption_bar.h"
#include "ui/main/digit_display.h"
#include "ui/main/elided_label.h"
#include "ui/main/file_commands.h"
#include "ui/main/language_part.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/pane_link.h"
#include "ui/main/picture_view.h"
#include "ui/main/quality_bar.h"
#include "ui/main/resize_panel.h"
#include "ui/main/update_flow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

namespace vistrel {

using namespace main_texts;

namespace {
// The literals are decoded as UTF-8; reading them as Latin-1 would garble each character outside
// ASCII.
QString text(const char* literal) { return QString::fromUtf8(literal); }


QScrollArea* pictureScrollBox(QScrollArea* box, PictureView* image) {
    box->setFrameShape(QFrame::NoFrame);
    // A picture smaller than the pane shows in its middle.
    box->setAlignment(Qt::AlignCenter);
    box->setWidget(image);
    box->setWidgetResizable(false);
    QPalette black = box->palette();
    black.setColor(QPalette::Window, Qt::black);
    box->setPalette(black);
    box->setBackgroundRole(QPalette::Window);
    box->setAutoFillBackground(true);
    return box;
}

QLabel* centred(QLabel* label) {
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), controls_(this, QString::fromLatin1(window_tags::kMain)) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(text(kCaption));
    setAcceptDrops(true);

    // The settings store first: the slider starts at the stored quality.
    settings_ = std::make_unique<SettingsStore>();
    setDecodeMemoryCeiling(settings_->read(keys::maxdecodemb));

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildToolbar(central, column);
    buildPanes(central, column);
    buildQualityAndStatus(central, column);
    setCentralWidget(central);
    buildMenus();
    AmmountPanel = new AmountPanel(central, controls_, *this);
    ResizePAnel = new ResizePanel(central, controls_, *this);
    buildParts(central);
    // The designed size, made smaller where the screen has less room (a small screen, or a
    // large scale factor that leaves few logical pixels).
    QSize size(1024, 584);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    setMinimumSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // The creation step proper.
    version_ = QString::fromUtf8(texts::kVersion);
    sLabel2->setText(version_);
    tempDirectory_ = paths::tempDirectory(settings_->read(keys::tempdir));
    paths::ensureFolder(tempDirectory_);
    model_.setWorkingCopyPath(tempDirectory_ + QLatin1String(paths::kWorkingCopy));
    connectModel();
    NA1->setText(settings_->read(keys::last, text(kNA)));
    sPageControl1->setCurrentIndex(0);
    sPagecontrol2->setCurrentIndex(0);
    const bool clasic = settings_->read(keys::clasic);
    sSpeedButton8->setVisible(clasic);
    sSpeedButton7->setVisible(clasic);
    restoreWindowPlace();
    updateFlow_ = new UpdateFlow(this, *settings_, sGauge1, sLabel2);
    buildZoom();
    buildReadoutHints();
    quality_->buildTools(controls_, View1);
    language_ = new LanguagePart(this, *settings_, Language1, effectsToolsItem_, sSpeedButton4,
                                 [this](const QString& message) { showError(message); });
    assignMnemonics(menuBar());
    Timer1->start();
}

TForm1::~TForm1() { shutdown(); }

void TForm1::shutdown() {
    if (!settings_)
        return;
    // The companion windows are this window's children and use its settings store: they end
    // before it.
    qDeleteAll(findChildren<QDialog*>(Qt::FindDirectChildrenOnly));
    // A running job may still write the working copy: it ends before the copy is deleted.
    model_.stop();
    const QString workingCopy = model_.workingCopyPath();
    settings_.reset();
    QFile::remove(workingCopy);
}

void TForm1::restoreWindowPlace() {
    // Where the user left the window: its place and size (kept inside the screen when shown),
    // and maximised again when it was; "fs" maximises it whatever it was.
    const QByteArray geometry = QByteArray::fromBase64(settings_->read(keys::geometry).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    if (settings_->read(keys::fs)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            resize(screen->availableGeometry().size());
        setWindowState(windowState() | Qt::WindowMaximized);
    } else if (settings_->read(keys::maximized)) {
        // The restored geometry is the one the window returns to from maximised.
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TForm1::rememberWindowPlace() {
    if (!keepWindowPlace_)
        return;
    settings_->write(keys::maximized, isMaximized());
    settings_->write(keys::geometry, QString::fromLatin1(saveGeometry().toBase64()));
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A change not saved yet: the user may save it first (the window closes once it is
    // written), close without it, or stay.
    if (!files_->mayQuit([this] { close(); })) {
        event->ignore();
        return;
    }
    rememberWindowPlace();
    // The companion windows end with the editor.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this)
            window->hide();
    event->accept();
    QApplication::quit();
}

// Goes through close() rather than quitting directly, so the menu item and the window's own close
// button share closeEvent.
void TForm1::Exit1Click() { close(); }

void TForm1::buildToolbar(QWidget* parent, QVBoxLayout* layout) {
    sPanel6 = controls_.make<QWidget>(parent, "sPanel6");
    sPanel6->setFixedHeight(38);
    auto* row = new QHBoxLayout(sPanel6);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    sSpeedButton1 = commands_.button(sPanel6, "sSpeedButton1");
    sSpeedButton3 = commands_.button(sPanel6, "sSpeedButton3");
    sSpeedButton9 = commands_.button(sPanel6, "sSpeedButton9");
    sSpeedButton4 = commands_.button(sPanel6, "sSpeedButton4");
    sSpeedButton8 = commands_.button(sPanel6, "sSpeedButton8");
    sSpeedButton7 = commands_.button(sPanel6, "sSpeedButton7");
    sSpeedButton5 = commands_.button(sPanel6, "sSpeedButton5");
    sSpeedButton14 = commands_.button(sPanel6, "sSpeedButton14");
    sGauge1 = new QProgressBar(sPanel6);
    sGauge1->setObjectName(QStringLiteral("sGauge1"));
    sGauge1->hide();
    row->addWidget(sSpeedButton1);
    row->addWidget(sSpeedButton3);
    row->addWidget(sSpeedButton9);
    row->addSpacing(14);
    row->addWidget(sSpeedButton4);
    row->addWidget(sSpeedButton8);
    row->addWidget(sSpeedButton7);
    row->addWidget(sSpeedButton5);
    row->addWidget(sGauge1, 1);
    row->addStretch(0);
    row->addWidget(sSpeedButton14);
    layout->addWidget(sPanel6);
}

void TForm1::buildPanes(QWidget* parent, QVBoxLayout* layout) {
    auto* panes = panes_ = new QWidget(parent);
    panes->setObjectName(QStringLiteral("panes"));
    auto* row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    // Left pane: input picture.
    LeftIMGPanel = controls_.make<QWidget>(panes, "LeftIMGPanel");
    auto* left = new QVBoxLayout(LeftIMGPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    sPageControl1 = controls_.make<QTabWidget>(LeftIMGPanel, "sPageControl1");
    sPageControl1->setTabPosition(QTabWidget::South);
    Image1 = controls_.make<PictureView>(nullptr, "Image1");
    ScrollBox1 = pictureScrollBox(controls_.make<QScrollArea>(sPageControl1, "ScrollBox1"), Image1);
    sPageControl1->addTab(ScrollBox1, text(kInputPicture));
    left->addWidget(sPageControl1, 1);
    auto* sPanel4 = controls_.make<CaptionBar>(LeftIMGPanel, "sPanel4", text(kInputPicture));
    sPanel4->setFixedHeight(24);
    auto* leftBar = new QHBoxLayout(sPanel4);
    leftBar->setContentsMargins(4, 2, 4, 2);
    JvgDigits1 = new DigitDisplay(5, sPanel4);
    JvgDigits1->setObjectName(QStringLiteral("JvgDigits1"));
    leftBar->addWidget(JvgDigits1);
    leftBar->addWidget(controls_.make<QLabel>(sPanel4, "KbLabel1", text(kKb)));
    leftBar->addStretch(1);
    GEObutton = controls_.make<QToolButton>(sPanel4, "GEObutton", QStringLiteral("GPS"), text(kGpsHint));
    commands_.adopt(GEObutton, "GEObutton");
    GEObutton->setAutoRaise(true);
    GEObutton->setFixedHeight(20);
    sPanel3 = centred(controls_.make<QLabel>(sPanel4, "sPanel3", text(kNA), text(kExifHint)));
    sPanel3->setCursor(Qt::PointingHandCursor);
    ResolutionPanel1 = centred(controls_.make<QLabel>(sPanel4, "ResolutionPanel1"));
    ResolutionPanel1->setCursor(Qt::PointingHandCursor);
    ResolutionPanel1->setMinimumWidth(80);
    leftBar->addWidget(GEObutton);
    leftBar->addWidget(sPanel3);
    leftBar->addWidget(ResolutionPanel1);
    left->addWidget(sPanel4);

    // Right pane: compressed output.
    RightIMGPanel = controls_.make<QWidget>(panes, "RightIMGPanel");
    auto* right = new QVBoxLayout(RightIMGPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    sPagecontrol2 = controls_.make<QTabWidget>(RightIMGPanel, "sPagecontrol2");
    sPagecontrol2->setTabPosition(QTabWidget::South);
    Image2 = controls_.make<PictureView>(nullptr, "Image2", QString(), text(kToggleHint));
    ScrollBox2 = pictureScrollBox(controls_.make<QScrollArea>(sPagecontrol2, "ScrollBox2"), Image2);
    sPagecontrol2->addTab(ScrollBox2, text(kOutputPicture));
    // Never shown: they only carry the language operations.
    for (const auto& [name, caption] : {std::pair{"Button1", kSaveAllTexts}, std::pair{"Button2", kLoadAllTexts},
                                        std::pair{"Button3", kSelectLanguage}})
        controls_.make<QPushButton>(ScrollBox2, name, text(caption))->hide();
    auto* Panel1 = controls_.make<QWidget>(sPagecontrol2, "Panel1");
    auto* previewLayout = new QVBoxLayout(Panel1);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    JvSpecialImage1 = controls_.make<FitPictureView>(Panel1, "JvSpecialImage1");
    previewLayout->addWidget(JvSpecialImage1);
    sPagecontrol2->addTab(Panel1, text(kPreview));
    right->addWidget(sPagecontrol2, 1);
    auto* sPanel5 = controls_.make<CaptionBar>(RightIMGPanel, "sPanel5", text(kOutputPicture));
    sPanel5->setFixedHeight(24);
    auto* rightBar = new QHBoxLayout(sPanel5);
    rightBar->setContentsMargins(4, 2, 4, 2);
    JvgDigits2 = new DigitDisplay(5, sPanel5);
    JvgDigits2->setObjectName(QStringLiteral("JvgDigits2"));
    rightBar->addWidget(JvgDigits2);
    rightBar->addWidget(controls_.make<QLabel>(sPanel5, "KbLabel2", text(kKb)));
    rightBar->addStretch(1);
    // The busy caption takes the room between its neighbours; in a narrow window its text is
    // cut rather than drawn over the zoom readout.
    PROGRESSPANEL = centred(controls_.make<ElidedLabel>(sPanel5, "PROGRESSPANEL", text(kBusy)));
    PROGRESSPANEL->setAutoFillBackground(true);
    PROGRESSPANEL->hide();
    rightBar->addWidget(PROGRESSPANEL);
    rightBar->addStretch(1);
    ResolutionPanel2 = centred(controls_.make<QLabel>(sPanel5, "ResolutionPanel2"));
    ResolutionPanel2->setCursor(Qt::PointingHandCursor);
    ResolutionPanel2->setMinimumWidth(80);
    rightBar->addWidget(ResolutionPanel2);
    right->addWidget(sPanel5);

    row->addWidget(LeftIMGPanel);
    row->addWidget(RightIMGPanel, 1);
    layout->addWidget(panes, 1);

    new PaneLink(ScrollBox1, Image1, ScrollBox2, Image2, this);
    for (QWidget* watched : {ResolutionPanel1, ResolutionPanel2})
        watched->installEventFilter(this);
}

void TForm1::buildQualityAndStatus(QWidget* parent, QVBoxLayout* layout) {
    sPanel1 = controls_.make<QWidget>(parent, "sPanel1");
    sPanel1->setFixedHeight(51);
    auto* qualityRow = new QHBoxLayout(sPanel1);
    qualityRow->setContentsMargins(8, 4, 8, 4);
    QualityTrackbar = controls_.make<QSlider>(sPanel1, "QualityTrackbar");
    QualityTrackbar->setOrientation(Qt::Horizontal);
    QualityTrackbar->setRange(0, 100);
    QualityTrackbar->setPageStep(1);
    QualityTrackbar->setTickPosition(QSlider::TicksBelow);
    QualityTrackbar->setTickInterval(5);
    // The slider starts at the stored quality, so a paste before any load uses it too.
    QualityTrackbar->setValue(settings_->read(keys::q));
    qualityRow->addWidget(QualityTrackbar);
    buildFormatChooser(qualityRow);
    commands_.adopt(sPanel1, "sPanel1");
    layout->addWidget(sPanel1);

    auto* status = new QWidget(parent);
    status->setObjectName(QStringLiteral("statusBar"));
    status->setFixedHeight(17);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(4, 0, 0, 0);
    statusRow->setSpacing(0);
    sLabel2 = controls_.make<QLabel>(status, "sLabel2", text(kVersionDesign));
    sPanel2 = centred(controls_.make<QLabel>(status, "sPanel2", text(kNA)));
    sPanel7 = centred(controls_.make<QLabel>(status, "sPanel7", text(kNA)));
    sPanel7->setFixedWidth(208);
    sPanel300 = centred(controls_.make<QLabel>(status, "sPanel300", text(kNA)));
    sPanel300->setFixedWidth(159);
    SsimPanel = centred(controls_.make<QLabel>(status, "SsimPanel", text(kNA), text(kSsimHint)));
    SsimPanel->setMinimumWidth(110); // wider where a language's label needs it
    ScorePanel = centred(controls_.make<QLabel>(status, "ScorePanel", text(kNA), text(kScoreHint)));
    ScorePanel->setMinimumWidth(100);
    // Notices about the loaded picture (damaged data); its text is the program's, not a caption.
    LoadNotice = new QLabel(status);
    LoadNotice->setObjectName(QStringLiteral("LoadNotice"));
    // A long notice is cut off rather than widening the window; its hint holds all of it.
    LoadNotice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusRow->addWidget(sLabel2);
    statusRow->addWidget(LoadNotice);
    statusRow->addWidget(sPanel2, 1);
    statusRow->addWidget(sPanel7);
    statusRow->addWidget(SsimPanel);
    statusRow->addWidget(ScorePanel);
    statusRow->addWidget(sPanel300);
    layout->addWidget(status);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Shown by the program, not restored by the window system: where the user put a window
    // stays theirs.
    if (!event->spontaneous())
        fitFrameToScreen();
}

void TForm1::fitFrameToScreen() {
    const QScreen* screen = this->screen();
    if (!screen || isMaximized() || isFullScreen())
        return;
    // Now that the window system has put its frame around the window, the frame fits the room
    // too: the window shrinks by the frame's width where it must and moves inside the room.
    const QRect room = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                           frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    const QSize most = room.size().shrunkBy(margins);
    if (width() > most.width() || height() > most.height()) {
        setMinimumSize(minimumSize().boundedTo(most));
        resize(size().boundedTo(most));
    }
    QRect placed = frameGeometry();
    placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height() + 1)));
    if (placed.topLeft() != frameGeometry().topLeft())
        move(placed.topLeft());
}

// Gives the left pane half the window less 4 pixels. At a width of 1024 that is 508, and with the
// row's spacing of 4 the right pane gets 512. LeftIMGPanel must exist before the first resize
// event is delivered.
void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LeftIMGPanel->setFixedWidth(width() / 2 - 4);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A click on a resolution readout opens the resize panel.
    if (event->type() == QEvent::MouseButtonRelease && (watched == ResolutionPanel1 || watched == ResolutionPanel2))
        Resize1->trigger();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showError(const QString& message) { prompts().error(this, message); }

void TForm1::setBusy(bool busy) { PROGRESSPANEL->setVisible(busy); }

void TForm1::showWriteProgress(int percent) {
    gaugeShowsWrite_ = true;
    sGauge1->setRange(0, 100);
    sGauge1->setValue(percent);
    sGauge1->show();
}

void TForm1::endWriteProgress() {
    if (!gaugeShowsWrite_)
        return;
    gaugeShowsWrite_ = false;
    sGauge1->hide();
}

} // namespace vistrel

#include "ui/main/main_window.h"

#include "core/app_paths.h"
#include "core/program_texts.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "imaging/font_record.h"
#include "ui/common/prompts.h"
#include "ui/main/amount_panel.h"
#include "ui/main/caption_bar.h"
#include "ui/main/digit_display.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/picture_view.h"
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
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <thread>

namespace vistrel {

using namespace main_texts;

namespace {
QString text(const char* literal) { return QString::fromUtf8(literal); }

int logicalProcessors() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : int(count);
}

QScrollArea* pictureScrollBox(QScrollArea* box, PictureView* image) {
    box->setFrameShape(QFrame::NoFrame);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    : QMainWindow(parent), controls_(this, QString::fromLatin1(window_tags::kMain)),
      stampFont_(std::make_unique<StampFont>()) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(text(kCaption));
    setAcceptDrops(true);

    // The settings store first: the slider starts at the stored quality.
    settings_ = std::make_unique<SettingsStore>();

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
    buildGraphAndGps(central);
    resize(1024, 584);
    setMinimumSize(1024, 584);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // The creation step proper.
    version_ = QString::fromUtf8(texts::kVersion);
    processorCount_ = logicalProcessors();
    sLabel2->setText(version_);
    tempDirectory_ = paths::tempDirectory(settings_->read(keys::tempdir));
    paths::ensureFolder(tempDirectory_);
    model_.setWorkingCopyPath(tempDirectory_ + QLatin1String(paths::kWorkingCopy));
    connectModel();
    NA1->setText(settings_->read(keys::last, text(kNA)));
    sPageControl1->setCurrentIndex(0);
    sPagecontrol2->setCurrentIndex(0);
    effectsToolsItem_->setEnabled(false);
    const bool clasic = settings_->read(keys::clasic);
    sSpeedButton8->setVisible(clasic);
    sSpeedButton7->setVisible(clasic);
    if (settings_->read(keys::fs)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            resize(screen->size());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    updateFlow_ = new UpdateFlow(this, *settings_, sGauge1, sLabel2);
    buildZoom();
    buildQualityTools();
    setUpLanguage();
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

void TForm1::closeEvent(QCloseEvent* event) {
    // The companion windows end with the editor.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this)
            window->hide();
    event->accept();
    QApplication::quit();
}

void TForm1::Exit1Click() { close(); }

void TForm1::buildToolbar(QWidget* parent, QVBoxLayout* layout) {
    sPanel6 = controls_.make<QWidget>(parent, "sPanel6");
    sPanel6->setFixedHeight(38);
    auto* row = new QHBoxLayout(sPanel6);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    const auto toolButton = [this](const char* name, const char* caption, QStyle::StandardPixmap icon) {
        // A single '&' in a caption is shown as it is, not taken as a mnemonic.
        auto* button = controls_.make<QToolButton>(sPanel6, name, text(caption).replace("&", "&&"));
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        return button;
    };
    sSpeedButton1 = toolButton("sSpeedButton1", kOpen, QStyle::SP_DialogOpenButton);
    sSpeedButton3 = toolButton("sSpeedButton3", kSave, QStyle::SP_DialogSaveButton);
    sSpeedButton9 = toolButton("sSpeedButton9", kUndo, QStyle::SP_ArrowBack);
    sSpeedButton4 = toolButton("sSpeedButton4", kEffects, QStyle::SP_DesktopIcon);
    sSpeedButton8 = toolButton("sSpeedButton8", kResize, QStyle::SP_FileDialogContentsView);
    sSpeedButton7 = toolButton("sSpeedButton7", kGraph, QStyle::SP_FileDialogDetailedView);
    sSpeedButton5 = toolButton("sSpeedButton5", kMulti, QStyle::SP_DirIcon);
    sSpeedButton14 = controls_.make<QToolButton>(sPanel6, "sSpeedButton14");
    sSpeedButton14->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    sSpeedButton14->setAutoRaise(true);
    sGauge1 = new QProgressBar(sPanel6);
    sGauge1->setObjectName(QStringLiteral("sGauge1"));
    sGauge1->hide();
    for (QToolButton* b : {sSpeedButton3, sSpeedButton9, sSpeedButton4, sSpeedButton8, sSpeedButton7})
        b->setEnabled(false);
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

    connect(sSpeedButton1, &QToolButton::clicked, this, &TForm1::sSpeedButton1Click);
    connect(sSpeedButton3, &QToolButton::clicked, this, &TForm1::sSpeedButton3Click);
    connect(sSpeedButton9, &QToolButton::clicked, this, &TForm1::sSpeedButton9Click);
    connect(sSpeedButton4, &QToolButton::clicked, this, &TForm1::sSpeedButton4Click);
    connect(sSpeedButton8, &QToolButton::clicked, this, &TForm1::sSpeedButton8Click);
    connect(sSpeedButton5, &QToolButton::clicked, this, &TForm1::sSpeedButton5Click);
    connect(sSpeedButton14, &QToolButton::clicked, this, &TForm1::sSpeedButton14Click);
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
    GEObutton->setEnabled(false);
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
    PROGRESSPANEL = centred(controls_.make<QLabel>(sPanel5, "PROGRESSPANEL", text(kBusy)));
    PROGRESSPANEL->setAutoFillBackground(true);
    PROGRESSPANEL->setMinimumWidth(PROGRESSPANEL->fontMetrics().horizontalAdvance(PROGRESSPANEL->text()) + 24);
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

    for (QScrollArea* box : {ScrollBox1, ScrollBox2}) {
        connect(box->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [this, box] { syncScroll(box, Qt::Horizontal); });
        connect(box->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this, box] { syncScroll(box, Qt::Vertical); });
    }
    for (PictureView* image : {Image1, Image2}) {
        connect(image, &PictureView::pressed, this, [this](QPoint p) { dragOrigin_ = p; });
        connect(image, &PictureView::moved, this,
                [this](QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
                    if (buttons == Qt::LeftButton && modifiers == Qt::NoModifier)
                        panBoth(dragOrigin_, p);
                });
    }
    connect(sPagecontrol2, &QTabWidget::currentChanged, this, &TForm1::sPagecontrol2Change);
    for (QWidget* watched : {static_cast<QWidget*>(ResolutionPanel1), static_cast<QWidget*>(ResolutionPanel2),
                             static_cast<QWidget*>(sPanel3), static_cast<QWidget*>(Image2),
                             static_cast<QWidget*>(JvSpecialImage1)})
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
    sPanel1->setEnabled(false);
    layout->addWidget(sPanel1);
    connect(QualityTrackbar, &QSlider::valueChanged, this, &TForm1::QualityTrackbarChange);
    QualityTrackbar->installEventFilter(this);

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
    SsimPanel->setFixedWidth(110);
    // Notices about the loaded picture (damaged data); its text is the program's, not a caption.
    LoadNotice = new QLabel(status);
    LoadNotice->setObjectName(QStringLiteral("LoadNotice"));
    statusRow->addWidget(sLabel2);
    statusRow->addWidget(LoadNotice);
    statusRow->addWidget(sPanel2, 1);
    statusRow->addWidget(sPanel7);
    statusRow->addWidget(SsimPanel);
    statusRow->addWidget(sPanel300);
    layout->addWidget(status);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LeftIMGPanel->setFixedWidth(width() / 2 - 4);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == QualityTrackbar)
            QTimer::singleShot(0, this, &TForm1::QualityTrackbarMouseUp);
        else if (watched == ResolutionPanel1 || watched == ResolutionPanel2)
            Resize1->trigger();
        else if (watched == sPanel3 && mouse->button() == Qt::LeftButton)
            QTimer::singleShot(0, this, &TForm1::sPanel3Click); // the box after the release
        else if ((watched == Image2 || watched == JvSpecialImage1) && mouse->button() == Qt::RightButton)
            toggleOutputTab();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::toggleOutputTab() { sPagecontrol2->setCurrentIndex(sPagecontrol2->currentIndex() == 0 ? 1 : 0); }

void TForm1::showError(const QString& message) { prompts().error(this, message); }

void TForm1::setBusy(bool busy) { PROGRESSPANEL->setVisible(busy); }

void TForm1::syncScroll(QScrollArea* from, Qt::Orientation orientation) {
    if (syncing_)
        return;
    syncing_ = true;
    QScrollArea* to = from == ScrollBox1 ? ScrollBox2 : ScrollBox1;
    if (orientation == Qt::Horizontal)
        to->horizontalScrollBar()->setValue(from->horizontalScrollBar()->value());
    else
        to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
    syncing_ = false;
}

void TForm1::panBoth(QPoint origin, QPoint current) {
    syncing_ = true;
    QScrollBar* v = ScrollBox2->verticalScrollBar();
    QScrollBar* h = ScrollBox2->horizontalScrollBar();
    v->setValue(v->value() + (origin.y() - current.y()));
    h->setValue(h->value() + (origin.x() - current.x()));
    ScrollBox1->verticalScrollBar()->setValue(v->value());
    ScrollBox1->horizontalScrollBar()->setValue(h->value());
    syncing_ = false;
}

} // namespace vistrel

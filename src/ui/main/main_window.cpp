#include "ui/main/main_window.h"

#include "core/app_paths.h"
#include "core/program_texts.h"
#include "core/settings_keys.h"
#include "imaging/font_record.h"
#include "ui/common/prompts.h"
#include "ui/main/digit_display.h"
#include "ui/main/floating_panel.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vistrel {

using namespace main_texts;

namespace {
QString text(const char* literal) { return QString::fromUtf8(literal); }

QToolButton* toolButton(QWidget* parent, const char* name, const char* caption, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // A single '&' in a caption is shown as it is, not taken as a mnemonic.
    button->setText(text(caption).replace(QStringLiteral("&"), QStringLiteral("&&")));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

QLabel* barLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QScrollArea* pictureScrollBox(QWidget* parent, const char* name, PictureView* image) {
    auto* box = new QScrollArea(parent);
    box->setObjectName(QString::fromLatin1(name));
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
} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), stampFont_(std::make_unique<StampFont>()) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(text(kCaption));
    setAcceptDrops(true);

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
    buildAmountPanel(central);
    buildResizePanel(central);
    resize(1024, 584);
    setMinimumSize(1024, 584);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // The creation step proper.
    state_.version = QString::fromUtf8(texts::kVersion);
    state_.processorCount = EditorState::logicalProcessors();
    sLabel2->setText(state_.version);
    state_.settings = std::make_unique<SettingsStore>();
    state_.tempDirectory = paths::tempDirectory(settings().readText(keys::tempdir, QString()));
    paths::ensureFolder(state_.tempDirectory);
    NA1->setText(settings().readText(keys::last, text(kNA)));
    sPageControl1->setCurrentIndex(0);
    sPagecontrol2->setCurrentIndex(0);
    sCheckBox3->setChecked(settings().readBool(keys::aspect, false));
    sRadioButton1->setChecked(settings().readBool(keys::aspectt, false));
    sRadioButton2->setChecked(settings().readBool(keys::aspectt, true));
    // A stored "0" would leave neither side chosen and both fields locked: follow X then.
    if (!sRadioButton1->isChecked() && !sRadioButton2->isChecked())
        sRadioButton2->setChecked(true);
    updateResizeFieldStates();
    effectsToolsItem_->setEnabled(false);
    const bool clasic = settings().readBool(keys::clasic, true);
    sSpeedButton8->setVisible(clasic);
    sSpeedButton7->setVisible(clasic);
    sCheckBox1->setChecked(settings().readBool(keys::previewing, true));
    if (settings().readBool(keys::fs, false)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            resize(screen->size());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    Timer1->start();
}

TForm1::~TForm1() { shutdown(); }

void TForm1::shutdown() {
    if (!state_.settings)
        return;
    state_.sourceStream.clear();
    state_.outputJpeg.clear();
    state_.working = Picture();
    state_.scratch = Picture();
    const QString workingCopy = state_.workingCopyPath();
    state_.settings.reset();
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
    sPanel6 = new QWidget(parent);
    sPanel6->setObjectName(QStringLiteral("sPanel6"));
    sPanel6->setFixedHeight(38);
    auto* row = new QHBoxLayout(sPanel6);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    sSpeedButton1 = toolButton(sPanel6, "sSpeedButton1", kOpen, QStyle::SP_DialogOpenButton);
    sSpeedButton3 = toolButton(sPanel6, "sSpeedButton3", kSave, QStyle::SP_DialogSaveButton);
    sSpeedButton9 = toolButton(sPanel6, "sSpeedButton9", kUndo, QStyle::SP_ArrowBack);
    sSpeedButton4 = toolButton(sPanel6, "sSpeedButton4", kEffects, QStyle::SP_DesktopIcon);
    sSpeedButton8 = toolButton(sPanel6, "sSpeedButton8", kResize, QStyle::SP_FileDialogContentsView);
    sSpeedButton7 = toolButton(sPanel6, "sSpeedButton7", kGraph, QStyle::SP_FileDialogDetailedView);
    sSpeedButton5 = toolButton(sPanel6, "sSpeedButton5", kMulti, QStyle::SP_DirIcon);
    sSpeedButton14 = new QToolButton(sPanel6);
    sSpeedButton14->setObjectName(QStringLiteral("sSpeedButton14"));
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
    auto* panes = new QWidget(parent);
    panes->setObjectName(QStringLiteral("panes"));
    auto* row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    // Left pane: input picture.
    LeftIMGPanel = new QWidget(panes);
    LeftIMGPanel->setObjectName(QStringLiteral("LeftIMGPanel"));
    auto* left = new QVBoxLayout(LeftIMGPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    sPageControl1 = new QTabWidget(LeftIMGPanel);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    sPageControl1->setTabPosition(QTabWidget::South);
    Image1 = new PictureView;
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBox1 = pictureScrollBox(sPageControl1, "ScrollBox1", Image1);
    sPageControl1->addTab(ScrollBox1, text(kInputPicture));
    left->addWidget(sPageControl1, 1);
    auto* sPanel4 = new QFrame(LeftIMGPanel);
    sPanel4->setObjectName(QStringLiteral("sPanel4"));
    sPanel4->setFixedHeight(24);
    auto* leftBar = new QHBoxLayout(sPanel4);
    leftBar->setContentsMargins(4, 2, 4, 2);
    JvgDigits1 = new DigitDisplay(5, sPanel4);
    JvgDigits1->setObjectName(QStringLiteral("JvgDigits1"));
    leftBar->addWidget(JvgDigits1);
    leftBar->addWidget(new QLabel(text(kKb), sPanel4));
    leftBar->addStretch(1);
    leftBar->addWidget(barLabel(sPanel4, "sPanel4Caption", text(kInputPicture)));
    leftBar->addStretch(1);
    GEObutton = new QToolButton(sPanel4);
    GEObutton->setObjectName(QStringLiteral("GEObutton"));
    GEObutton->setText(QStringLiteral("GPS"));
    GEObutton->setToolTip(text(kGpsHint));
    GEObutton->setEnabled(false);
    GEObutton->setAutoRaise(true);
    GEObutton->setFixedHeight(20);
    sPanel3 = barLabel(sPanel4, "sPanel3", text(kNA));
    sPanel3->setToolTip(text(kExifHint));
    sPanel3->setCursor(Qt::PointingHandCursor);
    ResolutionPanel1 = barLabel(sPanel4, "ResolutionPanel1", QString());
    ResolutionPanel1->setCursor(Qt::PointingHandCursor);
    ResolutionPanel1->setMinimumWidth(80);
    leftBar->addWidget(GEObutton);
    leftBar->addWidget(sPanel3);
    leftBar->addWidget(ResolutionPanel1);
    left->addWidget(sPanel4);

    // Right pane: compressed output.
    RightIMGPanel = new QWidget(panes);
    RightIMGPanel->setObjectName(QStringLiteral("RightIMGPanel"));
    auto* right = new QVBoxLayout(RightIMGPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    sPagecontrol2 = new QTabWidget(RightIMGPanel);
    sPagecontrol2->setObjectName(QStringLiteral("sPagecontrol2"));
    sPagecontrol2->setTabPosition(QTabWidget::South);
    Image2 = new PictureView;
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setToolTip(text(kToggleHint));
    ScrollBox2 = pictureScrollBox(sPagecontrol2, "ScrollBox2", Image2);
    sPagecontrol2->addTab(ScrollBox2, text(kOutputPicture));
    // Never shown: they only carry the language operations.
    const std::pair<const char*, const char*> hiddenButtons[] = {
        {"Button1", kSaveAllTexts}, {"Button2", kLoadAllTexts}, {"Button3", kSelectLanguage}};
    for (const auto& [name, caption] : hiddenButtons) {
        auto* button = new QPushButton(text(caption), ScrollBox2);
        button->setObjectName(QString::fromLatin1(name));
        button->hide();
    }
    auto* Panel1 = new QWidget(sPagecontrol2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* previewLayout = new QVBoxLayout(Panel1);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    JvSpecialImage1 = new FitPictureView(Panel1);
    JvSpecialImage1->setObjectName(QStringLiteral("JvSpecialImage1"));
    previewLayout->addWidget(JvSpecialImage1);
    sPagecontrol2->addTab(Panel1, text(kPreview));
    right->addWidget(sPagecontrol2, 1);
    auto* sPanel5 = new QFrame(RightIMGPanel);
    sPanel5->setObjectName(QStringLiteral("sPanel5"));
    sPanel5->setFixedHeight(24);
    auto* rightBar = new QHBoxLayout(sPanel5);
    rightBar->setContentsMargins(4, 2, 4, 2);
    JvgDigits2 = new DigitDisplay(5, sPanel5);
    JvgDigits2->setObjectName(QStringLiteral("JvgDigits2"));
    rightBar->addWidget(JvgDigits2);
    rightBar->addWidget(new QLabel(text(kKb), sPanel5));
    rightBar->addStretch(1);
    auto* outputCaption = barLabel(sPanel5, "sPanel5Caption", text(kOutputPicture));
    PROGRESSPANEL = barLabel(sPanel5, "PROGRESSPANEL", QString::fromUtf8("Compression in progress . . . ."));
    PROGRESSPANEL->hide();
    rightBar->addWidget(outputCaption);
    rightBar->addWidget(PROGRESSPANEL);
    rightBar->addStretch(1);
    ResolutionPanel2 = barLabel(sPanel5, "ResolutionPanel2", QString());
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
    ResolutionPanel1->installEventFilter(this);
    ResolutionPanel2->installEventFilter(this);
    sPanel3->installEventFilter(this);
}

void TForm1::buildQualityAndStatus(QWidget* parent, QVBoxLayout* layout) {
    sPanel1 = new QWidget(parent);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setFixedHeight(51);
    auto* qualityRow = new QHBoxLayout(sPanel1);
    qualityRow->setContentsMargins(8, 4, 8, 4);
    QualityTrackbar = new QSlider(Qt::Horizontal, sPanel1);
    QualityTrackbar->setObjectName(QStringLiteral("QualityTrackbar"));
    QualityTrackbar->setRange(0, 100);
    QualityTrackbar->setPageStep(1);
    QualityTrackbar->setTickPosition(QSlider::TicksBelow);
    QualityTrackbar->setTickInterval(5);
    qualityRow->addWidget(QualityTrackbar);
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
    sLabel2 = new QLabel(text(kVersionDesign), status);
    sLabel2->setObjectName(QStringLiteral("sLabel2"));
    sPanel2 = barLabel(status, "sPanel2", text(kNA));
    sPanel7 = barLabel(status, "sPanel7", text(kNA));
    sPanel7->setFixedWidth(208);
    sPanel300 = barLabel(status, "sPanel300", text(kNA));
    sPanel300->setFixedWidth(159);
    statusRow->addWidget(sLabel2);
    statusRow->addWidget(sPanel2, 1);
    statusRow->addWidget(sPanel7);
    statusRow->addWidget(sPanel300);
    layout->addWidget(status);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LeftIMGPanel->setFixedWidth(width() / 2 - 4);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == QualityTrackbar)
            QTimer::singleShot(0, this, &TForm1::QualityTrackbarMouseUp);
        else if (watched == Strackbar1)
            QTimer::singleShot(0, this, &TForm1::Strackbar1MouseUp);
        else if (watched == ResolutionPanel1 || watched == ResolutionPanel2)
            Resize1->trigger();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showError(const QString& message) { prompts().error(this, message); }

void TForm1::setBusy(bool busy) {
    PROGRESSPANEL->setVisible(busy);
    PROGRESSPANEL->repaint();
    QCoreApplication::processEvents();
}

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

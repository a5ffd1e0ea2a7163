#include "ui/batch/run_panel.h"

#include "batch/batch_report.h"
#include "ui/batch/batch_texts.h"
#include "ui/common/control_registry.h"
#include "ui/common/prompts.h"
#include "ui/common/shell_services.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace vistrel {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The displays take whole kilobytes; beyond ten digits they show their overflow.
void showTotal(QLCDNumber* display, std::int64_t kilobytes) {
    display->display(QString::number(kilobytes));
}

} // namespace

RunPanel::RunPanel(QWidget* window) : QObject(window), window_(window) {
    using namespace batch_texts;
    ControlBuilder build(window, QString::fromLatin1(window_tags::kBatch));
    ProgressPanel = build.make<QFrame>(window, "ProgressPanel");
    ProgressPanel->setFrameShape(QFrame::StyledPanel);
    ProgressPanel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(ProgressPanel);
    layout->setContentsMargins(10, 10, 10, 10);

    sGroupBox6 = build.make<QGroupBox>(ProgressPanel, "sGroupBox6", text(kStatusGroup));
    auto* status = new QVBoxLayout(sGroupBox6);
    label_status = build.make<QLabel>(sGroupBox6, "label_status", text(kStatusInitial));
    label_status->setAlignment(Qt::AlignCenter);
    label_status->setWordWrap(true);
    status->addWidget(label_status);
    layout->addWidget(sGroupBox6);

    button_abort = build.make<QPushButton>(ProgressPanel, "button_abort", text(kCancel));
    layout->addWidget(button_abort, 0, Qt::AlignHCenter);

    auto* totals = new QGridLayout;
    sPanel36 = build.make<QLabel>(ProgressPanel, "sPanel36", text(kInputSize));
    sPanel36->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sPanel41 = build.make<QLabel>(ProgressPanel, "sPanel41", text(kOutputSize));
    sPanel41->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    JvgDigits3 = build.make<QLCDNumber>(ProgressPanel, "JvgDigits3");
    JvgDigits4 = build.make<QLCDNumber>(ProgressPanel, "JvgDigits4");
    for (QLCDNumber* digits : {JvgDigits3, JvgDigits4}) {
        digits->setDigitCount(10);
        digits->setSegmentStyle(QLCDNumber::Flat);
        digits->setMinimumHeight(30);
    }
    totals->addWidget(sPanel36, 0, 0);
    totals->addWidget(sPanel41, 0, 1);
    totals->addWidget(JvgDigits3, 1, 0);
    totals->addWidget(JvgDigits4, 1, 1);
    layout->addLayout(totals);

    sLabel4 = build.make<QLabel>(ProgressPanel, "sLabel4", text(kProgressInitial));
    layout->addWidget(sLabel4);
    sGauge1 = build.make<QProgressBar>(ProgressPanel, "sGauge1");
    sGauge1->setRange(0, 100);
    sGauge1->setValue(0);
    sGauge1->setFormat(QStringLiteral("%p%"));
    layout->addWidget(sGauge1);
    auto* bottom = new QHBoxLayout;
    sLabel12 = build.make<QLabel>(ProgressPanel, "sLabel12", text(kRatioInitial));
    sLabel1 = build.make<QLabel>(ProgressPanel, "sLabel1", text(kElapsedInitial));
    sLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(sLabel12, 1);
    bottom->addWidget(sLabel1);
    layout->addLayout(bottom);
    layout->addStretch(1);

    ProgressPanel->hide();
    Timer1 = new QTimer(window);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    connect(button_abort, &QPushButton::clicked, this, &RunPanel::abort);
    connect(Timer1, &QTimer::timeout, this, &RunPanel::showElapsed);
    connect(&run_, &batch::BatchRun::progressed, this, &RunPanel::showProgress);
    connect(&run_, &batch::BatchRun::aborted, this,
            [this] { prompts().warning(window_, QString::fromUtf8(batch::report_texts::kAborted)); });
    connect(&run_, &batch::BatchRun::stopped, this, [this] {
        Timer1->stop();
        ProgressPanel->hide();
    });
    connect(&run_, &batch::BatchRun::finished, this, &RunPanel::finished);
}

bool RunPanel::isShown() const {
    return ProgressPanel->isVisible();
}

void RunPanel::fitWindow() {
    ProgressPanel->setGeometry(window_->rect());
}

void RunPanel::start(batch::Job job, const QString& fileCount) {
    fileCount_ = fileCount;
    JvgDigits3->display(0);
    JvgDigits4->display(0);
    button_abort->show();
    fitWindow();
    ProgressPanel->raise();
    ProgressPanel->show();
    button_abort->setFocus();
    label_status->setText(QString::fromUtf8(batch_texts::kStatusInitial));
    sLabel1->setText(batch::elapsedText(0));
    run_.start(std::move(job)); // takes the start time and empties the error list
    Timer1->start();
}

void RunPanel::showProgress(const batch::Progress& progress) {
    sLabel4->setText(batch::progressText(progress.index, progress.count));
    const int maximum = progress.count - 1;
    if (maximum > 0) {
        sGauge1->setRange(0, maximum);
        sGauge1->setValue(std::min(progress.index, maximum));
    } else { // one file: the gauge is full once it has started
        sGauge1->setRange(0, 1);
        sGauge1->setValue(progress.index >= maximum ? 1 : 0);
    }
    sLabel12->setText(batch::ratioText(progress.inputKb, progress.outputKb));
    label_status->setText(batch::statusText(progress.errors));
    showTotal(JvgDigits3, progress.inputKb);
    showTotal(JvgDigits4, progress.outputKb);
}

void RunPanel::showElapsed() {
    sLabel1->setText(batch::elapsedText(run_.elapsedMilliseconds()));
}

void RunPanel::finished() {
    Timer1->stop();
    QApplication::beep();
    const QStringList& errors = run_.errorLines();
    label_status->setText(batch::completedText(int(errors.size())));
    emit runFinished();

    const batch::RunReport report = batch::finishRunReport(errors, fileCount_, sLabel1->text());
    if (!report.logFailure.isEmpty())
        prompts().error(window_, report.logFailure);
    if (!errors.isEmpty()) {
        if (prompts().question(window_, report.closingAsking))
            shell::openTarget(report.logPath);
    } else {
        prompts().information(window_, report.closingAsking);
    }
    ProgressPanel->hide();
}

} // namespace vistrel

/*
 * Builds a small fixed-size dialog in its constructor and answers the clicks on it. The two
 * buttons reach their handlers through signals, while the clickable labels, which have no click
 * signal, go through eventFilter, which calls the handler of the label that was hit. The links and
 * the update button hand an address to shell::openTarget. The version text is put in place at each
 * showing.
 */
#include "ui/about/about_box.h"

#include "core/program_texts.h"
#include "ui/common/shell_services.h"
#include "ui/about/about_texts.h"
#include "ui/common/control_registry.h"
#include "ui/common/program_icon.h"
#include "ui/common/prompts.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace vistrel {

namespace {
QString text(const char* literal) { return QString::fromUtf8(literal); }

// The label only looks like a link: it has no click of its own, so the caller must install the
// event filter that turns a mouse release into an action.
QLabel* linkLabel(ControlBuilder& build, QWidget* parent, const char* name, const QString& caption) {
    QLabel* label = build.make<QLabel>(parent, name, caption);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline;"));
    return label;
}
} // namespace

TAboutBox::TAboutBox(const QString& version, std::function<QString()> installerAddress, QWidget* parent)
    : QDialog(parent), version_(version), installerAddress_(std::move(installerAddress)) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(text(about_texts::kCaption));
    setFixedSize(298, 248);
    ControlBuilder build(this, QString::fromLatin1(window_tags::kAbout));

    SpeedButton1 = build.make<QToolButton>(this, "SpeedButton1", QString(), text(about_texts::kForceUpdateHint));
    SpeedButton1->setAutoRaise(true);
    // Placed by hand and kept out of the grid. It covers y = 4 to 12, inside the layout's top
    // margin of 18; a smaller margin would bring the icon under it.
    SpeedButton1->setGeometry(4, 4, 49, 9);
    ProgramIcon = build.make<QLabel>(this, "ProgramIcon");
    ProgramIcon->setPixmap(programIcon().pixmap(64, 64));
    ProgramIcon->setFixedSize(33, 33);
    ProgramIcon->setScaledContents(true);
    auto* product = build.make<QLabel>(this, "ProductName", text(texts::kProgramName));
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    product->setFont(big);
    Version = build.make<QLabel>(this, "Version", text(about_texts::kVersionDesign));
    sLabel1 = linkLabel(build, this, "sLabel1", text(texts::kMakerEmail));
    sLabel2 = linkLabel(build, this, "sLabel2", text(texts::kMakerWebSite));
    auto* OKButton = build.make<QPushButton>(this, "OKButton", text(about_texts::kOk));
    OKButton->setDefault(true);
    panel1 = build.make<QLabel>(this, "panel1");
    panel1->setAlignment(Qt::AlignCenter);
    panel1->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 18, 12, 0);
    layout->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(product, 0, 1);
    layout->addWidget(Version, 1, 1);
    layout->addWidget(sLabel1, 2, 1);
    layout->addWidget(sLabel2, 3, 1);
    // The empty row 4 takes the spare height, which keeps the texts together at the top and the OK
    // button and panel1 at the bottom.
    layout->setRowStretch(4, 1);
    layout->addWidget(OKButton, 5, 1, Qt::AlignRight);
    layout->addWidget(panel1, 6, 0, 1, 2);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton1, &QToolButton::clicked, this, &TAboutBox::SpeedButton1Click);
    // Without the filter a click on these labels would do nothing; eventFilter tells them apart by
    // their pointers.
    for (QLabel* clickable : {ProgramIcon, sLabel1, sLabel2})
        clickable->installEventFilter(this);
}

void TAboutBox::showEvent(QShowEvent* event) {
    // The version is the program's own, whatever a language file put there.
    Version->setText(version_);
    QDialog::showEvent(event);
}

// The icon answers a double click, the links the release of the left button. The type is tested
// before the cast, as only a mouse event may be read as one. The result is left to the base class,
// so acting on an event does not by itself hold it back from the label.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ProgramIcon && event->type() == QEvent::MouseButtonDblClick)
        ProgramIconDblClick();
    else if (event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == sLabel1)
            sLabel1Click();
        else if (watched == sLabel2)
            sLabel2Click();
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::ProgramIconDblClick() {
    QApplication::beep();
    prompts().information(this, text(about_texts::kHiddenMessage));
}

void TAboutBox::sLabel1Click() { shell::openTarget(QStringLiteral("mailto:") + text(texts::kMakerEmail)); }

void TAboutBox::sLabel2Click() { shell::openTarget(text(texts::kMakerWebSite)); }

void TAboutBox::SpeedButton1Click() {
    // The installer's address goes to the web browser; without an update server there is none.
    const QString address = installerAddress_ ? installerAddress_() : QString();
    if (!address.isEmpty())
        shell::openTarget(address);
}

} // namespace vistrel

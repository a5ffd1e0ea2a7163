/*
 * Gives the whole application its dark look in three layers: the Fusion style, a palette for
 * ordinary widgets and a style sheet for particular named ones. Within the palette the general
 * colours come first and the disabled ones after them, since the general calls write the disabled
 * group too.
 */
#include "ui/common/dark_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace vistrel {

void applyDarkStyle(QApplication& application) {
    // The application takes ownership of the style object.
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    const QColor window(45, 47, 51);
    const QColor base(30, 31, 34);
    const QColor text(240, 240, 240);
    const QColor disabledText(120, 120, 120);
    const QColor highlight(52, 120, 200);
    // setColor without a group sets the active, inactive and disabled groups at once; moved below
    // the disabled settings, these calls would overwrite them.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(58, 61, 66));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    // The factor 130 multiplies the brightness by 1.3: the blue's 200 would become 260, so it
    // stops at 255 and the excess is taken from the saturation, which gives a paler blue.
    palette.setColor(QPalette::Link, highlight.lighter(130));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // A disabled slider's filled part, a disabled selection: grey, not the lively blue.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(78, 81, 87));
    // The loop above leaves this role out; without this line disabled selected text would stay
    // white.
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    // No etched shadow under disabled text on a dark background.
    palette.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    application.setPalette(palette);
    // The # selectors match object names, with case, so renaming such a control silently drops its
    // rule. A class in a selector also covers its subclasses: QFrame#sPanel4 would match a QLabel
    // of that name.
    application.setStyleSheet(QStringLiteral(
        "QScrollArea#ScrollBox1, QScrollArea#ScrollBox2, QWidget#Panel1 { background: black; }"
        "QFrame#sPanel4, QFrame#sPanel5 { background: #26282b; border-top: 1px solid #3a3d42; }"
        "QWidget#statusBar { background: #202225; }"
        "QWidget#statusBar QLabel { color: white; padding: 0 2px; font-size: 10px; }"
        "QLabel#sPanel7 { border-left: 1px solid #3a3d42; }"
        "QLabel#PROGRESSPANEL { background: #2c3a47; color: #d6e6f5; border-radius: 3px; padding: 0 12px; }"
        "QLabel#ResolutionPanel1, QLabel#ResolutionPanel2, QLabel#sPanel3 { color: #d8d8d8; padding: 0 6px; }"
        "QTabBar::tab { height: 20px; padding: 0 10px; }"
        "QWidget#sPanel6 { background: #303236; border-bottom: 1px solid #3a3d42; }"
        "QFrame#AmmountPanel, QFrame#ResizePAnel { background: #34373c; border: 1px solid #5a5e66; }"
        "QLabel#sPanel9, QLabel#sPanel8 { background: #25272a; color: white; font-weight: bold; padding: 2px; }"));
}

} // namespace vistrel

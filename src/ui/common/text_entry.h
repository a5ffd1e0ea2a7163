#pragma once
// A fixed text of a window that belongs to no single control: a dialog's title or prompt, a
// message, a readout's format or a hint that follows a readout. It is named and recorded like a
// control (its caption is the text), so language files translate it and the template lists it.
#include <QObject>
#include <QString>

namespace vistrel {

class TextEntry : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ text WRITE setText NOTIFY changed)
public:
    explicit TextEntry(QObject* parent = nullptr) : QObject(parent) {}

    const QString& text() const { return text_; }
    void setText(const QString& text) {
        if (text == text_)
            return;
        text_ = text;
        emit changed();
    }

    // The tool tip of `target` (a widget or an action) is this text, now and after every change.
    void showAsToolTipOf(QObject* target);

signals:
    void changed();

private:
    QString text_;
};

} // namespace vistrel

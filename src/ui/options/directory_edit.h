#pragma once
// A folder field that takes no typing: the folder is picked through its browse button, which
// opens the folder dialog of the program's prompts. At most 255 characters.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vistrel {

class DirectoryEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    static constexpr int kMaxLength = 255;

    explicit DirectoryEdit(QWidget* parent = nullptr);

    QString text() const;
    // Texts longer than kMaxLength are cut.
    void setText(const QString& text);
    // The dialog's title.
    void setDialogTitle(const QString& title) { dialogTitle_ = title; }

public slots:
    // Opens the folder dialog; a chosen folder longer than kMaxLength is not taken.
    void browse();

signals:
    void textChanged(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    QLineEdit* field_ = nullptr;
    QToolButton* button_ = nullptr;
    QString dialogTitle_;
};

} // namespace vistrel

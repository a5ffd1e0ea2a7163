#pragma once
#include <QDialog>

namespace vistrel {

// The directory selection window of the batch job.
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
};

// The batch effect chooser.
class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
};

} // namespace vistrel

#pragma once
// The about box: icon, product name, version, the maker's two links, the "force update"
// button and the credit line of the loaded language file.
#include <QDialog>

#include <functional>

class QLabel;
class QToolButton;

namespace vistrel {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // installerAddress gives the update server's installer address at the moment of the click
    // (empty: no update server).
    TAboutBox(const QString& version, std::function<QString()> installerAddress, QWidget* parent = nullptr);

public slots:
    void ProgramIconDblClick();
    void sLabel1Click();
    void sLabel2Click();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString version_;
    std::function<QString()> installerAddress_;
    QLabel* ProgramIcon = nullptr;
    QLabel* Version = nullptr;
    QLabel* sLabel1 = nullptr;
    QLabel* sLabel2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* panel1 = nullptr;
};

} // namespace vistrel

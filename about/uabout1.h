#pragma once

#include <QDialog>

class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

// The about box: modeless, any number open at once, each one freeing itself when closed.
//
//     auto *box = new TAboutBox1(clockWindow);      // owned by, and a transient of, the clock window
//     box->ProductName->setText(...);               // optional; the label grows to the right
//     box->show();
class TAboutBox1 : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox1(QWidget *owner);

    // The client size the box is fixed at.
    static constexpr int kClientWidth = 298;
    static constexpr int kClientHeight = 250;

    // Components. The three labels fit their width to their text whenever it changes, keeping
    // their left edge.
    QFrame *Panel1 = nullptr;
    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *OKButton = nullptr;

    void OKButtonClick();
    void FormClose(QCloseEvent *event);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void awaitFrame();
    void restateStaysOnTop();

    bool m_shownBefore = false;
};

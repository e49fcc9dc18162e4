#pragma once

#include <QDialog>

class QCloseEvent;
class QFrame;
class QImage;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

// The about box: modeless, any number open at once, each one freeing itself when closed.
//
//     auto *box = new TAboutBox1(clockWindow, emblem); // owned by, and a transient of, the clock window
//     box->ProductName->setText(...);               // optional; the label grows to the right
//     box->show();
class TAboutBox1 : public QDialog
{
    Q_OBJECT

public:
    // `emblem` is the picture readEmblem() gave: it is read once, when the program starts, so that
    // a damaged one stops the start-up instead of failing each time a box opens.
    TAboutBox1(QWidget *owner, const QImage &emblem);

    // The product emblem the boxes show. Throws EInvalidGraphic when it cannot be read.
    static QImage readEmblem();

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

    bool m_shownBefore = false;
};

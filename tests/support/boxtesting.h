#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

namespace orvanta {

// Waits for the next error box (the application-modal widget), lets `read` look at it, and
// presses OK: the box's own event loop runs the wait, so the test code after the failure goes on
// once the box is answered.
inline void answerNextBox(QObject *context, std::function<void(QMessageBox *)> read)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, read] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            read(box);
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll->start(5);
}

} // namespace orvanta

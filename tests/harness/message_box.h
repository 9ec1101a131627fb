#pragma once
// A message box of the window answered by a key, as a person answers it, for the tests that
// let the real box show.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace tessaril::testing {

// What a message box showed, and the key that answered it.
struct BoxSeen {
    QString title;
    QStringList buttons;
    QString defaultButton;
    QString escapeButton;
};

// Answers the next message box with a key as a person would, once it shows.
inline void answerNextBox(BoxSeen& seen, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, key, modifiers] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        seen.title = box->windowTitle();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        seen.buttons.sort();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
        QTest::keyClick(box, key, modifiers);
    });
    poll->start();
}

}  // namespace tessaril::testing

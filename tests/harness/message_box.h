#pragma once
// A message box of the window answered by a key, as a person answers it, for the tests that
// let the real box show; and the wait for a modal window that this answer, or a test of its
// own, needs.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace tessaril::testing {

// Waits for the next modal window of a kind and hands it to an answer once it shows. The wait
// belongs to this object, so that it can never answer a window of a later test, and lasts at
// most Patience; a window that does not show, or does not close after its answer, fails the
// test, naming the kind awaited.
class ModalWait {
public:
    static constexpr int Patience = 10000;  // ms: a window shows within milliseconds of its command

    ModalWait() = default;
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;
    ~ModalWait()
    {
        if (m_poll.isActive() && !m_hasAnswered)
            fail(QStringLiteral("no %1 showed before the test ended").arg(m_kind));
    }

    template <class Dialog, class Answer>
    void start(Answer answer)
    {
        m_kind = QString::fromLatin1(Dialog::staticMetaObject.className());
        m_hasAnswered = false;
        m_answered = nullptr;
        m_deadline.setRemainingTime(Patience);
        QObject::disconnect(&m_poll, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this, answer] {
            if (m_deadline.hasExpired()) {
                fail(QString::fromLatin1(m_hasAnswered ? "the %1 did not close within %2 s of its answer"
                                                       : "no %1 showed within %2 s")
                         .arg(m_kind)
                         .arg(Patience / 1000));
                // The test runs on to its end rather than wait for ever in another window.
                if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            if (m_hasAnswered) {
                // Answered: the wait ends when the window closes.
                if (!m_answered || !m_answered->isVisible())
                    m_poll.stop();
                return;
            }
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // A person answers a window that has the keyboard: a key sent to a window shown
            // but not yet active can miss it (a mnemonic goes through the active window's
            // shortcuts), and the window would wait for ever.
            if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow())
                return;
            m_hasAnswered = true;
            m_answered = dialog;
            m_deadline.setRemainingTime(Patience);
            answer(dialog);
        });
        m_poll.setInterval(10);
        m_poll.start();
    }

private:
    void fail(const QString& message)
    {
        m_poll.stop();
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    }

    QTimer m_poll;
    QDeadlineTimer m_deadline;
    bool m_hasAnswered = false;
    QPointer<QWidget> m_answered;  // the window answered, until it is deleted
    QString m_kind;
};

// What a message box showed, and the key that answered it.
struct BoxSeen {
    QString title;
    QStringList buttons;
    QString defaultButton;
    QString escapeButton;
    ModalWait wait;  // for the box, as long as this record lives
};

// Answers the next message box with a key as a person would, once it shows.
inline void answerNextBox(BoxSeen& seen, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    seen.wait.start<QMessageBox>([&seen, key, modifiers](QMessageBox* box) {
        seen.title = box->windowTitle();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        seen.buttons.sort();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
        QTest::keyClick(box, key, modifiers);
    });
}

}  // namespace tessaril::testing

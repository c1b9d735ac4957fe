#pragma once

// For tests run under a window manager (with-window-manager.sh): what the window manager
// made of the next modal message box, which is then answered with a click on a button.

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtTest>

class FramedMessageBox : public QObject {
public:
    // Waits from the box's own event loop until it is shown and framed, then clicks `answer`.
    explicit FramedMessageBox(QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_poll.stop();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QTRY_VERIFY(box->windowHandle()->frameMargins().top() > 0);
            title = box->windowTitle();
            frameWidth = box->windowHandle()->frameGeometry().width();
            // The title in a bold face, beside a window icon and three buttons about as wide
            // as the title bar is high.
            QFont bold = box->font();
            bold.setBold(true);
            neededWidth = QFontMetrics(bold).horizontalAdvance(title) + 4 * box->windowHandle()->frameMargins().top();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        m_poll.start(20);
    }

    QString title;
    int frameWidth = 0;
    int neededWidth = 0;

private:
    QTimer m_poll;
};

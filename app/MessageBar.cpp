/*
 * Shows a notification in a pale yellow box across the bottom of the window and hides it when a
 * single-shot timer runs out.
 */
#include "MessageBar.h"

#include <algorithm>

TMessageBar::TMessageBar(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("lblMessageBar"));
    setTextFormat(Qt::PlainText); // texts may come from portal pages
    setWordWrap(true);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(4);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    // The geometry is taken from the window's size at construction: 8 pixels in from the sides and
    // 44 high.
    setGeometry(8, window->height() - 52, window->width() - 16, 44);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
}

void TMessageBar::Show(const TTrayNotification& notification)
{
    setText(notification.title + QStringLiteral(": ") +
            QString(notification.text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    raise();
    show();
    // The bar stays at least five seconds, even when the notification asks for less.
    m_timer.start(std::max(notification.timeoutMs, 5000));
}

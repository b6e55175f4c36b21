/*
 * Holds the gauge's maximum, progress and colour and repaints only when one of them really
 * changes. Painting fills the inside of a one-pixel black frame in proportion to progress and
 * writes PercentDone in the centre.
 */
#include "Gauge.h"

#include <algorithm>
#include <QPainter>

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::SetMaxValue(int value)
{
    value = std::max(value, 0);
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    // Lowering the maximum pulls progress down with it: a maximum of 50 after progress 80 leaves
    // 50.
    m_progress = std::clamp(m_progress, 0, m_maxValue);
    update();
}

void TGauge::SetProgress(int value)
{
    value = std::clamp(value, 0, m_maxValue);
    if (value == m_progress)
        return;
    m_progress = value;
    update();
}

void TGauge::SetForeColor(const QColor& color)
{
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    update();
}

int TGauge::PercentDone() const
{
    if (m_maxValue == 0)
        return 0;
    return static_cast<int>(static_cast<qint64>(m_progress) * 100 / m_maxValue);
}

void TGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), Qt::white);

    if (m_maxValue > 0 && m_progress > 0) {
        const int inner = frame.width() - 1;
        // The 64-bit product avoids overflow; a 200-pixel-wide gauge has 198 inner pixels, so 50
        // of 100 fills 99.
        const int filled = static_cast<int>(static_cast<qint64>(inner) * m_progress / m_maxValue);
        painter.fillRect(QRect(frame.left() + 1, frame.top() + 1, filled, frame.height() - 1), m_foreColor);
    }
    painter.setPen(Qt::black);
    painter.drawRect(frame);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(PercentDone()));
}

/*
 * Paints the quota icon into an image at one size and gathers several sizes into one icon. Draw
 * lays down a blue disc, then a white disc inset by the ring width, then a pie in the gauge colour
 * whose angle is the used share, starting at twelve o'clock.
 */
#include "QuotaIcon.h"

#include "Summary.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

QImage TQuotaIcon::Draw(int progress, int max, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF outer(0, 0, size, size);
    painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
    painter.drawEllipse(outer);
    // The ring is a tenth of the size but never thinner than 1.5 pixels: at 16 pixels it is 1.6,
    // and at 12 pixels it would be 1.2, so it becomes 1.5.
    const qreal ring = std::max<qreal>(1.5, size / 10.0);
    const QRectF disc = outer.adjusted(ring, ring, -ring, -ring);
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);

    const double share = max <= 0 ? 0 : std::clamp(double(progress) / max, 0.0, 1.0);
    const TColor c = GaugeColorFor(progress, max);
    painter.setBrush(QColor(c.R, c.G, c.B));
    // Qt counts sixteenths of a degree, anticlockwise from three o'clock.
    const int span = -int(share * 360 * 16);
    // A negative span turns clockwise. At 25 of 100 the span is -1440, a quarter turn. A full or
    // over-full share reaches -5760 and fills the whole disc. Zero progress, or a max of zero or
    // less, draws no pie and leaves the disc white.
    if (span <= -360 * 16)
        painter.drawEllipse(disc);
    else if (span != 0)
        painter.drawPie(disc, 90 * 16, span);
    return image;
}

QIcon TQuotaIcon::Icon(int progress, int max)
{
    QIcon icon;
    // Each size is painted on its own rather than scaled from one image.
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(Draw(progress, max, size)));
    return icon;
}

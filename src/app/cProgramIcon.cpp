/*
 * Draws the program icon in code at any requested pixel size, on a 100-by-100 design grid scaled
 * to the image.
 */
#include "app/cProgramIcon.h"

#include <QPainter>

QImage ProgramIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared to transparent first.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // For size 48 the factor is 0.48, so a 100-unit span becomes 48 pixels.
    painter.scale(size / 100.0, size / 100.0);
    const QColor colours[] = {QColor(0x8b, 0x2e, 0x2e), QColor(0x2e, 0x5e, 0x8b), QColor(0x3f, 0x7f, 0x3f)};
    const QRectF spines[] = {QRectF(18, 22, 18, 62), QRectF(40, 14, 20, 70), QRectF(64, 28, 16, 56)};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colours[i]);
        painter.setPen(QPen(colours[i].darker(150), 2));
        painter.drawRoundedRect(spines[i], 3, 3);
        painter.setPen(QPen(QColor(0xe8, 0xd0, 0x8a), 2));
        painter.drawLine(QPointF(spines[i].left() + 3, spines[i].top() + 10),
                         QPointF(spines[i].right() - 3, spines[i].top() + 10));
    }
    painter.setBrush(QColor(0x6b, 0x4a, 0x2b));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(10, 84, 80, 8), 2, 2);
    return icon;
}

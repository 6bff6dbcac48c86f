/*
 * Draws the splash picture in code, 328 by 330 pixels, and the constructor hands it to a
 * QSplashScreen that stays on top at that same fixed size. The picture holds a vertical gradient,
 * a border, the program icon at 120 pixels, the name, a tagline and a line with the version.
 */
#include "app/fSplash.h"

#include "app/cGlobal.h"
#include "app/cProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>

TfmSplash::TfmSplash() : QSplashScreen(Picture(), Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmSplash"));
    setFixedSize(328, 330);
}

QPixmap TfmSplash::Logo(int size) { return QPixmap::fromImage(ProgramIcon(size)); }

QPixmap TfmSplash::Picture()
{
    QPixmap picture(328, 330);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 330);
    background.setColorAt(0, QColor(0xf6, 0xf1, 0xe4));
    background.setColorAt(1, QColor(0xd9, 0xcc, 0xab));
    painter.fillRect(picture.rect(), background);
    painter.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 2));
    // Inset so the 2-pixel pen stays inside the picture's edges instead of half of it being
    // clipped.
    painter.drawRect(picture.rect().adjusted(1, 1, -2, -2));
    // x of 104 centres the 120-pixel logo across the 328-pixel width: (328 - 120) / 2 = 104.
    painter.drawPixmap(104, 40, Logo(120));
    QFont title = painter.font();
    title.setPointSize(26);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0x3b, 0x2a, 0x1a));
    painter.drawText(QRect(0, 180, 328, 50), Qt::AlignCenter, QStringLiteral("Tomekeep"));
    // Starts from the bold 26-point title font, so bold has to be switched off again.
    QFont small = painter.font();
    small.setPointSize(10);
    small.setBold(false);
    painter.setFont(small);
    painter.drawText(QRect(0, 228, 328, 24), Qt::AlignCenter,
                     QStringLiteral("Your book collection, catalogued"));
    painter.drawText(QRect(0, 290, 328, 24), Qt::AlignCenter,
                     QStringLiteral("Quorvane  \u00b7  Version %1").arg(VersionText()));
    return picture;
}

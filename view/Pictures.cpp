/*
 * Draws the program's small pictures in code and hands them out by key. Pictures::image looks in a
 * cache and calls Pictures::draw on a miss, which matches the key to one of the drawing helpers.
 * Those that paint start from canvas(), so they work in device-independent units whatever the
 * scale of the screen. The legend pictures take their colours from the same tables that the class
 * offers to its callers, which keeps legend and table in step.
 */
#include "Pictures.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

// Pictures are drawn for the screen's pixels, so that a scaled desktop shows them sharp.
qreal pixelRatio()
{
    // Without an application object there is no screen to ask, so the scale is taken as 1.
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

// A transparent picture of w by h device-independent pixels.
QPixmap canvas(int w, int h)
{
    const qreal ratio = pixelRatio();
    // At a ratio of 1.5, a picture of 32 by 32 gets 48 by 48 real pixels, while painters still use
    // coordinates up to 32.
    QPixmap pixmap(qRound(w * ratio), qRound(h * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it must be cleared before anything is painted on
    // part of it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The disc runs from 2 to 30, and half of the 1.5 wide rim reaches 0.75 beyond it, so the smoothed
// edge stays inside the picture.
QPixmap goButton(const QColor &colour)
{
    QPixmap pixmap = canvas(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 1.5));
    p.setBrush(colour);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    QPainterPath arrow;
    arrow.moveTo(11, 9);
    arrow.lineTo(23, 16);
    arrow.lineTo(11, 23);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    return pixmap;
}

QPixmap arrow(bool up, bool enabled)
{
    QPixmap pixmap = canvas(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? QColor(0, 0, 128) : QColor(160, 160, 160));
    QPainterPath path;
    if (up) {
        path.moveTo(8, 2), path.lineTo(14, 10), path.lineTo(2, 10);
    } else {
        // The up arrow mirrored about the middle height of 8: the tip moves from 2 to 14 and the
        // base from 10 to 6.
        path.moveTo(8, 14), path.lineTo(14, 6), path.lineTo(2, 6);
    }
    path.closeSubpath();
    p.drawPath(path);
    return pixmap;
}

// Puts a 16 by 16 icon in the top left of a 20 by 20 picture and a lettered disc over its lower
// right corner. An empty letter gives the bare icon on the same canvas, so icons with and without
// a badge line up, and the colour is then unused.
QPixmap badge(const QPixmap &base, const QString &letter, const QColor &colour)
{
    QPixmap pixmap = canvas(20, 20);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target rectangle fixes the size, so a style icon that comes in another size is scaled to
    // fit.
    p.drawPixmap(QRect(0, 0, 16, 16), base);
    if (!letter.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(9, 9, 11, 11));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(9, 9, 11, 11), Qt::AlignCenter, letter);
    }
    return pixmap;
}

QPixmap standard(QStyle::StandardPixmap which)
{
    // Asks the style for an icon at the screen's pixel ratio, so the result matches what canvas()
    // produces.
    return QApplication::style()->standardIcon(which).pixmap(QSize(16, 16), pixelRatio());
}

QPixmap letterButton(const QString &text, const QColor &colour)
{
    QPixmap pixmap = canvas(20, 20);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1));
    p.setBrush(colour.lighter(180));
    // The offset of one half puts the one unit wide outline exactly between 1 and 2, which keeps
    // it crisp at scale 1.
    p.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 3, 3);
    QFont f = p.font();
    // Two letters such as "Sz" need the smaller size to fit the button; a single sign such as "="
    // gets 12.
    f.setPixelSize(text.size() > 1 ? 8 : 12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(1, 1, 18, 18), Qt::AlignCenter, text);
    return pixmap;
}

// The small key of the legend: the three colours as stacked bars.
QPixmap legendKey(const std::array<QColor, 4> &colours)
{
    QPixmap pixmap = canvas(18, 42);
    QPainter p(&pixmap);
    for (int i = 0; i < 3; ++i) {
        // Bars start at 3, 16 and 29, the same step of 13 as the rows of legendText, so the two
        // pictures line up side by side. The fourth colour is for text and is not shown.
        p.fillRect(QRect(3, 3 + i * 13, 12, 10), colours[size_t(i)]);
        p.setPen(Qt::black);
        // An outline one unit wide covers one more than the given size, so 11 by 9 frames the 12
        // by 10 bar exactly.
        p.drawRect(QRect(3, 3 + i * 13, 11, 9));
    }
    return pixmap;
}

// The legend itself: each colour with what it means.
QPixmap legendText(const std::array<QColor, 4> &colours)
{
    // The order must follow the first three entries of the colour tables.
    static const char *const meanings[3] = {"Missing on Left Side", "Missing on Right Side", "Different"};
    QPixmap pixmap = canvas(210, 42);
    QPainter p(&pixmap);
    QFont f = QApplication::font();
    f.setPixelSize(11);
    p.setFont(f);
    for (int i = 0; i < 3; ++i) {
        const QRect swatch(2, 2 + i * 13, 150, 12);
        p.fillRect(swatch, colours[size_t(i)]);
        // Entry 3 is the text colour that goes with the three backgrounds.
        p.setPen(colours[3]);
        p.drawText(swatch.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(meanings[i]));
    }
    return pixmap;
}

} // namespace

// Built once and kept for the whole run, so callers may hold the reference. Dark backgrounds come
// with white text.
const std::array<QColor, 4> &Pictures::normalColours()
{
    static const std::array<QColor, 4> colours = {QColor(0, 0, 160), QColor(159, 0, 0), QColor(0, 81, 40),
                                                  QColor(255, 255, 255)};
    return colours;
}

// Same order as normalColours, with light greys and black text, so either table can take the
// other's place.
const std::array<QColor, 4> &Pictures::printerColours()
{
    static const std::array<QColor, 4> colours = {QColor(200, 200, 200), QColor(180, 180, 180),
                                                  QColor(160, 160, 160), QColor(0, 0, 0)};
    return colours;
}

// A picture is drawn once and keeps the pixel ratio of that moment, even if the screen's scale
// changes later. An unknown key is cached too, as a null pixmap. The cache has no lock, and
// pixmaps belong to the GUI thread, so call this from there.
QPixmap Pictures::image(const QString &key)
{
    static QHash<QString, QPixmap> cache;
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.insert(key, draw(key));
    return *found;
}

// Keys are compared with their case, which is why both spellings of "up" and "down" are listed. A
// new picture needs a branch here; callers reach it through image().
QPixmap Pictures::draw(const QString &key)
{
    static const QHash<QString, QColor> goColours = {{QStringLiteral("green"), QColor(0, 150, 60)},
                                                     {QStringLiteral("red"), QColor(200, 30, 30)},
                                                     {QStringLiteral("blue"), QColor(30, 70, 200)},
                                                     {QStringLiteral("yellow"), QColor(220, 180, 0)}};
    if (goColours.contains(key))
        return goButton(goColours.value(key));
    if (key == QLatin1String("up") || key == QLatin1String("Up"))
        return arrow(true, true);
    if (key == QLatin1String("down") || key == QLatin1String("Down"))
        return arrow(false, true);
    if (key == QLatin1String("upDis"))
        return arrow(true, false);
    if (key == QLatin1String("downDis"))
        return arrow(false, false);
    if (key == QLatin1String("explor") || key == QLatin1String("OpenPath"))
        return badge(standard(QStyle::SP_DirIcon), {}, {});
    if (key == QLatin1String("snap") || key == QLatin1String("OpenSnap"))
        return badge(standard(QStyle::SP_FileIcon), QStringLiteral("S"), QColor(0, 100, 180));
    if (key == QLatin1String("zip"))
        return badge(standard(QStyle::SP_FileIcon), QStringLiteral("Z"), QColor(150, 90, 0));
    if (key == QLatin1String("zipSnap"))
        return badge(standard(QStyle::SP_FileIcon), QStringLiteral("Z"),
                     QColor(120, 0, 140));
    if (key == QLatin1String("SaveSnap"))
        return badge(standard(QStyle::SP_DialogSaveButton), QStringLiteral("S"), QColor(0, 100, 180));
    if (key == QLatin1String("Cancel"))
        return standard(QStyle::SP_BrowserStop);
    // Same icon as "Cancel", but in the greyed mode that standard() has no parameter for.
    if (key == QLatin1String("CancelDis"))
        return QApplication::style()->standardIcon(QStyle::SP_BrowserStop).pixmap(QSize(16, 16), pixelRatio(),
                                                                                  QIcon::Disabled);
    if (key == QLatin1String("Size"))
        return letterButton(QStringLiteral("Sz"), QColor(0, 81, 40));
    if (key == QLatin1String("ModDate"))
        return letterButton(QStringLiteral("Dt"), QColor(0, 81, 40));
    if (key == QLatin1String("Version"))
        return letterButton(QStringLiteral("Vr"), QColor(0, 81, 40));
    if (key == QLatin1String("Attrib"))
        return letterButton(QStringLiteral("At"), QColor(0, 81, 40));
    if (key == QLatin1String("Comp"))
        return letterButton(QStringLiteral("="), QColor(0, 0, 160));
    // Keys ending in "l" give the legend with its words, the others the small key; "dvbw" and
    // "dvbwl" use the printer colours.
    if (key == QLatin1String("dvc"))
        return legendKey(normalColours());
    if (key == QLatin1String("dvcl"))
        return legendText(normalColours());
    if (key == QLatin1String("dvbw"))
        return legendKey(printerColours());
    if (key == QLatin1String("dvbwl"))
        return legendText(printerColours());
    return {};
}

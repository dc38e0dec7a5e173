/*
 * Turns a symbol name into a coloured pixmap: the name leads to an SVG resource, which is drawn
 * into a transparent image, tinted and kept in Qt's pixmap cache. The cache may drop entries at
 * any time, in which case the symbol is simply drawn again.
 */
#include "app/ui/kit/Symbols.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace qm {

namespace {

constexpr std::string_view missingSymbol = "questionmark.square";

}  // namespace

QString Symbols::resourcePath(std::string_view name) {
    // The size is passed along because a string_view need not end in a null character.
    return QStringLiteral(":/symbols/") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
           QStringLiteral(".svg");
}

bool Symbols::has(std::string_view name) { return !name.empty() && QFile::exists(resourcePath(name)); }

QPixmap Symbols::pixmap(std::string_view name, const QColor& colour, int size, qreal devicePixelRatio) {
    // Widgets ask again on every paint: parse and draw each look once.
    const QString key =
        QStringLiteral("symbol:%1:%2:%3:%4")
            .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), colour.name(QColor::HexArgb),
                 QString::number(size), QString::number(devicePixelRatio));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;
    QSvgRenderer renderer(resourcePath(has(name) ? name : missingSymbol));
    // Drawn in physical pixels: size 12 at ratio 2 gives a 24 pixel image, and 13 at 1.5 gives
    // 19.5, rounded to 20.
    const int side = qRound(size * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // The drawings are black on clear: keep their coverage, take the colour asked for.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    // The painter has to let go of the image before it is moved into the pixmap.
    painter.end();
    // Tells Qt that the 24 pixel image from size 12 at ratio 2 covers 12 px of layout.
    image.setDevicePixelRatio(devicePixelRatio);
    const QPixmap drawn = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, drawn);
    return drawn;
}

}  // namespace qm

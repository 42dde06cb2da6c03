#include "widgets/ImageStrips.h"

#include <QHash>
#include <QPair>

#include <QImage>

namespace quillock {

namespace {

// Pictures drawn without an alpha channel mark their background with pure white.
QImage WhiteMadeTransparent(const QImage& opaque) {
    QImage image = opaque.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                line[x] = 0;
        }
    }
    return image;
}

}  // namespace

QList<QPixmap> LoadBitmapImageList(const QString& resourcePath, int imageWidth) {
    if (imageWidth < 1)
        return {};
    // Several panes cut the same strips; decoding a PNG is the dear part of start-up, so each
    // strip is decoded and cut once and the (shared) pictures are handed out again.
    static QHash<QPair<QString, int>, QList<QPixmap>> cache;
    const auto key = qMakePair(resourcePath, imageWidth);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QList<QPixmap> images;
    QImage strip(resourcePath);
    if (strip.isNull())
        return images;
    if (!strip.hasAlphaChannel())
        strip = WhiteMadeTransparent(strip);

    const int count = strip.width() / imageWidth;
    images.reserve(count);
    for (int i = 0; i < count; ++i) {
        images.append(
            QPixmap::fromImage(strip.copy(i * imageWidth, 0, imageWidth, strip.height())));
    }
    cache.insert(key, images);
    return images;
}

}  // namespace quillock

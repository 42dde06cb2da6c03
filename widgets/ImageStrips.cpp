// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ImageStrips.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPair>

namespace quillock {

namespace {

// The ratio the twins are drawn for.
constexpr int kTwinScale = 2;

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

// The twin of the picture at path, or a null image when it is missing or not exactly twice
// the picture's size (a twin out of step would put the wrong picture under an index).
QImage ReadTwin(const QString& path) {
    const QSize size = QImageReader(path).size();
    if (!size.isValid())
        return {};
    QImage twin(HighResolutionPath(path));
    if (twin.size() != size * kTwinScale)
        return {};
    return twin;
}

QList<QPixmap> CutStrip(QImage strip, int imageWidth, qreal ratio) {
    QList<QPixmap> images;
    if (!strip.hasAlphaChannel())
        strip = WhiteMadeTransparent(strip);
    const int count = strip.width() / imageWidth;
    images.reserve(count);
    for (int i = 0; i < count; ++i) {
        QPixmap image =
            QPixmap::fromImage(strip.copy(i * imageWidth, 0, imageWidth, strip.height()));
        image.setDevicePixelRatio(ratio);
        images.append(image);
    }
    return images;
}

qreal ApplicationRatio() {
    return qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
}

}  // namespace

QString HighResolutionPath(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (dot <= slash + 1)
        return path + QStringLiteral("@2x");
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

QList<QPixmap> LoadBitmapImageList(const QString& resourcePath, int imageWidth,
                                   qreal devicePixelRatio) {
    if (imageWidth < 1)
        return {};
    const bool twin = devicePixelRatio > 1.0;
    // Several panes cut the same strips; decoding a PNG is the dear part of start-up, so each
    // strip is decoded and cut once and the (shared) pictures are handed out again.
    static QHash<QPair<QString, QPair<int, bool>>, QList<QPixmap>> cache;
    const auto key = qMakePair(resourcePath, qMakePair(imageWidth, twin));
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    QList<QPixmap> images;
    if (const QImage large = twin ? ReadTwin(resourcePath) : QImage(); !large.isNull()) {
        images = CutStrip(large, imageWidth * kTwinScale, kTwinScale);
    } else {
        const QImage strip(resourcePath);
        if (strip.isNull())
            return images;
        images = CutStrip(strip, imageWidth, 1.0);
    }
    cache.insert(key, images);
    return images;
}

QList<QPixmap> LoadBitmapImageList(const QString& resourcePath, int imageWidth) {
    return LoadBitmapImageList(resourcePath, imageWidth, ApplicationRatio());
}

QList<QIcon> LoadIconList(const QString& resourcePath, int imageWidth) {
    const QList<QPixmap> small = LoadBitmapImageList(resourcePath, imageWidth, 1.0);
    const QList<QPixmap> large = LoadBitmapImageList(resourcePath, imageWidth, kTwinScale);
    QList<QIcon> icons;
    icons.reserve(small.size());
    for (qsizetype i = 0; i < small.size(); ++i) {
        QIcon icon(small[i]);
        if (large.size() == small.size() && large[i].devicePixelRatio() > 1.0)
            icon.addPixmap(large[i]);
        icons.append(icon);
    }
    return icons;
}

QPixmap LoadPicture(const QString& resourcePath, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        if (const QImage large = ReadTwin(resourcePath); !large.isNull()) {
            QPixmap picture = QPixmap::fromImage(large);
            picture.setDevicePixelRatio(kTwinScale);
            return picture;
        }
    }
    return QPixmap(resourcePath);
}

}  // namespace quillock

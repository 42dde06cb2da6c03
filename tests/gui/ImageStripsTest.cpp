// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "widgets/ImageStrips.h"

using namespace quillock;

namespace {

// True once any pixel's alpha is above zero, so an image slot left fully transparent fails. Stops
// at the first such pixel.
bool HasOpaquePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

}  // namespace

// initTestCase writes the hand-made pictures into m_dir. The rows built from them rely on it, and
// QTemporaryDir removes them when the test object is destroyed.
class ImageStripsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void stripsHaveTheirSizes_data();
    void stripsHaveTheirSizes();
    void imagesAreCutFromTheStrip_data();
    void imagesAreCutFromTheStrip();
    void opaqueStripTakesWhiteAsTransparent();
    void imageCount_data();
    void imageCount();
    void twinsAreDrawnAtTwiceTheSize_data();
    void twinsAreDrawnAtTwiceTheSize();
    void ratioChoosesTheTwin_data();
    void ratioChoosesTheTwin();

  private:
    QTemporaryDir m_dir;
    QString m_opaqueStrip;  // 40 x 3, no alpha channel: two 16-pixel images and 8 spare columns
    QString m_notAPicture;
    QString m_pairStrip;    // 32 x 4 blue, with a green twin of 64 x 8
    QString m_unevenStrip;  // 32 x 4 blue, with a green twin of 64 x 6
};

// White background with coloured pixels at x 0, 17 and 35: these fall in image 0 (columns 0 to
// 15), image 1 (16 to 31) and the spare columns 32 to 39, which are dropped at width 16.
void ImageStripsTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QImage opaque(40, 3, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    opaque.setPixel(0, 0, qRgb(255, 0, 0));
    opaque.setPixel(17, 1, qRgb(0, 0, 255));
    opaque.setPixel(35, 2, qRgb(0, 255, 0));
    m_opaqueStrip = m_dir.filePath("opaque.png");
    QVERIFY(opaque.save(m_opaqueStrip));

    // The blue strip and green twin let a test tell from one pixel which file was cut. The "@2x"
    // names are the ones HighResolutionPath finds; the uneven twin is 6 high, not 8.
    const auto saveFilled = [this](const QString& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        return image.save(m_dir.filePath(name));
    };
    QVERIFY(saveFilled("pair.png", {32, 4}, Qt::blue));
    QVERIFY(saveFilled("pair@2x.png", {64, 8}, Qt::green));
    QVERIFY(saveFilled("uneven.png", {32, 4}, Qt::blue));
    QVERIFY(saveFilled("uneven@2x.png", {64, 6}, Qt::green));
    m_pairStrip = m_dir.filePath("pair.png");
    m_unevenStrip = m_dir.filePath("uneven.png");

    m_notAPicture = m_dir.filePath("text.png");
    QFile text(m_notAPicture);
    QVERIFY(text.open(QIODevice::WriteOnly));
    // Text under a .png name. The QFile closes when it goes out of scope at the end of the
    // function.
    text.write("not a picture\n");
}

// Every picture the program shows is compiled in, at the size its users draw it, with every
// slot of a strip holding a picture.
void ImageStripsTest::stripsHaveTheirSizes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("imageWidth");
    QTest::addColumn<QSize>("stripSize");
    QTest::addColumn<int>("count");

    using namespace pictures;
    // Each strip width is the count times the image width. For example, 1312 / 16 = 82 and 272 /
    // 16 = 17, so these rows also pin the count constants.
    QTest::newRow("record icons 16") << kRecordIcons16 << 16 << QSize(1312, 16) << kRecordIconCount;
    QTest::newRow("record icons 32x30")
        << kRecordIcons32 << 32 << QSize(2624, 30) << kRecordIconCount;
    QTest::newRow("toolbar") << kToolbar16 << 16 << QSize(272, 16) << kToolbarImageCount;
    QTest::newRow("caption bar") << kCaption16 << 16 << QSize(256, 16) << kCaptionImageCount;
    QTest::newRow("shortcut bar") << kShortcut32 << 32 << QSize(640, 32) << kShortcutImageCount;
    QTest::newRow("value toggle") << kValueToggle16 << 16 << QSize(32, 16) << 2;
    QTest::newRow("link globe") << kLinkGlobe16 << 16 << QSize(16, 16) << 1;
    QTest::newRow("about") << kAbout << 320 << QSize(320, 160) << 1;
    QTest::newRow("app icon 48") << kAppIcon48 << 48 << QSize(48, 48) << 1;
    QTest::newRow("app icon 128") << kAppIcon128 << 128 << QSize(128, 128) << 1;
}

// The file's own size and alpha channel are checked before cutting. Each cut image is imageWidth
// by the strip's height and must not be fully transparent.
void ImageStripsTest::stripsHaveTheirSizes() {
    QFETCH(QString, path);
    QFETCH(int, imageWidth);
    QFETCH(QSize, stripSize);
    QFETCH(int, count);

    const QImage strip(path);
    QVERIFY2(!strip.isNull(), qPrintable(path));
    QCOMPARE(strip.size(), stripSize);
    QVERIFY(strip.hasAlphaChannel());

    const QList<QPixmap> images = LoadBitmapImageList(path, imageWidth);
    QCOMPARE(images.size(), count);
    for (int i = 0; i < images.size(); ++i) {
        QCOMPARE(images[i].size(), QSize(imageWidth, stripSize.height()));
        QVERIFY2(HasOpaquePixel(images[i].toImage()), qPrintable(QString("image %1").arg(i)));
    }
}

void ImageStripsTest::imagesAreCutFromTheStrip_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("imageWidth");
    QTest::newRow("record icons 16") << pictures::kRecordIcons16 << 16;
    QTest::newRow("record icons 32x30") << pictures::kRecordIcons32 << 32;
    QTest::newRow("shortcut bar") << pictures::kShortcut32 << 32;
}

// Image k is the strip's columns k * width up to (k + 1) * width, unchanged.
void ImageStripsTest::imagesAreCutFromTheStrip() {
    QFETCH(QString, path);
    QFETCH(int, imageWidth);

    // Both sides are compared in one premultiplied format, so only pixel values, not storage
    // formats, can make them differ.
    const QImage strip = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QList<QPixmap> images = LoadBitmapImageList(path, imageWidth);
    QCOMPARE(images.size(), strip.width() / imageWidth);
    for (int i = 0; i < images.size(); ++i) {
        const QImage expected = strip.copy(i * imageWidth, 0, imageWidth, strip.height());
        QCOMPARE(images[i].toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected);
    }
}

void ImageStripsTest::opaqueStripTakesWhiteAsTransparent() {
    // 40 columns at width 16 give 2 images. White turns fully transparent, while the red and blue
    // pixels keep full alpha; blue at strip x 17 becomes x 1 of the second image.
    const QList<QPixmap> images = LoadBitmapImageList(m_opaqueStrip, 16);
    QCOMPARE(images.size(), 2);
    const QImage first = images[0].toImage();
    const QImage second = images[1].toImage();

    QCOMPARE(first.pixel(0, 0), qRgba(255, 0, 0, 255));
    QCOMPARE(qAlpha(first.pixel(1, 0)), 0);
    QCOMPARE(qAlpha(first.pixel(15, 2)), 0);
    QCOMPARE(second.pixel(1, 1), qRgba(0, 0, 255, 255));
    QCOMPARE(qAlpha(second.pixel(0, 1)), 0);
}

void ImageStripsTest::imageCount_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("imageWidth");
    QTest::addColumn<int>("count");

    // 40 / 16 leaves 8 spare columns that are dropped, and 40 / 20 fits exactly. A width of 41,
    // zero or less, and any source that cannot be read as a picture all give an empty list.
    QTest::newRow("remainder left out") << m_opaqueStrip << 16 << 2;
    QTest::newRow("exact fit") << m_opaqueStrip << 20 << 2;
    QTest::newRow("narrower than one image") << m_opaqueStrip << 41 << 0;
    QTest::newRow("zero width") << m_opaqueStrip << 0 << 0;
    QTest::newRow("negative width") << m_opaqueStrip << -16 << 0;
    QTest::newRow("missing resource") << ":/pictures/no-such-strip.png" << 16 << 0;
    QTest::newRow("missing file") << m_dir.filePath("absent.png") << 16 << 0;
    QTest::newRow("not a picture") << m_notAPicture << 16 << 0;
}

void ImageStripsTest::imageCount() {
    QFETCH(QString, path);
    QFETCH(int, imageWidth);
    QFETCH(int, count);
    QCOMPARE(LoadBitmapImageList(path, imageWidth).size(), count);
}

// The app icon rows of stripsHaveTheirSizes are not listed, so no twin is required of them.
void ImageStripsTest::twinsAreDrawnAtTwiceTheSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("imageWidth");

    using namespace pictures;
    QTest::newRow("record icons 16") << kRecordIcons16 << 16;
    QTest::newRow("record icons 32x30") << kRecordIcons32 << 32;
    QTest::newRow("toolbar") << kToolbar16 << 16;
    QTest::newRow("caption bar") << kCaption16 << 16;
    QTest::newRow("shortcut bar") << kShortcut32 << 32;
    QTest::newRow("value toggle") << kValueToggle16 << 16;
    QTest::newRow("link globe") << kLinkGlobe16 << 16;
    QTest::newRow("about") << kAbout << 320;
}

// On a screen of double density every picture comes from its twin: twice the pixels in the
// same room, each image holding a drawing; icons keep the small drawing for ordinary screens.
void ImageStripsTest::twinsAreDrawnAtTwiceTheSize() {
    QFETCH(QString, path);
    QFETCH(int, imageWidth);

    // HighResolutionPath names the twin, which must be exactly double the strip. At ratio 2, each
    // cut image has double the pixels but the strip's room in device-independent size.
    const QImage strip(path);
    const QImage twin(HighResolutionPath(path));
    QVERIFY2(!twin.isNull(), qPrintable(HighResolutionPath(path)));
    QCOMPARE(twin.size(), strip.size() * 2);
    QVERIFY(twin.hasAlphaChannel());

    const QList<QPixmap> small = LoadBitmapImageList(path, imageWidth, 1.0);
    const QList<QPixmap> large = LoadBitmapImageList(path, imageWidth, 2.0);
    const QList<QIcon> icons = LoadIconList(path, imageWidth);
    QVERIFY(!small.isEmpty());
    QCOMPARE(large.size(), small.size());
    QCOMPARE(icons.size(), small.size());
    const QSize room(imageWidth, strip.height());
    for (int i = 0; i < large.size(); ++i) {
        const QString image = QString("image %1").arg(i);
        QCOMPARE(small[i].devicePixelRatio(), 1.0);
        QCOMPARE(large[i].devicePixelRatio(), 2.0);
        QCOMPARE(large[i].size(), room * 2);
        QCOMPARE(large[i].deviceIndependentSize().toSize(), room);
        QVERIFY2(HasOpaquePixel(large[i].toImage()), qPrintable(image));

        // One icon holds both drawings: asked at ratio 2 it yields the large cut, and at ratio 1
        // the small one.
        const QPixmap sharp = icons[i].pixmap(room, 2.0);
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.toImage(), large[i].toImage());
        QCOMPARE(icons[i].pixmap(room, 1.0).toImage(), small[i].toImage());
    }

    const QPixmap picture = LoadPicture(path, 2.0);
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    // The twin is converted to the picture's format so that only pixels are compared.
    QCOMPARE(picture.toImage(), twin.convertToFormat(picture.toImage().format()));
}

void ImageStripsTest::ratioChoosesTheTwin_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QColor>("colour");

    // Any ratio above 1 takes the twin. That is why 1.5 expects green and 32 by 8 pixels, not a
    // scaled size. A twin that is not exactly double (64 by 6), or no twin at all, falls back to
    // the strip at ratio 1.
    QTest::newRow("ordinary screen") << m_pairStrip << 1.0 << QSize(16, 4) << QColor(Qt::blue);
    QTest::newRow("double density") << m_pairStrip << 2.0 << QSize(32, 8) << QColor(Qt::green);
    QTest::newRow("between the two") << m_pairStrip << 1.5 << QSize(32, 8) << QColor(Qt::green);
    QTest::newRow("twin out of step") << m_unevenStrip << 2.0 << QSize(16, 4) << QColor(Qt::blue);
    QTest::newRow("no twin") << m_opaqueStrip << 2.0 << QSize(16, 3) << QColor(Qt::red);
}

// Above a ratio of 1 the twin is cut, when it is exactly twice the strip; otherwise the strip
// itself is, at a ratio of 1, so no picture goes missing. Icons make the same choice.
void ImageStripsTest::ratioChoosesTheTwin() {
    QFETCH(QString, path);
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    QFETCH(QColor, colour);

    const QList<QPixmap> images = LoadBitmapImageList(path, 16, ratio);
    QCOMPARE(images.size(), 2);
    // Derived from the pixel width: 32 / 16 gives 2 and 16 / 16 gives 1, so the 1.5 row also
    // expects 2.
    const qreal expectedRatio = pixels.width() / 16.0;
    for (const QPixmap& image : images) {
        QCOMPARE(image.size(), pixels);
        QCOMPARE(image.devicePixelRatio(), expectedRatio);
    }
    QCOMPARE(images[0].toImage().pixelColor(0, 0), colour);

    const QPixmap picture = LoadPicture(path, ratio);
    QCOMPARE(picture.devicePixelRatio(), expectedRatio);
    // Whichever file was used, the picture takes the room of the strip itself.
    QCOMPARE(picture.deviceIndependentSize().toSize(), QImage(path).size());

    const QList<QIcon> icons = LoadIconList(path, 16);
    QCOMPARE(icons.size(), 2);
    const QSize room(16, QImage(path).height());
    // The icon's pixmap at the same ratio must show the same source colour as the cut image.
    QCOMPARE(icons[0].pixmap(room, expectedRatio).toImage().pixelColor(0, 0), colour);
}

QTEST_MAIN(ImageStripsTest)
#include "ImageStripsTest.moc"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "widgets/ImageStrips.h"

using namespace quillock;

namespace {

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

  private:
    QTemporaryDir m_dir;
    QString m_opaqueStrip;  // 40 x 3, no alpha channel: two 16-pixel images and 8 spare columns
    QString m_notAPicture;
};

void ImageStripsTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QImage opaque(40, 3, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    opaque.setPixel(0, 0, qRgb(255, 0, 0));
    opaque.setPixel(17, 1, qRgb(0, 0, 255));
    opaque.setPixel(35, 2, qRgb(0, 255, 0));
    m_opaqueStrip = m_dir.filePath("opaque.png");
    QVERIFY(opaque.save(m_opaqueStrip));

    m_notAPicture = m_dir.filePath("text.png");
    QFile text(m_notAPicture);
    QVERIFY(text.open(QIODevice::WriteOnly));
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

QTEST_MAIN(ImageStripsTest)
#include "ImageStripsTest.moc"

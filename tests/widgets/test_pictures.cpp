// The pictures the window draws in code: sizes, masks, colours, and the installed icon.
#include <QSet>
#include <QtTest>

#include "widgets/pictures.h"

namespace pictures = tessaril::pictures;

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void pictureSizes();
    void tabIconsMaskTheGreen();
    void itemsBackgroundColours();
    void installedIconIsTheWindowIcon();
};

// Checks the fixed pixel sizes of every drawn picture, and that the About icon offers 16 and 32
// pixel sizes.
void TestPictures::pictureSizes()
{
    QCOMPARE(pictures::WindowIcon().size(), QSize(48, 48));
    QCOMPARE(pictures::ItemsBackground().size(), QSize(257, 185));
    QCOMPARE(pictures::PointingHand().size(), QSize(16, 16));
    for (int i = 1; i <= 19; ++i)
        QCOMPARE(pictures::TabIcon(i).size(), QSize(16, 16));
    const QList<QSize> about = pictures::AboutIcon().availableSizes();
    QVERIFY(about.contains(QSize(32, 32)));
    QVERIFY(about.contains(QSize(16, 16)));
    // The About icon keeps to the classic 16 colours.
    const QSet<QRgb> classic = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    // Every size offered is rendered. Fully transparent pixels are skipped, any partial alpha
    // fails the 255 check, and all other pixels must be in classic.
    for (const QSize size : about) {
        const QImage image = pictures::AboutIcon().pixmap(size).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 0)
                    continue;
                QCOMPARE(c.alpha(), 255);
                QVERIFY2(classic.contains(c.rgb()),
                         qPrintable(QString("%1 at %2,%3").arg(c.name()).arg(x).arg(y)));
            }
    }
}

void TestPictures::tabIconsMaskTheGreen()
{
    QList<QImage> portraits;
    for (int i = 1; i <= 19; ++i) {
        // ARGB32 lets qAlpha and pixel() read a known format.
        const QImage image = pictures::TabIcon(i).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0, clear = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) == 0) {
                    ++clear;
                    continue;
                }
                ++opaque;
                // With its alpha dropped, no visible pixel may be pure green.
                QVERIFY2(qRgb(qRed(p), qGreen(p), qBlue(p)) != qRgb(0, 255, 0),
                         qPrintable(QString("image %1 shows green at %2,%3").arg(i).arg(x).arg(y)));
            }
        // Each of the 19 icons needs at least one clear and one visible pixel, and a clear top
        // left corner.
        QVERIFY2(clear > 0 && opaque > 0, qPrintable(QString("image %1").arg(i)));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // Only icons 1 to 15 are collected for the distinctness check.
        if (i <= 15)
            portraits << image;
    }
    // Each pair is compared once. a + 1 and b + 1 name the icons in the message.
    for (int a = 0; a < portraits.size(); ++a)
        for (int b = a + 1; b < portraits.size(); ++b)
            QVERIFY2(portraits[a] != portraits[b], qPrintable(QString("%1 = %2").arg(a + 1).arg(b + 1)));
    // Icons 17 and 19 must be identical.
    QCOMPARE(pictures::TabIcon(17).toImage(), pictures::TabIcon(19).toImage());
}

void TestPictures::itemsBackgroundColours()
{
    // Fixed points of the panel are probed for its dark and title colours.
    const QImage panel = pictures::ItemsBackground().toImage();
    const QColor dark(48, 64, 144), title(96, 112, 192);
    // Under the option buttons and captions the window's controls are placed on.
    QCOMPARE(panel.pixelColor(40, 44), dark);    // beside optItems(5)
    QCOMPARE(panel.pixelColor(200, 170), dark);  // lower right of the list
    QCOMPARE(panel.pixelColor(128, 100), dark);
    QCOMPARE(panel.pixelColor(72, 14), title);   // under optItems(6)
    QCOMPARE(panel.pixelColor(180, 12), title);  // under "Clear out Item List"
    QCOMPARE(panel.pixelColor(235, 12), title);  // under the decorative label
    // The "Item" box holds its word in white.
    bool white = false;
    // Any white pixel in x 4 to 52, y 2 to 22 passes. The || keeps white true once it is set.
    for (int y = 2; y <= 22; ++y)
        for (int x = 4; x <= 52; ++x)
            white = white || panel.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(white);

    // The hand's opposite corners must be dark, and at least 20 of its 256 pixels white.
    const QImage hand = pictures::PointingHand().toImage();
    QCOMPARE(hand.pixelColor(0, 0), dark);
    QCOMPARE(hand.pixelColor(15, 15), dark);
    int whitePixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            whitePixels += hand.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(whitePixels >= 20);
}

void TestPictures::installedIconIsTheWindowIcon()
{
    // The path is searched for relative to the test's directories, and an empty path means the
    // file was not found.
    const QString path = QFINDTESTDATA("../../shell/install/tessaril-editor-48.png");
    QVERIFY(!path.isEmpty());
    const QImage installed(path);
    // Both sides are converted to ARGB32, so only the pixels decide the comparison.
    QCOMPARE(installed.convertToFormat(QImage::Format_ARGB32),
             pictures::WindowIcon().toImage().convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"

// The program's icon: one 16-pixel drawing, shown at every size by whole-pixel blocks in the
// window. The installed files are that drawing at the small sizes and, at the large ones, the
// vector drawing of the same motif.
#include <QtTest>

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cstdlib>

#include "harness/editor_window.h"
#include "shell/frm_about.h"
#include "tools/icon_files.h"
#include "widgets/pictures.h"

using namespace tessaril;

namespace {

QImage argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString committedIcon(int size)
{
    return QFINDTESTDATA("../../shell/install/" + icon_files::FileName(size));
}

QString vectorDrawing()
{
    return QFINDTESTDATA("../../shell/install/tessaril-editor.svg");
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// The mean of channelDistance over two images of one size, premultiplied so that clear pixels
// of any colour are alike.
double meanDistance(const QImage& a, const QImage& b)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x)
            sum += channelDistance(pa.pixel(x, y), pb.pixel(x, y));
    return sum / (pa.width() * pa.height());
}

}  // namespace

class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void everySizeIsTheDrawingInWholePixels_data();
    void everySizeIsTheDrawingInWholePixels();
    void committedFilesAreTheDrawings_data();
    void committedFilesAreTheDrawings();
    void largeFilesAreNoWholePixelScaling();
    void vectorsShowTheDrawingsMotif();
    void windowIconCarriesEverySize();
};

void ProgramIconTest::everySizeIsTheDrawingInWholePixels_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("scale");   // pixels per drawing pixel
    QTest::addColumn<int>("margin");  // clear pixels round the drawing
    QTest::newRow("16: the drawing itself") << 16 << 1 << 0;
    QTest::newRow("24: the drawing at 1 in a clear margin of 4") << 24 << 1 << 4;
    QTest::newRow("32") << 32 << 2 << 0;
    QTest::newRow("48: the window's own size") << 48 << 3 << 0;
    QTest::newRow("64") << 64 << 4 << 0;
    QTest::newRow("128") << 128 << 8 << 0;
    QTest::newRow("256") << 256 << 16 << 0;
}

void ProgramIconTest::everySizeIsTheDrawingInWholePixels()
{
    QFETCH(int, size);
    QFETCH(int, scale);
    QFETCH(int, margin);
    const QImage drawing = argb(pictures::ProgramIcon(16));
    const QImage icon = argb(pictures::ProgramIcon(size));
    QCOMPARE(icon.size(), QSize(size, size));

    int opaque = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            const int dx = (x - margin) / scale, dy = (y - margin) / scale;
            const bool inside = x >= margin && y >= margin && dx < 16 && dy < 16;
            const QRgb expected = inside ? drawing.pixel(dx, dy) : qRgba(0, 0, 0, 0);
            if (qAlpha(expected) == 0 && qAlpha(pixel) == 0)
                continue;
            QVERIFY2(pixel == expected, qPrintable(QString("%1 at %2,%3, expected %4")
                                                       .arg(pixel, 8, 16)
                                                       .arg(x)
                                                       .arg(y)
                                                       .arg(expected, 8, 16)));
            ++opaque;
        }
    // Crisp: every pixel of the drawing is fully clear or fully opaque, and it fills its square.
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int alpha = qAlpha(drawing.pixel(x, y));
            QVERIFY(alpha == 0 || alpha == 255);
            drawn += alpha == 255;
        }
    QCOMPARE(opaque, drawn * scale * scale);
    QVERIFY(drawn > 200);
}

void ProgramIconTest::committedFilesAreTheDrawings_data()
{
    QTest::addColumn<int>("size");
    for (const int size : pictures::ProgramIconSizes)
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void ProgramIconTest::committedFilesAreTheDrawings()
{
    // After a change of either drawing: cmake --build <build folder> --target update_icons
    QFETCH(int, size);
    const QString path = committedIcon(size);
    QVERIFY2(!path.isEmpty(), qPrintable(QString("no committed icon of size %1").arg(size)));
    const QImage committed = argb(QImage(path));
    const QImage drawn = argb(icon_files::Icon(vectorDrawing(), size));
    QCOMPARE(committed.size(), QSize(size, size));
    QCOMPARE(drawn.size(), QSize(size, size));
    if (size <= icon_files::LargestPixelSize) {
        QCOMPARE(committed, argb(pictures::ProgramIcon(size)));
        return;
    }
    // Another version of Qt may smooth an edge a step differently.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            QVERIFY2(channelDistance(committed.pixel(x, y), drawn.pixel(x, y)) <= 2,
                     qPrintable(QString("%1 at %2,%3, the vectors give %4")
                                    .arg(committed.pixel(x, y), 8, 16)
                                    .arg(x)
                                    .arg(y)
                                    .arg(drawn.pixel(x, y), 8, 16)));
}

void ProgramIconTest::largeFilesAreNoWholePixelScaling()
{
    // Scaled by whole pixels, the drawing would fill each block of scale x scale pixels with one
    // colour; the vectors' edges and shading cross most blocks.
    int largeSizes = 0;
    for (const int size : pictures::ProgramIconSizes) {
        if (size <= icon_files::LargestPixelSize)
            continue;
        ++largeSizes;
        const QImage icon = argb(QImage(committedIcon(size)));
        const int scale = size / 16;
        int mixed = 0;
        for (int by = 0; by < 16; ++by)
            for (int bx = 0; bx < 16; ++bx) {
                bool oneColour = true;
                for (int y = by * scale; y < (by + 1) * scale; ++y)
                    for (int x = bx * scale; x < (bx + 1) * scale; ++x)
                        oneColour = oneColour && icon.pixel(x, y) == icon.pixel(bx * scale, by * scale);
                mixed += !oneColour;
            }
        QVERIFY2(mixed > 128, qPrintable(QString("%1 of 256 blocks mixed at %2").arg(mixed).arg(size)));
    }
    QVERIFY(largeSizes > 0);
}

void ProgramIconTest::vectorsShowTheDrawingsMotif()
{
    // Rendered at 16 pixels the vectors come close to the pixel drawing; the same measure keeps
    // a mirror image of them, and another picture, beyond the bound.
    const QImage drawing = pictures::ProgramIcon(16);
    const QImage vectors = icon_files::RenderVectors(vectorDrawing(), 16);
    QVERIFY2(!vectors.isNull(), "the vector drawing does not load");
    const double bound = 45;
    const double sameMotif = meanDistance(vectors, drawing);
    QVERIFY2(sameMotif < bound, qPrintable(QString::number(sameMotif)));
    QVERIFY(meanDistance(vectors.mirrored(true, false), drawing) > bound);
    QVERIFY(meanDistance(pictures::AboutIcon().pixmap(16).toImage(), drawing) > bound);
}

void ProgramIconTest::windowIconCarriesEverySize()
{
    testing::EditorWindow w;
    // The sizes beyond 48 follow once the window stands.
    QTRY_COMPARE(w.frm.windowIcon().availableSizes().size(),
                 qsizetype(std::size(pictures::ProgramIconSizes)));
    const QIcon icon = w.frm.windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : pictures::ProgramIconSizes) {
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        QCOMPARE(argb(icon.pixmap(QSize(size, size)).toImage()), argb(pictures::ProgramIcon(size)));
    }
    // The About window shows the same icon at its natural size.
    const frmAbout about(&w.frm);
    const auto* imgAbout = about.findChild<QLabel*>(QStringLiteral("imgAbout"));
    QVERIFY(imgAbout);
    QCOMPARE(argb(imgAbout->pixmap().toImage()), argb(pictures::ProgramIcon(48)));
}

QTEST_MAIN(ProgramIconTest)
#include "test_program_icon.moc"

// The program's icon: one 16-pixel drawing, shown at every size by whole-pixel blocks, the same
// in the window and in the installed files.
#include <QtTest>

#include <QIcon>
#include <QImage>

#include "harness/editor_window.h"
#include "widgets/pictures.h"

using namespace tessaril;

namespace {

QImage argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString committedIcon(int size)
{
    const QString name = size == 48 ? QStringLiteral("tessaril-editor.png")
                                    : QStringLiteral("tessaril-editor-%1.png").arg(size);
    return QFINDTESTDATA("../../shell/install/" + name);
}

}  // namespace

class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void everySizeIsTheDrawingInWholePixels_data();
    void everySizeIsTheDrawingInWholePixels();
    void committedFilesAreTheDrawing_data();
    void committedFilesAreTheDrawing();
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

void ProgramIconTest::committedFilesAreTheDrawing_data()
{
    QTest::addColumn<int>("size");
    for (const int size : pictures::ProgramIconSizes)
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void ProgramIconTest::committedFilesAreTheDrawing()
{
    // After a change of the drawing: cmake --build <build folder> --target update_icons
    QFETCH(int, size);
    const QString path = committedIcon(size);
    QVERIFY2(!path.isEmpty(), qPrintable(QString("no committed icon of size %1").arg(size)));
    QCOMPARE(argb(QImage(path)), argb(pictures::ProgramIcon(size)));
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
    QCOMPARE(argb(pictures::WindowIcon().toImage()), argb(pictures::ProgramIcon(48)));
}

QTEST_MAIN(ProgramIconTest)
#include "test_program_icon.moc"

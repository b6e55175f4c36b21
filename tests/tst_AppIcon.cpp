#include "AppIcon.h"

#include <QImage>
#include <QPixmap>
#include <QtTest>

// The icon of the window and the tray is the one the hicolor theme gets, in every size up to 64
// pixels; the window manager gets each size the window's icon holds, and larger ones come from the
// theme.
class TestAppIcon : public QObject
{
    Q_OBJECT
private slots:
    void everySizeOfTheTheme_data();
    void everySizeOfTheTheme();
};

void TestAppIcon::everySizeOfTheTheme_data()
{
    QTest::addColumn<int>("side");
    for (const int side : {16, 22, 24, 32, 48, 64})
        QTest::addRow("%dx%d", side, side) << side;
}

void TestAppIcon::everySizeOfTheTheme()
{
    QFETCH(int, side);
    const QIcon icon = AppIcon();
    QVERIFY(icon.availableSizes().contains(QSize(side, side)));
    const QImage shown =
        icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage themed =
        QImage(QStringLiteral(ORVANE_ICONS "/hicolor/%1x%1/apps/net.orvane.Tallivue.png").arg(side))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!themed.isNull());
    QCOMPARE(shown, themed);
    QCOMPARE(icon.availableSizes().size(), 6);
}

QTEST_MAIN(TestAppIcon)
#include "tst_AppIcon.moc"

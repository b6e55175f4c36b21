/*
 * Checks how RoutePage sorts a browser address into the new portal, the old portal or a connection
 * error, and that the built-in portal addresses fit those routes. An address carrying the new
 * portal's label goes to the new portal. A lower-case "res:" anywhere, or a Chromium error page,
 * counts as a connection error and wins over the label. Everything else, blank pages and
 * upper-case spellings included, falls to the old portal.
 */
#include "PageDispatch.h"
#include "PortalAddresses.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrl>

Q_DECLARE_METATYPE(TPageRoute)

class TestPageDispatch : public QObject
{
    Q_OBJECT
private slots:
    void routes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<TPageRoute>("route");
        const QString root = PortalAddresses::NewPortalRoot;
        QTest::newRow("new portal root") << root << TPageRoute::NewPortal;
        QTest::newRow("new portal step") << root + "UserAuthenticationController" << TPageRoute::NewPortal;
        // The label is matched in its own letter case, so the upper-cased root no longer counts as
        // the new portal.
        QTest::newRow("label in other case") << root.toUpper() << TPageRoute::OldPortal;
        QTest::newRow("old portal") << "http://192.0.2.11/webLogin.jsp" << TPageRoute::OldPortal;
        QTest::newRow("blank page") << "about:blank" << TPageRoute::OldPortal;
        QTest::newRow("built-in page") << "res://ieframe.dll/dnserror.htm" << TPageRoute::ConnectionError;
        QTest::newRow("res: wins over label") << root + "?x=res:" << TPageRoute::ConnectionError;
        QTest::newRow("chromium error page")
            << "chrome-error://chromewebdata/" << TPageRoute::ConnectionError;
        // Only the lower-case "res:" marks a built-in page; "RES:" routes like any old portal
        // address.
        QTest::newRow("res in capitals") << "http://192.0.2.11/RES:x" << TPageRoute::OldPortal;
    }
    void routes()
    {
        QFETCH(QString, url);
        QFETCH(TPageRoute, route);
        QCOMPARE(RoutePage(url, PortalAddresses::NewPortalLabel), route);
    }

    // The new root must be absolute, end in '/' and have a host starting with the label; each of
    // the six old addresses must lack the label and have a host made of four dotted groups of one
    // to three digits.
    void builtInAddressesFitTheirRoles()
    {
        const QString root = PortalAddresses::NewPortalRoot;
        QVERIFY(root.endsWith('/'));
        QVERIFY(QUrl(root).isValid() && !QUrl(root).isRelative());
        QVERIFY(QUrl(root).host().startsWith(PortalAddresses::NewPortalLabel));
        QCOMPARE(PortalAddresses::OldPortalAddresses.size(), 6);
        for (const QString& old : PortalAddresses::OldPortalAddresses) {
            QVERIFY2(!old.contains(PortalAddresses::NewPortalLabel), qPrintable(old));
            const QRegularExpression ipv4(
                QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
            QVERIFY2(ipv4.match(QUrl(old).host()).hasMatch(), qPrintable(old));
        }
    }
};

QTEST_GUILESS_MAIN(TestPageDispatch)
#include "tst_PageDispatch.moc"

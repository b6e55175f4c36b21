#pragma once

#include <QString>
#include <QStringList>

// Built-in portal settings of the program.
namespace PortalAddresses {

// The first label of the new portal's host name: a completed page whose address holds it belongs to
// the new portal. No old portal address holds it (those are IPv4 addresses).
inline const QString NewPortalLabel = QStringLiteral("selfcare");
// The new portal's root address: absolute, ends in "/", host name begins with NewPortalLabel.
inline const QString NewPortalRoot = QStringLiteral("https://selfcare.orvane.example/");

// The browser introduces itself to the portals as the browser they were made for.
inline const QString PortalUserAgent =
    QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727)");

// The regional old portals, reached by IPv4 address.
inline const QStringList OldPortalAddresses = {
    QStringLiteral("http://192.0.2.11/"),    QStringLiteral("http://192.0.2.12/"),
    QStringLiteral("http://198.51.100.21/"), QStringLiteral("http://198.51.100.22/"),
    QStringLiteral("http://203.0.113.31/"),  QStringLiteral("http://203.0.113.32/"),
};

// The designed list of the portal address box: the new portal's root in force first, then the old
// portals.
inline QStringList DesignedAddressList(const QString& newPortalRoot)
{
    return QStringList{newPortalRoot} + OldPortalAddresses;
}

} // namespace PortalAddresses

#pragma once

#include "Browser.h"

#include <QObject>

// The plugin's entry point: the program loads it on first use and asks it for browsers.
class TWebBrowserFactory : public QObject, public IBrowserFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvaneBrowserFactory_iid)
    Q_INTERFACES(IBrowserFactory)
public:
    IBrowser* CreateBrowser(const TBrowserOptions& options, QObject* parent) override;
};

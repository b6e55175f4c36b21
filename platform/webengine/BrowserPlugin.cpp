/*
 * Creates a new TWebBrowser for each request, parented to the caller's object.
 */
#include "BrowserPlugin.h"

#include "WebBrowser.h"

IBrowser* TWebBrowserFactory::CreateBrowser(const TBrowserOptions& options, QObject* parent)
{
    return new TWebBrowser(options, parent);
}

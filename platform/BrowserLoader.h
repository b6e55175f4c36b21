#pragma once

#include "Browser.h"

#include <QString>

class QObject;

// The embedded browser is a plugin (orvane-browser.so) loaded on first use, so that the program links no
// QtWebEngine and stays small while it waits in the tray.

// Sets what the engine needs from the environment before the application starts it (as root,
// Chromium runs only without its sandbox). Call it before creating the QApplication.
void PrepareApplicationForBrowser();

// Keeps the engine's start-up report off the terminal; `offScreen`: the run shows nothing, so it
// needs no display and no GPU. Settings already in the environment stay. Call it before creating the
// QApplication.
void PrepareQuietEnvironment(bool offScreen);

// Loads the plugin on the first call and makes a new browser owned by `parent`. Looks for the plugin at
// $ORVANE_BROWSER_PLUGIN (the file or its folder) if set, else in the installed program's private
// library folder (lib/<multiarch>/orvane-tallivue beside the executable's bin/), beside the executable,
// and for a program that runs from the build tree, in the build tree.
// Returns nullptr and puts the reason into `error` (when given) if there is no usable plugin.
IBrowser* LoadBrowser(const TBrowserOptions& options, QObject* parent, QString* error = nullptr);

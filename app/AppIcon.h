#pragma once

#include <QIcon>

// The program's own icon (desktop/icons), for the window and the tray: every size of the hicolor theme's
// PNG files, built into the program so that it shows before, or without, an installation.
QIcon AppIcon();

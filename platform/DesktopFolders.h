#pragma once

#include <QString>

// The desktop's per-user folders, by the XDG base-directory rules.
namespace DesktopFolders {

// $XDG_CONFIG_HOME when it is an absolute path (the rules ignore a relative one), else ~/.config.
QString ConfigHome();

} // namespace DesktopFolders

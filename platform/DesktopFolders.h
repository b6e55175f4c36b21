#pragma once

#include <QString>

// The desktop's per-user folders, by the XDG base-directory rules.
namespace DesktopFolders {

// $XDG_CONFIG_HOME when it is an absolute path (the rules ignore a relative one), else ~/.config.
QString ConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString DataHome();

// A folder for this user's sockets and locks that only this user can enter: $XDG_RUNTIME_DIR when it
// is a folder of ours with mode 0700, else one made for the purpose in the temporary folder (saying so
// on standard error, once). Empty when none can be had.
QString RuntimeFolder();

} // namespace DesktopFolders

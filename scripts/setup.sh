# Shared by scripts/run and scripts/test: installs the Debian packages the
# project needs, then configures and builds into build/.
# Sourced, not run; expects ROOT to be the repository's top folder.

ORVANE_PACKAGES=(
    cmake ninja-build g++ clang-format pkg-config libx11-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev qtkeychain-qt6-dev libsecret-1-0
    qt6-charts-dev libqt6sql6-sqlite
    xvfb xauth dbus python3-dbusmock gnome-keyring fonts-dejavu-core
    desktop-file-utils appstream groff-base
)

orvane_install_packages() {
    local missing=() pkg
    for pkg in "${ORVANE_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# orvane_build [extra cmake arguments...]
# Builds into $ORVANE_BUILD_DIR, build/ unless set.
orvane_build() {
    local dir=${ORVANE_BUILD_DIR:-$ROOT/build}
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

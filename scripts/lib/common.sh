# Shared by scripts/run-clock and scripts/run-tests: the Debian packages each needs, installed
# only when missing.

# To build the clock.
# Qt's X11 platform plugin is only a recommendation of Qt's libraries, so it is named here.
BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins libxcb1-dev libxcb-sync-dev fonts-dejavu-core)
# To build the tests as well: Qt's SVG module, for the artwork generator and its test of the
# scalable icon (the tests' build configures the generator, so this comes before that build), and
# XFixes for XCB, with which the tests' desk driver reads the cursor a window manager shows.
TEST_BUILD_PACKAGES=(qt6-svg-dev libxcb-xfixes0-dev)
# To show it on a virtual display and take a screenshot when there is no real one.
VIRTUAL_DISPLAY_PACKAGES=(xvfb xauth openbox x11-utils imagemagick)
# For the tests: the above, a fixed wall clock, and tools that drive windows as a user does.
TEST_PACKAGES=(xdotool wmctrl faketime libfaketime x11-apps tzdata valgrind clang-format git
    # xrdb, to give a display the resolution a desktop's settings write into its resources.
    x11-xserver-utils
    # What the packaging tests check the installed files and the Debian package with.
    desktop-file-utils appstream lintian dpkg-dev man-db binutils
    # A Wayland session with XWayland, and Qt's Wayland plugin that the clock must not pick there.
    weston xwayland qt6-wayland
    # The window managers of the desktops the real-window tests run under: GNOME (on X11 and on
    # Wayland), KDE (on X11 and on Wayland) with its default frame, Xfce, MATE with the settings
    # schemas it needs, fluxbox, IceWM, i3 and sway (tiling, on Wayland; xhost, above, lets root's
    # clients into its XWayland), and the session bus GNOME's and KDE's run in.
    mutter kwin-x11 kwin-wayland kwin-style-breeze xfwm4 marco mate-settings-daemon-common fluxbox
    icewm i3-wm sway dbus-daemon dbus-bin)
# The fonts of a Debian desktop, for the weekday in other scripts (tests/system/fonts-noto.conf).
TEST_PACKAGES+=(fonts-noto-core fonts-noto-cjk)
# The accessibility bus and a screen reader's client library, for tests/access/, and the screen
# reader of Debian's desktops with the speech service it speaks through.
TEST_PACKAGES+=(at-spi2-core python3-pyatspi orca speech-dispatcher)
# Python's GLib bindings, by which tests/system/remotedesktop.py moves the pointer of a headless
# mutter session (python3-pyatspi brings them too).
TEST_PACKAGES+=(python3-gi)

REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

say() { printf '==> %s\n' "$*" >&2; }

# ensure_packages PACKAGE...: installs those not yet installed, updating the package lists first.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) == ii* ]] ||
            missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || { say "need root or sudo to install: ${missing[*]}"; exit 1; }
        sudo=(sudo)
    fi
    say "installing ${missing[*]}"
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

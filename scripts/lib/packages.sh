# Sourced by the setup scripts. ensure_packages NAME PACKAGE...: installs the
# Debian packages of the list that are missing (with sudo when not root) and
# says so under NAME; does nothing slow when all are there.
ensure_packages() {
    local name="$1"
    shift
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "$name: all packages present"
        return 0
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "$name: installing ${missing[*]}"
    # Another apt at work (an unattended upgrade, a second job) holds the
    # package lock: wait for it, up to ten minutes, instead of failing.
    local wait_for_lock=(-o DPkg::Lock::Timeout=600)
    $sudo apt-get "${wait_for_lock[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    echo "$name: packages installed"
}

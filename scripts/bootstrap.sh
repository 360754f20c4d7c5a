#!/usr/bin/env bash
# Installs the Debian packages that Orvane needs and that are missing, and generates the one locale
# with a decimal comma that the number formatting's tests write in; silent when all are there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)

missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done <"$here/packages.txt"
if [[ ${#missing[@]} -ne 0 ]]; then
    echo "bootstrap: installing ${missing[*]}"
    # sudo clears the environment, so the front end is set on the command itself: without it, a
    # package that asks a question would wait for an answer.
    apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
    "${apt[@]}" update -qq >/dev/null
    "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian generates only the locales that /etc/locale.gen lists; locale -a writes this one de_DE.utf8.
comma_locale="de_DE.UTF-8 UTF-8"
if ! locale -a 2>/dev/null | grep -x 'de_DE\.utf8' >/dev/null; then
    echo "bootstrap: generating the locale ${comma_locale%% *}"
    if grep -q "^# *$comma_locale\$" /etc/locale.gen 2>/dev/null; then
        "${sudo[@]}" sed -i "s/^# *$comma_locale\$/$comma_locale/" /etc/locale.gen
    elif ! grep -q "^$comma_locale\$" /etc/locale.gen 2>/dev/null; then
        echo "$comma_locale" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${sudo[@]}" locale-gen >/dev/null
fi

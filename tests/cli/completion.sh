#!/usr/bin/env bash
# The bash completion offers what zuno-cli's own help lists, and the zsh one
# parses.  Usage: completion.sh ZUNO_CLI BASH_COMPLETION ZSH_COMPLETION
set -uo pipefail
cli=$1
source "$2"

failures=0
# expect "WORDS TYPED" "a completion that must be offered"...
expect() {
    local typed=$1
    shift
    read -r -a COMP_WORDS <<<"$typed"
    [[ $typed == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_WORDS[0]=$cli
    COMPREPLY=()
    _zuno_cli
    local want
    for want in "$@"; do
        if [[ " ${COMPREPLY[*]} " != *" $want "* ]]; then
            echo "FAIL: '$typed' should offer '$want', offered: ${COMPREPLY[*]}"
            failures=$((failures + 1))
        fi
    done
}
refuse() {
    local typed=$1 unwanted=$2
    read -r -a COMP_WORDS <<<"$typed"
    [[ $typed == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_WORDS[0]=$cli
    COMPREPLY=()
    _zuno_cli
    if [[ " ${COMPREPLY[*]} " == *" $unwanted "* ]]; then
        echo "FAIL: '$typed' should not offer '$unwanted'"
        failures=$((failures + 1))
    fi
}

# Every command of the help text is offered.
mapfile -t commands < <("$cli" --help | awk '/^commands:/ { on = 1; next } on && /^$/ { exit }
    on && /^  [a-z]/ { print $1 }')
[[ ${#commands[@]} -gt 20 ]] || { echo "FAIL: only ${#commands[@]} commands in the help"; failures=1; }
expect "zuno-cli " "${commands[@]}"
expect "zuno-cli --demo --json " detect bracket timelapse
expect "zuno-cli br" bracket
refuse "zuno-cli br" detect
expect "zuno-cli --" --box --demo --json --verbose --help --version
expect "zuno-cli bracket " aperture shutter iso exposure
expect "zuno-cli --demo bracket iso --" --step --shots --start --download
expect "zuno-cli album --type " all jpg raw video
expect "zuno-cli album --order " ascend descend
expect "zuno-cli --demo=n" --demo=nikon --demo=nikon-d90
refuse "zuno-cli --demo=n" --demo=canon
expect "zuno-cli timelapse " add status cancel
expect "zuno-cli timelapse add --" --delay --frames --interval --wait
expect "zuno-cli focus " near far
expect "zuno-cli capture --" --download --force --session --name --hook --hook-limit
expect "zuno-cli download x --" --session --name --hook --hook-limit
expect "zuno-cli session " show set
expect "zuno-cli download x --hook ech" echo
expect "zuno-cli session set Studio --" --folder --name --creator --copyright --caption --keywords
expect "zuno-cli sync -" -o --all --session --name --hook --hook-limit

if command -v zsh >/dev/null 2>&1; then
    zsh -n "$3" || { echo "FAIL: the zsh completion does not parse"; failures=$((failures + 1)); }
fi

[[ $failures -eq 0 ]] && echo "completion: all offered"
exit $((failures > 0))

# bash completion for zuno-cli
#
# The words come from `zuno-cli --help` itself, so the completion follows the
# program it belongs to: the commands, each command's options, the choices a
# usage line spells as a|b|c after a word, and the --demo personalities.

_zuno_cli_help() {
    "${_zuno_cli_program:-zuno-cli}" --help 2>/dev/null
}

# Every command, one a line.
_zuno_cli_commands() {
    _zuno_cli_help | awk '/^commands:/ { on = 1; next } on && /^$/ { exit }
        on && /^  [a-z]/ { print $1 }'
}

# The usage text of one command: its line and the lines that continue it.
_zuno_cli_block() {
    _zuno_cli_help | awk -v cmd="$1" '/^commands:/ { on = 1; next } on && /^$/ { exit }
        on && /^  [a-z]/ { inside = ($1 == cmd) } on && inside { print }'
}

# The choices spelled "WORD a|b|c" in a command's usage (WORD is the command
# itself for its first argument).
_zuno_cli_choices() {
    local block=$1 word=$2
    printf '%s\n' "$block" | tr -s ' []' '\n' | awk -v w="$word" '
        NF == 0 { next }
        { n++ }
        prev == w && /\|/ { k = split($0, parts, "|"); for (i = 1; i <= k; i++) if (parts[i] != "") print parts[i] }
        # "timelapse add ... | status | cancel": sub-commands as alternatives
        n == 2 && prev == w && /^[a-z]+$/ { print }
        prev == "|" && w == first && /^[a-z]+$/ { print }
        n == 1 { first = $0 }
        { prev = $0 }'
}

_zuno_cli_personalities() {
    _zuno_cli_help | sed -n 's/.*(personalities: \([^)]*\)).*/\1/p' | tr -d ',' | tr ' ' '\n'
}

_zuno_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local _zuno_cli_program=${COMP_WORDS[0]}
    COMPREPLY=()

    if [[ $cur == --demo=* ]]; then
        local p
        for p in $(_zuno_cli_personalities); do
            [[ --demo=$p == "$cur"* ]] && COMPREPLY+=("--demo=$p")
        done
        return
    fi

    # The command is the first word that is neither a global option nor the
    # value of --box.
    local i command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        --box) ((i++)) ;;
        -*) ;;
        *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $prev == --box ]]; then
            return
        fi
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--box --demo --demo= --json --verbose --help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$(_zuno_cli_commands)" -- "$cur"))
        fi
        return
    fi

    local block
    block=$(_zuno_cli_block "$command")
    local choices
    choices=$(_zuno_cli_choices "$block" "$prev")
    if [[ -n $choices ]]; then
        COMPREPLY=($(compgen -W "$choices" -- "$cur"))
        return
    fi
    case $prev in
    -o | --download | --folder | DIR)
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    --hook)
        COMPREPLY=($(compgen -c -- "$cur"))
        return
        ;;
    --image | --md5)
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        local options
        options=$(printf '%s\n' "$block" | grep -o -- '-\{1,2\}[a-z][a-z-]*' | sort -u)
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
    exif | preset)
        COMPREPLY=($(compgen -f -- "$cur"))
        ;;
    esac
}

complete -F _zuno_cli zuno-cli

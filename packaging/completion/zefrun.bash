# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion of the console tools, installed once under each one's name, as the
# shell's completion loader looks for it:
# - zefrun-cli: its actions, each action's options and what their values take, read from
#   the program's own table ("zefrun-cli --complete-options"), and the saved sites, read
#   with "zefrun-cli list" itself, so they are the sites any run of it sees, matched
#   without regard to case as the store matches them;
# - zefrun-reg: its commands and their switches, from the program's own table
#   ("zefrun-reg --complete-options"), and key paths under the program's key, read from
#   the store with "zefrun-reg query".

# A word as the shell will hand it on: quotes and backslash escapes taken away.
_zefrun_dequote() {
    local word=$1 plain= i
    case $word in
    \'* | \"*) word=${word:1} ;;
    *)
        for ((i = 0; i < ${#word}; i++)); do
            [[ ${word:i:1} == \\ ]] && ((i++))
            plain+=${word:i:1}
        done
        word=$plain
        ;;
    esac
    printf '%s' "$word"
}

# The candidate written so the shell reads it back as it is, in the context of the
# word being completed: after its opening single or double quote, or bare with
# backslash escapes. Nothing in it is ever run: inside double quotes, $, `, " and \ are
# escaped too.
_zefrun_quoted() {
    local cur=$1 candidate=$2 quote="'\\''"
    case $cur in
    \'*) printf "'%s" "${candidate//\'/$quote}" ;;
    \"*)
        candidate=${candidate//\\/\\\\}
        candidate=${candidate//\$/\\\$}
        candidate=${candidate//\`/\\\`}
        printf '"%s' "${candidate//\"/\\\"}"
        ;;
    *) printf '%q' "$candidate" ;;
    esac
}

# Each candidate that begins with the word being completed (with -i, in any letter case),
# written so the shell reads it back as it is. A candidate with a line break in it is
# never offered: the shell would take it as the end of the command.
_zefrun_reply() {
    local fold=0 cur candidate prefix
    [[ $1 == -i ]] && fold=1 && shift
    cur=$1
    prefix=$(_zefrun_dequote "$cur")
    shift
    COMPREPLY=()
    for candidate; do
        [[ $candidate == *$'\n'* ]] && continue
        if ((fold)); then
            [[ ${candidate,,} == "${prefix,,}"* ]] || continue
        else
            [[ $candidate == "$prefix"* ]] || continue
        fi
        COMPREPLY+=("$(_zefrun_quoted "$cur" "$candidate")")
    done
}

_zefrun_cli_sites() {
    local program=$1 line name
    # The first column of list's lines; list reads no password, so it never asks for one.
    # A name holds no backslash: one in list's column is a control character it shows
    # escaped, and such a name is not offered.
    "$program" list </dev/null 2>/dev/null | while IFS= read -r line; do
        name=${line%%$'\t'*}
        [[ $name == *\\* ]] || printf '%s\n' "$name"
    done
}

# The sites of a list joined by commas (--sites A,B): the names already given stay, the
# last is completed, and a comma within a name is written "\,", as the option reads it.
_zefrun_cli_site_list() {
    local program=$1 cur=$2 plain given= i name
    local -a sites=() candidates=()
    plain=$(_zefrun_dequote "$cur")
    for ((i = 0; i < ${#plain}; i++)); do
        if [[ ${plain:i:1} == \\ ]]; then
            ((i++))
        elif [[ ${plain:i:1} == , ]]; then
            given=${plain:0:i+1}
        fi
    done
    mapfile -t sites < <(_zefrun_cli_sites "$program")
    for name in "${sites[@]}"; do
        candidates+=("$given${name//,/\\,}")
    done
    _zefrun_reply -i "$cur" "${candidates[@]}"
}

# zefrun-cli's options for ACTION ("run/", "site/add", ...), from the program itself: each
# line "OPTION<tab>VALUE".
_zefrun_cli_options() {
    local program=$1 action=$2 line
    "$program" --complete-options </dev/null 2>/dev/null | while IFS= read -r line; do
        [[ ${line%%$'\t'*} == "$action" ]] && printf '%s\n' "${line#*$'\t'}"
    done
}

# The value of option OPTION whose --help name is VALUE, completed.
_zefrun_cli_value() {
    local program=$1 value=$2 cur=$3
    case $value in
    A,B,...) _zefrun_cli_site_list "$program" "$cur" ;;
    FILE) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    *\|*)
        local -a choices
        IFS='|' read -ra choices <<<"$value"
        _zefrun_reply -i "$cur" "${choices[@]}"
        ;;
    *) COMPREPLY=() ;;
    esac
}

_zefrun_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]} i word action= sub= many= positional=0 line option=
    [[ -x $program ]] || program=zefrun-cli
    # What the options take: OPTION -> VALUE, from the program.
    local -A takes=()
    while IFS=$'\t' read -r _ word line; do
        [[ -n $line ]] && takes[$word]=$line
    done < <("$program" --complete-options </dev/null 2>/dev/null)
    # What the words before this one chose: the action, site's own action, how many
    # positional words came after it, and whether --all or --sites stands for SITE. The
    # shell cuts "--option=value" into three words, "=" the middle one.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == -* ]]; then
            [[ $word == --all || $word == --sites ]] && many=1
            if [[ -n ${takes[$word]} ]]; then
                [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
                ((i++))
            fi
        elif [[ -z $action ]]; then
            action=$word
        elif [[ $action == site && -z $sub ]]; then
            sub=$word
        else
            ((positional++))
        fi
    done

    # The value of an option: after it, or after its "=".
    if [[ $cur == = && -n ${takes[$prev]} ]]; then
        option=$prev cur=
    elif [[ $prev == = && -n ${takes[${COMP_WORDS[COMP_CWORD - 2]}]} ]]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ -n ${takes[$prev]} ]]; then
        option=$prev
    fi
    if [[ -n $option ]]; then
        _zefrun_cli_value "$program" "${takes[$option]}" "$cur"
        return
    fi

    local -a sites options=()
    if [[ $cur == -* ]]; then
        while IFS=$'\t' read -r word line; do
            options+=("$word")
        done < <(_zefrun_cli_options "$program" "$action/$sub")
        _zefrun_reply "$cur" "${options[@]}"
        return
    fi
    case $action/$sub in
    /) _zefrun_reply "$cur" list run site log ;;
    log/ | site/set | site/remove | site/show | run/)
        if [[ -z $many && $positional == 0 ]]; then
            mapfile -t sites < <(_zefrun_cli_sites "$program")
            _zefrun_reply -i "$cur" "${sites[@]}"
        fi
        ;;
    site/) _zefrun_reply "$cur" add set remove show ;;
    esac
}

complete -F _zefrun_cli zefrun-cli

# The program's key, the one key directly under HKEY_CURRENT_USER that is offered.
_zefrun_reg_program_key=Kolvenbra

# The keys one level below the typed path's parent, as paths in the typed path's form.
_zefrun_reg_keys() {
    local program=$1 cur=$2 path parent line
    path=$(_zefrun_dequote "$cur")
    compopt -o nospace 2>/dev/null
    if [[ $path != *\\* ]]; then
        _zefrun_reply -i "$cur" "HKCU\\$_zefrun_reg_program_key" "HKEY_CURRENT_USER\\$_zefrun_reg_program_key" \
            "$_zefrun_reg_program_key"
        return
    fi
    parent=${path%\\*}
    if [[ ${parent^^} == @(HKCU|HKEY_CURRENT_USER) ]]; then
        _zefrun_reply -i "$cur" "$parent\\$_zefrun_reg_program_key"
        return
    fi
    local -a keys=()
    # query lists the key, its values (indented), then each subkey's full path.
    while IFS= read -r line; do
        [[ $line == HKEY_CURRENT_USER\\* ]] && keys+=("$parent\\${line##*\\}")
    done < <("$program" query "$parent" </dev/null 2>/dev/null | tail -n +3)
    _zefrun_reply -i "$cur" "${keys[@]}"
}

_zefrun_reg() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]} command=${COMP_WORDS[1]} i positional=0 name option value
    [[ -x $program ]] || program=zefrun-reg
    # The commands, their switches and what each switch's value is, from the program:
    # COMMAND -> its switches; "COMMAND SWITCH" -> the value ("-" for none).
    local -a commands=() switches=()
    local -A takes=()
    while IFS=$'\t' read -r name option value; do
        [[ -n $name && " ${commands[*]} " != *" $name "* ]] && commands+=("$name")
        [[ -z $name && -n $option ]] && commands+=("$option")
        [[ -n $option ]] && takes[${name,,} ${option,,}]=$value
        [[ -n $option && ${name,,} == "${command,,}" ]] && switches+=("$option")
    done < <("$program" --complete-options </dev/null 2>/dev/null)
    if ((COMP_CWORD == 1)); then
        _zefrun_reply "$cur" "${commands[@]}"
        return
    fi
    for ((i = 2; i < COMP_CWORD; i++)); do
        value=${takes[${command,,} ${COMP_WORDS[i],,}]-}
        if [[ -n ${takes[${command,,} ${COMP_WORDS[i],,}]+set} ]]; then
            [[ $value != - ]] && ((i++))
        else
            ((positional++))
        fi
    done
    if [[ -n ${takes[${command,,} ${prev,,}]+set} ]]; then
        value=${takes[${command,,} ${prev,,}]}
        case $value in
        FILE) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
        *\|*)
            local -a choices
            IFS='|' read -ra choices <<<"$value"
            _zefrun_reply "$cur" "${choices[@]}"
            ;;
        -) ;;
        *) return ;;
        esac
        [[ $value != - ]] && return
    fi
    if [[ $cur == [/-]* && $cur != - ]]; then
        _zefrun_reply "$cur" "${switches[@]}"
        return
    fi
    case ${command,,}/$positional in
    query/0 | add/0 | delete/0 | export/0) _zefrun_reg_keys "$program" "$cur" ;;
    export/1 | import/0) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    protect/0) _zefrun_reply "$cur" keyring master ;;
    esac
}

complete -F _zefrun_reg zefrun-reg

# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion of the console tools, installed once under each one's name, as the
# shell's completion loader looks for it:
# - zefrun-cli: its actions, each action's options, and the saved sites, read with
#   "zefrun-cli list" itself, so they are the sites any run of it sees;
# - zefrun-reg: its commands, their switches, and key paths under the program's key,
#   read from the store with "zefrun-reg query".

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

# Each candidate that begins with the word being completed (with -i, in any letter case),
# written so the shell reads it back as it is: after the word's opening quote, or with
# backslash escapes.
_zefrun_reply() {
    local fold=0 cur candidate prefix
    [[ $1 == -i ]] && fold=1 && shift
    cur=$1
    prefix=$(_zefrun_dequote "$cur")
    shift
    COMPREPLY=()
    for candidate; do
        if ((fold)); then
            [[ ${candidate,,} == "${prefix,,}"* ]] || continue
        else
            [[ $candidate == "$prefix"* ]] || continue
        fi
        case $cur in
        \'* | \"*) COMPREPLY+=("${cur:0:1}$candidate") ;;
        *) COMPREPLY+=("$(printf '%q' "$candidate")") ;;
        esac
    done
}

_zefrun_cli_sites() {
    local program=$1 line
    # The first column of list's lines; list reads no password, so it never asks for one.
    "$program" list </dev/null 2>/dev/null | while IFS= read -r line; do
        printf '%s\n' "${line%%$'\t'*}"
    done
}

_zefrun_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]} i word action= sub= many= positional=0
    [[ -x $program ]] || program=zefrun-cli
    local with_value='--jobs|--sites|--timeout|--trust-fingerprint|--master-password-file|--host|--port|--user|--security|--password'
    # What the words before this one chose: the action, site's own action, how many
    # positional words came after it, and whether --all or --sites stands for SITE.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == -* ]]; then
            [[ $word == --all || $word == --sites* ]] && many=1
            [[ $word == @($with_value) ]] && ((i++))
        elif [[ -z $action ]]; then
            action=$word
        elif [[ $action == site && -z $sub ]]; then
            sub=$word
        else
            ((positional++))
        fi
    done

    local -a sites
    case $prev in
    --security)
        _zefrun_reply "$cur" none explicit implicit
        return
        ;;
    --sites)
        # A list joined by commas: the names already given stay, the last is completed.
        local given=${cur%,*} last=${cur##*,}
        [[ $cur == *,* ]] || given=
        mapfile -t sites < <(_zefrun_cli_sites "$program")
        _zefrun_reply "$last" "${sites[@]}"
        [[ -n $given ]] && COMPREPLY=("${COMPREPLY[@]/#/$given,}")
        return
        ;;
    --master-password-file)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --jobs | --timeout | --trust-fingerprint | --host | --port | --user | --password | --since | --until | --grep)
        return
        ;;
    esac

    local -a options=()
    case $action/$sub in
    /) options=(--help --version) ;;
    list/) options=(--json) ;;
    run/) options=(--all --sites --jobs --json --colour --color --no-colour --no-color --keep-going --timeout
        --trust-fingerprint --master-password-file --log --no-log --verbose -v) ;;
    site/add | site/set) options=(--host --port --user --security --password-stdin --master-password-file) ;;
    site/show) options=(--json) ;;
    log/) options=(--since --until --grep) ;;
    esac
    if [[ $cur == -* ]]; then
        _zefrun_reply "$cur" "${options[@]}"
        return
    fi
    case $action/$sub in
    /) _zefrun_reply "$cur" list run site log ;;
    log/)
        if [[ $positional == 0 ]]; then
            mapfile -t sites < <(_zefrun_cli_sites "$program")
            _zefrun_reply "$cur" "${sites[@]}"
        fi
        ;;
    run/)
        if [[ -z $many && $positional == 0 ]]; then
            mapfile -t sites < <(_zefrun_cli_sites "$program")
            _zefrun_reply "$cur" "${sites[@]}"
        fi
        ;;
    site/) _zefrun_reply "$cur" add set remove show ;;
    site/set | site/remove | site/show)
        if [[ $positional == 0 ]]; then
            mapfile -t sites < <(_zefrun_cli_sites "$program")
            _zefrun_reply "$cur" "${sites[@]}"
        fi
        ;;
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
    local program=${COMP_WORDS[0]} command=${COMP_WORDS[1]} i positional=0
    [[ -x $program ]] || program=zefrun-reg
    if ((COMP_CWORD == 1)); then
        _zefrun_reply "$cur" query add delete export import rekey protect unprotect --help --version
        return
    fi
    for ((i = 2; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i],,} in
        /v | /t | /d | --password-file | --master-password-file) ((i++)) ;;
        /* | -*) ;;
        *) ((positional++)) ;;
        esac
    done
    case ${prev,,} in
    /t)
        _zefrun_reply "$cur" REG_SZ REG_EXPAND_SZ REG_BINARY REG_DWORD REG_MULTI_SZ
        return
        ;;
    /v | /d) return ;;
    --password-file | --master-password-file)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    esac
    local -a switches=()
    case ${command,,} in
    add) switches=(/v /ve /t /d /f) ;;
    delete) switches=(/v /ve /f) ;;
    rekey) switches=(--master-password-file) ;;
    protect) switches=(--password-file --master-password-file) ;;
    unprotect) switches=(--yes --master-password-file) ;;
    esac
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

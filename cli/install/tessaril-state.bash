# bash completion of tessaril-state: its commands, options, files and the names of values.

_tessaril_state()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local command=${COMP_WORDS[1]}
    if [[ $COMP_CWORD -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'dump diff set copy --names --help' -- "$cur")
        return
    fi
    if [[ $cur == -* ]]; then
        case $command in
        set | copy) mapfile -t COMPREPLY < <(compgen -W '--no-backup --help' -- "$cur") ;;
        *) mapfile -t COMPREPLY < <(compgen -W '--help' -- "$cur") ;;
        esac
        return
    fi
    # The files come first: one for dump and set, two for diff and copy.
    local files=0 word
    for word in "${COMP_WORDS[@]:2:COMP_CWORD-2}"; do
        [[ $word != -* ]] && files=$((files + 1))
    done
    local wanted=1
    [[ $command == diff || $command == copy ]] && wanted=2
    if [[ $files -lt $wanted ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        compopt -o filenames 2>/dev/null
        return
    fi
    local names
    names=$("${COMP_WORDS[0]}" --names 2>/dev/null) || return
    case $command in
    set)
        compopt -o nospace 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -W "$names" -S '=' -- "$cur")
        ;;
    copy) mapfile -t COMPREPLY < <(compgen -W "$names" -- "$cur") ;;
    esac
}
complete -F _tessaril_state tessaril-state

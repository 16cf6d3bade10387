# bash completion for gridvane-cli: commands, their options, scales, formats and ellipsoids.
_gridvane_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="point locate convert region contained params neighbours project ellipsoids help"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${words[1]}
    local scales="1000000 500000 250000 100000 50000 25000 10000 5000 2000 1000 500"

    case $prev in
    --scale)
        # locate takes a comma list, or all: the last item of the list is completed.
        if [[ $command == locate ]]; then
            local done=""
            [[ $cur == *,* ]] && done=${cur%,*},
            COMPREPLY=($(compgen -P "$done" -W "$scales" -- "${cur##*,}"))
            [[ -z $done ]] && COMPREPLY+=($(compgen -W "all" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$scales" -- "$cur"))
        fi
        return
        ;;
    --s-crs)
        COMPREPLY=($(compgen -W "$(printf 'EPSG:%s ' {4491..4554} {2327..2390} {21413..21423} {21453..21463} {2401..2442})" -- "$cur"))
        return
        ;;
    --encoding)
        COMPREPLY=($(compgen -W "utf-8 gbk" -- "$cur"))
        return
        ;;
    --columns)
        COMPREPLY=($(compgen -W "long short" -- "$cur"))
        return
        ;;
    --numbers)
        COMPREPLY=($(compgen -W "new old new,old" -- "$cur"))
        return
        ;;
    --crs)
        COMPREPLY=($(compgen -W "EPSG:4490 EPSG:4214 EPSG:4610 EPSG:4326" -- "$cur"))
        return
        ;;
    --input-format)
        COMPREPLY=($(compgen -W "lines csv geojson dat" -- "$cur"))
        return
        ;;
    --format)
        case $command in
        region | contained | locate) COMPREPLY=($(compgen -W "text csv geojson" -- "$cur")) ;;
        *) COMPREPLY=($(compgen -W "text json" -- "$cur")) ;;
        esac
        return
        ;;
    --style)
        COMPREPLY=($(compgen -W "pair new old" -- "$cur"))
        return
        ;;
    --zone-width)
        COMPREPLY=($(compgen -W "6 3 0" -- "$cur"))
        return
        ;;
    --ellipsoid)
        # Positions and names as the tool lists them (TAB-separated: position, name, ...).
        local IFS=$'\n'
        COMPREPLY=($(compgen -W "$(gridvane-cli ellipsoids 2>/dev/null | cut -f1,2 | tr '\t' '\n')" -- "$cur"))
        return
        ;;
    --file | -o)
        _filedir
        return
        ;;
    --axis | --flattening | --zone | --central-meridian | --delimiter | --lon | --lat)
        return
        ;;
    esac

    local options="--help"
    case $command in
    point) options+=" --style --scale-lines --blank-lines --large-scales --degrees --dms --window-rule --format" ;;
    locate) options+=" --scale --old --numbers --degrees --dms --window-rule --input-format --delimiter --lon --lat --s-crs --encoding --format --columns --crs --bom -o" ;;
    convert) options+=" --compare --file --encoding" ;;
    region) options+=" --scale --old --degrees --dms --format --wkt --crs -o" ;;
    contained) options+=" --scale --old --format --wkt --crs -o" ;;
    params) options+=" --ellipsoid --axis --flattening --old --format" ;;
    neighbours) options+=" --old --format" ;;
    project) options+=" --inverse --ellipsoid --axis --flattening --zone-width --zone --central-meridian --degrees --dms --format" ;;
    help)
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $command == locate ]]; then
        _filedir
    fi
} && complete -F _gridvane_cli gridvane-cli

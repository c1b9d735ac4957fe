#!/usr/bin/env bash
# Checks that every local link and picture of the help pages in the given folder names a
# page that is there, and an anchor ("page.htm#name", "#name") that the page holds.
set -euo pipefail
folder="$1"
status=0
for page in "$folder"/*.htm; do
    while read -r link; do
        case "$link" in http:* | https:* | mailto:*) continue ;; esac
        target="${link%%#*}"
        anchor=""
        [[ "$link" == *"#"* ]] && anchor="${link#*#}"
        file="$folder/${target:-$(basename "$page")}"
        if [ ! -f "$file" ]; then
            echo "$(basename "$page"): link to missing $link"
            status=1
        elif [ -n "$anchor" ] && ! grep -q "id=\"$anchor\"" "$file"; then
            echo "$(basename "$page"): link to missing anchor $link"
            status=1
        fi
    done < <(grep -o -E '(href|src)="[^"]*"' "$page" | sed -E 's/^(href|src)="(.*)"$/\2/')
done
exit "$status"

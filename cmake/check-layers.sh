#!/usr/bin/env bash
# The layering rule: which folders a unit may include. The data model, the book collection and the
# platform layer stand below the application, its views, dialogs and subsystems; the platform layer also
# stands below the data model; the command-line program uses no form (no f*, fr* or d* unit). Prints
# every include that breaks the rule and fails when there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Subsystem folders above the core, and the folders whose f*/fr*/d* units are forms and data modules.
upper='app|views|online|edit|export|loans|currency|import'
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]'

status=0
# check FOLDER PATTERN RULE: every include in FOLDER that matches PATTERN breaks RULE.
check() {
    local folder=$1 pattern=$2 rule=$3 offenders
    [[ -d $folder ]] || return 0
    if offenders=$(grep -rnE --include='*.cpp' --include='*.h' "$include($pattern)" "$folder"); then
        echo "layer check FAILED: $rule:" >&2
        sed 's/^/  /' <<<"$offenders" >&2
        status=1
    fi
}

for folder in src/model src/book src/platform; do
    check "$folder" "($upper)/" "$folder must not include the application, its views or subsystems ($upper)"
done
check src/platform '(model|book)/' "src/platform must not include the data model (model, book)"
check src/cli "($upper)/(f|d)[^/\">]*[\">]" "src/cli must not include a form or data module (f*, fr*, d*)"

if ((status == 0)); then
    echo "layer check: model, book, platform and cli include only what their layer may use"
fi
exit $status

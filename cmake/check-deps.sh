#!/usr/bin/env bash
# Proves that `make deps` installs everything the build, the tests and the program use.
#
#   cmake/check-deps.sh BUILD_DIR [TRACE_DIR]
#
# Every file the configure step, the build and the programs used is traced back to the Debian package that
# owns it; that package must be one `make deps` names, one of their hard dependencies (recommendations do
# not count: `make deps` installs without them), or part of the base system (essential or required). A
# package used but not covered fails the check with its name and the file that needs it.
#
# The files come from: the CMake package configurations and tools in CMakeCache.txt, the headers in the
# compiler's dependency records, the libraries on the link lines, the shared libraries the built programs
# load, and, when TRACE_DIR is given, the dynamic loader's trace (LD_DEBUG=files, LD_DEBUG_OUTPUT) of a run:
# every program executed and every library and plug-in it loaded.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:?usage: cmake/check-deps.sh BUILD_DIR [TRACE_DIR]}" && pwd)
trace=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- The packages that may be used ----------------------------------------------------------------------
read -r -a deps <<<"$(make -s -C "$root" --no-print-directory print-deps)"
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "${deps[@]}" | grep -v '^ ' | tr -d '<>' | sed 's/:any$//' >"$work/allowed"
dpkg-query -W -f='${Package} ${Essential} ${Priority}\n' |
    awk '$2 == "yes" || $3 == "required" { print $1 }' >>"$work/allowed"
sort -u -o "$work/allowed" "$work/allowed"

# --- The files that were used ---------------------------------------------------------------------------
{
    # Package configurations found and the tools configured.
    sed -nE 's/^[A-Za-z0-9_]+_DIR:PATH=(\/.*)$/\1/p' "$build/CMakeCache.txt" | while read -r dir; do
        find "$dir" -maxdepth 1 -name '*.cmake' 2>/dev/null
    done
    sed -nE 's/^(CMAKE_(COMMAND|CXX_COMPILER|C_COMPILER|MAKE_PROGRAM|AR|RANLIB|LINKER)|PKG_CONFIG_EXECUTABLE):[A-Z]+=(\/.*)$/\3/p' \
        "$build/CMakeCache.txt"
    # Headers the compiler read and libraries the linker took.
    ninja -C "$build" -t deps 2>/dev/null | sed -nE 's/^ +(\/[^ ]+)$/\1/p'
    grep -ohE '(^| )/(usr/)?lib[^ :$]*\.(so|a)(\.[0-9]+)*' "$build/build.ninja" | tr -d ' '
    # Shared libraries of every built program, and programs run and libraries and plug-ins loaded during a
    # traced run. These are named by the file actually read: a development symlink (libcrypto.so) found
    # first on this machine would, on a fresh one, give way to the library it points to.
    {
        find "$build" -type f -perm -u+x \( -path '*/bin/*' -o -path '*/tests/test_*' -o -path '*/bench/*' \) \
            -exec ldd {} \; 2>/dev/null | sed -nE 's/.*=> (\/[^ ]+).*/\1/p'
        if [[ -n $trace && -d $trace ]]; then
            find "$trace" -type f -exec grep -ohE '(needed by|calling init:) /[^ ]+' {} + | sed -E 's/^[^/]*//'
        fi
    } | sort -u | xargs -r readlink -f
} | grep -vE "^($root|$build|/tmp|/proc|/dev)/" | sort -u >"$work/used"

# --- Who owns them --------------------------------------------------------------------------------------
# Each path beside its resolved form (for symlinks no package owns, such as the alternatives); one pass over dpkg's file lists instead of a dpkg -S per file. Both
# forms are tried with and without the /usr prefix: with the merged /usr, the loader and dpkg may name the
# same file differently.
while read -r path; do
    printf '%s\t%s\n' "$path" "$(readlink -f "$path" 2>/dev/null || echo "$path")"
done <"$work/used" >"$work/pairs"
awk -v used="$work/pairs" '
    FNR == 1 { pkg = FILENAME; sub(/.*\//, "", pkg); sub(/\.list$/, "", pkg); sub(/:.*/, "", pkg) }
    { owner[$0] = pkg }
    END {
        FS = "\t"
        while ((getline line < used) > 0) {
            split(line, form, "\t"); found = "-"
            for (i = 1; i <= 2 && found == "-"; i++) {
                alt = form[i] ~ /^\/usr\// ? substr(form[i], 5) : "/usr" form[i]
                if (form[i] in owner) found = owner[form[i]]; else if (alt in owner) found = owner[alt]
            }
            print found "\t" form[1]
        }
    }' /var/lib/dpkg/info/*.list >"$work/owners"

# --- Verdict --------------------------------------------------------------------------------------------
status=0
# A used file no package owns is fine when the system made it (caches, alternatives), not when it was
# installed by hand outside the package manager.
if unowned=$(awk -F'\t' '$1 == "-" && $2 ~ /^\/(usr\/local|opt|root|home)\// { print $2 }' "$work/owners" | grep .); then
    echo "check-deps FAILED: files from outside the package manager are used:" >&2
    sed 's/^/  /' <<<"$unowned" >&2
    status=1
fi
if missing=$(awk -F'\t' 'NR == FNR { allowed[$1] = 1; next }
        $1 != "-" && !($1 in allowed) && !seen[$1]++ { print "  " $1 " (used: " $2 ")" }' \
        "$work/allowed" "$work/owners" | grep .); then
    echo "check-deps FAILED: packages used but not installed by make deps (add them to DEPS_PACKAGES):" >&2
    echo "$missing" >&2
    status=1
fi
if ((status == 0)); then
    echo "check-deps: $(wc -l <"$work/used") files used, all from the $(wc -l <"$work/allowed") packages make deps installs"
fi
exit $status

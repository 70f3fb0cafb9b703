#!/usr/bin/env bash
# The revision a build announces follows the sources: after a new commit a
# plain rebuild (no configure step) names the new revision, and without git,
# without a repository, or inside someone else's repository it is
# "rev-unknown". A throwaway repository holds the engine's version machinery
# (cmake/) and a small program that prints its version header.
#
#   revision_test.sh SOURCE_DIR WORK_DIR C++_COMPILER
set -euo pipefail
source_dir=$1
work=$2
compiler=$3
git=$(command -v git) || { echo "git is missing: nothing to test"; exit 77; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The fixture's sources, copied into a folder.
lay_out() {
  mkdir -p "$1"
  cp -r "$source_dir/cmake" "$1/"
  cp "$source_dir/tests/revision/CMakeLists.txt" "$source_dir/tests/revision/main.cpp" "$1/"
  cp "$source_dir/src/xboard/version.h.in" "$1/"
}
configure() { cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler" >/dev/null; }
build() { cmake --build "$1/build" >/dev/null; }
revision() { "$1/build/print_revision" | cut -d' ' -f1; }

rm -rf "$work"
mkdir -p "$work/home"
# Nobody's settings or hooks take part.
export HOME=$work/home GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@localhost \
  GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@localhost
repo=$work/repo
lay_out "$repo"
"$git" -C "$repo" init -q
"$git" -C "$repo" add -A
"$git" -C "$repo" commit -q -m first
configure "$repo"
build "$repo"
first=$(revision "$repo")
[[ $first == "rev-$("$git" -C "$repo" rev-parse --short=7 HEAD)" ]] || fail "first build names $first"
header=$repo/build/generated/version.h
touch -d '2000-01-01' "$header"
build "$repo"
[[ $(stat -c %Y "$header") == $(date -d '2000-01-01' +%s) ]] || fail "an unchanged revision rewrote the header"

echo "// a change" >> "$repo/main.cpp"
"$git" -C "$repo" commit -q -am second
build "$repo"
second=$(revision "$repo")
[[ $second == "rev-$("$git" -C "$repo" rev-parse --short=7 HEAD)" ]] || fail "after a commit the build names $second"
[[ $second != "$first" ]] || fail "the revision did not change"
echo "first build: $first; after a commit and a rebuild: $second"

# Sources without their repository, as from a tarball.
lay_out "$work/unpacked"
configure "$work/unpacked"
build "$work/unpacked"
[[ $(revision "$work/unpacked") == rev-unknown ]] || fail "sources without git name $(revision "$work/unpacked")"
# Sources unpacked inside another repository do not take its revision.
lay_out "$repo/vendored"
configure "$repo/vendored"
build "$repo/vendored"
[[ $(revision "$repo/vendored") == rev-unknown ]] || fail "vendored sources name $(revision "$repo/vendored")"
# No git program at build time.
cmake -DSOURCE_DIR="$repo" -DTEMPLATE="$repo/version.h.in" -DOUTPUT="$work/no-git.h" \
  -DGIT_EXECUTABLE="$work/no-such-git" -P "$repo/cmake/write_version.cmake"
grep -q '"rev-unknown"' "$work/no-git.h" || fail "without git: $(cat "$work/no-git.h")"
echo "without a repository, inside another one, and without git: rev-unknown"

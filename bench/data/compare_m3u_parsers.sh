#!/bin/sh
# Our M3U parser beside iptv-playlist-parser 0.15.2 and @iptv/playlist 1.2.1 on the same 100k-entry
# file. Usage: compare_m3u_parsers.sh BUILD_DIR NPM_FOLDER, where NPM_FOLDER (outside the repository)
# holds `npm install iptv-playlist-parser@0.15.2 @iptv/playlist@1.2.1`.
set -eu
build=$1
modules=$2
file=$(mktemp --suffix=.m3u)
trap 'rm -f "$file"' EXIT
ONDRIL_M3U_BENCH_FILE=$file "$build/bench/data/bench_data_m3u" --benchmark_filter='decodeAndParse100k|utf16DecodeAndParse100k' --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
echo "file: $(stat -c %s "$file") bytes"
node "$(dirname "$0")/m3u_npm_compare.mjs" "$file" "$modules"

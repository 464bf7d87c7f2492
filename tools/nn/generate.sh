#!/usr/bin/env bash
# Plays datagen self-play chunks of 1000 games, one seed per chunk, so that a
# run can stop anywhere and resume: a finished chunk is marked <file>.done and
# skipped next time; an unfinished one is played again from its seed.
#
#   tools/nn/generate.sh DATAGEN OUT_DIR FIRST_SEED LAST_SEED [NODES [DATAGEN ARGUMENTS...]]
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 DATAGEN OUT_DIR FIRST_SEED LAST_SEED [NODES [DATAGEN ARGUMENTS...]]" >&2
  exit 2
fi
datagen=$1 out=$2 first=$3 last=$4 nodes=${5:-4000}
shift $(($# < 5 ? $# : 5))
openings="$(cd "$(dirname "$0")/../match" && pwd)/openings.txt"
mkdir -p "$out"
for seed in $(seq "$first" "$last"); do
  games="$out/games-s$seed.txt"
  [ -f "$games.done" ] && continue
  nice -n 19 "$datagen" --seed "$seed" --games 1000 --nodes "$nodes" --openings "$openings" \
    --out "$games.part" "$@" 2> "$out/log-s$seed.txt"
  mv "$games.part" "$games"
  touch "$games.done"
done

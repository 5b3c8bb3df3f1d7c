#!/usr/bin/env bash
# Phone clips: two 1080p HEVC Main 10 HLG clips (GLINT_BENCH_LONG s, default 60, and
# GLINT_BENCH_SHORT s, default 10) joined by a 1-s Cross, rendered by glintweave render --reencode
# and by FFmpeg's xfade and acrossfade with libx265 at the same preset, quality, depth and tags,
# alternating; prints each round, the medians side by side and their ratio.
#   GLINT_BENCH_RUNS (default 3) rounds
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$("$top/scripts/build-target.sh" native)
glintweave="$build/glintweave"
runs=${GLINT_BENCH_RUNS:-3}
long=${GLINT_BENCH_LONG:-60}
short=${GLINT_BENCH_SHORT:-10}
rate=30

work=$(mktemp -d /tmp/glint-phone-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

hlg=(-color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -color_range tv)
# glintweave's HEVC settings: x265 veryfast, crf 20, 10 bits, keyframes every 2 s, hvc1, AAC.
x265=(-c:v libx265 -preset veryfast -crf 20 -x265-params log-level=error -pix_fmt yuv420p10le -g $((2 * rate))
      "${hlg[@]}" -tag:v hvc1 -c:a aac -b:a 192k)

make_clip() { # pattern tone seconds output
  ffmpeg -v error -y -f lavfi -i "$1=size=1920x1080:rate=$rate:duration=$3" \
    -f lavfi -i "sine=frequency=$2:sample_rate=48000:duration=$3" -ac 2 \
    -c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p10le -g $rate "${hlg[@]}" \
    -tag:v hvc1 -c:a aac "$4"
}
make_clip testsrc2 440 "$long" "$work/a.mov"
make_clip smptehdbars 660 "$short" "$work/b.mov"

offset=$((long - 1))
echo "1920x1080 HEVC Main 10 HLG clips of $long s and $short s at $rate fps; a 1-s Cross"

# Prints the wall seconds of one run; its stderr goes to errors.txt.
measure() {
  /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>"$work/errors.txt" || { cat "$work/errors.txt" >&2; exit 1; }
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; printf "%.2f\n", s }' \
    "$work/time.txt"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

glint_command=("$glintweave" render -y --reencode --transition cross --duration 1 "$work/a.mov" "$work/b.mov"
               -o "$work/glint.mp4")
xfade_command=(ffmpeg -v error -y -i "$work/a.mov" -i "$work/b.mov" -filter_complex
  "[0:v][1:v]xfade=transition=dissolve:duration=1:offset=${offset}[v];[0:a][1:a]acrossfade=duration=1[a]"
  -map '[v]' -map '[a]' "${x265[@]}" "$work/xfade.mp4")
glint_times=() xfade_times=()
for ((i = 1; i <= runs; i++)); do
  wall=$(measure "${glint_command[@]}")
  glint_times+=("$wall")
  xwall=$(measure "${xfade_command[@]}")
  xfade_times+=("$xwall")
  echo "round $i: glintweave $wall s, ffmpeg xfade $xwall s"
done
for movie in glint xfade; do
  echo "$movie.mp4: $(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,profile,pix_fmt,color_transfer,codec_tag_string \
    -of csv=p=0 "$work/$movie.mp4")"
done
glint_median=$(median "${glint_times[@]}")
xfade_median=$(median "${xfade_times[@]}")
printf '%-24s %10s %10s\n' "median wall time" glintweave "ffmpeg"
printf '%-24s %9ss %9ss\n' "" "$glint_median" "$xfade_median"
awk -v g="$glint_median" -v x="$xfade_median" 'BEGIN { printf "ratio glintweave / ffmpeg: %.2f (target <= 1.00)\n", g / x }'

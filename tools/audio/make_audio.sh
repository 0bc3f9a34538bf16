#!/usr/bin/env bash
# Builds every game sound into assets/audio/ as small Ogg Vorbis files: the five music loops,
# the interface and race effects, the crash clips and the voice lines. Needs sox and espeak-ng.
# Rerunnable; the output is committed so a build never needs this.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$ROOT/assets/audio
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
RATE=22050
SOX=(sox -q -V1 -R)
mkdir -p "$OUT/voice" "$OUT/crash"

# Encodes a working WAV to the asset; effects at a lower quality than music.
encode() { "${SOX[@]}" "$1" -C "${3:-2}" "$OUT/$2.ogg"; }
gen() { "${SOX[@]}" -r $RATE -c 1 -n -b 16 "$@"; }
midi() { awk -v m="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((m - 69) / 12) }'; }

# ---- music -----------------------------------------------------------------------------
# A track is four bars of eighth-note steps: lead and bass notes (MIDI numbers, 0 = rest) and a
# drum row (k kick, s snare, h hat, x kick+hat, . rest). Every step is exactly the same number
# of samples and every note fades to silence inside its step, so the file loops without a seam.
track() {
    local name=$1 bpm=$2 leadWave=$3 bassWave=$4 lead=$5 bass=$6 drums=$7
    local step=$((RATE * 60 / bpm / 2)) d="$TMP/$name"
    mkdir -p "$d"
    gen "$d/rest.wav" trim 0 "${step}s"
    gen "$d/k.wav" synth 0.12 sine 150-45 fade q 0.002 0.12 0.08 vol 0.9 pad 0 1 trim 0 "${step}s"
    gen "$d/s.wav" synth 0.14 noise lowpass 4000 fade q 0.002 0.14 0.12 vol 0.45 pad 0 1 trim 0 "${step}s"
    gen "$d/h.wav" synth 0.04 noise highpass 7000 fade q 0.001 0.04 0.035 vol 0.25 pad 0 1 trim 0 "${step}s"
    "${SOX[@]}" -m "$d/k.wav" "$d/h.wav" "$d/x.wav"
    local i=0 files=() f
    for n in $lead; do
        f="$d/l$i.wav"
        if [ "$n" = 0 ]; then cp "$d/rest.wav" "$f"; else
            gen "$f" synth "${step}s" "$leadWave" "$(midi "$n")" fade q 0.004 "${step}s" "$((step / 3))s" vol 0.32
        fi
        files+=("$f"); i=$((i + 1))
    done
    "${SOX[@]}" "${files[@]}" "$d/lead.wav"
    files=(); i=0
    for n in $bass; do
        f="$d/b$i.wav"
        if [ "$n" = 0 ]; then cp "$d/rest.wav" "$f"; else
            gen "$f" synth "${step}s" "$bassWave" "$(midi "$n")" fade q 0.003 "${step}s" "$((step / 4))s" vol 0.42
        fi
        files+=("$f"); i=$((i + 1))
    done
    "${SOX[@]}" "${files[@]}" "$d/bass.wav"
    files=(); i=0
    local c
    for ((j = 0; j < ${#drums}; j++)); do
        c=${drums:j:1}
        if [ "$c" = . ]; then files+=("$d/rest.wav"); else files+=("$d/$c.wav"); fi
    done
    "${SOX[@]}" "${files[@]}" "$d/drums.wav"
    local total=$((step * 32))
    "${SOX[@]}" -m -v 1 "$d/lead.wav" -v 1 "$d/bass.wav" -v 0.9 "$d/drums.wav" "$d/mix.wav" \
        lowpass 9000 trim 0 "${total}s" gain -n -3
    encode "$d/mix.wav" "$name" 3
}

# Garage and menus: relaxed, C major, soft triangle lead.
track BGM0 104 triangle sine \
    "72 0 76 0 79 0 76 74  72 0 74 76 74 0 71 0  69 0 72 0 76 0 74 72  71 0 74 0 79 0 0 0" \
    "48 0 48 0 55 0 55 0  45 0 45 0 52 0 52 0  41 0 41 0 48 0 48 0  43 0 43 0 50 0 47 0" \
    "k.h.s.h.k.h.s.h.k.h.s.h.k.h.shh"
# Races: faster, minor keys, each with its own lead colour and groove.
track BGM1 140 square sawtooth \
    "69 72 76 72 69 72 76 79  77 76 74 72 74 0 71 0  69 72 76 72 81 79 76 72  74 76 72 71 69 0 0 0" \
    "45 45 57 45 45 45 57 45  41 41 53 41 43 43 55 43  45 45 57 45 45 45 57 45  40 40 52 40 44 44 56 44" \
    "x.hsx.hsx.hsx.hsx.hsx.hsx.hsxhss"
track BGM2 152 sawtooth square \
    "64 0 67 69 71 0 69 67  64 0 67 69 74 72 71 0  76 74 71 0 74 72 69 0  71 69 67 0 66 0 64 0" \
    "40 40 40 40 48 48 48 48  43 43 43 43 50 50 47 47  40 40 40 40 48 48 48 48  43 43 42 42 40 0 40 0" \
    "k.hsk.hskkhsk.hsk.hsk.hskkhsxsss"
track BGM3 128 triangle square \
    "74 78 81 78 74 78 81 86  83 81 78 0 79 78 76 0  74 78 81 78 86 85 83 81  79 81 78 76 74 0 0 0" \
    "50 0 50 62 50 0 50 62  47 0 47 59 47 0 47 59  43 0 43 55 43 0 43 55  45 0 45 57 45 0 49 0" \
    "k.h.shh.k.h.shh.k.h.shh.kkh.shss"
track BGM4 164 square sawtooth \
    "67 70 74 79 74 70 67 70  65 69 72 77 72 69 65 69  63 67 70 75 70 67 63 67  62 66 69 74 69 66 62 0" \
    "43 43 55 43 43 55 43 55  41 41 53 41 41 53 41 53  39 39 51 39 39 51 39 51  38 38 50 38 38 50 38 50" \
    "xhshxhshxhshxhshxhshxhshxhshxsss"

# ---- effects ---------------------------------------------------------------------------
W=$TMP/fx.wav
seq_notes() {  # out wave vol dur note...
    local out=$1 wave=$2 vol=$3 dur=$4 files=() i=0
    shift 4
    for n in "$@"; do
        gen "$TMP/n$i.wav" synth "$dur" "$wave" "$(midi "$n")" fade q 0.004 "$dur" "$(awk -v d="$dur" 'BEGIN{print d/2}')" vol "$vol"
        files+=("$TMP/n$i.wav"); i=$((i + 1))
    done
    "${SOX[@]}" "${files[@]}" "$out"
}

gen "$W" synth 0.05 sine 1400 fade q 0.002 0.05 0.04 vol 0.7; encode "$W" click
seq_notes "$W" triangle 0.6 0.09 76 83; encode "$W" confirm
seq_notes "$W" square 0.35 0.16 50 46; encode "$W" wrong
seq_notes "$W" triangle 0.55 0.1 72 76 79 84 88; encode "$W" reward
gen "$W" synth 0.3 sine 880 fade q 0.005 0.3 0.15 vol 0.7; encode "$W" go1
gen "$W" synth 0.7 sine 1760 sine 1320 fade q 0.005 0.7 0.4 vol 0.7; encode "$W" go4
gen "$W" synth 0.15 sine 400-1400 fade q 0.005 0.15 0.06 vol 0.6; encode "$W" eat
gen "$W" synth 0.7 pinknoise bandpass 1200 600 fade q 0.05 0.7 0.4 vol 0.8; encode "$W" smallnos
gen "$TMP/a.wav" synth 1.4 pinknoise bandpass 900 800 fade q 0.05 1.4 0.7 vol 0.9
gen "$TMP/b.wav" synth 1.4 sawtooth 70-140 fade q 0.05 1.4 0.7 vol 0.35
"${SOX[@]}" -m "$TMP/a.wav" "$TMP/b.wav" "$W"; encode "$W" bignos
seq_notes "$W" square 0.35 0.25 69 66 62; encode "$W" timeout
gen "$W" synth 0.7 square 600-150 fade q 0.01 0.7 0.3 vol 0.35; encode "$W" racerout
seq_notes "$W" triangle 0.5 0.12 60 64 67 72 76; encode "$W" begin
gen "$TMP/a.wav" synth 0.05 noise highpass 3000 fade q 0.001 0.05 0.04 vol 0.5 pad 0 0.45
gen "$TMP/b.wav" synth 0.5 sine 1568 sine 2093 fade q 0.005 0.5 0.4 vol 0.4 pad 0.05 0
"${SOX[@]}" -m "$TMP/a.wav" "$TMP/b.wav" "$W"; encode "$W" unlock
gen "$TMP/a.wav" synth 0.03 sine 2400 fade q 0.001 0.03 0.025 vol 0.7 pad 0 0.47
gen "$TMP/b.wav" synth 0.03 sine 1800 fade q 0.001 0.03 0.025 vol 0.7 pad 0 0.47
"${SOX[@]}" "$TMP/a.wav" "$TMP/b.wav" "$W"; encode "$W" ClockTicking
gen "$W" synth 0.3 pinknoise bandpass 3500 2500 fade q 0.02 0.3 0.2 vol 0.6; encode "$W" open
files=()
for i in $(seq 0 23); do
    gap=$(awk -v i="$i" 'BEGIN { printf "%.3f", 0.04 + i * i * 0.0006 }')
    gen "$TMP/t$i.wav" synth 0.02 square 1200 fade q 0.001 0.02 0.015 vol 0.4 pad 0 "$gap"
    files+=("$TMP/t$i.wav")
done
"${SOX[@]}" "${files[@]}" "$W"; encode "$W" lottery
gen "$W" synth 0.8 sawtooth 233 sawtooth 311 fade q 0.01 0.8 0.3 vol 0.35 lowpass 3000; encode "$W" start
gen "$W" synth 1.0 sawtooth 60-190 fade q 0.05 1.0 0.4 vol 0.5 lowpass 1500 tremolo 30 40; encode "$W" car
seq_notes "$W" square 0.3 0.14 67 72 76 79 0 76 79 84; encode "$W" result
gen "$W" synth 0.6 noise highpass 3000 fade q 0.05 0.6 0.2 vol 0.4; encode "$W" paint
seq_notes "$W" square 0.3 0.07 60 64 67 72 76 79 84; encode "$W" upgrade
seq_notes "$W" triangle 0.5 0.11 79 84 88 91 88 91 96; encode "$W" lucky
gen "$W" synth 0.045 square 2000 fade q 0.001 0.045 0.035 vol 0.35; encode "$W" count
seq_notes "$W" sawtooth 0.3 0.3 62 61 60; "${SOX[@]}" "$W" "$TMP/f.wav" lowpass 2500; encode "$TMP/f.wav" fail

# Engine: one second holding whole cycles of the tone and the throb, so the loop is seamless.
gen "$TMP/a.wav" synth 1 sawtooth 55 vol 0.5
gen "$TMP/b.wav" synth 1 square 110 vol 0.2
"${SOX[@]}" -m "$TMP/a.wav" "$TMP/b.wav" "$TMP/c.wav" lowpass 900 tremolo 22 35
"${SOX[@]}" "$TMP/c.wav" "$W" trim 0 "${RATE}s"; encode "$W" engine 3
# Tyre skid: filtered noise, loops.
gen "$W" synth 1 pinknoise bandpass 2500 1200 vol 0.5; encode "$W" skid

# ---- crashes -----------------------------------------------------------------------------
gen "$TMP/a.wav" synth 0.9 sine 523 sine 1187 fade q 0.001 0.9 0.85 vol 0.35
gen "$TMP/b.wav" synth 0.25 noise highpass 2000 fade q 0.001 0.25 0.24 vol 0.8 pad 0 0.65
"${SOX[@]}" -m "$TMP/a.wav" "$TMP/b.wav" "$W"; encode "$W" crash/metal
gen "$TMP/a.wav" synth 0.3 sine 180-110 fade q 0.001 0.3 0.28 vol 0.8
gen "$TMP/b.wav" synth 0.2 brownnoise lowpass 1200 fade q 0.001 0.2 0.19 vol 0.7 pad 0 0.1
"${SOX[@]}" -m "$TMP/a.wav" "$TMP/b.wav" "$W"; encode "$W" crash/wood
gen "$TMP/a.wav" synth 0.25 square 220-90 fade q 0.001 0.25 0.24 vol 0.3 lowpass 1500
gen "$TMP/b.wav" synth 0.5 noise bandpass 1500 1000 fade q 0.001 0.5 0.45 vol 0.6 tremolo 18 80
"${SOX[@]}" -m "$TMP/a.wav" "$TMP/b.wav" "$W"; encode "$W" crash/roadblock
gen "$TMP/a.wav" synth 0.6 brownnoise lowpass 2500 fade q 0.001 0.6 0.55 vol 1.0
gen "$TMP/b.wav" synth 0.35 sine 90-40 fade q 0.001 0.35 0.33 vol 0.8 pad 0 0.25
"${SOX[@]}" -m "$TMP/a.wav" "$TMP/b.wav" "$W"; encode "$W" crash/car

# ---- voices ----------------------------------------------------------------------------
voice() {  # clip text speed pitch
    espeak-ng -v en-us+m3 -s "$3" -p "$4" -a 180 -w "$TMP/v.wav" "$2"
    "${SOX[@]}" "$TMP/v.wav" -r $RATE -c 1 "$TMP/v2.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse gain -n -2
    encode "$TMP/v2.wav" "voice/$1"
}
voice gogogo "Go! Go! Go!" 190 60
voice perfect "Perfect!" 150 55
voice voice_hey "Hey!" 160 70
voice voice_ola "Oh-lah!" 150 65
voice voice_uoh "Woah!" 140 60
voice voice_wow "Wow!" 140 70
voice voice_yaho "Yahoo!" 160 75
voice voice_yahaho "Yah-ha-hoo!" 170 75
voice voice_yeah "Yeah!" 150 65
echo "audio: wrote $(find "$OUT" -name '*.ogg' | wc -l) clips to $OUT"

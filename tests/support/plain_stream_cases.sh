# SPDX-License-Identifier: MIT
# The runs that the plain stream of every build is compared on, byte for byte and exit status,
# with the native program's: each function prints the keys of one run. Sourced by the comparison
# scripts, which run the cases in plain_stream_cases.

# Visits from the main menu: the lines typed at one screen, then the Enter of its return prompt.
visit() {
    printf '%s\n' "$@"
    printf '\n'
}
every_screen() {
    printf '\n'
    # Areas (1 1 n) and volumes (1 2 n) of every figure, with as many numbers as each asks for.
    local areas=(1 1 2 2 2 2 1 3 2 1) volumes=(1 3 2 2 2 1)
    local n
    for n in "${!areas[@]}"; do visit 1 1 $((n + 1)) $(seq 2 $((areas[n] + 1))); done
    for n in "${!volumes[@]}"; do visit 1 2 $((n + 1)) $(seq 3 $((volumes[n] + 2))); done
    visit 2 1 30.5 60.25
    visit 2 2 1 2
    visit 2 3 5 12 13
    visit 2 4 .5
    visit 2 5 10
    visit 2 6 2
    visit 3 1 .1 .2
    visit 3 2 5 8
    visit 3 3 -2 0
    visit 3 4 1 3
    visit 3 5 10
    visit 3 6 25 200
    visit 3 7 1 30
    visit 3 7 2 60
    visit 3 7 3 90
    for n in $(seq 1 14); do visit 4 "$n" 7.5; done
    visit 4 4 abc 1e400 10    # rejected entries: Redo from start, Overflow
    printf '5\n\n'
}
error_5() { printf '\n3\n5\n-1\n'; }
error_6() { printf '\n1\n2\n1\n1e103\n'; }
error_11() { printf '\n3\n4\n1\n0\n'; }
break_key() { printf '\n3\n4\n12\003\n'; }
# 300 digits at one prompt: the line holds 255 of them, the rest ring the bell.
overlong_entry() {
    printf '\n3\n5\n'
    printf '%0300d\n' 0 | tr 0 7
    printf '\n5\n\n'
}

plain_stream_cases=(every_screen error_5 error_6 error_11 break_key overlong_entry)

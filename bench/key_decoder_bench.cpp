// SPDX-License-Identifier: MIT
// Decoding a long paste: the terminal's key decoder beside the stream decoder of piped input. Two
// pastes: one of text (words, accented letters, box characters, a CR at each line's end), as a user
// pastes it, and one that mixes text, UTF-8 characters and escape sequences as an editing session
// produces them. And a long run of ESC bytes, whose cost must stay linear in its length.
//
//   build/release/bench/key_decoder_bench --benchmark_filter='KeyDecoder/'
//   bench/paste-instructions build/release   (instructions per key of each paste, callgrind)

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>

#include "platform/stream/stream_keyboard.hpp"
#include "platform/terminal/keys/key_decoder.hpp"

namespace {

std::string paste(size_t size) {
    static const std::string_view pieces[] = {
        "a",      "7",    " ",    "\xC3\xA9", "\xE2\x95\x90", "\x1B[1;5D",
        "\x1B[A", "\x0D", "\x7F", "\x1B[24~", "\x1BOd",       "x",
        "y",      "z",    ".",    "\x1B[3~",
    };
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < size)
        bytes += pieces[random() % std::size(pieces)];
    return bytes;
}

std::string text(size_t size) {
    static const std::string_view pieces[] = {
        "the ", "sum ", "of ", "12.5 ", "and ", "x2 ", "\xC3\xA9t\xC3\xA9 ", "\xE2\x95\x90", "\x0D",
    };
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < size)
        bytes += pieces[random() % std::size(pieces)];
    return bytes;
}

const std::string& the_paste() {
    static const std::string bytes = paste(64 * 1024);
    return bytes;
}

const std::string& the_text() {
    static const std::string bytes = text(64 * 1024);
    return bytes;
}

// Decodes the bytes as a terminal's reads deliver them, 4096 at a time; the number of keys.
size_t decode_in_reads(veldrano::platform::KeyDecoder& decoder, const std::string& bytes) {
    size_t keys = 0;
    for (size_t at = 0; at < bytes.size(); at += 4096) {
        decoder.push(std::string_view(bytes).substr(at, 4096));
        while (decoder.next())
            ++keys;
    }
    while (decoder.next_forced())
        ++keys;
    return keys;
}

void BM_KeyDecoder(benchmark::State& state, const std::string& (*paste_of)()) {
    const std::string& bytes = paste_of();
    veldrano::platform::KeyDecoder decoder("xterm-256color");
    size_t keys = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(keys = decode_in_reads(decoder, bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["keys"] = static_cast<double>(keys);  // of one paste
    state.counters["reads"] = static_cast<double>((bytes.size() + 4095) / 4096);
}
BENCHMARK_CAPTURE(BM_KeyDecoder, text, the_text);
BENCHMARK_CAPTURE(BM_KeyDecoder, mixed, the_paste);

// A run of ESC bytes as a terminal's reads deliver it, 4096 bytes at a time: the cost per byte
// must not grow with the run's length (Complexity reports the fit; it must be O(N)).
void BM_KeyDecoderEscRun(benchmark::State& state) {
    const std::string bytes(static_cast<size_t>(state.range(0)), '\x1B');
    veldrano::platform::KeyDecoder decoder("xterm-256color");
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_in_reads(decoder, bytes));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_KeyDecoderEscRun)->RangeMultiplier(4)->Range(64 << 10, 16 << 20)->Complexity();

void BM_StreamKeyDecoder(benchmark::State& state, const std::string& (*paste_of)()) {
    const std::string& bytes = paste_of();
    veldrano::platform::StreamKeyDecoder decoder;
    for (auto _ : state) {
        size_t keys = 0;
        for (size_t at = 0; at < bytes.size(); at += 4096) {
            decoder.push(std::string_view(bytes).substr(at, 4096));
            while (decoder.next())
                ++keys;
        }
        decoder.finish();
        while (decoder.next())
            ++keys;
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_StreamKeyDecoder, text, the_text);
BENCHMARK_CAPTURE(BM_StreamKeyDecoder, mixed, the_paste);

}  // namespace

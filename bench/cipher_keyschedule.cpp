// SPDX-License-Identifier: GPL-3.0-or-later
// Key schedule of the password cipher (160 boxes from the key), and one password's round trip.
#include "cipher/Diamond.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

void KeySchedule(benchmark::State& state) {
    auto cipher = std::make_unique<TDiamond>();
    const std::string key(size_t(state.range(0)), 'k');
    for (auto _ : state) {
        cipher->SetKey(key);
        benchmark::DoNotOptimize(cipher->Box(9, 15, 0));
    }
}
BENCHMARK(KeySchedule)->Arg(8)->Arg(300)->Unit(benchmark::kMicrosecond);

void PasswordRoundTrip(benchmark::State& state) {
    auto cipher = std::make_unique<TDiamond>();
    cipher->SetKey("tarqel47");
    const std::string password(size_t(state.range(0)), 'p');
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher->DecipherString(cipher->EncipherString(password)));
}
BENCHMARK(PasswordRoundTrip)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

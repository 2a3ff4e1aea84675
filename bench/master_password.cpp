// SPDX-License-Identifier: GPL-3.0-or-later
// The master password's Argon2id derivation as the programs run it: the key in force read
// from a real store protected by a master password (what zefrun-cli and zefrun-reg do),
// and the real window created on that store with the password typed at its question;
// beside them the window created on an unprotected store, and the physical floor of the
// derivation: writing its memory once per pass.
#include "WindowBenchMain.h"
#include "app/MainForm.h"
#include "core/key/KeyInForce.h"
#include "core/key/NewProfileKey.h"
#include "core/key/ProfileKeyChange.h"
#include "platform/dialogs/Dialogs.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

const std::string kMaster = "c0rrect h0rse b4ttery";

// Answers the window's master password question.
class TypedPassword : public Dialogs {
public:
    void ShowMessage(const QString&) override {}
    void ShowError(const QString&, const QString&) override {}
    QString InputBox(const QString&, const QString&, bool) override {
        return QString::fromStdString(kMaster);
    }
    bool ChooseFont(QFont&, QColor&) override { return false; }
    bool ChooseColor(QColor&) override { return false; }
    int Ask(const QString&, const QString&, const QStringList&, int cancel) override { return cancel; }
    int AskWithField(const QString&, const QString&, const QString&, const QStringList&,
                     int cancel) override {
        return cancel;
    }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

MasterPasswordSource typed() {
    return [](int) { return std::optional(SecretBytes(kMaster)); };
}

void protect(bool withMaster) {
    const KeyInForce now = ProfileKeyInForce(typed());
    const bool protectedNow = now.protection.kind == Protection::MasterPassword;
    if (protectedNow == withMaster) return;
    ChangeProfileKey(now, withMaster ? NewMasterKey(SecretBytes(kMaster)) : UnprotectedKey());
}

long maxResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void KeyInForceFromMasterPassword(benchmark::State& state) {
    protect(true);
    const ProtectionRecord record = ProfileKeyInForce(typed()).protection;
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfileKeyInForce(typed()).key);
    state.counters["MiB"] = double(record.lock.memoryKiB) / 1024;
    state.counters["passes"] = record.lock.passes;
    state.counters["maxRSS_MiB"] = double(maxResidentKiB()) / 1024;
}
BENCHMARK(KeyInForceFromMasterPassword)->Unit(benchmark::kMillisecond)->MinTime(3);

void WindowStart(benchmark::State& state) {
    const bool withMaster = state.range(0) != 0;
    protect(withMaster);
    TypedPassword answers;
    setDialogs(&answers);
    for (auto _ : state) {
        auto form = std::make_unique<TfrmMain>();
        benchmark::DoNotOptimize(form->SAP.Box(9, 15, 0));
    }
    setDialogs(nullptr);
}
BENCHMARK(WindowStart)->ArgName("master")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

// The least any derivation of these costs must take: its memory written once a pass.
void FloorWriteTheMemory(benchmark::State& state) {
    std::vector<char> memory(size_t(kMasterMemoryKiB) * 1024);
    for (auto _ : state) {
        for (uint32_t pass = 0; pass < kMasterPasses; ++pass) {
            std::memset(memory.data(), int(pass + 1), memory.size());
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(FloorWriteTheMemory)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store on the real window: the whole save at close (render, walk, write)
// with 200,000 lines in the output pane, the rendering of every property alone, the close
// of the shown window with an empty pane and with 1,000,000 lines, and the restore of a
// customised window's saved settings.
#include "WindowBenchMain.h"
#include "app/MainForm.h"
#include "persistence/aprstore.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/streaming/ComponentWriter.h"
#include "platform/widgets/Memo.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<TfrmMain> windowWithPane(int lines) {
    auto form = std::make_unique<TfrmMain>();
    QStringList text;
    text.reserve(lines);
    for (int i = 0; i < lines; ++i)
        text << QString("200- %1 user%2 logged in from 127.0.0.1:%3%4 'idle' #%5")
                    .arg(i)
                    .arg(i % 97)
                    .arg(i % 250)
                    .arg(i % 7)
                    .arg(i);
    form->Memo->setLines(text);
    return form;
}

void SaveWithFullPane(benchmark::State& state) {
    auto form = windowWithPane(int(state.range(0)));
    for (auto _ : state)
        form->AutoPropertiesStore1->Save();
}
BENCHMARK(SaveWithFullPane)->Arg(200000)->Unit(benchmark::kMillisecond);

void RenderWithFullPane(benchmark::State& state) {
    auto form = windowWithPane(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteComponentText(form.get()).size());
}
BENCHMARK(RenderWithFullPane)->Arg(200000)->Unit(benchmark::kMillisecond);

// Close box to destroyed window: the close query, the save, and freeing the pane.
void CloseWithFullPane(benchmark::State& state) {
    std::string reply;
    for (int i = 0; i < state.range(0); ++i)
        reply += "200- user" + std::to_string(i) + " | siteops | 1234567 MB | Up: 12.5 GB | Dn: 3.2 GB |\n";
    for (auto _ : state) {
        auto form = std::make_unique<TfrmMain>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) state.SkipWithError("window not shown");
        if (!reply.empty()) form->Memo->appendBytes(std::string_view(reply).substr(0, reply.size() - 1));
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        form->close();
        form.reset();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(CloseWithFullPane)
    ->Arg(0)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void RestoreCustomised(benchmark::State& state) {
    auto form = std::make_unique<TfrmMain>();
    for (int i = 0; i < 10; ++i)
        form->CommandText->addItem(
            QString("site nuke 'release-%1' 3 #reason %2").arg(i).arg(QString(40, 'x')));
    QFont font("Courier New");
    font.setPixelSize(14);
    font.setBold(true);
    form->Memo->setFont(font);
    form->Memo->setColor(Qt::yellow);
    form->OutLookBar->setColor(Qt::darkBlue);
    form->OutLookBar->setGroupFont(font, Qt::red);
    form->OutLookBar->setItemFont(font, Qt::white);
    form->AutoPropertiesStore1->Save();
    for (auto _ : state)
        form->AutoPropertiesStore1->Restore();
}
BENCHMARK(RestoreCustomised)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv);
}

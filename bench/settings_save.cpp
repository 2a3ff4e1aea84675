// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store on the real window: the save at close of the window as it starts
// against its floor, the same writes in one plain SQLite transaction, in the same run;
// the whole save (render, walk, write) with 200,000 lines in the output pane, the
// rendering of every property alone, the close of the shown window with an empty pane
// and with 1,000,000 lines, and the restore of a customised window's saved settings.
#include "WindowBenchMain.h"
#include "app/MainForm.h"
#include "persistence/aprstore.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"
#include "platform/streaming/ComponentWriter.h"
#include "platform/widgets/Memo.h"

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// The floor of the save's writes: what any save must do to the store file, one
// transaction that erases the section and upserts each value with one prepared
// statement, names folded beforehand, on a connection of its own to the same file.
class PlainWrites {
public:
    explicit PlainWrites(const std::vector<std::string>& lines) {
        sqlite3_open_v2(RegistryFilePath().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA journal_mode = WAL");
        for (const std::string& line : lines) {
            const size_t eq = line.find('=');
            rows_.push_back({line.substr(0, eq), FoldName(line.substr(0, eq)), line.substr(eq + 1) + '\0'});
        }
        // The parent of the floor's section, as the window's is "Kolvenbra\Settings".
        exec("INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1000000, 1, 'Floor', 'FLOOR')");
        prepare(deleteValues_, "DELETE FROM key_values WHERE key_id IN"
                               " (SELECT id FROM keys WHERE parent = 1000000 AND fold = 'TFRMMAIN')");
        prepare(deleteKey_, "DELETE FROM keys WHERE parent = 1000000 AND fold = 'TFRMMAIN'");
        prepare(insertKey_, "INSERT INTO keys(parent, name, fold) VALUES(1000000, 'TfrmMain', 'TFRMMAIN')");
        prepare(upsert_,
                "INSERT INTO key_values(key_id, name, fold, type, data) VALUES(?1, ?2, ?3, 1, ?4)"
                " ON CONFLICT(key_id, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    }
    ~PlainWrites() {
        for (sqlite3_stmt* s : {deleteValues_, deleteKey_, insertKey_, upsert_})
            sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }
    size_t values() const { return rows_.size(); }

    void write() {
        exec("BEGIN IMMEDIATE");
        run(deleteValues_);
        run(deleteKey_);
        run(insertKey_);
        const sqlite3_int64 key = sqlite3_last_insert_rowid(db_);
        for (const Row& row : rows_) {
            sqlite3_bind_int64(upsert_, 1, key);
            sqlite3_bind_blob(upsert_, 2, row.name.data(), int(row.name.size()), SQLITE_STATIC);
            sqlite3_bind_blob(upsert_, 3, row.fold.data(), int(row.fold.size()), SQLITE_STATIC);
            sqlite3_bind_blob(upsert_, 4, row.data.data(), int(row.data.size()), SQLITE_STATIC);
            run(upsert_);
        }
        exec("COMMIT");
    }

private:
    struct Row {
        std::string name, fold, data;
    };
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    void prepare(sqlite3_stmt*& statement, const char* sql) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            fail(sql);
    }
    void run(sqlite3_stmt* statement) {
        if (sqlite3_step(statement) != SQLITE_DONE) fail(sqlite3_sql(statement));
        sqlite3_reset(statement);
    }
    void fail(const char* what) {
        std::fprintf(stderr, "settings_save: %s: %s\n", what, sqlite3_errmsg(db_));
        std::abort();
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt *deleteValues_ = nullptr, *deleteKey_ = nullptr, *insertKey_ = nullptr, *upsert_ = nullptr;
    std::vector<Row> rows_;
};

// The window as it starts, saved as at every close, each save beside the floor's
// writes of the very values it stored; iteration time is the save's.
void SaveAgainstPlainWrites(benchmark::State& state) {
    auto form = std::make_unique<TfrmMain>();
    form->AutoPropertiesStore1->Save();
    std::vector<std::string> lines;
    TRegIniFile("Kolvenbra\\Settings").ReadSectionValues("TfrmMain", lines);
    PlainWrites floor(lines);
    double saveSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        form->AutoPropertiesStore1->Save();
        const double save = double(clock.nsecsElapsed()) / 1e9;
        clock.restart();
        floor.write();
        floorSeconds += double(clock.nsecsElapsed()) / 1e9;
        saveSeconds += save;
        state.SetIterationTime(save);
    }
    const double n = double(state.iterations());
    state.counters["values"] = double(floor.values());
    state.counters["floor_ms"] = floorSeconds / n * 1e3;
    state.counters["ratio_to_floor"] = saveSeconds / floorSeconds;
}
BENCHMARK(SaveAgainstPlainWrites)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

// Corvanta's main window on the demo home: from creating the window to its
// first painted picture (aim: under 300 ms), beside a plain window of the
// same size painted the same way; and re-reading a project of 1,000 entries
// (aim: under 20 ms), beside a plain listing of the same folder.

#include "bench/BenchMain.h"
#include "engine/core/files/ZoFiles.h"
#include "manager/Manager.h"
#include "manager/ManagerLists.h"
#include "platform/paths/PathMapper.h"
#include "tests/support/DemoHome.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

QTemporaryDir* g_home = nullptr;

// The programs' home folder (ZOTA_HOME), with the demo tree and a project of
// 1,000 entries, written at the first use.
const fs::path& homeFolder()
{
    static const fs::path home = [] {
        const fs::path h(g_home->path().toStdString());
        testsupport::writeDemoHome(h, "c:\\zota\\");
        const fs::path big = h / "Projects" / "Demo_Group" / "Large_Project";
        fs::create_directories(big);
        for (int i = 0; i < 1000; ++i) {
            const std::string n = std::to_string(i);
            if (i % 4 == 0)
                fs::create_directories(big / ("Shot" + n + "_Shot"));
            else
                std::ofstream(big / ("Entry" + n + (i % 4 == 1 ? ".zot" : i % 4 == 2 ? ".tape" : ".avi"))).put('x');
        }
        return h;
    }();
    return home;
}

void BM_StartToFirstPaint(benchmark::State& state)
{
    homeFolder();
    for (auto _ : state) {
        manager::TZOTAManager form(engine::ProjectsDir());
        form.show();
        const QPixmap painted = form.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        form.close();
    }
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_Reference_PlainWindowPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget form;
        form.resize(774, 467);
        form.show();
        const QPixmap painted = form.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
}
BENCHMARK(BM_Reference_PlainWindowPaint)->Unit(benchmark::kMillisecond);

void BM_ReReadProjectOf1000(benchmark::State& state)
{
    homeFolder();
    manager::TManagerLists lists(engine::ProjectsDir());
    lists.ReadGroups();
    for (size_t i = 0; i < lists.Projects().size(); ++i)
        if (lists.Projects()[i].Path.ends_with("Large_Project"))
            lists.SelectProject(static_cast<int32_t>(i));
    for (auto _ : state) {
        lists.ReadShots();
        benchmark::DoNotOptimize(lists.Shots().data());
    }
    state.counters["entries"] = static_cast<double>(lists.Shots().size());
}
BENCHMARK(BM_ReReadProjectOf1000)->Unit(benchmark::kMillisecond);

void BM_Reference_PlainListing(benchmark::State& state)
{
    const QString folder = QString::fromStdString((homeFolder() / "Projects" / "Demo_Group" / "Large_Project").string());
    for (auto _ : state) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        benchmark::DoNotOptimize(names.size());
    }
}
BENCHMARK(BM_Reference_PlainListing)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- re-read in the window

// The same project re-read in the main window, refill of its shot list
// included (aim: at most twice the reference), beside a plain listing that
// refills a plain QListWidget; each right after the folder changed (cold)
// and with the folder unchanged (warm).

const fs::path& largeProject()
{
    // A clip project stays selected: its click starts no preview, so a
    // re-read costs the lists and their refill only.
    static const fs::path project = [] {
        const fs::path p = homeFolder() / "Projects" / "Demo_Group" / "Large_Project";
        std::ofstream(p / "Clips.zpj").put('x');
        return p;
    }();
    return project;
}

// Cold: an entry that sorts last comes or goes before each re-read, so that
// the folder has changed since the one before and the selection stays put.
void timeReReads(benchmark::State& state, bool cold, const std::function<void()>& reRead)
{
    const fs::path extra = largeProject() / "Zz_Extra.zot";
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) {
            if (fs::exists(extra))
                fs::remove(extra);
            else
                std::ofstream(extra).put('x');
        }
        QApplication::processEvents();
        state.ResumeTiming();
        reRead();
    }
    fs::remove(extra);
}

int rowEndingWith(const QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().endsWith(name))
            return i;
    return -1;
}

void BM_ReReadInWindow(benchmark::State& state, bool cold)
{
    largeProject();
    manager::TZOTAManager form(engine::ProjectsDir());
    form.show();
    for (int i = 0; i < form.lbProjects->count(); ++i)
        if (form.Lists().Projects()[static_cast<size_t>(i)].Path.ends_with("Large_Project"))
            form.lbProjects->setCurrentRow(i);
    form.LbShots->setCurrentRow(rowEndingWith(form.LbShots, QStringLiteral("\\Clips.zpj")));
    state.counters["entries"] = form.LbShots->count();
    // A click on the selected project is how the user has it read again.
    timeReReads(state, cold, [&form] { form.lbProjectsClick(); });
    form.close();
}
BENCHMARK_CAPTURE(BM_ReReadInWindow, cold, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReReadInWindow, warm, false)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reference_PlainListingAndRefill(benchmark::State& state, bool cold)
{
    const QString folder = QString::fromStdString(largeProject().string());
    const auto reRead = [&folder](QListWidget& list) {
        const int row = list.currentRow();
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        list.clear();
        list.addItems(names);
        list.setCurrentRow(row);
    };
    QListWidget list;
    list.resize(150, 400);
    list.show();
    reRead(list);
    list.setCurrentRow(rowEndingWith(&list, QStringLiteral("Clips.zpj")));
    state.counters["entries"] = list.count();
    timeReReads(state, cold, [&] { reRead(list); });
}
BENCHMARK_CAPTURE(BM_Reference_PlainListingAndRefill, cold, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Reference_PlainListingAndRefill, warm, false)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    // The home and settings folders are the benchmark's own.
    QTemporaryDir home, config;
    g_home = &home;
    setenv("ZOTA_HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    return runWidgetBenchmarks(argc, argv);
}

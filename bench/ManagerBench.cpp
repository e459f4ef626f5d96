// Start-up, cold: Corvanta on the demo home and Snipwright on the demo film
// from process start to the first idle pass of their event loop (the hook
// ZOTA_EXIT_AT_FIRST_IDLE ends them there), each start a new process paired
// with one of a minimal Qt Widgets program started the same way, in
// alternating order; aim: each at most 1.5 times the minimal program. The
// files read are in the page cache, as for any start but a machine's first.
// Warm: Corvanta's main window created in a running process to its first
// painted picture, beside a plain window of the same size painted the same
// way. And re-reading a project of 1,000 entries (aim: under 20 ms), beside
// a plain listing of the same folder.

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

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

QTemporaryDir* g_home = nullptr;
fs::path g_clipProject;

// The programs' home folder (ZOTA_HOME), with the demo tree and a project of
// 1,000 entries, written at the first use.
const fs::path& homeFolder()
{
    static const fs::path home = [] {
        const fs::path h(g_home->path().toStdString());
        g_clipProject = testsupport::writeDemoHome(h, "c:\\zota\\").clipProject;
        testsupport::demoFilm("c:\\zota\\").SaveToFile();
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

// Seconds from starting the program to its end, or a negative number when
// it did not end well. Its output goes nowhere: a terminal would only slow
// it down.
double runToFirstIdle(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    pid_t waited = 0;
    do
        waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

const std::vector<std::string>& minimalProgram()
{
    static const std::vector<std::string> command { ZOTA_MINIMAL_WIDGETS };
    return command;
}

// One repetition is one pair: the program and the minimal program, which
// goes first in every other pair, so that neither always meets the caches
// the other left. Its time is the program's; the counters give the minimal
// program's time and the ratio of the pair.
void startPair(benchmark::State& state, const std::vector<std::string>& program)
{
    static int pairs = 0;
    const bool minimalFirst = pairs++ % 2 == 1;
    for (auto _ : state) {
        const double first = runToFirstIdle(minimalFirst ? minimalProgram() : program);
        const double second = runToFirstIdle(minimalFirst ? program : minimalProgram());
        const double own = minimalFirst ? second : first;
        const double minimal = minimalFirst ? first : second;
        if (own < 0 || minimal < 0) {
            state.SkipWithError("a program did not start or did not end at its first idle pass");
            return;
        }
        state.SetIterationTime(own);
        state.counters["minimal_ms"] = minimal * 1000;
        state.counters["ratio"] = own / minimal;
    }
}

void BM_ColdStart_Corvanta(benchmark::State& state)
{
    homeFolder();
    startPair(state, { ZOTA_CORVANTA });
}

void BM_ColdStart_Snipwright(benchmark::State& state)
{
    homeFolder();
    startPair(state, { ZOTA_SNIPWRIGHT, g_clipProject.string() });
}

void referenceStart(benchmark::State& state, const std::vector<std::string>& command)
{
    for (auto _ : state) {
        const double took = runToFirstIdle(command);
        if (took < 0) {
            state.SkipWithError("the minimal program did not end at its first idle pass");
            return;
        }
        state.SetIterationTime(took);
    }
}

void BM_Reference_ColdStart_MinimalWidgets(benchmark::State& state)
{
    referenceStart(state, minimalProgram());
}

// For a closer look only: the minimal program drawing one line of text pays
// what any program's first text costs (fontconfig's set-up, a font loaded).
void BM_Reference_ColdStart_MinimalWidgetsWithText(benchmark::State& state)
{
    referenceStart(state, { ZOTA_MINIMAL_WIDGETS, "text" });
}

constexpr int kStartRounds = 15;
BENCHMARK(BM_ColdStart_Corvanta)->Iterations(1)->Repetitions(kStartRounds)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStart_Snipwright)->Iterations(1)->Repetitions(kStartRounds)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_ColdStart_MinimalWidgets)->Iterations(1)->Repetitions(kStartRounds)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_ColdStart_MinimalWidgetsWithText)->Iterations(1)->Repetitions(kStartRounds)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WarmStartToFirstPaint(benchmark::State& state)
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
BENCHMARK(BM_WarmStartToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_Reference_WarmPlainWindowPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget form;
        form.resize(774, 467);
        form.show();
        const QPixmap painted = form.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
}
BENCHMARK(BM_Reference_WarmPlainWindowPaint)->Unit(benchmark::kMillisecond);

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
    // Only the programs started here read it.
    setenv("ZOTA_EXIT_AT_FIRST_IDLE", "1", 1);
    return runWidgetBenchmarks(argc, argv);
}

// bench_folder_shapes [--timeout S] [--deep N] [--folder DIR]: 300-item stores whose folders are
// many siblings under the top folder (1,000, 4,000 and 16,000) or one deep chain (250, 1,000 and
// 4,000 deep). For each store it times the single-store page's load (the loader and the shown
// tree), the run page's folder walk (EnumerateFolders), and an in-place Delete Permanently run and
// a new-store run through the shown run page with every folder ticked. It prints the time of each
// step at each size, the growth t(4N) / t(N) of both 4x steps (linear is about 4), and the peak
// memory at the largest size. Last, a chain N deep (10,000 by default, 0 leaves it out) is opened
// and run once, to show that deep trees end without a crash.
//
// Every step runs in a child process of its own with a time-out (30 s by default), so that a
// slow step is cut short and each peak memory is the step's own.
//
// The stores are built in a temporary folder, or in DIR, where a later run finds them again.
//
// The run's fixed pauses (seconds after each file) are waits, not work: they are set to zero.

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/pages/velmora_single_pst_file_dlg.h"
#include "app/tessarine_app.h"
#include "app/unattended_prompts.h"
#include "engine/run_driver.h"
#include "engine/store/store_objects.h"
#include "engine/store/store_session.h"
#include "platform/com/apartment.h"
#include "platform/msgstore/registration.h"
#include "tools/sample_store/sample_store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <thread>

namespace {

const QString kDisplayName = QStringLiteral("Bench");
constexpr int kItems = 300;

enum class Shape { Siblings, Chain };

struct StepResult {
    double seconds = 0;
    long peakRssKb = 0;
    QString detail;
};

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString ShapeName(Shape shape) {
    return shape == Shape::Siblings ? QStringLiteral("siblings") : QStringLiteral("chain");
}

// The store's folders: `count` siblings under the top folder, or a chain `count` deep. Item i
// goes into folder i * count / 300, and every second subject repeats an earlier one, so that
// the runs find duplicates across folders.
SampleStore MakeShape(Shape shape, int count) {
    SampleStore store;
    store.displayName = kDisplayName;
    std::vector<SampleFolder*> folders;
    if (shape == Shape::Siblings) {
        store.top.subFolders.resize(count);
        for (int i = 0; i < count; ++i) {
            store.top.subFolders[i].name = QStringLiteral("Project %1").arg(i + 1);
            folders.push_back(&store.top.subFolders[i]);
        }
    } else {
        SampleFolder* current = &store.top;
        for (int depth = 1; depth <= count; ++depth) {
            current->subFolders.resize(1);
            current = &current->subFolders[0];
            current->name = QString::number(depth);
            folders.push_back(current);
        }
    }
    for (int i = 0; i < kItems; ++i) {
        SampleFolder* folder = folders[static_cast<std::size_t>(i) * count / kItems];
        folder->items.push_back(SampleItem::mail(QStringLiteral("Report %1").arg(i % (kItems / 2)),
                                                 QStringLiteral("a@b.example"),
                                                 QStringLiteral("Body %1").arg(i % (kItems / 2))));
    }
    return store;
}

void SetAllCriteria() {
    for (int* flag : {&theApp.m_bCompareText, &theApp.m_bCompareSubject,
                      &theApp.m_bCompareSenderEmail, &theApp.m_bCompareSenderName,
                      &theApp.m_bCompareReceiverName, &theApp.m_bCompareInternetHeader,
                      &theApp.m_bCompareSentTime, &theApp.m_bCompareAttachments})
        *flag = 1;
    theApp.m_strCriteriaText = QStringLiteral("all eight");
}

// ---- The steps, each in a child process -----------------------------------------------------

StepResult TimeOpen(const QString& store) {
    theApp.m_strSinglePstPath = store;
    QElapsedTimer clock;
    clock.start();
    CVelmoraSinglePSTFileDlg page(nullptr);
    QEventLoop loop;
    QObject::connect(&page, &CWizardPage::workerFinished, &loop, &QEventLoop::quit);
    page.Create();
    page.show();
    loop.exec();
    // The shown tree lays itself out and paints once.
    QCoreApplication::processEvents();
    StepResult result;
    result.seconds = clock.nsecsElapsed() / 1e9;
    int nodes = 0;
    for (QTreeWidgetItemIterator it(page.m_treeFolders); *it != nullptr; ++it)
        ++nodes;
    result.detail = QStringLiteral("%1 folders, %2 nodes, %3 items")
                        .arg(theApp.m_arrFolders.size())
                        .arg(nodes)
                        .arg(page.m_nTotalMails);
    return result;
}

StepResult TimeWalk(const QString& store) {
    theApp.SetBusy(1);
    CVelmoraDuplicateInformationDlg4 page(nullptr);
    page.Create();
    StepResult result;
    // On a worker thread of the page, as in a run.
    QEventLoop loop;
    QObject::connect(&page, &CWizardPage::workerFinished, &loop, &QEventLoop::quit);
    page.StartWorker([&] {
        ScopedCoInitialize com;
        std::unique_ptr<CStoreSession> session;
        if (!CreateStoreSession(session))
            return;
        {
            const CMessageStore opened(session->OpenPstStore(store, VARIANT::missing(),
                                                             VARIANT::missing(), VARIANT::missing(),
                                                             VARIANT::missing()));
            CStoreFolder top(opened.GetTopFolder());
            QElapsedTimer clock;
            clock.start();
            page.m_arrFolderPaths.clear();
            page.m_nTotalItems = 0;
            page.m_nTotalItems = page.EnumerateFolders(&top, TRUE);
            result.seconds = clock.nsecsElapsed() / 1e9;
        }
        session->EndSession();
    });
    loop.exec();
    theApp.SetBusy(0);
    result.detail = QStringLiteral("%1 folders, %2 items")
                        .arg(page.m_arrFolderPaths.size())
                        .arg(page.m_nTotalItems);
    return result;
}

StepResult TimeRun(const QString& store, const SampleStore& shape, int outputMode) {
    theApp.m_nSourceMode = 1;
    theApp.m_nOutputMode = outputMode;
    theApp.m_nAction = 0; // Delete Permanently
    theApp.m_nSearchScope = 2;
    theApp.m_strSinglePstPath = store;
    theApp.m_strSinglePstSize = CTessarineApp::GetFileSizeText(store);
    theApp.m_arrSelectedFolders = SampleFolderPaths(shape);
    const QString output = QFileInfo(store).absolutePath() + QStringLiteral("/out/");
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    theApp.m_strOutputFolder = output;
    SetAllCriteria();

    CVelmoraDuplicateInformationDlg4 page(nullptr);
    page.Create();
    page.show();
    QEventLoop loop;
    QObject::connect(&page, &CWizardPage::workerFinished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    page.OnClickedRunTask();
    loop.exec();
    QCoreApplication::processEvents();
    StepResult result;
    result.seconds = clock.nsecsElapsed() / 1e9;
    // The program never asks for the whole report text: the peak is read before it is.
    result.peakRssKb = PeakRssKb();
    const QString report = page.GetReportText();
    result.detail =
        QStringLiteral("%1 folder lines, %2 seen keys, completed %3")
            .arg(report.count(QStringLiteral(" folder is processing....")))
            .arg(page.m_mapSeenKeys.size())
            .arg(report.contains(QStringLiteral("Tessarine process completed successfully."))
                     ? QStringLiteral("yes")
                     : QStringLiteral("no"));
    return result;
}

int RunStep(const QString& step, Shape shape, int count, const QString& store) {
    const QString folder = QFileInfo(store).absolutePath();
    theApp.ReplacePrompts(std::make_unique<UnattendedPrompts>());
    theApp.SetProgramFolder(folder);
    theApp.CreateLogFile(nullptr);
    SetRunPauseScale(0.0);
    StepResult result;
    if (step == QLatin1String("open"))
        result = TimeOpen(store);
    else if (step == QLatin1String("walk"))
        result = TimeWalk(store);
    else
        result = TimeRun(store, MakeShape(shape, count), step == QLatin1String("inplace") ? 2 : 1);
    theApp.CloseLogFile();
    const long peakRssKb = result.peakRssKb > 0 ? result.peakRssKb : PeakRssKb();
    std::printf("%.3f %ld %s\n", result.seconds, peakRssKb, qPrintable(result.detail));
    return 0;
}

// ---- The parent: stores, child processes, the table -------------------------------------------

struct Outcome {
    std::optional<StepResult> result; // none: timed out or failed
    QString failure;
};

Outcome RunChild(const QString& step, Shape shape, int count, const QString& store,
                 int timeoutSeconds) {
    // An in-place run changes its store: it runs on a fresh copy, so that every step and every
    // later bench run sees the same store.
    QString source = store;
    if (step == QLatin1String("inplace")) {
        source = QFileInfo(store).absolutePath() + QStringLiteral("/inplace.pst");
        QFile::remove(source);
        QFile::copy(store, source);
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--step"), step, ShapeName(shape), QString::number(count), source});
    Outcome outcome;
    if (!child.waitForFinished(timeoutSeconds * 1000)) {
        child.kill();
        child.waitForFinished();
        outcome.failure = QStringLiteral("> %1 s").arg(timeoutSeconds);
        return outcome;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        outcome.failure = QStringLiteral("crashed");
        return outcome;
    }
    const QString line = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    StepResult result;
    result.seconds = line.section(QLatin1Char(' '), 0, 0).toDouble();
    result.peakRssKb = line.section(QLatin1Char(' '), 1, 1).toLong();
    result.detail = line.section(QLatin1Char(' '), 2);
    outcome.result = result;
    return outcome;
}

QString BuildStore(const QString& folder, Shape shape, int count) {
    const QString dir = folder + QStringLiteral("/%1-%2").arg(ShapeName(shape)).arg(count);
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/bench.pst");
    QString error;
    if (!QFile::exists(path) && !WriteStore(path, MakeShape(shape, count), &error))
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(path), qPrintable(error));
    return path;
}

const QStringList kSteps = {QStringLiteral("open"), QStringLiteral("walk"),
                            QStringLiteral("inplace"), QStringLiteral("newstore")};
const QStringList kStepTitles = {
    QStringLiteral("open (page loader)"), QStringLiteral("folder walk"),
    QStringLiteral("in-place Delete run"), QStringLiteral("new-store run")};

QString Cell(const Outcome& outcome) {
    return outcome.result ? QStringLiteral("%1 s").arg(outcome.result->seconds, 0, 'f', 2)
                          : outcome.failure;
}

QString Ratio(const Outcome& small, const Outcome& large) {
    if (!small.result || !large.result)
        return QStringLiteral("-");
    return QString::number(large.result->seconds / std::max(small.result->seconds, 1e-3), 'f', 1);
}

void MeasureShape(const QString& folder, Shape shape, const std::array<int, 3>& sizes,
                  int timeoutSeconds) {
    std::printf("\n%s: %d / %d / %d folders, %d items\n", qPrintable(ShapeName(shape)), sizes[0],
                sizes[1], sizes[2], kItems);
    std::printf("%-22s %10s %10s %10s   %6s %6s   %s\n", "step", "N1", "N2", "N3", "t2/t1", "t3/t2",
                "peak RSS at N3");
    std::vector<QString> stores;
    for (int count : sizes)
        stores.push_back(BuildStore(folder, shape, count));
    for (qsizetype s = 0; s < kSteps.size(); ++s) {
        std::array<Outcome, 3> outcomes;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // A step that did not finish at one size is not tried at the next.
            if (i > 0 && !outcomes[i - 1].result) {
                outcomes[i].failure = QStringLiteral("skipped");
                continue;
            }
            outcomes[i] = RunChild(kSteps[s], shape, sizes[i], stores[i], timeoutSeconds);
        }
        const QString rss = outcomes[2].result
                                ? QStringLiteral("%1 MB").arg(outcomes[2].result->peakRssKb / 1024)
                                : QStringLiteral("-");
        std::printf("%-22s %10s %10s %10s   %6s %6s   %s\n", qPrintable(kStepTitles[s]),
                    qPrintable(Cell(outcomes[0])), qPrintable(Cell(outcomes[1])),
                    qPrintable(Cell(outcomes[2])), qPrintable(Ratio(outcomes[0], outcomes[1])),
                    qPrintable(Ratio(outcomes[1], outcomes[2])), qPrintable(rss));
        for (std::size_t i = 0; i < sizes.size(); ++i)
            if (outcomes[i].result)
                std::printf("    N=%d: %s\n", sizes[i], qPrintable(outcomes[i].result->detail));
        std::fflush(stdout);
    }
}

void MeasureDeepChain(const QString& folder, int depth, int timeoutSeconds) {
    std::printf("\nchain %d deep, once:\n", depth);
    const QString store = BuildStore(folder, Shape::Chain, depth);
    for (qsizetype s = 0; s < kSteps.size(); ++s) {
        const Outcome outcome = RunChild(kSteps[s], Shape::Chain, depth, store, timeoutSeconds);
        std::printf("%-22s %10s   %s\n", qPrintable(kStepTitles[s]), qPrintable(Cell(outcome)),
                    outcome.result ? qPrintable(QStringLiteral("peak RSS %1 MB; %2")
                                                    .arg(outcome.result->peakRssKb / 1024)
                                                    .arg(outcome.result->detail))
                                   : "");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temporary;
    // The profile registry stays out of the real configuration.
    qputenv("VELMORA_TESSARINE_CONFIG_DIR", QFile::encodeName(temporary.path() + "/config"));
    QApplication app(argc, argv);
    RegisterMessageStoreService();

    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--step")) {
        const Shape shape = args[3] == ShapeName(Shape::Chain) ? Shape::Chain : Shape::Siblings;
        return RunStep(args[2], shape, args[4].toInt(), args[5]);
    }
    int timeoutSeconds = 30;
    int deepChain = 10000;
    QString folder = temporary.path();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--timeout"))
            timeoutSeconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--deep"))
            deepChain = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--folder"))
            folder = QDir(args[i + 1]).absolutePath();
    }
    std::printf("each step in a child process, cut off after %d s\n", timeoutSeconds);
    std::fflush(stdout);
    MeasureShape(folder, Shape::Siblings, {1000, 4000, 16000}, timeoutSeconds);
    MeasureShape(folder, Shape::Chain, {250, 1000, 4000}, timeoutSeconds);
    if (deepChain > 0)
        MeasureDeepChain(folder, deepChain, 4 * timeoutSeconds);
    return 0;
}

// Runs that cannot start, store calls that raise, and store files that cannot be opened or
// created.

#include "engine/scan_in_place.h"
#include "tests/common/other_program.h"
#include "tests/common/store_file_sql.h"
#include "tests/engine/run_fixture.h"

#include <QCryptographicHash>
#include <QProcess>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace run_test {
namespace {

const QString kCompleted = QStringLiteral("Tessarine process completed successfully.");
const QString kCompletedWithErrors = QStringLiteral("Tessarine process completed with errors.");
const QString kRegister =
    QStringLiteral("Please register redemption.dll to continue the saving process.");
const QString kNoMailService =
    QStringLiteral("Please install MS Outlook(2000,2003,2007,2010 or higher version) and "
                   "configured it properly on your system to run application.");
const QString kCopyingTree = QStringLiteral("Copying folder structure to destination pst file.");
const QString kNotProcessed = QStringLiteral("Items that could not be processed in this folder: ");
const QString kReadOnly = QStringLiteral("The store file is read-only.");
const char* const kChildFolderVariable = "VT_TEST_CHILD_FOLDER";
// The user and group that a child gives up root for, so that file permissions hold for it.
constexpr uid_t kNobody = 65534;

struct ModeCase {
    int nOutputMode;
    int nSourceMode;
};
const ModeCase kAllModes[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};

class RunFailuresTest : public RunTest {
protected:
    QString WriteMailStore(const QString& name, const QString& displayName) {
        return WriteStoreFile(name,
                              TwoFolderStore(displayName,
                                             {Mail(QStringLiteral("A")), Mail(QStringLiteral("A"))},
                                             {Mail(QStringLiteral("B"))}));
    }
    void SelectFiles(int nSourceMode, const QStringList& paths, const QString& displayName) {
        if (nSourceMode == 1)
            SelectSingleFile(paths.first(), displayName, {QStringLiteral("Inbox")});
        else
            SelectFileList(paths);
    }
    // Runs on a fresh page a start that ends because a store session cannot be made: the line
    // comes first, then the box, nothing else is written, and the page is given back without
    // sessions.
    void RunExpectingRegisterRefusal() {
        m_prompts.ClearRecords();
        OpenRunPage();
        QStringList reportAtBox;
        m_prompts.SetOnMessage([&](const PromptRecord&) { reportAtBox = ReportRunLines(); });
        RunAndWait();
        m_prompts.SetOnMessage({});
        EXPECT_EQ(reportAtBox, QStringList{kRegister});
        EXPECT_EQ(ReportRunLines(), QStringList{kRegister});
        EXPECT_EQ(LogRunLines(), QStringList{kRegister});
        EXPECT_EQ(m_prompts.Texts(), QStringList{kRegister});
        EXPECT_TRUE(PageIsIdle());
        EXPECT_EQ(m_page->m_pSourceSession, nullptr);
        EXPECT_EQ(m_page->m_pOutputSession, nullptr);
    }

    // Some runs need a process of their own: one that may write no file past a size, or one
    // that runs as an ordinary user. Such a test starts itself again in a child process; in
    // the child, ChildFolder() names the folder with the files the parent prepared.
    static QString ChildFolder() { return qEnvironmentVariable(kChildFolderVariable); }
    static bool IsChild() { return !ChildFolder().isEmpty(); }
    // The parent's folder for the child, which anyone may enter and write in.
    QString PrepareChildFolder() {
        const QString folder = PathIn(QStringLiteral("child"));
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const QString& path : {m_env.folder.path(), folder})
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOther |
                                            (path == folder
                                                 ? QFileDevice::ReadOther | QFileDevice::WriteOther
                                                 : QFileDevice::Permissions()));
        return folder;
    }
    // In the child: the run, with its lines handed to the parent.
    void RunAsChild() {
        RunAndWait();
        EXPECT_EQ(LogRunLines(), ReportRunLines());
        QFile lines(QDir(ChildFolder()).filePath(QStringLiteral("lines.txt")));
        ASSERT_TRUE(lines.open(QIODevice::WriteOnly));
        lines.write(ReportRunLines().join(QLatin1Char('\n')).toUtf8());
    }
    // In the parent: this test in a child process, which `setUpChild` prepares between the
    // fork and the start of the program; the lines of the child's run.
    QStringList RunInChild(const std::function<void()>& setUpChild) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildFolderVariable, PathIn(QStringLiteral("child")));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.setChildProcessModifier(setUpChild);
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QString::fromUtf8(test->test_suite_name()),
                              QString::fromUtf8(test->name()))});
        EXPECT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        QFile lines(PathIn(QStringLiteral("child/lines.txt")));
        if (!lines.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(lines.readAll()).split(QLatin1Char('\n'));
    }
    // Anyone may start the program at `path`: every folder on the way may be entered.
    static bool RunnableByOthers(const QString& path) {
        for (QFileInfo info(path); !info.isRoot(); info = QFileInfo(info.path()))
            if (!(info.permissions() & QFileDevice::ExeOther))
                return false;
        return true;
    }

    static QByteArray Digest(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }
};

TEST_F(RunFailuresTest, ServiceNotRegisteredReportsOnceAndGivesThePageBack) {
    const QString source = WriteMailStore(QStringLiteral("src/mail.pst"), QStringLiteral("Mail"));
    UseOutputFolder();
    ScopedServiceChange service;
    service.RemoveService();
    for (const ModeCase& mode : kAllModes) {
        SCOPED_TRACE(testing::Message() << "modes " << mode.nOutputMode << "/" << mode.nSourceMode);
        theApp.m_nOutputMode = mode.nOutputMode;
        SelectFiles(mode.nSourceMode, {source}, QStringLiteral("Mail"));
        RunExpectingRegisterRefusal();
    }
}

// A new-store run whose output session cannot be made: both sessions are let go, the line
// comes before the box, and nothing else is written.
TEST_F(RunFailuresTest, OutputSessionThatCannotBeMadeReportsOnceAndGivesThePageBack) {
    const QString source = WriteMailStore(QStringLiteral("src/mail.pst"), QStringLiteral("Mail"));
    const QString out = UseOutputFolder();
    for (const int nSourceMode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "source mode " << nSourceMode);
        ScopedServiceChange service;
        service.FailSessionsAfter(1);
        SelectFiles(nSourceMode, {source}, QStringLiteral("Mail"));
        RunExpectingRegisterRefusal();
        EXPECT_TRUE(QDir(out).isEmpty());
    }
}

// The service's information text is empty when its profile registry cannot be used.
TEST_F(RunFailuresTest, NoMailServiceShowsTheBoxBeforeTheLine) {
    const QString source = WriteMailStore(QStringLiteral("src/mail.pst"), QStringLiteral("Mail"));
    SelectSingleFile(source, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
    UseOutputFolder();
    QFile blocker(PathIn(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray configDir = qgetenv("VELMORA_TESSARINE_CONFIG_DIR");
    qputenv("VELMORA_TESSARINE_CONFIG_DIR",
            (blocker.fileName() + QStringLiteral("/config")).toUtf8());
    OpenRunPage();
    QStringList reportAtBox;
    m_prompts.SetOnMessage([&](const PromptRecord&) { reportAtBox = ReportRunLines(); });

    RunAndWait();
    qputenv("VELMORA_TESSARINE_CONFIG_DIR", configDir);

    EXPECT_TRUE(reportAtBox.isEmpty());
    EXPECT_EQ(ReportRunLines(), QStringList{kNoMailService});
    EXPECT_EQ(m_prompts.Texts(), QStringList{kNoMailService});
    EXPECT_TRUE(PageIsIdle());
    EXPECT_EQ(m_page->m_pSourceSession, nullptr);
}

// Creating an output sub-folder raises while the tree is copied. A one-file run scans no
// folder but ends as usual; a list run goes on with its next file.
TEST_F(RunFailuresTest, TreeCopyRaisingFollowsTheVariantsRules) {
    const QString first = WriteMailStore(QStringLiteral("a/one.pst"), QStringLiteral("One"));
    const QString second = WriteMailStore(QStringLiteral("b/two.pst"), QStringLiteral("Two"));
    const QString out = UseOutputFolder();
    theApp.m_bAddToProfile = 1;
    ScopedServiceChange service;
    service.RaiseOn([](DISPID dispid, WORD flags, const DISPPARAMS& params) {
        return dispid == 4 && (flags & DISPATCH_METHOD) != 0 && params.cArgs() == 2;
    });

    SelectFiles(1, {first}, QStringLiteral("One"));
    OpenRunPage();
    RunAndWait();
    QStringList lines = ReportRunLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(
        lines.mid(lines.size() - 4),
        (QStringList{kCopyingTree, QStringLiteral("Total number of selected folders pst file: 1"),
                     QStringLiteral("Attach pst file in ms outlook."), kCompleted}));
    EXPECT_TRUE(lines.filter(QStringLiteral("folder is processing")).isEmpty());
    EXPECT_EQ(m_prompts.Texts(), QStringList{kCompleted});
    EXPECT_EQ(AttachedUnder(out),
              (QList<AttachedStore>{{out + QStringLiteral("one.pst"), QStringLiteral("One")}}));
    EXPECT_TRUE(PageIsIdle());

    SelectFiles(2, {first, second}, {});
    OpenRunPage();
    RunAndWait();
    lines = ReportRunLines();
    EXPECT_EQ(lines.filter(kCopyingTree).size(), 2);
    EXPECT_TRUE(lines.filter(QStringLiteral("done.")).isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral("Total number of")).isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral("folder is processing")).isEmpty());
    EXPECT_EQ(lines.indexOf(second + QStringLiteral(" is processing.")),
              lines.indexOf(kCopyingTree) + 1);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("Attach pst file(s) in ms outlook."), kCompleted}));
    EXPECT_EQ(AttachedUnder(out),
              (QList<AttachedStore>{{out + QStringLiteral("one.pst"), QStringLiteral("One")},
                                    {out + QStringLiteral("1one.pst"), QStringLiteral("One")},
                                    {out + QStringLiteral("two.pst"), QStringLiteral("Two")}}));
}

// A store call raises while the second of four items is copied into the new store. The
// folder's scan ends there without its closing line, and its failure line counts that item
// and the two after it, which were never looked at.
TEST_F(RunFailuresTest, ARaisedFailureCountsEveryItemItLeft) {
    const QString path =
        WriteStoreFile(QStringLiteral("src/mail.pst"),
                       TwoFolderStore(QStringLiteral("Mail"),
                                      {Mail(QStringLiteral("A")), Mail(QStringLiteral("B")),
                                       Mail(QStringLiteral("C")), Mail(QStringLiteral("D"))},
                                      {}));
    SelectSingleFile(path, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
    UseOutputFolder();
    constexpr DISPID kCopiedFlagA = 0x38;
    auto nReads = std::make_shared<std::atomic<int>>(0);
    ScopedServiceChange service;
    service.RaiseOn([nReads](DISPID dispid, WORD flags, const DISPPARAMS&) {
        return dispid == kCopiedFlagA && (flags & DISPATCH_PROPERTYGET) != 0 && ++*nReads == 2;
    });

    RunAndWait();

    ExpectEndWithErrors({QStringLiteral("Total number of emails in folder: 4"),
                         QStringLiteral("Saving email:  [1/4]"),
                         kNotProcessed + QStringLiteral("3 (the store service raised)")});
    EXPECT_EQ(SubjectsIn(Snapshot(PathIn(QStringLiteral("out/mail.pst"))), QStringLiteral("Inbox")),
              QStringList{QStringLiteral("A")});
}

// A file that is no store, and a listed file that has gone since, are named in the report and
// the log; the first stays unchanged, no store appears in place of the second, the other files
// are still processed, and the run does not claim success. A new-store run leaves no output
// store for either and attaches none, while a file that was in the output folder before the
// run stays as it was.
TEST_F(RunFailuresTest, SourceThatCannotBeOpenedIsReportedAndTheRunEndsWithErrors) {
    const QString bad = PathIn(QStringLiteral("bad.pst"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("this is not a store file").repeated(64));
    }
    const QByteArray badDigest = Digest(bad);
    const QString gone = PathIn(QStringLiteral("gone.pst"));
    const QString good = WriteMailStore(QStringLiteral("good/good.pst"), QStringLiteral("Good"));
    theApp.m_bAddToProfile = 1;
    for (const ModeCase& mode : kAllModes) {
        SCOPED_TRACE(testing::Message() << "modes " << mode.nOutputMode << "/" << mode.nSourceMode);
        const QString out =
            UseOutputFolder(QStringLiteral("out%1%2").arg(mode.nOutputMode).arg(mode.nSourceMode));
        ASSERT_TRUE(QFile::copy(bad, out + QStringLiteral("bad.pst")));
        theApp.m_nOutputMode = mode.nOutputMode;
        SelectFiles(mode.nSourceMode, {bad, gone, good}, QStringLiteral("Bad"));
        m_prompts.ClearRecords();
        OpenRunPage();
        RunAndWait();
        const QStringList lines = ReportRunLines();
        const qsizetype nAt = lines.indexOf(QStringLiteral("Could not open pst file: ") + bad);
        ASSERT_GE(nAt, 2);
        EXPECT_TRUE(lines[nAt - 1].startsWith(QStringLiteral("File Size(Bytes):  ")));
        EXPECT_EQ(lines.last(), kCompletedWithErrors);
        // The file that did not open has said so; its folders are not listed again as failed.
        EXPECT_TRUE(lines.filter(QStringLiteral("Folders that could not be processed")).isEmpty());
        EXPECT_EQ(LogRunLines(), lines);
        EXPECT_EQ(m_prompts.Texts(), QStringList{kCompletedWithErrors});
        EXPECT_EQ(Digest(bad), badDigest);
        EXPECT_FALSE(QFileInfo::exists(gone));
        if (mode.nSourceMode == 2) {
            EXPECT_TRUE(lines.contains(QStringLiteral("Could not open pst file: ") + gone));
            EXPECT_TRUE(lines.contains(QStringLiteral("\\\\Good\\Inbox folder is processing....")));
        }
        if (mode.nOutputMode == 1) {
            // The run named 1bad.pst (and gone.pst) as its outputs, then removed them.
            EXPECT_EQ(lines.filter(out + QStringLiteral("1bad.pst is processing.")).size(), 1);
            const bool bList = mode.nSourceMode == 2;
            const QStringList outputs =
                bList ? QStringList{QStringLiteral("bad.pst"), QStringLiteral("good.pst")}
                      : QStringList{QStringLiteral("bad.pst")};
            EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot),
                      outputs);
            EXPECT_EQ(Digest(out + QStringLiteral("bad.pst")), badDigest);
            const QList<AttachedStore> attached =
                bList ? QList<AttachedStore>{{out + QStringLiteral("good.pst"),
                                              QStringLiteral("Good")}}
                      : QList<AttachedStore>{};
            EXPECT_EQ(AttachedUnder(out), attached);
        }
        EXPECT_TRUE(PageIsIdle());
    }
}

// A store another program holds and a store whose folders form a cycle are not opened: each
// is named as a file the run could not open, without waiting, and left as it was; the file
// after them is processed and the run does not claim success.
TEST_F(RunFailuresTest, StoresHeldElsewhereOrDamagedAreNotOpened) {
    const QString held = WriteMailStore(QStringLiteral("held/held.pst"), QStringLiteral("Held"));
    const QString cyclic = WriteMailStore(QStringLiteral("cycle/c.pst"), QStringLiteral("Cycle"));
    RunSqlOnStoreFile(cyclic, "UPDATE folders SET parent_id = (SELECT id FROM folders WHERE "
                              "name = 'Inbox') WHERE parent_id IS NULL;");
    const QString good = WriteMailStore(QStringLiteral("good/good.pst"), QStringLiteral("Good"));
    const QByteArray heldDigest = Digest(held);
    const QByteArray cyclicDigest = Digest(cyclic);
    SelectFileList({held, cyclic, good});
    theApp.m_nOutputMode = 2;
    OtherProgram holder([&] {
        static sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(held).constData(), &db);
        sqlite3_exec(db, "SELECT count(*) FROM items", nullptr, nullptr, nullptr);
    });
    ASSERT_TRUE(holder.holding());

    RunAndWait();

    const QStringList lines = ReportRunLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Could not open pst file: ") + held));
    EXPECT_TRUE(lines.contains(QStringLiteral("Could not open pst file: ") + cyclic));
    EXPECT_TRUE(lines.contains(QStringLiteral("\\\\Good\\Inbox folder is processing....")));
    EXPECT_EQ(lines.last(), kCompletedWithErrors);
    EXPECT_EQ(Digest(held), heldDigest);
    EXPECT_EQ(Digest(cyclic), cyclicDigest);
    EXPECT_EQ(QDir(QFileInfo(cyclic).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("c.pst")});
}

// Opening the middle file of an in-place list run raises: that file ends, the run goes on,
// and every file started is attached, each later one under its own display name.
TEST_F(RunFailuresTest, FileEndedByARaisingOpenKeepsTheAttachNamesInStep) {
    const QString first = WriteMailStore(QStringLiteral("a/one.pst"), QStringLiteral("One"));
    const QString second = WriteMailStore(QStringLiteral("b/two.pst"), QStringLiteral("Two"));
    const QString third = WriteMailStore(QStringLiteral("c/three.pst"), QStringLiteral("Three"));
    SelectFileList({first, second, third});
    theApp.m_nOutputMode = 2;
    theApp.m_bAddToProfile = 1;
    constexpr DISPID kOpenPstStore = 0x6002001F;
    ScopedServiceChange service;
    service.RaiseOn([second](DISPID dispid, WORD flags, const DISPPARAMS& params) {
        return dispid == kOpenPstStore && (flags & DISPATCH_METHOD) != 0 &&
               !params.rgvarg.empty() && params.rgvarg.back().bstrVal() == second;
    });

    RunAndWait();

    const QStringList lines = ReportRunLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("\\\\Three\\Inbox folder is processing....")));
    EXPECT_TRUE(lines.filter(QStringLiteral("\\\\Two")).isEmpty());
    EXPECT_EQ(lines.last(), kCompletedWithErrors);
    EXPECT_EQ(m_prompts.Texts(), QStringList{kCompletedWithErrors});
    // A file attached without a name of its own is shown under its file name.
    EXPECT_EQ(AttachedUnder(TestFolder()),
              (QList<AttachedStore>{{first, QStringLiteral("One")},
                                    {second, QStringLiteral("two")},
                                    {third, QStringLiteral("Three")}}));
    EXPECT_TRUE(PageIsIdle());
}

TEST_F(RunFailuresTest, OutputThatCannotBeCreatedIsReportedAndTheRunEndsWithErrors) {
    const QString source = WriteMailStore(QStringLiteral("src/mail.pst"), QStringLiteral("Mail"));
    SelectSingleFile(source, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
    theApp.m_strOutputFolder = PathIn(QStringLiteral("missing/"));

    RunAndWait();

    const QStringList lines = ReportRunLines();
    const QString outputPath = PathIn(QStringLiteral("missing/mail.pst"));
    const qsizetype nAt = lines.indexOf(QStringLiteral("Could not create pst file: ") + outputPath);
    ASSERT_GE(nAt, 1);
    EXPECT_EQ(lines[nAt - 1],
              QStringLiteral("Output pst file: ") + outputPath + QStringLiteral(" is processing."));
    // Without an output folder the scan still keys the items and counts the repeats; no item
    // is said to be saved.
    const QStringList tail = {
        QStringLiteral("\\\\Mail\\Inbox folder is processing...."),
        QStringLiteral("Total number of emails in folder: 2"),
        QStringLiteral("Number of duplicate items found: 1"),
        kNotProcessed + QStringLiteral("1 (The session has no store open.)"),
    };
    ExpectEndWithErrors(tail);
    EXPECT_FALSE(QFileInfo::exists(PathIn(QStringLiteral("missing"))));
}

// Store calls that fail (retried once, then given up) in an in-place run: the changes that
// the store did not make are counted on the folder's failure line, nothing else about the
// folder changes, and the run does not claim success.
TEST_F(RunFailuresTest, ChangesTheStoreDidNotMakeAreCountedNotDone) {
    constexpr DISPID kGetItem = 0;
    constexpr DISPID kRemove = 0x37;
    constexpr DISPID kCommit = 6;
    constexpr DISPID kCopyInto = 5;
    constexpr DISPID kMoveInto = 0x44;
    using Pick = ScopedServiceChange::CallPredicate;
    const auto method = [](DISPID wanted) -> Pick {
        return [wanted](DISPID dispid, WORD flags, const DISPPARAMS&) {
            return dispid == wanted && (flags & DISPATCH_METHOD) != 0;
        };
    };
    const Pick secondItemFetch = [](DISPID dispid, WORD flags, const DISPPARAMS& params) {
        return dispid == kGetItem && (flags & DISPATCH_PROPERTYGET) != 0 && params.cArgs() == 1 &&
               params.rgvarg.front().vt() == VT_UI4 && params.rgvarg.front().ulVal() == 2;
    };
    const struct {
        const char* what;
        int nAction;
        Pick fails;
        int nDuplicates;
        int nNotProcessed;
        QStringList inboxAfter;
    } cases[] = {
        {"remove", ActionDeletePermanently, method(kRemove), 2, 2, {"A", "A", "B", "A"}},
        {"expiry commit", ActionMarkAsExpire, method(kCommit), 2, 2, {"A", "A", "B", "A"}},
        {"move to deleted", ActionMoveToDeletedFolder, method(kRemove), 2, 2, {"A", "A", "B", "A"}},
        {"flag commit", ActionPutFlag, method(kCommit), 2, 2, {"A", "A", "B", "A"}},
        {"copy", ActionCopyToSubFolder, method(kCopyInto), 2, 2, {"A", "A", "B", "A"}},
        {"move", ActionMoveToSubFolder, method(kMoveInto), 2, 2, {"A", "A", "B", "A"}},
        // An item that cannot be read is neither kept nor acted on; the later repeat of the
        // first item still is.
        {"fetch", ActionDeletePermanently, secondItemFetch, 1, 1, {"A", "A", "B"}},
    };
    theApp.m_nOutputMode = 2;
    theApp.m_strSubFolderName = QStringLiteral("Dups");
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            WriteStoreFile(QStringLiteral("case%1/mail.pst").arg(++nCase),
                           TwoFolderStore(QStringLiteral("Mail"),
                                          {Mail(QStringLiteral("A")), Mail(QStringLiteral("A")),
                                           Mail(QStringLiteral("B")), Mail(QStringLiteral("A"))},
                                          {}));
        SelectSingleFile(path, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
        theApp.m_nAction = c.nAction;
        const SampleStore before = Snapshot(path);
        ScopedServiceChange service;
        service.FailOn(c.fails, kReadOnly);
        m_prompts.ClearRecords();
        OpenRunPage();

        RunAndWait();

        const QStringList tail = {
            QStringLiteral("Total number of emails in folder: 4"),
            QStringLiteral("Number of duplicate items found: %1").arg(c.nDuplicates),
            kNotProcessed + QStringLiteral("%1 (%2)").arg(c.nNotProcessed).arg(kReadOnly),
        };
        ExpectEndWithErrors(tail);
        SampleStore after = Snapshot(path);
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Inbox")), c.inboxAfter);
        EXPECT_TRUE(SubjectsIn(after, QStringLiteral("Inbox/Dups")).isEmpty());
        EXPECT_TRUE(SubjectsIn(after, QStringLiteral("Deleted Items")).isEmpty());
        if (c.nDuplicates == 2) { // nothing about the items changed either (no expiry, no flag)
            EXPECT_EQ(FindSampleFolder(after.top, {QStringLiteral("Inbox")})->items,
                      FindSampleFolder(before.top, {QStringLiteral("Inbox")})->items);
        }
        EXPECT_TRUE(PageIsIdle());
    }
}

// The output store refuses new folders: the tree copy says how many it could not make, and
// the items of a folder that is missing in the output are not named as saved.
TEST_F(RunFailuresTest, OutputFoldersThatCannotBeMadeAreReported) {
    const QString source = WriteMailStore(QStringLiteral("src/mail.pst"), QStringLiteral("Mail"));
    SelectSingleFile(source, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
    const QString out = UseOutputFolder();
    constexpr DISPID kCreateFolder = 4;
    ScopedServiceChange service;
    service.FailOn(
        [](DISPID dispid, WORD flags, const DISPPARAMS& params) {
            return dispid == kCreateFolder && (flags & DISPATCH_METHOD) != 0 && params.cArgs() == 2;
        },
        kReadOnly);

    RunAndWait();

    // Inbox and Sent Items cannot be made (Deleted Items is there already); nothing is tried
    // below a folder that is missing, and Tasks Here below Sent Items is missing with it.
    const QStringList tail = {
        kCopyingTree,
        QStringLiteral("Copying folder structure to destination pst file done."),
        QStringLiteral("Folders that could not be copied to destination pst file: 3 (") +
            kReadOnly + QLatin1Char(')'),
        QStringLiteral("Total number of selected folders pst file: 1"),
        QStringLiteral("\\\\Mail\\Inbox folder is processing...."),
        QStringLiteral("Total number of emails in folder: 2"),
        QStringLiteral("Number of duplicate items found: 1"),
        kNotProcessed +
            QStringLiteral("1 (The folder could not be found in the destination pst file.)"),
    };
    ExpectEndWithErrors(tail);
    EXPECT_EQ(CountSampleItems(Snapshot(out + QStringLiteral("mail.pst")).top), 0);
}

// A new-store run whose output disk fills up: the child process that runs it may write no
// file beyond a size limit, as on a full disk. Every item of every folder is still walked:
// each folder ends with its failure line, every item named as saved is in the output, and
// every item is accounted for as saved, a duplicate or not processed.
TEST_F(RunFailuresTest, OutputThatFillsUpCountsEveryFailedSaveInItsFolder) {
    const QDir folder(IsChild() ? ChildFolder() : PrepareChildFolder());
    SelectSingleFile(folder.filePath(QStringLiteral("big.pst")), QStringLiteral("Big"),
                     {QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
    theApp.m_strOutputFolder = folder.filePath(QStringLiteral("out")) + QLatin1Char('/');
    if (IsChild())
        return RunAsChild();

    // Every fifth item repeats the one before it; the Sent Items hold items of their own.
    const struct {
        QString name;
        QString prefix;
        int nItems;
    } folders[] = {{QStringLiteral("Inbox"), QStringLiteral("S"), 300},
                   {QStringLiteral("Sent Items"), QStringLiteral("T"), 40}};
    const auto subjectOf = [](const QString& prefix, int i) {
        return prefix + QString::number(i % 5 == 0 ? i - 1 : i);
    };
    const QString body = QStringLiteral("x").repeated(8000);
    std::vector<SampleItem> items[2];
    for (int f = 0; f < 2; ++f)
        for (int i = 1; i <= folders[f].nItems; ++i)
            items[f].push_back(SampleItem::mail(subjectOf(folders[f].prefix, i),
                                                QStringLiteral("a@b.example"), body));
    WriteStoreFile(QStringLiteral("child/big.pst"),
                   TwoFolderStore(QStringLiteral("Big"), std::move(items[0]), std::move(items[1])));
    ASSERT_TRUE(folder.mkdir(QStringLiteral("out")));

    const QStringList lines = RunInChild([] {
        constexpr rlim_t kFileSizeLimit = 1024 * 1024;
        const rlimit limit{kFileSizeLimit, kFileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending us
    });

    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), kCompletedWithErrors);
    const SampleStore output = Snapshot(folder.filePath(QStringLiteral("out/big.pst")));
    static const QRegularExpression failure(QStringLiteral("^.*: (\\d+) \\(.+\\)$"));
    static const QRegularExpression saving(QStringLiteral("^Saving email:  \\[(\\d+)/\\d+\\]$"));
    const QString duplicatesLabel = QStringLiteral("Number of duplicate items found: ");
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name.toStdString());
        const qsizetype nStart = lines.indexOf(QStringLiteral("\\\\Big\\") + f.name +
                                               QStringLiteral(" folder is processing...."));
        ASSERT_GE(nStart, 0) << "the folder was walked";
        qsizetype nDuplicatesAt = nStart;
        while (nDuplicatesAt < lines.size() && !lines[nDuplicatesAt].startsWith(duplicatesLabel))
            ++nDuplicatesAt;
        ASSERT_LT(nDuplicatesAt + 1, lines.size());
        const QRegularExpressionMatch match = failure.match(lines[nDuplicatesAt + 1]);
        ASSERT_TRUE(match.hasMatch()) << lines[nDuplicatesAt + 1].toStdString();

        // Every item named as saved is in the output, and nothing else is.
        QStringList savedSubjects;
        for (qsizetype i = nStart; i < nDuplicatesAt; ++i) {
            const QRegularExpressionMatch saved = saving.match(lines[i]);
            if (saved.hasMatch())
                savedSubjects.append(subjectOf(f.prefix, saved.captured(1).toInt()));
        }
        EXPECT_EQ(SubjectsIn(output, f.name), savedSubjects);
        const int nDuplicates = lines[nDuplicatesAt].mid(duplicatesLabel.size()).toInt();
        EXPECT_EQ(savedSubjects.size() + nDuplicates + match.captured(1).toInt(), f.nItems);
    }
}

// "Delete Permanently" on a store file that its user may only read: the store opens
// read-only, every removal fails at once, the folder's failure line counts them, and the file
// stays as it was with nothing beside it. Run by an ordinary user, for whom the file's
// permissions hold.
TEST_F(RunFailuresTest, DeleteOnAReadOnlyStoreCountsEveryRepeatAsNotProcessed) {
    const QDir folder(IsChild() ? ChildFolder() : PrepareChildFolder());
    const QString path = folder.filePath(QStringLiteral("ro/mail.pst"));
    SelectSingleFile(path, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
    theApp.m_nOutputMode = 2;
    theApp.m_nAction = ActionDeletePermanently;
    if (IsChild())
        return RunAsChild();
    if (!RunnableByOthers(QCoreApplication::applicationFilePath()))
        GTEST_SKIP() << "an ordinary user cannot start the test program from here";

    WriteStoreFile(QStringLiteral("child/ro/mail.pst"),
                   TwoFolderStore(QStringLiteral("Mail"),
                                  {Mail(QStringLiteral("A")), Mail(QStringLiteral("A")),
                                   Mail(QStringLiteral("B")), Mail(QStringLiteral("A"))},
                                  {}));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    const QByteArray digest = Digest(path);

    const QStringList lines = RunInChild([] {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
    });

    const QStringList tail = {
        QStringLiteral("Total number of emails in folder: 4"),
        QStringLiteral("Number of duplicate items found: 2"),
        kNotProcessed + QStringLiteral("2 (") + kReadOnly + QLatin1Char(')'),
        kCompletedWithErrors,
    };
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(lines.mid(lines.size() - tail.size()), tail);
    EXPECT_EQ(Digest(path), digest);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("mail.pst")});
}

} // namespace
} // namespace run_test

// Runs that cannot start, store calls that raise, and store files that cannot be opened or
// created.

#include "tests/common/other_program.h"
#include "tests/common/store_file_sql.h"
#include "tests/engine/run_fixture.h"

#include <QCryptographicHash>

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
    // Without an output folder the scan still keys the items, names each first occurrence and
    // counts the repeats; nothing is saved anywhere.
    const QStringList tail = {
        QStringLiteral("\\\\Mail\\Inbox folder is processing...."),
        QStringLiteral("Total number of emails in folder: 2"),
        QStringLiteral("Saving email:  [1/2]"),
        QStringLiteral("Number of duplicate items found: 1"),
        kCompletedWithErrors,
    };
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(lines.mid(lines.size() - tail.size()), tail);
    EXPECT_EQ(LogRunLines(), lines);
    EXPECT_EQ(m_prompts.Texts(), QStringList{kCompletedWithErrors});
    EXPECT_FALSE(QFileInfo::exists(PathIn(QStringLiteral("missing"))));
}

} // namespace
} // namespace run_test

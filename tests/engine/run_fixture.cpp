/*
 * Provides a test fixture that drives the run page end to end. Tests set the source (one store
 * file or a file list) and the output folder on the shared app object, open the page, then run it
 * or stop it. Report and log lines are counted when the page opens, so later reads return only
 * what the run added, with start times masked so lines compare across runs. ScopedServiceChange
 * re-registers the message store service's class so that new sessions pass through ChangingProxy,
 * which raises, fails or rewrites chosen calls, or it refuses sessions after a count; its
 * destructor restores the real registration.
 */
#include "tests/engine/run_fixture.h"

#include "platform/msgstore/registration.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <stdexcept>

namespace run_test {

// Rules shared by a proxy and every proxy it creates. Each change method fills only its own
// predicate, and unset predicates are skipped in Invoke.
struct ScopedServiceChange::Changes {
    CallPredicate raises;
    CallPredicate fails;
    QString strFailure;
    CallPredicate rewrites;
    ArgsRewrite rewrite;
};

namespace {

// Stands in front of one object of the real service: forwards every call, wraps the objects
// that come back, hands the real objects to the service as arguments, and raises or fails
// where told.
class ChangingProxy final : public DispatchObject<ChangingProxy> {
public:
    using Rules = ScopedServiceChange::Changes;

    // Takes over the caller's reference to `inner`.
    static IDispatch* Wrap(IDispatch* inner, std::shared_ptr<const Rules> rules) {
        // A null inner gives null, so a call that returns a null dispatch object still returns
        // null.
        return inner == nullptr ? nullptr : new ChangingProxy(inner, std::move(rules));
    }

    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception) override {
        // Raising is checked before failing, and both are checked before anything is forwarded, so
        // the real service never sees a call that is raised or failed.
        if (m_rules->raises && m_rules->raises(dispid, flags, *params))
            throw std::runtime_error("the store service raised");
        if (m_rules->fails && m_rules->fails(dispid, flags, *params)) {
            if (exception != nullptr) {
                exception->scode = E_FAIL;
                exception->bstrDescription = m_rules->strFailure;
            }
            return DISP_E_EXCEPTION;
        }
        // The arguments are copied so the caller's DISPPARAMS stay unchanged. Proxy arguments are
        // swapped for their inner objects, so the real service only receives its own objects.
        DISPPARAMS forwarded;
        forwarded.rgdispidNamedArgs = params->rgdispidNamedArgs;
        for (const VARIANT& arg : params->rgvarg)
            forwarded.rgvarg.push_back(
                arg.vt() == VT_DISPATCH ? VARIANT::fromDispatch(Unwrap(arg.pdispVal())) : arg);
        // The predicate sees the caller's original arguments, but the rewrite edits the copy that
        // is forwarded.
        if (m_rules->rewrites && m_rules->rewrites(dispid, flags, *params))
            m_rules->rewrite(forwarded);
        const HRESULT hr = m_inner->Invoke(dispid, flags, &forwarded, result, exception);
        // Dispatch results are wrapped with the same rules, so the changes also reach objects
        // obtained through later calls.
        if (SUCCEEDED(hr) && result != nullptr && result->vt() == VT_DISPATCH)
            *result = VARIANT::attachDispatch(Wrap(result->detachDispatch(), m_rules));
        return hr;
    }

private:
    friend class DispatchObject<ChangingProxy>;
    ChangingProxy(IDispatch* inner, std::shared_ptr<const Rules> rules)
        : m_inner(inner), m_rules(std::move(rules)) {}
    // Drops the reference that Wrap took over.
    ~ChangingProxy() override { m_inner->Release(); }

    // Objects that are not proxies pass through unchanged, and no reference is added to the
    // result.
    static IDispatch* Unwrap(IDispatch* object) {
        auto* proxy = dynamic_cast<ChangingProxy*>(object);
        return proxy == nullptr ? object : proxy->m_inner;
    }

    IDispatch* m_inner;
    std::shared_ptr<const Rules> m_rules;
};

// Returns the first file matching log_*.txt, or an empty path if there is none. In that case the
// open in ReadLogLines fails and it returns no lines.
QString LogFilePath(const QString& folder) {
    QDirIterator files(folder, {QStringLiteral("log_*.txt")}, QDir::Files);
    return files.hasNext() ? files.next() : QString();
}

// A trailing line break leaves an empty last piece, which is dropped. For example, "a\r\nb\r\n"
// gives ["a","b"], and "" gives an empty list.
QStringList LinesOf(const QString& text) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList ReadLogLines(const QString& folder) {
    theApp.m_fileLog.flush(); // the log is written without flushing
    QFile file(LogFilePath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The log is read as UTF-16. The first two bytes are skipped, and an odd trailing byte is
    // ignored by the division by two.
    const QByteArray bytes = file.readAll().mid(2); // after the byte-order mark
    return LinesOf(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
}

} // namespace

// Captures the registration found by ProgID; if none is found, m_service stays empty and every
// change method fails its assertion.
ScopedServiceChange::ScopedServiceChange()
    : m_service(ComFindClassByProgID(QString(kMessageStoreSessionProgId))) {}

// Whatever is registered under the class id is removed, and the real service is registered again.
// This restores the service even after RemoveService or several changes.
ScopedServiceChange::~ScopedServiceChange() {
    if (m_service)
        ComUnregisterClass(m_service->clsid);
    RegisterMessageStoreService();
}

void ScopedServiceChange::RemoveService() {
    if (m_service)
        ComUnregisterClass(m_service->clsid);
}

void ScopedServiceChange::RaiseOn(CallPredicate raises) {
    Changes changes;
    changes.raises = std::move(raises);
    WrapService(std::move(changes));
}

void ScopedServiceChange::FailOn(CallPredicate fails, const QString& strDescription) {
    Changes changes;
    changes.fails = std::move(fails);
    changes.strFailure = strDescription;
    WrapService(std::move(changes));
}

void ScopedServiceChange::RewriteOn(CallPredicate picks, ArgsRewrite rewrite) {
    Changes changes;
    changes.rewrites = std::move(picks);
    changes.rewrite = std::move(rewrite);
    WrapService(std::move(changes));
}

// Each call replaces the registration, so changes do not stack. The factory wraps the real factory
// captured at construction, not an earlier wrapper.
void ScopedServiceChange::WrapService(Changes changes) {
    ASSERT_TRUE(m_service.has_value());
    auto rules = std::make_shared<const Changes>(std::move(changes));
    const ClassFactory realFactory = m_service->factory;
    ComRegisterClass(
        m_service->clsid, m_service->progId,
        [realFactory, rules](DWORD contexts, REFIID iid, void** object) {
            void* real = nullptr;
            // The real object is always requested as IDispatch. The proxy is then queried for the
            // caller's iid, and the Release drops the reference from Wrap, leaving only the one
            // QueryInterface added on success.
            const HRESULT hr = realFactory(contexts, IID_IDispatch, &real);
            if (FAILED(hr))
                return hr;
            IDispatch* proxy = ChangingProxy::Wrap(static_cast<IDispatch*>(real), rules);
            const HRESULT query = proxy->QueryInterface(iid, object);
            proxy->Release();
            return query;
        },
        m_service->contexts);
}

void ScopedServiceChange::FailSessionsAfter(int nSessions) {
    ASSERT_TRUE(m_service.has_value());
    auto nLeft = std::make_shared<std::atomic<int>>(nSessions);
    const ClassFactory realFactory = m_service->factory;
    ComRegisterClass(
        m_service->clsid, m_service->progId,
        [realFactory, nLeft](DWORD contexts, REFIID iid, void** object) {
            // fetch_sub returns the previous value. With nSessions 2, the calls see 2 and 1 and
            // create sessions; the third sees 0 and gets E_FAIL.
            return nLeft->fetch_sub(1) > 0 ? realFactory(contexts, iid, object) : E_FAIL;
        },
        m_service->contexts);
}

void RunTest::SetUp() {
    ASSERT_TRUE(m_env.folder.isValid());
    ResetRunSettingsForRuns();
    // A pause scale of zero keeps run pauses from slowing tests; TearDown sets it back to 1.0.
    SetRunPauseScale(0.0);
    ASSERT_TRUE(theApp.CreateLogFile(nullptr));
}

// The worker is joined before the page is destroyed. The app's file list pointer is cleared before
// the tree it points to is freed.
void RunTest::TearDown() {
    if (m_page)
        m_page->WaitForWorker();
    m_page.reset();
    theApp.SetFileList(nullptr);
    m_fileList.reset();
    SetRunPauseScale(1.0);
}

QString RunTest::WriteStoreFile(const QString& name, const SampleStore& store) {
    const QString path = PathIn(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    EXPECT_TRUE(WriteStore(path, store, &error)) << error.toStdString();
    return path;
}

// The connection is made before start runs, so a worker that finishes at once is not missed. After
// 120 seconds the loop quits anyway, and WaitForWorker then joins the worker.
void WaitForWorkerEnd(CWizardPage& page, const std::function<void()>& start) {
    QEventLoop loop;
    QObject::connect(&page, &CWizardPage::workerFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    start();
    loop.exec();
    page.WaitForWorker();
}

void RunTest::SelectSingleFile(const QString& path, const QString& displayName,
                               const QStringList& folderNames) {
    theApp.m_nSourceMode = 1;
    theApp.m_strSinglePstPath = path;
    theApp.m_strSinglePstSize = CTessarineApp::GetFileSizeText(path);
    theApp.m_arrSelectedFolders.clear();
    // An empty folder name selects the root "\\" plus displayName; "Inbox" gives that root
    // followed by "\Inbox".
    const QString root = QStringLiteral("\\\\") + displayName;
    for (const QString& name : folderNames)
        theApp.m_arrSelectedFolders.append(name.isEmpty() ? root : root + QLatin1Char('\\') + name);
}

void RunTest::SelectFileList(const QStringList& paths) {
    theApp.m_nSourceMode = 2;
    // The fixture owns the tree because the app is handed only a raw pointer to it.
    m_fileList = std::make_unique<QTreeWidget>();
    m_fileList->setColumnCount(2);
    for (const QString& path : paths) {
        auto* row = new QTreeWidgetItem(m_fileList.get()); // owned by the list
        row->setText(0, path);
        row->setText(1, CTessarineApp::GetFileSizeText(path));
    }
    theApp.SetFileList(m_fileList.get());
}

QString RunTest::UseOutputFolder(const QString& name) {
    const QString folder = PathIn(name) + QLatin1Char('/');
    QDir().mkpath(folder);
    theApp.m_strOutputFolder = folder;
    return folder;
}

void RunTest::OpenRunPage() {
    if (m_page)
        m_page->WaitForWorker();
    m_page = std::make_unique<CVelmoraDuplicateInformationDlg4>(nullptr);
    m_page->Create();
    // These counts mark where run output starts, so ReportRunLines and LogRunLines skip what the
    // page wrote on opening.
    m_nSummaryLines = static_cast<int>(LinesOf(m_page->GetReportText()).size());
    m_nSummaryLogLines = static_cast<int>(ReadLogLines(TestFolder()).size());
}

void RunTest::RunAndWait() {
    if (!m_page)
        OpenRunPage();
    m_page->OnClickedRunTask();
    // Polls for up to 60 seconds for the worker to stop.
    ASSERT_TRUE(WaitUntil([this] { return !m_page->IsWorkerAlive(); }, 60000));
    // The page is handed back before the worker's very last step.
    m_page->WaitForWorker();
}

void RunTest::StopWhenReportShows(const QString& text, PromptAnswer answer) {
    if (!m_page)
        OpenRunPage();
    // The flag makes the stop happen once, even as later text changes keep firing. The answer is
    // queued before the stop, so the prompt raised by stopping receives it; only the last report
    // line is checked.
    auto fired = std::make_shared<bool>(false);
    QObject::connect(m_page->m_ctrlReport, &CReportView::textChanged, m_page.get(),
                     [this, text, answer, fired] {
                         if (*fired)
                             return;
                         const QStringList lines = LinesOf(m_page->GetReportText());
                         if (lines.isEmpty() || !lines.last().contains(text))
                             return;
                         *fired = true;
                         m_prompts.QueueAnswer(answer);
                         m_page->OnClickedStop();
                     });
}

QStringList RunTest::ReportRunLines() const {
    return MaskStartTime(LinesOf(m_page->GetReportText()).mid(m_nSummaryLines));
}

QStringList RunTest::LogRunLines() const {
    return MaskStartTime(ReadLogLines(TestFolder()).mid(m_nSummaryLogLines));
}

QStringList RunTest::MaskStartTime(QStringList lines) {
    // Matches a time stamp that ends the line and closes with AM or PM and ")". It is replaced
    // only on the start line.
    static const QRegularExpression time(
        QStringLiteral("[A-Z][a-z]{2}-\\d{2}-\\d{4}_\\d{2}-\\d{2}-\\d{2}-[AP]M\\)$"));
    for (QString& line : lines)
        if (line.contains(QStringLiteral("process starts:   ")))
            line.replace(time, QStringLiteral("<time>"));
    return lines;
}

bool RunTest::PageIsIdle() const {
    return m_page->m_btnStop->isHidden() && m_page->m_btnRunTask->isEnabled() &&
           m_page->m_ctrlProgress->isHidden() && theApp.IsBusy() == 0;
}

// Requires the report to end with lastLines followed by the completion line, the log to match the
// report line for line, and the only prompt to be the completion message.
void RunTest::ExpectEndWithErrors(const QStringList& lastLines) {
    const QString completedWithErrors = QStringLiteral("Tessarine process completed with errors.");
    const QStringList tail = lastLines + QStringList{completedWithErrors};
    const QStringList lines = ReportRunLines();
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(lines.mid(lines.size() - tail.size()), tail);
    EXPECT_EQ(LogRunLines(), lines);
    EXPECT_EQ(m_prompts.Texts(), QStringList{completedWithErrors});
}

SampleStore RunTest::Snapshot(const QString& path) {
    QString error;
    const std::optional<SampleStore> store = ReadStoreSnapshot(path, &error);
    EXPECT_TRUE(store.has_value()) << error.toStdString();
    // A read failure is recorded as a test failure, and an empty store is returned so the caller
    // can go on.
    return store.value_or(SampleStore{});
}

QStringList RunTest::SubjectsIn(const SampleStore& store, const QString& folder) {
    // The folder is given as a slash-separated path below the top folder.
    return Subjects(FindSampleFolder(store.top, folder.split(QLatin1Char('/'))));
}

// Keeps stores of the default profile whose path begins with folder; this is a plain prefix test
// on the text.
QList<AttachedStore> RunTest::AttachedUnder(const QString& folder) {
    QList<AttachedStore> attached;
    for (const AttachedStore& store :
         ProfileRegistry::attachedStores(ProfileRegistry::defaultProfileName()))
        if (store.path.startsWith(folder))
            attached.append(store);
    return attached;
}

} // namespace run_test

#include "app/tessarine_app.h"

#include "app/qt_prompts.h"
#include "app/unattended_prompts.h"
#include "engine/store/store_session.h"
#include "platform/com/apartment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QtEndian>

#include <sys/file.h>

// The one application object; the program builds its start-up lock before it (main.cpp).
CTessarineApp theApp;

namespace {

constexpr int kAsteriskCount = 149;

QByteArray Utf16Le(const QString& text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

const QByteArray& LineEnd() {
    static const QByteArray lineEnd = Utf16Le(QStringLiteral("\r\n"));
    return lineEnd;
}

QString LogFileName(const QDateTime& now) {
    const QDate date = now.date();
    const QTime time = now.time();
    return QStringLiteral("log_%1-%2-%3-%4-%5-%6.txt")
        .arg(date.day())
        .arg(date.month())
        .arg(date.year())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second());
}

// Closes the open modal boxes and dialogs, innermost first, as if cancelled: each one's own
// loop then returns to the code that opened it.
void CloseModalDialogs() {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        if (QApplication::activeModalWidget() == modal) {
            break; // it refused to close
        }
    }
}

} // namespace

CTessarineApp::CTessarineApp() = default;

CTessarineApp::~CTessarineApp() {
    m_arrDateRanges.clear();
    CloseLogFile();
}

QList<FileListRow> CTessarineApp::ReadFileListRows() {
    auto readRows = [this] {
        QList<FileListRow> rows;
        if (QTreeWidget* list = m_pFileList.data()) {
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = list->topLevelItem(i);
                rows.append({item->text(0), item->text(1)});
            }
        }
        return rows;
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return readRows();
    }
    QList<FileListRow> rows;
    QMetaObject::invokeMethod(app, readRows, Qt::BlockingQueuedConnection, &rows);
    return rows;
}

QString CTessarineApp::GetFileSizeText(QString strPath) {
    if (strPath.isEmpty()) {
        return {};
    }
    const QFileInfo info(strPath);
    if (!info.exists()) {
        return {};
    }
    // A folder counts as a match of size 0, as a directory entry carries no size.
    return QString::number(info.isDir() ? qint64{0} : static_cast<qint64>(info.size()));
}

BOOL CTessarineApp::CreateLogFile(QWidget* pPage) {
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QString path = GetProgramFolder() + QLatin1Char('/') + LogFileName(now);
    CloseLogFile();

    // Open without truncating, take the exclusive lock, and only then empty the file, so that
    // a log held by a running program is never emptied under it.
    std::lock_guard lock(m_logMutex);
    m_fileLog.setFileName(path);
    // Unbuffered: each write goes straight to the file, so the log on disk holds every line
    // written so far, for a reader while the program runs and after it was killed.
    bool created = m_fileLog.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (created && ::flock(m_fileLog.handle(), LOCK_EX | LOCK_NB) != 0) {
        m_fileLog.close();
        created = false;
    }
    if (created && !m_fileLog.resize(0)) {
        m_fileLog.close();
        created = false;
    }
    if (!created) {
        GetPrompts().Inform(pPage, QStringLiteral("Log File Cannot be created"));
        return FALSE;
    }
    m_fileLog.write(QByteArray("\xFF\xFE", 2));
    m_fileLog.write(Utf16Le(QString(kAsteriskCount, QLatin1Char('*'))) + LineEnd());
    m_fileLog.write(LineEnd());
    return TRUE;
}

void CTessarineApp::WriteLogLine(const QString& strLine) {
    // The lock keeps each line whole should two threads ever write at once.
    std::lock_guard lock(m_logMutex);
    if (!m_fileLog.isOpen()) {
        return; // no log file this run: the line is dropped
    }
    m_fileLog.write(Utf16Le(strLine));
    m_fileLog.write(LineEnd());
}

void CTessarineApp::CloseLogFile() {
    std::lock_guard lock(m_logMutex);
    if (m_fileLog.isOpen()) {
        m_fileLog.close();
    }
}

void CTessarineApp::ReleaseSession(CStoreSession* pSession) {
    if (pSession != nullptr) {
        pSession->ReleaseDispatch();
        delete pSession;
    }
    CoUninitialize();
}

Prompts& CTessarineApp::GetPrompts() {
    if (m_pEndingPrompts && m_bEnding.load()) {
        return *m_pEndingPrompts;
    }
    if (!m_pPrompts) {
        m_pPrompts = std::make_unique<QtPrompts>();
    }
    return *m_pPrompts;
}

std::unique_ptr<Prompts> CTessarineApp::ReplacePrompts(std::unique_ptr<Prompts> prompts) {
    std::swap(prompts, m_pPrompts);
    return prompts;
}

QString CTessarineApp::GetProgramFolder() const {
    if (!m_strProgramFolder.isEmpty()) {
        return m_strProgramFolder;
    }
    return QCoreApplication::applicationDirPath();
}

void CTessarineApp::EndInOrder() {
    if (m_bEnding.load()) {
        return;
    }
    m_pEndingPrompts = std::make_unique<UnattendedPrompts>();
    m_bEnding.store(true);
    SetBusy(0);
    CloseModalDialogs();
    RequestQuit();
}

void CTessarineApp::RequestQuit() {
    if (m_quitHandler) {
        m_quitHandler();
    } else if (m_pMainLoop != nullptr) {
        m_pMainLoop->exit(0);
    } else {
        QCoreApplication::exit(0);
    }
}

void CTessarineApp::ShowHelpFile() {
    const QString path = GetProgramFolder() + QStringLiteral("/Velmora Tessarine.chm");
    if (!QFileInfo::exists(path)) {
        GetPrompts().Inform(
            nullptr, QStringLiteral(
                         "Velmora Tessarine help file not found, please re-install the software."));
        return;
    }
    // A help file that nothing on this desktop can open is there all the same: the user is
    // told what to install, not to re-install the program.
    GetPrompts().OpenUrl(QUrl::fromLocalFile(path), [this](OpenFailure failure) {
        const QString strMissing =
            failure == OpenFailure::NoDesktopOpener
                ? kTextInstallDesktopOpener
                : QStringLiteral("no program to open CHM help files is installed. Please "
                                 "install one, such as xchm.");
        GetPrompts().Inform(
            nullptr, QStringLiteral("Velmora Tessarine help file cannot be opened: ") + strMissing);
    });
}

#ifndef VT_PRODUCT_PAGE_URL
#define VT_PRODUCT_PAGE_URL ""
#endif
#ifndef VT_WEB_SITE
#define VT_WEB_SITE "https://velmora-tessarine.example.org/"
#endif
#ifndef VT_SUPPORT_MAIL
#define VT_SUPPORT_MAIL "support@velmora-tessarine.example.org"
#endif
#ifndef VT_SALES_MAIL
#define VT_SALES_MAIL "sales@velmora-tessarine.example.org"
#endif
#ifndef VT_RIGHTS_NOTICE
#define VT_RIGHTS_NOTICE "(C) Velmora Tessarine developers"
#endif

QUrl CTessarineApp::GetProductPageUrl() const {
    const QString configured = QStringLiteral(VT_PRODUCT_PAGE_URL);
    if (!configured.isEmpty()) {
        return QUrl(configured);
    }
    return QUrl::fromLocalFile(GetProgramFolder() + QStringLiteral("/velmora-tessarine.html"));
}

QString CTessarineApp::GetWebSiteAddress() {
    return QStringLiteral(VT_WEB_SITE);
}

QString CTessarineApp::GetSupportMailAddress() {
    return QStringLiteral(VT_SUPPORT_MAIL);
}

QString CTessarineApp::GetSalesMailAddress() {
    return QStringLiteral(VT_SALES_MAIL);
}

QString CTessarineApp::GetRightsNotice() {
    return QStringLiteral(VT_RIGHTS_NOTICE);
}

#pragma once
// Ground for the engine tests: store files written with the sample-store library in a
// temporary folder, a hidden run page, run settings reset to their defaults, and work run on
// a worker thread of its own (with the object model initialised) while the test thread serves
// the page, as during a real run.

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "engine/store/store_objects.h"
#include "tests/common/qstring_printer.h"
#include "tools/sample_store/sample_store.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the store into a new file of the temporary folder; returns its path.
    QString WriteFixture(const QString& fileName, const SampleStore& store);
    static SampleStore ReadBack(const QString& path);

    // Runs `work` as a run's worker: its own thread, the object model initialised, this
    // thread serving the page until it has ended.
    static void RunAsWorker(const std::function<void()>& work);

    // On the worker's thread: a new session with the store file open, and its top folder.
    static std::unique_ptr<CStoreSession> OpenStoreSession(const QString& storePath,
                                                           CStoreFolder& top);
    // On a worker: opens the store file in a new session and hands `work` the folder at each
    // of the full paths in turn.
    static void WithFolders(const QString& storePath, const QStringList& folderPaths,
                            const std::function<void(CStoreFolder& folder)>& work);
    // On a worker: opens the store file and hands `work` its top folder.
    static void WithTopFolder(const QString& storePath,
                              const std::function<void(CStoreFolder& top)>& work);

    // The report's lines (without the empty piece after the last line end).
    QStringList ReportLines() const;

    QTemporaryDir m_dir;
    std::unique_ptr<CVelmoraDuplicateInformationDlg4> m_page;
};

// "\\Display name" and its sub-folders, as the store names them.
QString FolderPath(const QString& displayName, const QStringList& names = {});

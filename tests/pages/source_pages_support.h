#pragma once
// Shared by the tests of the two source pages: the select-file page that opens them, the log
// text of the run, and store files written through the sample-store library.

#include "app/pages/velmora_select_file_dlg1.h"
#include "tests/common/app_test_environment.h"
#include "tools/sample_store/sample_store.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// The first page, shown, with the log file of the test's program folder.
class SourcePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        first = std::make_unique<CVelmoraSelectFileDlg1>();
        first->Create();
        first->show();
    }

    // The log's lines after its header (asterisks and the empty line).
    QStringList LogLines() {
        QStringList lines = env.LogText().split(QStringLiteral("\r\n"));
        lines = lines.mid(2);
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    QString TempPath(const QString& name) const { return env.ProgramFolder() + "/" + name; }

    AppTestEnvironment env;
    std::unique_ptr<CVelmoraSelectFileDlg1> first;
};

// A store file with exactly these folders; fails the test when it cannot be written.
inline void WriteTestStore(const QString& path, const SampleStore& store) {
    QString error;
    ASSERT_TRUE(WriteStore(path, store, &error)) << error.toStdString();
}

inline SampleFolder TestFolder(const QString& name, int items,
                               std::vector<SampleFolder> subFolders = {}) {
    SampleFolder folder;
    folder.name = name;
    for (int i = 0; i < items; ++i) {
        folder.items.push_back(SampleItem::mail(name + QStringLiteral(" mail %1").arg(i)));
    }
    folder.subFolders = std::move(subFolders);
    return folder;
}

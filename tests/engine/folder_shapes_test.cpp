// Stores of a few thousand folders, as siblings under the top folder and as one deep chain: the
// single-store page's tree and ticked folders, and the report lines of a new-store run and of
// an in-place list run, equal what a plain recursive walk of the store's description gives.

#include "app/folder_info.h"
#include "app/pages/folder_tree_rules.h"
#include "app/pages/velmora_single_pst_file_dlg.h"
#include "tests/engine/run_fixture.h"

#include <QEventLoop>
#include <QSet>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <functional>

namespace {

using namespace run_test;

const QString kDisplayName = QStringLiteral("Shapes");

enum class Shape { Siblings, Chain };

struct ShapeCase {
    const char* name;
    Shape shape;
    int folders;
};

// Every tenth folder holds one mail; the subjects repeat every 40 mails, so that later mails
// are duplicates of earlier ones in other folders.
SampleStore ShapedStore(const ShapeCase& shapeCase) {
    SampleStore store;
    store.displayName = kDisplayName;
    SampleFolder* parent = &store.top;
    if (shapeCase.shape == Shape::Siblings)
        store.top.subFolders.resize(shapeCase.folders);
    for (int i = 0; i < shapeCase.folders; ++i) {
        SampleFolder* folder = nullptr;
        if (shapeCase.shape == Shape::Siblings) {
            folder = &store.top.subFolders[i];
        } else {
            parent->subFolders.resize(1);
            folder = &parent->subFolders[0];
            parent = folder;
        }
        folder->name = QStringLiteral("Level %1").arg(i + 1);
        if (i % 10 == 0)
            folder->items.push_back(Mail(QStringLiteral("Mail %1").arg((i / 10) % 40)));
    }
    return store;
}

struct ReferenceFolder {
    QString path;
    QString name;
    int depth = 0;
    bool hasChildren = false;
    QStringList subjects;
};

// The plain walk the results are held against: recursive, pre-order, the top folder first.
void ReferenceWalk(const SampleFolder& folder, const QString& name, const QString& path, int depth,
                   std::vector<ReferenceFolder>& folders) {
    folders.push_back({path, name, depth, !folder.subFolders.empty(), Subjects(&folder)});
    for (const SampleFolder& sub : folder.subFolders)
        ReferenceWalk(sub, sub.name, path + QLatin1Char('\\') + sub.name, depth + 1, folders);
}

std::vector<ReferenceFolder> ReferenceFolders(const SampleStore& store) {
    std::vector<ReferenceFolder> folders;
    ReferenceWalk(store.top, store.displayName, QStringLiteral("\\\\") + store.displayName, 0,
                  folders);
    return folders;
}

// A run's lines for its folders, as the scans report them: the folder line, and for a folder
// with items its count, a saving line per copied first occurrence (new-store runs) and its
// number of duplicates. Keys (subject and sender) are kept across the file.
QStringList ReferenceFolderLines(const std::vector<ReferenceFolder>& folders, bool bSavesCopies) {
    QStringList lines;
    QSet<QString> seen;
    for (const ReferenceFolder& folder : folders) {
        lines.append(folder.path + QStringLiteral(" folder is processing...."));
        if (folder.subjects.isEmpty())
            continue;
        const auto count = folder.subjects.size();
        lines.append(QStringLiteral("Total number of emails in folder: %1").arg(count));
        int nDuplicates = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (seen.contains(folder.subjects[i])) {
                ++nDuplicates;
                continue;
            }
            seen.insert(folder.subjects[i]);
            if (bSavesCopies)
                lines.append(QStringLiteral("Saving email:  [%1/%2]").arg(i + 1).arg(count));
        }
        lines.append(QStringLiteral("Number of duplicate items found: %1").arg(nDuplicates));
    }
    return lines;
}

// The report's lines from the first folder line up to the completion line.
QStringList FolderLinesOf(const QStringList& runLines) {
    const auto first = std::find_if(runLines.begin(), runLines.end(), [](const QString& line) {
        return line.endsWith(QStringLiteral(" folder is processing...."));
    });
    const auto last = std::find(first, runLines.end(),
                                QStringLiteral("Tessarine process completed successfully."));
    return QStringList(first, last);
}

struct NodeView {
    QString text;
    int depth = 0;
    bool expanded = false;
    bool operator==(const NodeView&) const = default;
};

class FolderShapes : public RunTest, public ::testing::WithParamInterface<ShapeCase> {
protected:
    void RunToItsEnd() {
        OpenRunPage();
        WaitForWorkerEnd(*m_page, [this] { m_page->OnClickedRunTask(); });
    }
};

TEST_P(FolderShapes, TreeFolderOrderAndReportLinesEqualAPlainWalk) {
    const SampleStore store = ShapedStore(GetParam());
    const std::vector<ReferenceFolder> reference = ReferenceFolders(store);
    QStringList referencePaths;
    for (const ReferenceFolder& folder : reference)
        referencePaths.append(folder.path);
    const QString source = WriteStoreFile(QStringLiteral("shapes.pst"), store);
    const QString inPlaceSource = PathIn(QStringLiteral("in-place.pst"));
    ASSERT_TRUE(QFile::copy(source, inPlaceSource));

    // The single-store page: one node per folder in pre-order, each parent expanded, and every
    // folder ticked, in tree order.
    theApp.m_strSinglePstPath = source;
    {
        CVelmoraSinglePSTFileDlg page(nullptr);
        WaitForWorkerEnd(page, [&page] { page.Create(); });
        std::vector<NodeView> nodes;
        for (QTreeWidgetItemIterator it(page.m_treeFolders); *it != nullptr; ++it) {
            int depth = 0;
            for (const QTreeWidgetItem* above = (*it)->parent(); above != nullptr;
                 above = above->parent())
                ++depth;
            nodes.push_back({(*it)->text(0), depth, (*it)->isExpanded()});
        }
        std::vector<NodeView> expectedNodes;
        for (const ReferenceFolder& folder : reference)
            expectedNodes.push_back({FolderNodeText(folder.name, folder.subjects.size()),
                                     folder.depth, folder.hasChildren});
        EXPECT_TRUE(nodes == expectedNodes);
        EXPECT_EQ(page.m_nTotalMails, static_cast<int>(CountSampleItems(store.top)));
        theApp.m_arrSelectedFolders.clear();
        ASSERT_TRUE(page.CollectCheckedFolders());
        EXPECT_EQ(theApp.m_arrSelectedFolders, referencePaths);
    }

    // A new-store run of the ticked folders: its folder lines, and the same tree in the output.
    UseOutputFolder();
    RunToItsEnd();
    EXPECT_EQ(FolderLinesOf(ReportRunLines()), ReferenceFolderLines(reference, true));
    const SampleStore output = Snapshot(PathIn(QStringLiteral("out/shapes.pst")));
    QStringList outputPaths = SampleFolderPaths(output);
    outputPaths.removeOne(QStringLiteral("\\\\%1\\Deleted Items").arg(output.displayName));
    EXPECT_EQ(outputPaths, referencePaths);

    // An in-place list run: the folders it enumerates, in order, and their lines.
    SelectFileList({inPlaceSource});
    theApp.m_nOutputMode = 2;
    theApp.m_nAction = 0; // Delete Permanently
    RunToItsEnd();
    const QStringList runLines = ReportRunLines();
    EXPECT_EQ(m_page->m_arrFolderPaths, referencePaths);
    EXPECT_TRUE(runLines.contains(QStringLiteral("Total number of folders found in source pst "
                                                 "file: %1")
                                      .arg(reference.size())));
    EXPECT_EQ(FolderLinesOf(runLines), ReferenceFolderLines(reference, false));
}

INSTANTIATE_TEST_SUITE_P(
    , FolderShapes,
    ::testing::Values(ShapeCase{"ThreeThousandSiblings", Shape::Siblings, 3000},
                      ShapeCase{"ChainTwoThousandDeep", Shape::Chain, 2000}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

} // namespace

// Folders by path where names hold backslashes, so that one path fits several folders or
// fits only after a wrong first turn: the answers do not depend on which paths were asked for
// before, nor on folders made in between.

#include "tests/msgstore/store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include <algorithm>

namespace {

// Each folder's item class names it, since two folders may share a full path.
SampleFolder Labelled(const QString& name, const QString& label,
                      std::vector<SampleFolder> subFolders = {}) {
    SampleFolder folder;
    folder.name = name;
    folder.itemClass = QStringLiteral("IPM.Label.") + label;
    folder.subFolders = std::move(subFolders);
    return folder;
}

class FolderLookUp : public StoreServiceTest {
protected:
    void SetUp() override {
        StoreServiceTest::SetUp();
        SampleStore store;
        store.displayName = QStringLiteral("Odd");
        store.top.subFolders = {
            Labelled(QStringLiteral("A"), QStringLiteral("A"),
                     {Labelled(QStringLiteral("b"), QStringLiteral("A.b"))}),
            Labelled(QStringLiteral("A\\b"), QStringLiteral("Ab"),
                     {Labelled(QStringLiteral("c"), QStringLiteral("Ab.c"))}),
            Labelled(QStringLiteral("x"), QStringLiteral("x"),
                     {Labelled(QStringLiteral("y"), QStringLiteral("x.y"),
                               {Labelled(QStringLiteral("z"), QStringLiteral("x.y.z"))})}),
            Labelled(QStringLiteral("x\\y"), QStringLiteral("xy"),
                     {Labelled(QStringLiteral("z"), QStringLiteral("xy.z"))}),
        };
        QString error;
        ASSERT_TRUE(WriteStore(path(QStringLiteral("odd.pst")), store, &error))
            << error.toStdString();
        m_session = newSession();
        m_store = CMessageStore(openStore(*m_session, path(QStringLiteral("odd.pst"))));
    }

    // The label of the folder found at `folderPath`, empty when there is none.
    QString LabelAt(const QString& folderPath) {
        const CStoreFolder found(m_session->FindFolderByPath(folderPath));
        return found.GetItemClass().remove(QStringLiteral("IPM.Label."));
    }

    std::unique_ptr<CStoreSession> m_session;
    CMessageStore m_store;
};

TEST_F(FolderLookUp, PathsFitTheFirstFolderInOrderAndBackTrackWhenTheRestDoesNotFit) {
    struct Case {
        QString asked;
        QString label; // empty: no folder
    };
    std::vector<Case> cases = {
        {QStringLiteral("\\\\Odd\\A\\b\\c"), QStringLiteral("Ab.c")}, // "A" leads nowhere
        {QStringLiteral("\\\\Odd\\A\\b"), QStringLiteral("A.b")},
        {QStringLiteral("\\\\Odd\\a\\B"), QStringLiteral("A.b")},
        {QStringLiteral("\\\\odd\\a\\B\\C"), QStringLiteral("Ab.c")},
        {QStringLiteral("\\\\Odd\\A"), QStringLiteral("A")},
        {QStringLiteral("\\\\Odd\\x\\y\\z"), QStringLiteral("x.y.z")},
        {QStringLiteral("\\\\Odd\\x\\y"), QStringLiteral("x.y")},
        {QStringLiteral("\\\\Odd\\X\\Y\\Z"), QStringLiteral("x.y.z")},
        {QStringLiteral("\\\\Odd\\x"), QStringLiteral("x")},
        {QStringLiteral("\\\\Odd\\x\\y\\z\\w"), QString()},
        {QStringLiteral("\\\\Odd\\A\\b\\c\\"), QString()},
        {QStringLiteral("\\\\Odd\\A\\"), QString()},
        {QStringLiteral("\\\\Odd\\\\A"), QString()},
    };
    EXPECT_EQ(CStoreFolder(m_session->FindFolderByPath(QStringLiteral("\\\\ODD"))).GetFullPath(),
              QStringLiteral("\\\\Odd"));
    // Forwards, backwards and each path twice in a row: the answer stays the same.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("round %1: %2").arg(round).arg(c.asked).toStdString());
            EXPECT_EQ(LabelAt(c.asked), c.label);
            if (round == 2) {
                EXPECT_EQ(LabelAt(c.asked), c.label);
            }
        }
        std::reverse(cases.begin(), cases.end());
    }
}

TEST_F(FolderLookUp, AFolderMadeAfterALookUpIsFoundAndChangesWhatAPathFits) {
    EXPECT_EQ(LabelAt(QStringLiteral("\\\\Odd\\x\\y\\z")), QStringLiteral("x.y.z"));
    CStoreFolder z(m_session->FindFolderByPath(QStringLiteral("\\\\Odd\\x\\y\\z")));
    CFolderCollection below(z.GetSubFolderCollection());
    ASSERT_TRUE(CStoreFolder(below.CreateFolder(QStringLiteral("q"),
                                                VARIANT::fromBstr(QStringLiteral("IPM.Label.q"))))
                    .m_lpDispatch);
    EXPECT_EQ(LabelAt(QStringLiteral("\\\\Odd\\x\\y\\z\\q")), QStringLiteral("q"));
    EXPECT_EQ(CStoreFolder(m_session->FindFolderByPath(QStringLiteral("\\\\Odd\\x\\y\\z\\q")))
                  .GetFullPath(),
              QStringLiteral("\\\\Odd\\x\\y\\z\\q"));

    // A name with a backslash under a folder whose paths had one folder fitting them so far.
    EXPECT_EQ(LabelAt(QStringLiteral("\\\\Odd\\A\\b")), QStringLiteral("A.b"));
    CFolderCollection top(CStoreFolder(m_store.GetTopFolder()).GetSubFolderCollection());
    CStoreFolder a(top.FindFolder(VARIANT::fromBstr(QStringLiteral("A"))));
    ASSERT_TRUE(CStoreFolder(CFolderCollection(a.GetSubFolderCollection())
                                 .CreateFolder(QStringLiteral("b\\d"),
                                               VARIANT::fromBstr(QStringLiteral("IPM.Label.bd"))))
                    .m_lpDispatch);
    EXPECT_EQ(LabelAt(QStringLiteral("\\\\Odd\\A\\b\\d")), QStringLiteral("bd"));
    EXPECT_EQ(LabelAt(QStringLiteral("\\\\Odd\\A\\b")), QStringLiteral("A.b"));
}

} // namespace

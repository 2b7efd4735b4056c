// The mail profile: the service's information text, the default profile's name, and store
// files attached to a profile once each.

#include "store_test_support.h"

#include "platform/msgstore/profile_registry.h"

#include <QDir>
#include <QFile>

namespace {

using ProfileTest = StoreServiceTest;

// Points the registry somewhere else for one test and back afterwards.
class ConfigDirOverride {
public:
    // Saves the variable's current value and sets the new one. The destructor writes the saved
    // value back when the scope ends.
    explicit ConfigDirOverride(const QString& dir)
        : m_saved(qgetenv("VELMORA_TESSARINE_CONFIG_DIR")) {
        qputenv("VELMORA_TESSARINE_CONFIG_DIR", QFile::encodeName(dir));
    }
    ~ConfigDirOverride() { qputenv("VELMORA_TESSARINE_CONFIG_DIR", m_saved); }

private:
    QByteArray m_saved;
};

// Matches by exact string, so callers must pass the absolute path the registry stores.
QList<AttachedStore> entriesFor(const QString& profile, const QString& path) {
    QList<AttachedStore> found;
    for (const AttachedStore& store : ProfileRegistry::attachedStores(profile))
        if (store.path == path)
            found.append(store);
    return found;
}

// The default profile is named "Outlook", and the registry file lies under the config directory
// the test environment sets.
TEST_F(ProfileTest, InformationAndDefaultProfileName) {
    auto session = newSession();
    EXPECT_FALSE(session->GetOutlookInfo().isEmpty());
    CProfileInfo info(session->GetProfileInfo());
    EXPECT_EQ(info.GetProfileName(), QStringLiteral("Outlook"));
    EXPECT_TRUE(ProfileRegistry::filePath().startsWith(
        QString::fromLocal8Bit(qgetenv("VELMORA_TESSARINE_CONFIG_DIR"))));
}

// The config path points below a regular file, so no directory can be made there. The information
// text and the profile name then both come back empty.
TEST_F(ProfileTest, NoInformationWhenTheRegistryCannotBeUsed) {
    QFile blocker(path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ConfigDirOverride override(blocker.fileName() + QStringLiteral("/config"));
    auto session = newSession();
    EXPECT_EQ(session->GetOutlookInfo(), QString());
    EXPECT_EQ(CProfileInfo(session->GetProfileInfo()).GetProfileName(), QString());
}

// The store is created in one session, then attached twice in another, once spelled with "/./".
// Only one entry may remain, keyed by the absolute path with display name "Keep".
TEST_F(ProfileTest, AttachingAPathAgainKeepsOneEntry) {
    auto source = newSession();
    const QString file = path(QStringLiteral("keep.pst"));
    CMessageStore(openStore(*source, file)).GetDisplayName();
    source->EndSession();
    const QString profile = CProfileInfo(source->GetProfileInfo()).GetProfileName();

    auto attach = newSession();
    attach->OpenProfile(VARIANT::fromBstr(profile), VARIANT::missing(), VARIANT::missing(),
                        VARIANT::missing(), VARIANT::missing(), VARIANT::missing());
    const QString sameFileOtherSpelling = m_dir.path() + QStringLiteral("/./keep.pst");
    for (const QString& spelling : {file, sameFileOtherSpelling}) {
        CStoreCollection stores(attach->GetStoreCollection());
        // A non-null result from AttachPstFile is released so no reference is left over.
        IDispatch* result =
            stores.AttachPstFile(spelling, VARIANT::fromI4(1), VARIANT::fromBstr("Keep"));
        if (result != nullptr)
            result->Release();
    }
    attach->EndSession();
    const QString absolute = QFileInfo(file).absoluteFilePath();
    EXPECT_EQ(entriesFor(profile, absolute),
              (QList<AttachedStore>{{absolute, QStringLiteral("Keep")}}));
}

// The registry is an INI file: paths and names holding its own punctuation (and a comma, which
// a careless reader takes for a list) come back exactly, and attaching them again keeps one
// entry each.
TEST_F(ProfileTest, PathsAndNamesWithIniPunctuationRoundTrip) {
    // Each string serves as a folder name, a file base name and a display name, so it has to
    // survive as part of a path and as a name.
    const QString odd[] = {
        QStringLiteral("key=value"),   QStringLiteral("semi;colon"), QStringLiteral("[section]"),
        QStringLiteral("two\nlines"),  QStringLiteral("a, b, c"),    QStringLiteral("@at"),
        QStringLiteral(" padded "),    QStringLiteral("\"quoted\""), QStringLiteral("#hash"),
        QStringLiteral("back\\slash"), QStringLiteral("Grüße 日本"),
    };
    auto maker = newSession();
    QList<AttachedStore> expected;
    for (const QString& text : odd) {
        const QString folder = path(text);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QLatin1Char('/') + text + QStringLiteral(".pst");
        ASSERT_TRUE(CMessageStore(openStore(*maker, file)).m_lpDispatch) << text.toStdString();
        maker->EndSession();
        expected.append({QFileInfo(file).absoluteFilePath(), text});
    }
    const QString profile = ProfileRegistry::defaultProfileName();
    auto attach = newSession();
    attach->OpenProfile(VARIANT::fromBstr(profile), VARIANT::missing(), VARIANT::missing(),
                        VARIANT::missing(), VARIANT::missing(), VARIANT::missing());
    // Two rounds attach every store twice. Afterwards each path must still have exactly one entry
    // carrying its own display name.
    for (int round = 0; round < 2; ++round)
        for (const AttachedStore& store : expected)
            if (IDispatch* result = CStoreCollection(attach->GetStoreCollection())
                                        .AttachPstFile(store.path, VARIANT::fromI4(1),
                                                       VARIANT::fromBstr(store.displayName)))
                result->Release();
    for (const AttachedStore& store : expected) {
        SCOPED_TRACE(store.displayName.toStdString());
        EXPECT_EQ(entriesFor(profile, store.path), QList<AttachedStore>{store});
    }
}

// No attach here may change the registry: one before logon, one after an unknown profile was
// refused, and, once logged on, an empty file, a missing path and a directory.
TEST_F(ProfileTest, RefusedFilesAndSessionsWithoutProfileAttachNothing) {
    const QString profile = ProfileRegistry::defaultProfileName();
    const QString empty = path(QStringLiteral("empty.pst"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString missing = path(QStringLiteral("missing.pst"));
    const QString good = path(QStringLiteral("good.pst"));
    {
        auto maker = newSession();
        CMessageStore(openStore(*maker, good)).GetDisplayName();
    }
    // The snapshot is taken once good.pst exists, and it must equal the registry after all the
    // refused attaches.
    const auto before = ProfileRegistry::attachedStores(profile);

    auto attach = newSession();
    // Not logged on yet: nothing to attach to.
    CStoreCollection(attach->GetStoreCollection())
        .AttachPstFile(good, VARIANT::fromI4(1), VARIANT::fromBstr("G"));
    // An unknown profile is refused, so the session stays without one.
    attach->OpenProfile(VARIANT::fromBstr(QStringLiteral("No Such Profile")), VARIANT::missing(),
                        VARIANT::missing(), VARIANT::missing(), VARIANT::missing(),
                        VARIANT::missing());
    CStoreCollection(attach->GetStoreCollection())
        .AttachPstFile(good, VARIANT::fromI4(1), VARIANT::fromBstr("G"));
    attach->OpenProfile(VARIANT::fromBstr(profile), VARIANT::missing(), VARIANT::missing(),
                        VARIANT::missing(), VARIANT::missing(), VARIANT::missing());
    for (const QString& refused : {empty, missing, m_dir.path()})
        CStoreCollection(attach->GetStoreCollection())
            .AttachPstFile(refused, VARIANT::fromI4(1), VARIANT::fromBstr("R"));
    EXPECT_EQ(ProfileRegistry::attachedStores(profile), before);
    // A refused attach of a missing path must not create the file as a side effect.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace

// Wrapper ownership and session creation.

#include "engine/store/store_objects.h"
#include "platform/com/apartment.h"
#include "tests/common/qstring_printer.h"
#include "tests/store/fake_dispatch.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Tests register and remove the fake under the same ProgID the engine creates sessions from.
const QString kSessionProgId = QString::fromLatin1(kStoreSessionProgId);

TEST(StoreObjectOwnership, TheTakingOverConstructorAddsNoReference) {
    FakeRef object;
    {
        // share adds a reference that the wrapper takes over, so the count is 2 (FakeRef plus
        // wrapper) until the wrapper is destroyed.
        const CStoreFolder folder(object.share());
        EXPECT_EQ(folder.m_lpDispatch, static_cast<IDispatch*>(object.get()));
        EXPECT_TRUE(folder.m_bAutoRelease);
        EXPECT_EQ(object->refCount(), 2u);
    }
    EXPECT_EQ(object->refCount(), 1u);

    // A null or default wrapper still claims auto-release; with no pointer there is nothing to
    // release.
    const CStoreItem empty(nullptr);
    EXPECT_EQ(empty.m_lpDispatch, nullptr);
    EXPECT_TRUE(empty.m_bAutoRelease);
    const CStoreItem defaulted;
    EXPECT_EQ(defaulted.m_lpDispatch, nullptr);
    EXPECT_TRUE(defaulted.m_bAutoRelease);
}

TEST(StoreObjectOwnership, CopiesHoldOneReferenceEach) {
    FakeRef first;
    FakeRef second;
    {
        CStoreFolder a(first.share());
        CStoreFolder b(second.share());

        // Self-assignment must neither drop nor add a reference, so the count stays 2.
        a = a;
        EXPECT_EQ(a.m_lpDispatch, static_cast<IDispatch*>(first.get()));
        EXPECT_EQ(first->refCount(), 2u);

        // Assigning releases b's old object (second goes back to 1) and adds one to first (2 to
        // 3).
        b = a;
        EXPECT_EQ(b.m_lpDispatch, static_cast<IDispatch*>(first.get()));
        EXPECT_EQ(first->refCount(), 3u);
        EXPECT_EQ(second->refCount(), 1u);

        const CStoreFolder c(a);
        EXPECT_EQ(first->refCount(), 4u);

        // Assigning an empty wrapper releases a's reference, taking first from 4 to 3.
        a = CStoreFolder();
        EXPECT_EQ(a.m_lpDispatch, nullptr);
        EXPECT_EQ(first->refCount(), 3u);

        b.ReleaseDispatch();
        // A second release on an emptied wrapper, and a release on the already empty a, change
        // nothing; only c and the creator still hold first.
        b.ReleaseDispatch();
        a.ReleaseDispatch();
        EXPECT_EQ(b.m_lpDispatch, nullptr);
        EXPECT_EQ(first->refCount(), 2u);
    }
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_EQ(second->refCount(), 1u);
}

// The owner's side: release, then delete the heap wrapper.
void ReleaseAndDelete(CStoreSession*& session) {
    // The reference is given back before the heap wrapper is deleted. Nulling the caller's pointer
    // leaves it nothing to use after the deletion.
    session->ReleaseDispatch();
    std::unique_ptr<CStoreSession>(session).reset();
    session = nullptr;
}

TEST(CreateStoreSession, HandsOverAHeapWrapperHoldingTheSessionObject) {
    ScopedCoInitialize apartment;
    // Registers the fake under the session ProgID; the factory answers with object and adds a
    // reference for each creation.
    ScopedFakeClass sessionClass(kSessionProgId);
    FakeRef object;
    object->SetResult(0x6002001D, DISPATCH_PROPERTYGET,
                      VARIANT::fromBstr(QStringLiteral("Store service 1.0")));
    sessionClass.SetObject(object.get());

    CStoreSession* session = nullptr;
    EXPECT_EQ(CreateStoreSession(session), TRUE);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->m_lpDispatch, static_cast<IDispatch*>(object.get()));
    // The creator's reference plus the one the wrapper took over from the factory.
    EXPECT_EQ(object->refCount(), 2u);
    // Exactly one creation attempt, with the contexts mask CreateStoreSession requests.
    EXPECT_EQ(sessionClass.Attempts(), std::vector<DWORD>{0x17});
    EXPECT_EQ(session->GetOutlookInfo(), QStringLiteral("Store service 1.0"));
    ReleaseAndDelete(session);
    EXPECT_EQ(object->refCount(), 1u);

    // The unique_ptr overload hands over the same kind of wrapper; resetting it releases the
    // session object, leaving only the creator's reference.
    std::unique_ptr<CStoreSession> owned;
    EXPECT_EQ(CreateStoreSession(owned), TRUE);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->m_lpDispatch, static_cast<IDispatch*>(object.get()));
    owned.reset();
    EXPECT_EQ(object->refCount(), 1u);
}

TEST(CreateStoreSession, AFailedCreationStillHandsOverAnEmptyWrapper) {
    struct Setup {
        const char* name;
        std::function<void(ScopedFakeClass&, FakeDispatch*)> prepare;
    };
    // Each setup breaks creation at a different step: the factory refuses, Run fails, or IDispatch
    // is withheld.
    const Setup setups[] = {
        {"refused in every context",
         [](ScopedFakeClass& c, FakeDispatch*) { c.RefuseContexts(CLSCTX_ALL, E_INVALIDARG); }},
        {"will not run", [](ScopedFakeClass&, FakeDispatch* o) { o->SetRunResult(E_FAIL); }},
        {"no dispatch interface",
         [](ScopedFakeClass&, FakeDispatch* o) { o->SetOffersDispatch(false); }},
    };
    ScopedCoInitialize apartment;
    for (const auto& setup : setups) {
        // A fresh guard for each case, so a refusal set in one case does not reach the next.
        ScopedFakeClass sessionClass(kSessionProgId);
        FakeRef object;
        sessionClass.SetObject(object.get());
        setup.prepare(sessionClass, object.get());

        CStoreSession* session = nullptr;
        EXPECT_EQ(CreateStoreSession(session), FALSE) << setup.name;
        // Even a failed creation hands back a wrapper, an empty one, which the caller still owns
        // and must delete.
        ASSERT_NE(session, nullptr) << setup.name;
        EXPECT_EQ(session->m_lpDispatch, nullptr) << setup.name;
        EXPECT_TRUE(session->GetOutlookInfo().isEmpty()) << setup.name;
        ReleaseAndDelete(session);
        // No Invoke reached the object, and any reference taken during the failed creation was
        // given back.
        EXPECT_TRUE(object->Calls().empty()) << setup.name;
        EXPECT_EQ(object->refCount(), 1u) << setup.name;
    }
}

TEST(CreateStoreSession, FailsWhenTheServiceIsNotRegistered) {
    ScopedCoInitialize apartment;
    // As on a machine without the service: looking up the ProgID finds nothing.
    ScopedClassRemoved removed(kSessionProgId);
    CStoreSession* session = nullptr;
    EXPECT_EQ(CreateStoreSession(session), FALSE);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->m_lpDispatch, nullptr);
    ReleaseAndDelete(session);
}

TEST(CreateStoreSession, FailsOnAThreadThatHasNotInitialised) {
    ScopedFakeClass sessionClass(kSessionProgId);
    FakeRef object;
    sessionClass.SetObject(object.get());
    // The new thread has not initialised COM while the fake class is still registered, so only the
    // missing initialisation can make creation fail.
    std::thread([] {
        std::unique_ptr<CStoreSession> session;
        EXPECT_EQ(CreateStoreSession(session), FALSE);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->m_lpDispatch, nullptr);
    }).join();
    // Creation stops before the factory is ever consulted.
    EXPECT_TRUE(sessionClass.Attempts().empty());
    EXPECT_EQ(object->refCount(), 1u);
}

} // namespace

// Apartments, the class registry and object creation by ProgID.

#include "platform/com/apartment.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch_driver.h"
#include "tests/common/qstring_printer.h"
#include "tests/store/fake_dispatch.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

const QString kProgId = QStringLiteral("Velmora.TestObject");

TEST(Apartment, NestsPerThreadAndIsRequiredForCreation) {
    // The check runs on a fresh thread so the apartment depth starts at zero, whatever the test
    // thread has initialised.
    std::thread([] {
        EXPECT_EQ(CoApartmentDepth(), 0);
        ScopedFakeClass fakeClass(kProgId);
        FakeRef object;
        fakeClass.SetObject(object.get());
        // The out-pointer is preset to a non-null value, so the next check shows that a failed
        // creation clears it to nullptr.
        void* created = reinterpret_cast<void*>(1);
        EXPECT_EQ(
            CoCreateInstance(ScopedFakeClass::kClsid, nullptr, CLSCTX_ALL, IID_IUnknown, &created),
            CO_E_NOTINITIALIZED);
        EXPECT_EQ(created, nullptr);
        COleDispatchDriver driver;
        EXPECT_FALSE(driver.CreateDispatch(kProgId));
        // No attempt was recorded, so both creation paths stopped at the missing apartment before
        // reaching the registered class.
        EXPECT_TRUE(fakeClass.Attempts().empty());

        // The first CoInitialize on a thread returns S_OK, and a nested one returns S_FALSE. Both
        // count towards the depth, and each needs its own CoUninitialize.
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(CoApartmentDepth(), 2);
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(CoApartmentDepth(), 0);
        CoUninitialize(); // one too many does no harm
        EXPECT_EQ(CoApartmentDepth(), 0);
    }).join();
}

TEST(ClassRegistry, LooksUpProgIdsAndLatestRegistrationWins) {
    // The CLSID is preset to a non-null value so that the check can see a failed lookup overwrite
    // it with IID_NULL.
    CLSID clsid = IID_IDispatch;
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("No.Such.Class"), &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, IID_NULL);
    {
        ScopedFakeClass fakeClass(kProgId);
        // The ProgID is looked up in upper case, so ProgID lookup ignores case.
        ASSERT_EQ(CLSIDFromProgID(kProgId.toUpper(), &clsid), S_OK);
        EXPECT_EQ(clsid, ScopedFakeClass::kClsid);

        const CLSID other{0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
        // A second class is registered under the same ProgID with a factory that always fails. The
        // lookup now yields this class, and the earlier class is no longer registered.
        ComRegisterClass(other, kProgId, [](DWORD, REFIID, void**) { return E_FAIL; });
        ASSERT_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
        EXPECT_EQ(clsid, other);
        EXPECT_FALSE(ComIsClassRegistered(ScopedFakeClass::kClsid));
        ComUnregisterClass(other);
    }
    // Once both classes are gone, one unregistered by hand and one by the ScopedFakeClass leaving
    // scope, the ProgID no longer resolves.
    EXPECT_EQ(CLSIDFromProgID(kProgId, &clsid), CO_E_CLASSSTRING);
}

TEST(ClassRegistry, HonoursTheClassContexts) {
    ScopedCoInitialize apartment;
    const CLSID clsid{0x22222222, 0x2222, 0x3333, {5, 5, 5, 5, 5, 5, 5, 5}};
    // The class is registered for CLSCTX_LOCAL_SERVER only. Its factory makes a fresh fake and
    // hands out a reference through QueryInterface, so the object outlives the local FakeRef.
    ComRegisterClass(
        clsid, QStringLiteral("Velmora.LocalOnly"),
        [](DWORD, REFIID iid, void** object) {
            FakeRef fake;
            return fake->QueryInterface(iid, object);
        },
        CLSCTX_LOCAL_SERVER);
    void* object = nullptr;
    // An in-process-only request does not match the registered local-server context, so it reports
    // REGDB_E_CLASSNOTREG.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &object), S_OK);
    static_cast<IUnknown*>(object)->Release();
    ComUnregisterClass(clsid);
    // A live count of zero after the caller's Release shows that the factory's fake kept no extra
    // reference.
    EXPECT_EQ(FakeDispatch::LiveCount(), 0);
}

// Creation by ProgID: each way it can go, with the contexts tried and what is left alive.
TEST(CreateDispatch, FollowsItsStepsAndReleasesWhatItGivesUp) {
    ScopedCoInitialize apartment;
    // refused is a context mask the fake class turns away with refusal. runResult and
    // offersDispatch shape the created object. attempts lists the context masks CreateDispatch
    // tried, in order: 0x17 is CLSCTX_ALL, and 0x7 is the same mask without the remote-server bit.
    const struct {
        const char* name;
        DWORD refused;
        HRESULT refusal;
        HRESULT runResult;
        bool offersDispatch;
        BOOL expected;
        std::vector<DWORD> attempts;
    } cases[] = {
        {"created at once", 0, S_OK, S_OK, true, TRUE, {0x17}},
        {"remote refused as invalid, local retried",
         CLSCTX_REMOTE_SERVER,
         E_INVALIDARG,
         S_OK,
         true,
         TRUE,
         {0x17, 0x7}},
        {"other refusal is not retried",
         CLSCTX_REMOTE_SERVER,
         E_OUTOFMEMORY,
         S_OK,
         true,
         FALSE,
         {0x17}},
        {"refused in every context", CLSCTX_ALL, E_INVALIDARG, S_OK, true, FALSE, {0x17, 0x7}},
        {"will not run", 0, S_OK, E_FAIL, true, FALSE, {0x17}},
        {"no dispatch interface", 0, S_OK, S_OK, false, FALSE, {0x17}},
    };
    // Each case gets its own fake class and object, so attempts and reference counts never carry
    // over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakeClass fakeClass(kProgId);
        FakeRef object;
        object->SetRunResult(c.runResult);
        object->SetOffersDispatch(c.offersDispatch);
        fakeClass.SetObject(object.get());
        fakeClass.RefuseContexts(c.refused, c.refusal);
        {
            COleDispatchDriver driver;
            EXPECT_EQ(driver.CreateDispatch(kProgId), c.expected);
            EXPECT_EQ(fakeClass.Attempts(), c.attempts);
            EXPECT_TRUE(driver.m_bAutoRelease);
            EXPECT_EQ(driver.m_lpDispatch != nullptr, c.expected == TRUE);
            // The driver keeps exactly one reference when it succeeded, none otherwise.
            EXPECT_EQ(object->refCount(), c.expected ? 2u : 1u);
        }
        EXPECT_EQ(object->refCount(), 1u);
        // No recorded calls means CreateDispatch never invokes members on the object it creates.
        EXPECT_TRUE(object->Calls().empty());
    }
}

TEST(CreateDispatch, AcceptsABracedClassIdAndRefusesUnknownNames) {
    ScopedCoInitialize apartment;
    ScopedFakeClass fakeClass(kProgId);
    FakeRef object;
    fakeClass.SetObject(object.get());

    COleDispatchDriver driver;
    // A braced CLSID string is accepted in place of a ProgID and reaches the same registered
    // class.
    EXPECT_TRUE(driver.CreateDispatch(ScopedFakeClass::kClsid.toString()));
    EXPECT_EQ(driver.m_lpDispatch, static_cast<IDispatch*>(object.get()));
    // Creating again replaces the object held rather than leaking it.
    EXPECT_TRUE(driver.CreateDispatch(kProgId));
    // A count of 2 (FakeRef plus the new reference) shows the reference from the first creation
    // was released.
    EXPECT_EQ(object->refCount(), 2u);

    EXPECT_FALSE(driver.CreateDispatch(QStringLiteral("{not-a-class-id}")));
    EXPECT_FALSE(driver.CreateDispatch(QStringLiteral("No.Such.Class")));
    // A failed CreateDispatch leaves the driver empty, and the count of 1 at the end shows it
    // released the object it held before.
    EXPECT_EQ(driver.m_lpDispatch, nullptr);
    // Only the two successful creations reached the factory. Malformed braced text and an unknown
    // name both fail before any attempt.
    EXPECT_EQ(fakeClass.Attempts().size(), 2u);
    EXPECT_EQ(object->refCount(), 1u);
}

} // namespace

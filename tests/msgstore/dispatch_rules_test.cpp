// How the service answers calls it cannot carry out: the status codes a caller sees for an
// unknown member, a wrong kind or argument type, a wrong argument count, a failed operation
// and a call from a thread that does not own the object.

#include "store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include <future>
#include <thread>

namespace {

// The raw outcome of one Invoke (status, result and exception info), read without any handling by
// the wrapper classes.
struct RawCall {
    HRESULT status;
    VARIANT result;
    EXCEPINFO exception;
};

// Arguments are given in call order and stored reversed in rgvarg, the order IDispatch expects:
// {x, y} becomes rgvarg {y, x}. A property put also names DISPID_PROPERTYPUT as its one named
// argument.
RawCall invoke(IDispatch* object, DISPID dispid, WORD flags, std::vector<VARIANT> args = {}) {
    DISPPARAMS params;
    params.rgvarg.assign(args.rbegin(), args.rend());
    if (flags == DISPATCH_PROPERTYPUT)
        params.rgdispidNamedArgs.push_back(DISPID_PROPERTYPUT);
    RawCall call;
    call.status = object->Invoke(dispid, flags, &params, &call.result, &call.exception);
    return call;
}

// Each test gets a session with rules.pst open, its top folder and that folder's items, and
// reaches them raw through m_lpDispatch.
class DispatchRulesTest : public StoreServiceTest {
protected:
    void SetUp() override {
        StoreServiceTest::SetUp();
        m_session = newSession();
        ASSERT_TRUE(m_session->m_lpDispatch);
        m_store = CMessageStore(openStore(*m_session, path(QStringLiteral("rules.pst"))));
        m_top = CStoreFolder(m_store.GetTopFolder());
        m_items = CItemCollection(m_top.GetItemCollection());
        ASSERT_TRUE(m_items.m_lpDispatch);
    }
    std::unique_ptr<CStoreSession> m_session;
    CMessageStore m_store;
    CStoreFolder m_top;
    CItemCollection m_items;
};

// Each case calls Invoke directly and expects one HRESULT. The item index is checked by type
// before range: VT_I4 1 is a type mismatch, while VT_UI4 1 passes the type check and fails as an
// operation on a folder with no items.
TEST_F(DispatchRulesTest, StatusCodesOfCallsThatCannotBeMade) {
    IDispatch* session = m_session->m_lpDispatch;
    IDispatch* items = m_items.m_lpDispatch;
    const struct {
        const char* name;
        IDispatch* object;
        DISPID dispid;
        WORD flags;
        std::vector<VARIANT> args;
        HRESULT expected;
    } cases[] = {
        {"unknown member", session, 0x7777, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {"put on a read-only property",
         session,
         0x6002001D,
         DISPATCH_PROPERTYPUT,
         {VARIANT::fromBstr(QStringLiteral("x"))},
         DISP_E_TYPEMISMATCH},
        {"property read as a method", items, 1, DISPATCH_METHOD, {}, DISP_E_TYPEMISMATCH},
        {"item index as signed",
         items,
         0,
         DISPATCH_PROPERTYGET,
         {VARIANT::fromI4(1)},
         DISP_E_TYPEMISMATCH},
        {"text where a path is due",
         session,
         0x60020016,
         DISPATCH_METHOD,
         {VARIANT::fromI4(3)},
         DISP_E_TYPEMISMATCH},
        {"missing required path", session, 0x60020016, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
        {"too many arguments",
         items,
         1,
         DISPATCH_PROPERTYGET,
         {VARIANT::fromI4(1)},
         DISP_E_BADPARAMCOUNT},
        {"index past the end",
         items,
         0,
         DISPATCH_PROPERTYGET,
         {VARIANT::fromUI4(1)},
         DISP_E_EXCEPTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(invoke(c.object, c.dispid, c.flags, c.args).status, c.expected);
    }
}

// The DISPID 0x37 Remove checks its argument type first. VT_I4 2 is a type mismatch, VT_INT 7
// passes the type check but fails as an operation, and VT_INT 2 removes the item.
TEST_F(DispatchRulesTest, RemoveTakesItsModeOnlyAsVtInt) {
    CStoreItem item(m_items.CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Note"))));
    item.Commit();
    EXPECT_EQ(invoke(item.m_lpDispatch, 0x37, DISPATCH_METHOD, {VARIANT::fromI4(2)}).status,
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(invoke(item.m_lpDispatch, 0x37, DISPATCH_METHOD, {VARIANT::fromInt(7)}).status,
              DISP_E_EXCEPTION);
    EXPECT_EQ(invoke(item.m_lpDispatch, 0x37, DISPATCH_METHOD, {VARIANT::fromInt(2)}).status, S_OK);
    // The item is gone: every further call fails as an operation, not as a crash.
    EXPECT_EQ(invoke(item.m_lpDispatch, 0, DISPATCH_PROPERTYGET).status, DISP_E_EXCEPTION);
}

// Giving DISPID 0x6002001F a directory path fails as an exception, and its description has to say
// that a folder was given.
TEST_F(DispatchRulesTest, FailedOperationCarriesAClearDescription) {
    const RawCall call = invoke(m_session->m_lpDispatch, 0x6002001F, DISPATCH_METHOD,
                                {VARIANT::fromBstr(m_dir.path())});
    EXPECT_EQ(call.status, DISP_E_EXCEPTION);
    EXPECT_TRUE(call.exception.bstrDescription.contains(QStringLiteral("folder")))
        << call.exception.bstrDescription.toStdString();
}

// Flags 2 is DISPATCH_PROPERTYGET. From another thread the call gets COM's RPC_E_WRONG_THREAD
// (0x8001010E). The same call from the owning thread succeeds, so the refusal depends only on the
// thread.
TEST_F(DispatchRulesTest, ObjectsAnswerOnlyTheirOwnThread) {
    HRESULT fromOtherThread = S_OK;
    std::thread other(
        [&] { fromOtherThread = invoke(m_session->m_lpDispatch, 0x6002001D, 2).status; });
    other.join();
    EXPECT_EQ(fromOtherThread, MakeHresult(0x8001010E));
    EXPECT_EQ(invoke(m_session->m_lpDispatch, 0x6002001D, 2).status, S_OK);
}

// A folder or an item made on another thread is no target for a copy or a move: using it
// would run that thread's store connection from this one.
TEST_F(DispatchRulesTest, TargetsMadeOnAnotherThreadAreRefused) {
    CStoreItem item(m_items.CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Note"))));
    COleDispatchDriver(item).InvokeHelper(0, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                                          {VARIANT::fromBstr(QStringLiteral("mine"))});
    item.Commit();
    const QString otherFile = path(QStringLiteral("other-thread.pst"));
    // The other thread hands over its top folder and new item, then waits until the calls here are
    // over. Both targets therefore stay alive while they are used. Only afterwards does it commit
    // and end its session.
    std::promise<std::pair<IDispatch*, IDispatch*>> targetsMade;
    std::promise<void> callsDone;
    std::thread other([&] {
        // COM is initialised per thread, so the second thread does it for itself.
        CoInitialize(nullptr);
        {
            std::unique_ptr<CStoreSession> session;
            CreateStoreSession(session);
            CMessageStore store(openStore(*session, otherFile));
            CStoreFolder top(store.GetTopFolder());
            CStoreItem newItem(CItemCollection(top.GetItemCollection())
                                   .CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Note"))));
            targetsMade.set_value({top.m_lpDispatch, newItem.m_lpDispatch});
            callsDone.get_future().wait();
            // The commit comes after the refused calls, so the stored item shows whether a copy
            // wrote anything into it.
            newItem.Commit();
            session->EndSession();
        }
        CoUninitialize();
    });
    const auto [folder, newItem] = targetsMade.get_future().get();
    const struct {
        const char* name;
        DISPID dispid;
        IDispatch* target;
    } cases[] = {{"copy into a folder", 5, folder},
                 {"copy into a new item", 5, newItem},
                 {"move into a folder", 0x44, folder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            invoke(item.m_lpDispatch, c.dispid, DISPATCH_METHOD, {VARIANT::fromDispatch(c.target)})
                .status,
            DISP_E_EXCEPTION);
    }
    callsDone.set_value();
    other.join();
    // The item stayed where it was, and the other thread's new item took nothing from it.
    EXPECT_EQ(subjectsIn(m_top), QStringList{QStringLiteral("mine")});
    const auto otherStore = ReadStoreSnapshot(otherFile);
    ASSERT_TRUE(otherStore);
    ASSERT_EQ(otherStore->top.items.size(), 1u);
    // The other store holds only its own new item, still of class IPM.Note with an empty subject,
    // so nothing from "mine" reached it.
    EXPECT_EQ(otherStore->top.items[0].messageClass, QStringLiteral("IPM.Note"));
    EXPECT_EQ(otherStore->top.items[0].subject, QString());
}

// Object results come back as VT_DISPATCH. A path that fits no folder gives S_OK with a null
// dispatch rather than an error. DISPID 0x7D7 returns the item's MAPI message as a non-null
// VT_UNKNOWN.
TEST_F(DispatchRulesTest, ObjectResultsAreDispatchAndTheMessageIsUnknown) {
    const RawCall top = invoke(m_store.m_lpDispatch, 0x68, DISPATCH_PROPERTYGET);
    EXPECT_EQ(top.result.vt(), VT_DISPATCH);
    const RawCall none = invoke(m_session->m_lpDispatch, 0x60020016, DISPATCH_METHOD,
                                {VARIANT::fromBstr(QStringLiteral("\\\\nowhere"))});
    EXPECT_EQ(none.status, S_OK);
    EXPECT_EQ(none.result.vt(), VT_DISPATCH);
    EXPECT_EQ(none.result.pdispVal(), nullptr);
    CStoreItem item(m_items.CreateItem(VARIANT::fromBstr(QStringLiteral("IPM.Note"))));
    const RawCall message = invoke(item.m_lpDispatch, 0x7D7, DISPATCH_PROPERTYGET);
    EXPECT_EQ(message.result.vt(), VT_UNKNOWN);
    EXPECT_NE(message.result.punkVal(), nullptr);
}

} // namespace

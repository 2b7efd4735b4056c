// The automation client: wrapper ownership and one late-bound call.

#include "platform/com/dispatch_driver.h"
#include "tests/common/qstring_printer.h"
#include "tests/store/fake_dispatch.h"

#include <gtest/gtest.h>

namespace {

// The member id is an arbitrary value. It only has to match between a call and the fake's record
// of it.
constexpr DISPID kMember = 0x42;

// A FakeRef alone holds one reference, and share() adds one that the driver takes over, so each
// object starts at 2 inside the block.
TEST(DispatchDriverOwnership, AssignmentSharesAndReleasesInOrder) {
    FakeRef first;
    FakeRef second;
    {
        COleDispatchDriver a(first.share());
        COleDispatchDriver b(second.share());
        // Self-assignment must leave the count at 2, with no net release of the only driver-held
        // reference.
        a = a;
        EXPECT_EQ(first->refCount(), 2u);

        b = a; // b gives up `second` and shares `first`
        EXPECT_EQ(b.m_lpDispatch, static_cast<IDispatch*>(first.get()));
        EXPECT_EQ(first->refCount(), 3u);
        EXPECT_EQ(second->refCount(), 1u);

        COleDispatchDriver empty;
        // Assigning an empty driver releases first's reference held by `a` and leaves `a` empty
        // but still marked as owning.
        a = empty;
        EXPECT_EQ(a.m_lpDispatch, nullptr);
        EXPECT_TRUE(a.m_bAutoRelease);
        EXPECT_EQ(first->refCount(), 2u);

        // Copy construction adds a reference, bringing first to 3 (FakeRef, b and copy).
        COleDispatchDriver copy(b);
        EXPECT_EQ(first->refCount(), 3u);
        b.ReleaseDispatch();
        // The second ReleaseDispatch finds the driver already empty and releases nothing, so the
        // count drops by one only.
        b.ReleaseDispatch();
        EXPECT_EQ(first->refCount(), 2u);
    }
    // At scope end only `copy` still held first. Its destructor brings the count back to FakeRef's
    // single reference.
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_EQ(second->refCount(), 1u);
}

TEST(DispatchDriverOwnership, ANonOwningDriverNeverReleases) {
    FakeRef object;
    {
        COleDispatchDriver borrowed;
        // FALSE attaches without ownership, so the driver must not Release the pointer.
        borrowed.AttachDispatch(object.get(), FALSE);
        // Releasing a non-owning driver drops the pointer without calling Release, leaving the
        // count at 1.
        borrowed.ReleaseDispatch();
        EXPECT_EQ(object->refCount(), 1u);
        borrowed.AttachDispatch(object.get(), FALSE);
        // Assigning over a non-owning driver gives the old pointer back without a release.
        COleDispatchDriver other(object.share());
        borrowed = other;
        EXPECT_TRUE(borrowed.m_bAutoRelease);
        EXPECT_EQ(object->refCount(), 3u);
        // DetachDispatch hands the reference over without releasing it, so the caller must Release
        // it, as the next line does.
        IDispatch* detached = other.DetachDispatch();
        EXPECT_EQ(other.m_lpDispatch, nullptr);
        detached->Release();
    }
    // Leaving the block releases borrowed's shared reference, back to FakeRef's one.
    EXPECT_EQ(object->refCount(), 1u);
}

TEST(InvokeHelper, PassesArgumentsLastFirstWithTheirTypes) {
    FakeRef object;
    FakeRef target;
    COleDispatchDriver driver(object.share());
    // Moved in, not copied from an initializer list: a copy of a lent value takes a reference.
    std::vector<VARIANT> args;
    args.push_back(VARIANT::fromBstr(QStringLiteral("path")));
    args.push_back(VARIANT::fromI4(1));
    args.push_back(VARIANT::fromUI4(7));
    args.push_back(VARIANT::fromInt(2));
    args.push_back(VARIANT::fromBool(true));
    args.push_back(VARIANT::fromDate(41338.5));
    // missing() yields VT_ERROR carrying DISP_E_PARAMNOTFOUND, the usual marker for an omitted
    // optional argument.
    args.push_back(VARIANT::missing());
    args.push_back(VARIANT::fromDispatch(target.get()));
    args.push_back(VARIANT::lendDispatch(target.get()));
    // A VT_EMPTY return with a null result pointer makes the call ask for no result, as
    // resultRequested confirms below.
    driver.InvokeHelper(kMember, DISPATCH_METHOD, VT_EMPTY, nullptr, args);

    ASSERT_EQ(object->Calls().size(), 1u);
    const RecordedCall& call = object->Calls().front();
    EXPECT_EQ(call.dispid, kMember);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    EXPECT_TRUE(call.namedArgs.empty());
    EXPECT_FALSE(call.resultRequested);
    const std::vector<VARTYPE> types{VT_BSTR, VT_I4,    VT_UI4,      VT_INT,     VT_BOOL,
                                     VT_DATE, VT_ERROR, VT_DISPATCH, VT_DISPATCH};
    ASSERT_EQ(call.args.size(), types.size());
    // The recorded arguments are in push order, so index i lines up with the i-th push_back above.
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(call.args[i].vt, types[i]) << "argument " << i;
    EXPECT_EQ(call.args[0].text, QStringLiteral("path"));
    EXPECT_EQ(call.args[1].i4, 1);
    EXPECT_EQ(call.args[2].ui4, 7u);
    EXPECT_EQ(call.args[3].intVal, 2);
    EXPECT_EQ(call.args[4].boolVal, VARIANT_TRUE);
    EXPECT_EQ(call.args[5].date, 41338.5);
    EXPECT_EQ(call.args[6].scode, DISP_E_PARAMNOTFOUND);
    // The VARIANT argument holds its own reference; the call adds none; the lent one none.
    EXPECT_EQ(call.args[7].dispatch, static_cast<IDispatch*>(target.get()));
    EXPECT_EQ(call.args[7].refsDuringCall, 2u);
    EXPECT_EQ(call.args[8].refsDuringCall, 2u);
    // Clearing the vector releases the reference taken by fromDispatch. The lent VARIANT releases
    // nothing, so only FakeRef's reference remains.
    args.clear();
    EXPECT_EQ(target->refCount(), 1u);
}

TEST(InvokeHelper, NamesThePutArgument) {
    FakeRef object;
    COleDispatchDriver driver(object.share());
    // An initializer list is fine here, since an integer VARIANT holds no reference for a copy to
    // take.
    driver.InvokeHelper(kMember, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, {VARIANT::fromI4(6)});
    ASSERT_EQ(object->Calls().size(), 1u);
    // A property put names its single argument with DISPID_PROPERTYPUT (-3).
    EXPECT_EQ(object->Calls()[0].namedArgs, std::vector<DISPID>{DISPID_PROPERTYPUT});
    EXPECT_EQ(object->Calls()[0].args[0].i4, 6);
}

TEST(InvokeHelper, RaisesFailuresWithTheObjectsTexts) {
    FakeRef object;
    COleDispatchDriver driver(object.share());
    // The result is preset so that the final check shows none of the three failures wrote to it.
    QString text = QStringLiteral("kept");

    // A failure carrying source, description and code surfaces as COleDispatchException with those
    // three texts and values.
    object->Fail(kMember, DISPATCH_PROPERTYGET, 1,
                 FakeFailure::Exception(QStringLiteral("Store"), QStringLiteral("Disk full"),
                                        E_OUTOFMEMORY));
    try {
        driver.InvokeHelper(kMember, DISPATCH_PROPERTYGET, VT_BSTR, &text);
        FAIL() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_strSource, QStringLiteral("Store"));
        EXPECT_EQ(e.m_strDescription, QStringLiteral("Disk full"));
        EXPECT_EQ(e.m_scError, E_OUTOFMEMORY);
    }

    // A bare failing status surfaces as COleException with that status in m_sc.
    object->Fail(kMember, DISPATCH_PROPERTYGET, 1, FakeFailure::Status(DISP_E_MEMBERNOTFOUND));
    try {
        driver.InvokeHelper(kMember, DISPATCH_PROPERTYGET, VT_BSTR, &text);
        FAIL() << "no exception";
    } catch (const COleException& e) {
        EXPECT_EQ(e.m_sc, DISP_E_MEMBERNOTFOUND);
    }

    // A WrongType failure is expected to surface as a COleException with DISP_E_TYPEMISMATCH.
    object->Fail(kMember, DISPATCH_PROPERTYGET, 1, FakeFailure::WrongType());
    try {
        driver.InvokeHelper(kMember, DISPATCH_PROPERTYGET, VT_BSTR, &text);
        FAIL() << "no exception";
    } catch (const COleException& e) {
        EXPECT_EQ(e.m_sc, DISP_E_TYPEMISMATCH);
    }
    EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST(InvokeHelper, StoresResultsByType) {
    FakeRef object;
    FakeRef child;
    COleDispatchDriver driver(object.share());
    // Results are keyed by member id and call flags. Each read below uses a different id so each
    // one picks up its own value.
    object->SetResult(1, DISPATCH_PROPERTYGET, VARIANT::fromBstr(QStringLiteral("Inbox")));
    object->SetResult(2, DISPATCH_PROPERTYGET, VARIANT::fromBool(true));
    object->SetResult(3, DISPATCH_PROPERTYGET, VARIANT::fromUI4(12));
    object->SetResult(4, DISPATCH_PROPERTYGET, VARIANT::fromDispatch(child.get()));
    object->SetResult(5, DISPATCH_PROPERTYGET, VARIANT::fromDate(-1.25));

    QString text;
    BOOL flag = FALSE;
    LONG count = 0;
    IDispatch* dispatch = nullptr;
    DATE date = 0;
    driver.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_BSTR, &text);
    driver.InvokeHelper(2, DISPATCH_PROPERTYGET, VT_BOOL, &flag);
    // The value was set up as VT_UI4 but is read as VT_I4 into a LONG, so 12 comes back through
    // the conversion.
    driver.InvokeHelper(3, DISPATCH_PROPERTYGET, VT_I4, &count);
    driver.InvokeHelper(4, DISPATCH_PROPERTYGET, VT_DISPATCH, &dispatch);
    driver.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_DATE, &date);
    EXPECT_EQ(text, QStringLiteral("Inbox"));
    EXPECT_EQ(flag, TRUE); // 1, not -1
    EXPECT_EQ(count, 12);
    EXPECT_EQ(date, -1.25);
    ASSERT_EQ(dispatch, static_cast<IDispatch*>(child.get()));
    EXPECT_EQ(child->refCount(), 3u); // creator, the set-up result, and ours
    // Our reference from the VT_DISPATCH result is ours to release.
    dispatch->Release();
    // Every call passed a result pointer, so each one asked the object for a result.
    for (const auto& call : object->Calls())
        EXPECT_TRUE(call.resultRequested);
}

TEST(InvokeHelper, AnEmptyDriverCallsNothingAndLeavesTheResult) {
    COleDispatchDriver driver;
    LONG count = 17;
    // With no object held, InvokeHelper neither throws nor writes the result, so the preset 17
    // survives.
    EXPECT_NO_THROW(driver.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_I4, &count));
    EXPECT_EQ(count, 17);
}

} // namespace

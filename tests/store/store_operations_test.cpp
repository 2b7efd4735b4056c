// Every store operation against a scripted object: its DISPID, kind and argument types, the
// retry-once rule and the zero values, table-driven over the whole method table.

#include "engine/store/store_failures.h"
#include "engine/store/store_objects.h"
#include "platform/com/ole_date_time.h"
#include "tests/common/qstring_printer.h"
#include "tests/store/fake_dispatch.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// How a row's result is scripted and checked. Object results come as a VARIANT made with
// fromDispatch, Interface results as a VARIANT made with attachUnknown, and None means the call
// asks for no result.
enum class Result { None, Text, Number, Flag, Date, Object, Interface };

// What an operation returned; an object result keeps the reference it came with.
struct Outcome {
    // Each field stays at its zero value unless the row's result kind fills it; ExpectZero checks
    // all of them.
    QString text;
    LONG number = 0;
    BOOL flag = FALSE;
    DATE date = 0.0;
    // A reference the test owns; ExpectSuccessValue releases it.
    IUnknown* object = nullptr;
};

// One expected argument: its type and value; for objects, the references it holds in the call.
struct Expected {
    // For object arguments only the type is used; their identity is checked against
    // Scripted::target.
    VARIANT value;
    // Used only for VT_DISPATCH arguments: 2 when the wrapper was given a VARIANT holding the
    // target, 1 when the target is only lent.
    ULONG refsDuringCall = 0;
};

using Call = std::function<Outcome(IDispatch* held, IDispatch* target)>;

// One row of the method table. The call gets held, a reference the wrapper takes over, and target,
// an object lent for the copy and move rows.
struct Operation {
    const char* name;
    DISPID dispid;
    WORD flags;
    Result result;
    Call call;
    // Expected arguments, first argument first, in the order FakeDispatch records them.
    std::vector<Expected> args = {};
};

Outcome OfText(QString value) {
    Outcome outcome;
    outcome.text = std::move(value);
    return outcome;
}
Outcome OfNumber(LONG value) {
    Outcome outcome;
    outcome.number = value;
    return outcome;
}
Outcome OfFlag(BOOL value) {
    Outcome outcome;
    outcome.flag = value;
    return outcome;
}
Outcome OfDate(DATE value) {
    Outcome outcome;
    outcome.date = value;
    return outcome;
}
Outcome OfObject(IUnknown* value) {
    Outcome outcome;
    outcome.object = value;
    return outcome;
}

// The temporary Wrapper takes over held and releases it at the end of the full expression, after
// the getter has run. Calling through a member pointer lets one template serve every wrapper class
// with that result type.
template <typename Wrapper> Outcome Text(QString (Wrapper::*get)() const, IDispatch* held) {
    return OfText((Wrapper(held).*get)());
}
template <typename Wrapper> Outcome Number(LONG (Wrapper::*get)() const, IDispatch* held) {
    return OfNumber((Wrapper(held).*get)());
}
template <typename Wrapper> Outcome Date(DATE (Wrapper::*get)() const, IDispatch* held) {
    return OfDate((Wrapper(held).*get)());
}
template <typename Wrapper> Outcome Flag(BOOL (Wrapper::*get)() const, IDispatch* held) {
    return OfFlag((Wrapper(held).*get)());
}
// The returned object carries a reference for the caller, kept in Outcome.object.
template <typename Wrapper> Outcome Object(IDispatch* (Wrapper::*get)() const, IDispatch* held) {
    return OfObject((Wrapper(held).*get)());
}

// A BSTR VARIANT built from Latin-1 text, used both to pass arguments and to describe the expected
// ones.
VARIANT Bstr(const char* text) {
    return VARIANT::fromBstr(QString::fromLatin1(text));
}

std::vector<Operation> AllOperations() {
    // One missing VARIANT serves as the expected value for every omitted optional argument.
    const VARIANT missing = VARIANT::missing();
    return {
        // The session.
        {"CStoreSession::GetOutlookInfo", 0x6002001D, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreSession::GetOutlookInfo, h); }},
        {"CStoreSession::GetProfileInfo", 0x60020018, DISPATCH_PROPERTYGET, Result::Object,
         [](IDispatch* h, IDispatch*) { return Object(&CStoreSession::GetProfileInfo, h); }},
        {"CStoreSession::OpenPstStore",
         0x6002001F,
         DISPATCH_METHOD,
         Result::Object,
         [](IDispatch* h, IDispatch*) {
             // The wrapper is a temporary that owns h; the result object outlives it inside the
             // Outcome.
             return OfObject(CStoreSession(h).OpenPstStore(
                 QStringLiteral("/tmp/out.pst"), VARIANT::fromI4(1), Bstr("Personal Folders"),
                 VARIANT::missing(), VARIANT::fromI4(1)));
         },
         {{Bstr("/tmp/out.pst")},
          {VARIANT::fromI4(1)},
          {Bstr("Personal Folders")},
          {missing},
          {VARIANT::fromI4(1)}}},
        {"CStoreSession::FindFolderByPath",
         0x60020016,
         DISPATCH_METHOD,
         Result::Object,
         [](IDispatch* h, IDispatch*) {
             return OfObject(
                 CStoreSession(h).FindFolderByPath(QStringLiteral("\\\\Personal Folders\\Inbox")));
         },
         {{Bstr("\\\\Personal Folders\\Inbox")}}},
        {"CStoreSession::GetStoreCollection", 6, DISPATCH_PROPERTYGET, Result::Object,
         [](IDispatch* h, IDispatch*) { return Object(&CStoreSession::GetStoreCollection, h); }},
        {"CStoreSession::OpenProfile",
         4,
         DISPATCH_METHOD,
         Result::None,
         [](IDispatch* h, IDispatch*) {
             // The same missing value fills all five optional arguments, and each must still reach
             // the object as an argument of its own.
             const VARIANT m = VARIANT::missing();
             CStoreSession(h).OpenProfile(Bstr("Outlook"), m, m, m, m, m);
             return Outcome{};
         },
         {{Bstr("Outlook")}, {missing}, {missing}, {missing}, {missing}, {missing}}},
        {"CStoreSession::EndSession", 0x12, DISPATCH_METHOD, Result::None,
         [](IDispatch* h, IDispatch*) {
             CStoreSession(h).EndSession();
             return Outcome{};
         }},
        // Profile information and the stores of a session.
        {"CProfileInfo::GetProfileName", 0x60020004, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CProfileInfo::GetProfileName, h); }},
        {"CStoreCollection::GetPrimaryStore", 4, DISPATCH_PROPERTYGET, Result::Object,
         [](IDispatch* h, IDispatch*) { return Object(&CStoreCollection::GetPrimaryStore, h); }},
        {"CStoreCollection::AttachPstFile",
         5,
         DISPATCH_METHOD,
         Result::Object,
         [](IDispatch* h, IDispatch*) {
             return OfObject(CStoreCollection(h).AttachPstFile(QStringLiteral("/tmp/a.pst"),
                                                               VARIANT::fromI4(1), Bstr("Source")));
         },
         {{Bstr("/tmp/a.pst")}, {VARIANT::fromI4(1)}, {Bstr("Source")}}},
        // One store.
        {"CMessageStore::GetDisplayName", 0xA, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CMessageStore::GetDisplayName, h); }},
        {"CMessageStore::GetTopFolder", 0x68, DISPATCH_PROPERTYGET, Result::Object,
         [](IDispatch* h, IDispatch*) { return Object(&CMessageStore::GetTopFolder, h); }},
        {"CMessageStore::GetFileFormat", 0x65, DISPATCH_PROPERTYGET, Result::Number,
         [](IDispatch* h, IDispatch*) { return Number(&CMessageStore::GetFileFormat, h); }},
        {"CMessageStore::SetDisplayName",
         0xA,
         DISPATCH_PROPERTYPUT,
         Result::None,
         [](IDispatch* h, IDispatch*) {
             CMessageStore(h).SetDisplayName(QStringLiteral("Outlook Data File"));
             return Outcome{};
         },
         {{Bstr("Outlook Data File")}}},
        // A folder (its commit has tests of its own).
        {"CStoreFolder::GetItemCollection", 0x11, DISPATCH_PROPERTYGET, Result::Object,
         [](IDispatch* h, IDispatch*) { return Object(&CStoreFolder::GetItemCollection, h); }},
        {"CStoreFolder::GetSubFolderCollection", 0x12, DISPATCH_PROPERTYGET, Result::Object,
         [](IDispatch* h, IDispatch*) { return Object(&CStoreFolder::GetSubFolderCollection, h); }},
        {"CStoreFolder::GetFullPath", 0x60040001, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreFolder::GetFullPath, h); }},
        {"CStoreFolder::GetItemClass", 7, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreFolder::GetItemClass, h); }},
        {"CStoreFolder::GetName", 0, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreFolder::GetName, h); }},
        // Sub-folders: a signed index, or a name.
        {"CFolderCollection::GetCount", 1, DISPATCH_PROPERTYGET, Result::Number,
         [](IDispatch* h, IDispatch*) { return Number(&CFolderCollection::GetCount, h); }},
        {"CFolderCollection::FindFolder by index",
         0,
         DISPATCH_PROPERTYGET,
         Result::Object,
         [](IDispatch* h, IDispatch*) {
             // Checked by type as well as value: the same index sent as VT_UI4 would fail
             // ExpectSameCall.
             return OfObject(CFolderCollection(h).FindFolder(VARIANT::fromI4(2)));
         },
         {{VARIANT::fromI4(2)}}},
        {"CFolderCollection::FindFolder by name",
         0,
         DISPATCH_PROPERTYGET,
         Result::Object,
         [](IDispatch* h, IDispatch*) {
             // Same DISPID and kind as the lookup by index; only the argument's type tells the two
             // rows apart.
             return OfObject(CFolderCollection(h).FindFolder(Bstr("Duplicates")));
         },
         {{Bstr("Duplicates")}}},
        {"CFolderCollection::CreateFolder",
         4,
         DISPATCH_METHOD,
         Result::Object,
         [](IDispatch* h, IDispatch*) {
             // With no class given, the second argument is still sent, as a missing value.
             return OfObject(CFolderCollection(h).CreateFolder(QStringLiteral("Duplicates"),
                                                               VARIANT::missing()));
         },
         {{Bstr("Duplicates")}, {missing}}},
        {"CFolderCollection::CreateFolder with a class",
         4,
         DISPATCH_METHOD,
         Result::Object,
         [](IDispatch* h, IDispatch*) {
             return OfObject(
                 CFolderCollection(h).CreateFolder(QStringLiteral("Tasks"), Bstr("IPF.Task")));
         },
         {{Bstr("Tasks")}, {Bstr("IPF.Task")}}},
        // Items: an unsigned index.
        {"CItemCollection::GetCount", 1, DISPATCH_PROPERTYGET, Result::Number,
         [](IDispatch* h, IDispatch*) { return Number(&CItemCollection::GetCount, h); }},
        {"CItemCollection::GetItemAt",
         0,
         DISPATCH_PROPERTYGET,
         Result::Object,
         [](IDispatch* h, IDispatch*) {
             return OfObject(CItemCollection(h).GetItemAt(VARIANT::fromUI4(3)));
         },
         {{VARIANT::fromUI4(3)}}},
        {"CItemCollection::CreateItem",
         4,
         DISPATCH_METHOD,
         Result::Object,
         [](IDispatch* h, IDispatch*) {
             return OfObject(CItemCollection(h).CreateItem(Bstr("IPM.Note")));
         },
         {{Bstr("IPM.Note")}}},
        // One item.
        {"CStoreItem::GetFilterDate", 0x29, DISPATCH_PROPERTYGET, Result::Date,
         [](IDispatch* h, IDispatch*) { return Date(&CStoreItem::GetFilterDate, h); }},
        {"CStoreItem::GetMessageClass", 0x1E, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreItem::GetMessageClass, h); }},
        {"CStoreItem::GetText", 0xB, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreItem::GetText, h); }},
        {"CStoreItem::GetSubject", 0, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreItem::GetSubject, h); }},
        {"CStoreItem::GetSenderEmail", 0x32, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreItem::GetSenderEmail, h); }},
        {"CStoreItem::GetSenderName", 0x34, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreItem::GetSenderName, h); }},
        {"CStoreItem::GetReceiverName", 0x40, DISPATCH_PROPERTYGET, Result::Text,
         [](IDispatch* h, IDispatch*) { return Text(&CStoreItem::GetReceiverName, h); }},
        {"CStoreItem::GetSendingTime", 0x39, DISPATCH_PROPERTYGET, Result::Date,
         [](IDispatch* h, IDispatch*) { return Date(&CStoreItem::GetSendingTime, h); }},
        {"CStoreItem::GetAttachmentCollection", 0x49, DISPATCH_PROPERTYGET, Result::Object,
         [](IDispatch* h, IDispatch*) { return Object(&CStoreItem::GetAttachmentCollection, h); }},
        {"CStoreItem::GetMapiMessage", 0x7D7, DISPATCH_PROPERTYGET, Result::Interface,
         [](IDispatch* h, IDispatch*) { return OfObject(CStoreItem(h).GetMapiMessage()); }},
        // The target VARIANT holds a reference of its own (creator + VARIANT); the call adds none.
        {"CStoreItem::CopyInto",
         5,
         DISPATCH_METHOD,
         Result::None,
         [](IDispatch* h, IDispatch* target) {
             // The VARIANT lives until the lambda returns, so during the call the target still
             // carries the VARIANT's reference.
             const VARIANT folder = VARIANT::fromDispatch(target);
             CStoreItem(h).CopyInto(folder);
             return Outcome{};
         },
         {{VARIANT::fromDispatch(nullptr), 2}}},
        {"CStoreItem::CopyIntoFolder",
         5,
         DISPATCH_METHOD,
         Result::Object,
         [](IDispatch* h, IDispatch* target) {
             const VARIANT folder = VARIANT::fromDispatch(target);
             return OfObject(CStoreItem(h).CopyIntoFolder(folder));
         },
         {{VARIANT::fromDispatch(nullptr), 2}}},
        // The target is lent: only the creator's reference during the call.
        {"CStoreItem::MoveInto",
         0x44,
         DISPATCH_METHOD,
         Result::Object,
         [](IDispatch* h, IDispatch* target) { return OfObject(CStoreItem(h).MoveInto(target)); },
         {{VARIANT::fromDispatch(nullptr), 1}}},
        {"CStoreItem::Remove",
         0x37,
         DISPATCH_METHOD,
         Result::None,
         [](IDispatch* h, IDispatch*) {
             // Sent as VT_INT, not VT_I4; ExpectSameCall compares the type before the value.
             CStoreItem(h).Remove(VARIANT::fromInt(2));
             return Outcome{};
         },
         {{VARIANT::fromInt(2)}}},
        {"CStoreItem::SetExpiryDate",
         0x15,
         DISPATCH_PROPERTYPUT,
         Result::None,
         [](IDispatch* h, IDispatch*) {
             // The fraction of the date must come through unchanged, because the check is exact
             // equality on the DATE.
             CStoreItem(h).SetExpiryDate(41338.59);
             return Outcome{};
         },
         {{VARIANT::fromDate(41338.59)}}},
        {"CStoreItem::SetFlagState",
         0x17,
         DISPATCH_PROPERTYPUT,
         Result::None,
         [](IDispatch* h, IDispatch*) {
             // A plain LONG put goes out as VT_I4, named DISPID_PROPERTYPUT like every property
             // put.
             CStoreItem(h).SetFlagState(6);
             return Outcome{};
         },
         {{VARIANT::fromI4(6)}}},
        {"CStoreItem::Commit", 6, DISPATCH_METHOD, Result::None,
         [](IDispatch* h, IDispatch*) {
             // Unlike CStoreFolder::Commit, this commit is a table row, so the retry tests cover
             // it as well.
             CStoreItem(h).Commit();
             return Outcome{};
         }},
        {"CStoreItem::GetCopiedFlagA", 0x38, DISPATCH_PROPERTYGET, Result::Flag,
         [](IDispatch* h, IDispatch*) { return Flag(&CStoreItem::GetCopiedFlagA, h); }},
        // Any true BOOL goes out as VARIANT_TRUE (-1).
        {"CStoreItem::SetCopiedFlagA",
         0x38,
         DISPATCH_PROPERTYPUT,
         Result::None,
         [](IDispatch* h, IDispatch*) {
             CStoreItem(h).SetCopiedFlagA(5);
             return Outcome{};
         },
         {{VARIANT::fromBool(true)}}},
        {"CStoreItem::GetCopiedFlagB", 0x41, DISPATCH_PROPERTYGET, Result::Flag,
         [](IDispatch* h, IDispatch*) { return Flag(&CStoreItem::GetCopiedFlagB, h); }},
        {"CStoreItem::SetCopiedFlagB",
         0x41,
         DISPATCH_PROPERTYPUT,
         Result::None,
         [](IDispatch* h, IDispatch*) {
             // FALSE goes out as VARIANT_FALSE, still of type VT_BOOL.
             CStoreItem(h).SetCopiedFlagB(FALSE);
             return Outcome{};
         },
         {{VARIANT::fromBool(false)}}},
        {"CAttachmentCollection::GetCount", 0x50, DISPATCH_PROPERTYGET, Result::Number,
         [](IDispatch* h, IDispatch*) { return Number(&CAttachmentCollection::GetCount, h); }},
    };
}

// A scripted object with the success value of one operation set up.
struct Scripted {
    // Members are built before the body runs, so object and child already exist here. Each result
    // kind gets a distinct non-zero value that ExpectSuccessValue can tell apart from a zero
    // value.
    explicit Scripted(const Operation& op) {
        switch (op.result) {
        case Result::Text:
            object->SetResult(op.dispid, op.flags, Bstr("value"));
            break;
        case Result::Number:
            object->SetResult(op.dispid, op.flags, VARIANT::fromI4(7));
            break;
        case Result::Flag:
            object->SetResult(op.dispid, op.flags, VARIANT::fromBool(true));
            break;
        case Result::Date:
            object->SetResult(op.dispid, op.flags, VARIANT::fromDate(41338.5));
            break;
        case Result::Object:
            // The stored VARIANT holds a reference to child, so child's count is 2 before any
            // call.
            object->SetResult(op.dispid, op.flags, VARIANT::fromDispatch(child.get()));
            break;
        case Result::Interface:
            // attachUnknown takes over the reference that share added, so child's count is also 2,
            // the same as for Object.
            object->SetResult(op.dispid, op.flags, VARIANT::attachUnknown(child.share()));
            break;
        case Result::None:
            break;
        }
    }
    // The wrapper built from object.share() takes over that reference and drops it when it goes,
    // so object is back to 1 afterwards; target is only lent.
    Outcome Run(const Operation& op) const { return op.call(object.share(), target.get()); }

    FakeRef object;
    FakeRef child;
    FakeRef target;
};

// The values an empty wrapper or a twice-failed call must yield; every field is checked whatever
// the result kind.
void ExpectZero(const Outcome& outcome, const char* name) {
    EXPECT_TRUE(outcome.text.isEmpty()) << name;
    EXPECT_EQ(outcome.number, 0) << name;
    EXPECT_EQ(outcome.flag, FALSE) << name;
    EXPECT_EQ(outcome.date, 0.0) << name;
    EXPECT_EQ(outcome.object, nullptr) << name;
}

// The success value of Scripted; an object result is released after the check.
void ExpectSuccessValue(const Operation& op, const Scripted& s, Outcome outcome) {
    switch (op.result) {
    case Result::Text:
        EXPECT_EQ(outcome.text, QStringLiteral("value")) << op.name;
        break;
    case Result::Number:
        EXPECT_EQ(outcome.number, 7) << op.name;
        break;
    case Result::Flag:
        EXPECT_EQ(outcome.flag, TRUE) << op.name;
        break;
    case Result::Date:
        EXPECT_EQ(outcome.date, 41338.5) << op.name;
        break;
    case Result::Object:
    case Result::Interface:
        // If no object came back, ASSERT leaves this helper before the release below.
        ASSERT_NE(outcome.object, nullptr) << op.name;
        // Creator, the scripted result, and the one the caller took over.
        EXPECT_EQ(s.child->refCount(), 3u) << op.name;
        // Outcome is taken by value, but the reference behind the pointer is still the test's to
        // drop.
        outcome.object->Release();
        EXPECT_EQ(s.child->refCount(), 2u) << op.name;
        break;
    case Result::None:
        break;
    }
}

void ExpectSameCall(const RecordedCall& call, const Operation& op, const Scripted& s) {
    EXPECT_EQ(call.dispid, op.dispid) << op.name;
    EXPECT_EQ(call.flags, op.flags) << op.name;
    // The wrapper passes a result slot only when it wants a value, which also decides whether a
    // wrong-type answer can fail the call.
    EXPECT_EQ(call.resultRequested, op.result != Result::None) << op.name;
    // Property puts must name their single argument DISPID_PROPERTYPUT, as IDispatch requires;
    // other kinds name no arguments.
    EXPECT_EQ(call.namedArgs, op.flags == DISPATCH_PROPERTYPUT
                                  ? std::vector<DISPID>{DISPID_PROPERTYPUT}
                                  : std::vector<DISPID>{})
        << op.name;
    // Sizes are checked first, so the loop below never reads past either vector.
    ASSERT_EQ(call.args.size(), op.args.size()) << op.name;
    for (std::size_t i = 0; i < op.args.size(); ++i) {
        const RecordedArg& got = call.args[i];
        const VARIANT& want = op.args[i].value;
        SCOPED_TRACE(testing::Message() << op.name << " argument " << i);
        // Type before value: a matching value of another type still fails.
        ASSERT_EQ(got.vt, want.vt());
        switch (want.vt()) {
        case VT_BSTR:
            EXPECT_EQ(got.text, want.bstrVal());
            break;
        case VT_I4:
            EXPECT_EQ(got.i4, want.lVal());
            break;
        case VT_UI4:
            EXPECT_EQ(got.ui4, want.ulVal());
            break;
        case VT_INT:
            EXPECT_EQ(got.intVal, want.intVal());
            break;
        case VT_BOOL:
            EXPECT_EQ(got.boolVal, want.boolVal());
            break;
        case VT_DATE:
            EXPECT_EQ(got.date, want.date());
            break;
        // VT_ERROR arguments are compared by their scode.
        case VT_ERROR:
            EXPECT_EQ(got.scode, want.scode());
            break;
        case VT_DISPATCH:
            // Object arguments are compared by identity with the lent target, and by the reference
            // count sampled during the call.
            EXPECT_EQ(got.dispatch, static_cast<IDispatch*>(s.target.get()));
            EXPECT_EQ(got.refsDuringCall, op.args[i].refsDuringCall);
            break;
        default:
            ADD_FAILURE() << "unexpected type";
        }
    }
}

TEST(StoreOperations, AnEmptyWrapperYieldsZeroValuesAndCallsNothing) {
    FakeRef target;
    // The failure record is kept per thread; it is cleared first so earlier tests leave no count
    // behind.
    ResetStoreFailures();
    // A null held pointer leaves each wrapper nothing to call. The target is still passed, to show
    // that the copy and move rows do not touch it.
    for (const auto& op : AllOperations())
        ExpectZero(op.call(nullptr, target.get()), op.name);
    // The commit of an empty folder neither calls anything nor throws.
    EXPECT_NO_THROW(CStoreFolder().Commit());
    EXPECT_TRUE(target->Calls().empty());
    EXPECT_EQ(StoreFailureCount(), 0) << "no call, so no failure";
    // Rows that wrapped the target in a VARIANT have given that reference back.
    EXPECT_EQ(target->refCount(), 1u);
}

TEST(StoreOperations, EachCallsItsDispidWithItsKindAndArgumentTypesOnce) {
    for (const auto& op : AllOperations()) {
        const Scripted s(op);
        // ExpectSuccessValue releases any object result, so the counts below show only references
        // that last.
        ExpectSuccessValue(op, s, s.Run(op));
        // Exactly one call: a success is never repeated.
        ASSERT_EQ(s.object->Calls().size(), 1u) << op.name;
        ExpectSameCall(s.object->Calls()[0], op, s);
        // The wrapper is gone: only the creator's reference is left on every object.
        EXPECT_EQ(s.object->refCount(), 1u) << op.name;
        EXPECT_EQ(s.target->refCount(), 1u) << op.name;
    }
}

struct FailureCase {
    const char* name;
    FakeFailure failure;
    bool needsResult;    // a wrong-type answer only fails a call that asks for a result
    QString description; // noted in the thread's failure record
};

// Three ways a call can fail. For a status the record quotes the HRESULT, and for a raised
// exception only its description text. For a wrong-type answer the record also quotes a status,
// even though Invoke returned S_OK, because the failure comes from converting the result.
std::vector<FailureCase> FailureCases() {
    return {
        {"failure status", FakeFailure::Status(E_FAIL), false,
         QStringLiteral("The store call failed with status 0x80004005.")},
        {"object raises", FakeFailure::Exception(QStringLiteral("Store"), QStringLiteral("Busy")),
         false, QStringLiteral("Busy")},
        {"result of the wrong type", FakeFailure::WrongType(), true,
         QStringLiteral("The store call failed with status 0x80020005.")},
    };
}

TEST(StoreOperations, AFirstFailureIsRetriedAtOnceWithTheSameArguments) {
    for (const auto& failure : FailureCases()) {
        for (const auto& op : AllOperations()) {
            // A wrong-type answer needs a result slot; operations without one would succeed on the
            // first call.
            if (failure.needsResult && op.result == Result::None)
                continue;
            SCOPED_TRACE(failure.name);
            const Scripted s(op);
            // Fails exactly the first call with this DISPID and kind; the second call gets the
            // scripted result.
            s.object->Fail(op.dispid, op.flags, 1, failure.failure);
            // Reset after setup and before the run, so only this run's failures are counted.
            ResetStoreFailures();
            ExpectSuccessValue(op, s, s.Run(op));
            EXPECT_EQ(StoreFailureCount(), 0) << op.name << ": a failure that a retry mends";
            // Both calls must carry the same DISPID, kind and arguments, with objects holding the
            // same references.
            ASSERT_EQ(s.object->Calls().size(), 2u) << op.name;
            ExpectSameCall(s.object->Calls()[0], op, s);
            ExpectSameCall(s.object->Calls()[1], op, s);
        }
    }
}

TEST(StoreOperations, ASecondFailureYieldsTheZeroValueAfterExactlyTwoCalls) {
    for (const auto& failure : FailureCases()) {
        // A count of 2 fails both calls the wrapper makes; kFailAlways shows the wrapper stops
        // after the retry instead of going on.
        for (const int times : {2, kFailAlways}) {
            for (const auto& op : AllOperations()) {
                if (failure.needsResult && op.result == Result::None)
                    continue;
                SCOPED_TRACE(testing::Message() << failure.name << ", failing " << times);
                // A fresh Scripted for each row, so call logs and reference counts start clean.
                const Scripted s(op);
                s.object->Fail(op.dispid, op.flags, times, failure.failure);
                ResetStoreFailures();
                ExpectZero(s.Run(op), op.name);
                // Only two calls, the first and its retry. Under kFailAlways any further call
                // would also fail, so extra attempts would show up here.
                EXPECT_EQ(s.object->Calls().size(), 2u) << op.name;
                // One failed operation, described by its second failure.
                EXPECT_EQ(StoreFailureCount(), 1) << op.name;
                // Both failures are alike here, so the recorded description is the one given in
                // the case row.
                EXPECT_EQ(FirstStoreFailure(), failure.description) << op.name;
                // Nothing handed out: the creator's and the scripted result's references only.
                const bool objectResult =
                    op.result == Result::Object || op.result == Result::Interface;
                // 2 for object results (the creator and the scripted VARIANT), 1 otherwise; a
                // higher count would mean a failed call kept a reference.
                EXPECT_EQ(s.child->refCount(), objectResult ? 2u : 1u) << op.name;
            }
        }
    }
}

TEST(StoreOperations, ANullObjectIsAnAnswerNotAFailure) {
    FakeRef folders;
    // A VT_DISPATCH holding null, returned with an S_OK status.
    folders->SetResult(0, DISPATCH_PROPERTYGET, VARIANT::attachDispatch(nullptr));
    const CFolderCollection collection(folders.share());
    EXPECT_EQ(collection.FindFolder(VARIANT::fromBstr(QStringLiteral("None such"))), nullptr);
    // One call shows the null was taken as the answer: no retry and no failure.
    EXPECT_EQ(folders->Calls().size(), 1u);
}

// Folder commits are not retried. Each case makes one call, and a failure is thrown as a
// CException instead of becoming a zero value.
TEST(StoreFolderCommit, IsMadeOnceAndRaisesItsFailure) {
    const struct {
        const char* name;
        int failures;
        FakeFailure failure;
    } cases[] = {
        {"succeeds", 0, {}},
        {"fails with a status", 1, FakeFailure::Status(E_FAIL)},
        {"object raises", 1,
         FakeFailure::Exception(QStringLiteral("Store"), QStringLiteral("Folder is read-only"))},
    };
    for (const auto& c : cases) {
        FakeRef object;
        // With 0 failures the plan is inert, so the first case succeeds.
        object->Fail(6, DISPATCH_METHOD, c.failures, c.failure);
        const CStoreFolder folder(object.share());
        if (c.failures == 0) {
            EXPECT_NO_THROW(folder.Commit()) << c.name;
        } else {
            EXPECT_THROW(folder.Commit(), CException) << c.name;
        }
        // Only one call, even after a failure.
        ASSERT_EQ(object->Calls().size(), 1u) << c.name;
        EXPECT_EQ(object->Calls()[0].dispid, 6);
        EXPECT_EQ(object->Calls()[0].flags, DISPATCH_METHOD);
        EXPECT_TRUE(object->Calls()[0].args.empty());
    }

    FakeRef object;
    object->Fail(6, DISPATCH_METHOD, 1,
                 FakeFailure::Exception(QStringLiteral("Store"), QStringLiteral("Read-only")));
    // The caught type carries the description from EXCEPINFO; any other exception type escapes the
    // catch and fails the test.
    try {
        CStoreFolder(object.share()).Commit();
        FAIL() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_strDescription, QStringLiteral("Read-only"));
    }
}

TEST(StoreOperations, AChainFromAFailedOpenRunsDownToZeroValues) {
    FakeRef session;
    // The default FakeFailure is a plain E_FAIL status, here returned on every call.
    session->Fail(0x6002001F, DISPATCH_METHOD, kFailAlways);
    const CStoreSession wrapper(session.share());
    const CMessageStore store(wrapper.OpenPstStore(QStringLiteral("/no/such.pst"),
                                                   VARIANT::missing(), VARIANT::missing(),
                                                   VARIANT::missing(), VARIANT::missing()));
    // After two failures the open yields a null pointer, so the store wrapper is empty.
    EXPECT_EQ(store.m_lpDispatch, nullptr);
    EXPECT_TRUE(store.GetDisplayName().isEmpty());
    // Each wrapper down the chain is built from the zero value of the one above, so none of them
    // calls anything.
    const CStoreFolder top(store.GetTopFolder());
    EXPECT_TRUE(top.GetFullPath().isEmpty());
    const CItemCollection items(top.GetItemCollection());
    EXPECT_EQ(items.GetCount(), 0);
    const CStoreItem item(items.GetItemAt(VARIANT::fromUI4(1)));
    // A zero DATE is the OLE date epoch, midnight on 30 December 1899.
    EXPECT_EQ(COleDateTime(item.GetFilterDate()).Format(QStringLiteral("%d %B %Y %H:%M")),
              QStringLiteral("30 December 1899 00:00"));
    // The commit of an empty folder does not throw, even though a failing commit would.
    EXPECT_NO_THROW(top.Commit());
    // The open and its retry are the only calls; everything after them ran on empty wrappers.
    EXPECT_EQ(session->Calls().size(), 2u);
}

} // namespace

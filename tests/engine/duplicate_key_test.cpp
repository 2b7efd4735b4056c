// The key text of an item (criteria, order, formats, zero values), the Internet header
// reader, and the key that the run settings select.

#include "app/tessarine_app.h"
#include "engine/duplicate_key.h"
#include "engine/store/store_objects.h"
#include "platform/com/apartment.h"
#include "platform/mapi/mapi.h"
#include "tests/common/qstring_printer.h"
#include "tests/store/fake_dispatch.h"
#include "tools/sample_store/sample_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

using enum KeyCriterion;

constexpr DISPID kText = 0xB;
constexpr DISPID kSubject = 0;
constexpr DISPID kSenderEmail = 0x32;
constexpr DISPID kSenderName = 0x34;
constexpr DISPID kReceiverName = 0x40;
constexpr DISPID kSendingTime = 0x39;
constexpr DISPID kAttachments = 0x49;
constexpr DISPID kAttachmentCount = 0x50;
constexpr DISPID kMapiMessage = 0x7D7;

// 5 March 2013, 14:24 and 08:00.
constexpr DATE kMarch5Afternoon = 41338.6;
// Eight hours are 8/24 of a day, so this is 08:00 on the same day as kMarch5Afternoon; keys that
// hold only the date must not tell the two apart.
constexpr DATE kMarch5Morning = 41338.0 + 8.0 / 24.0;

// Every field has a default (empty texts, the afternoon time, zero attachments), so a row's
// designated initialisers change only the values that row is about.
struct ItemValues {
    QString text = {}, subject = {}, senderEmail = {}, senderName = {}, receiverName = {};
    std::optional<DATE> sendingTime = kMarch5Afternoon; // none: the read fails
    std::optional<LONG> attachments = 0;                // none: no attachment collection
};

// A fake item that answers the criteria getters with these values.
class FakeItem {
public:
    // Programs each criterion getter of the item fake with its value. A missing sending time makes
    // that read fail on every call. A missing attachment count makes the attachments read fail, so
    // there is no collection to count.
    explicit FakeItem(const ItemValues& values) {
        const WORD get = DISPATCH_PROPERTYGET;
        m_item->SetResult(kText, get, VARIANT::fromBstr(values.text));
        m_item->SetResult(kSubject, get, VARIANT::fromBstr(values.subject));
        m_item->SetResult(kSenderEmail, get, VARIANT::fromBstr(values.senderEmail));
        m_item->SetResult(kSenderName, get, VARIANT::fromBstr(values.senderName));
        m_item->SetResult(kReceiverName, get, VARIANT::fromBstr(values.receiverName));
        if (values.sendingTime)
            m_item->SetResult(kSendingTime, get, VARIANT::fromDate(*values.sendingTime));
        else
            m_item->Fail(kSendingTime, get, kFailAlways);
        if (values.attachments) {
            // The count is answered by a second fake, which the item hands out as its attachments
            // property, so the builder reads the count through the collection object.
            m_attachments->SetResult(kAttachmentCount, get, VARIANT::fromI4(*values.attachments));
            m_item->SetResult(kAttachments, get, VARIANT::fromDispatch(m_attachments.get()));
        } else {
            m_item->Fail(kAttachments, get, kFailAlways);
        }
        // The wrapper is attached last, after every result is set, so the builder only ever sees a
        // fully programmed fake.
        m_wrapper.AttachDispatch(m_item.share());
    }
    const CStoreItem& item() const { return m_wrapper; }
    FakeDispatch* fake() const { return m_item.get(); }

private:
    // Declared before m_wrapper, the fakes are built before the constructor body and destroyed
    // after the wrapper, which may still refer to them.
    FakeRef m_item;
    FakeRef m_attachments;
    CStoreItem m_wrapper;
};

// Builds a new fake for every call, so call counts and results never carry over from one row to
// the next.
std::optional<QString> KeyTextOf(const ItemValues& values, const KeyCriteria& criteria) {
    FakeItem item(values);
    return BuildKeyText(item.item(), criteria);
}

// The criteria flags are globals on theApp, so they are cleared both before and after each test; a
// test that sets flags then cannot affect the next one.
class DuplicateKeyTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCriteriaFlags(); }
    void TearDown() override { ResetCriteriaFlags(); }
    static void ResetCriteriaFlags() {
        for (int* flag : {&theApp.m_bCompareText, &theApp.m_bCompareSubject,
                          &theApp.m_bCompareSenderEmail, &theApp.m_bCompareSenderName,
                          &theApp.m_bCompareReceiverName, &theApp.m_bCompareInternetHeader,
                          &theApp.m_bCompareSentTime, &theApp.m_bCompareAttachments})
            *flag = 0;
    }
    // Keeps the object model initialised on the test thread for the whole test, which the fakes
    // and the store session need.
    ScopedCoInitialize m_com;
};

} // namespace

TEST_F(DuplicateKeyTest, KeyTextJoinsTheSelectedValuesAfterTheirLengthsInCriterionOrder) {
    const ItemValues full{"body ",          "Subject", "ann@example.org", "Ann", "Bob; Carol",
                          kMarch5Afternoon, 2};
    // The criteria are listed in reverse, yet the expected text still starts with the item's text
    // and ends with its attachment count. The order of the key comes from the builder, not from
    // this list.
    const KeyCriteria all{CriterionAttachmentFiles, CriterionSendingDate, CriterionInternetHeader,
                          CriterionReceiverName,    CriterionSenderName,  CriterionSenderEmail,
                          CriterionSubject,         CriterionText};
    // Each row gives one item, the criteria to read and the key text expected.
    const struct {
        const char* what;
        ItemValues values;
        KeyCriteria criteria;
        std::optional<QString> keyText; // none: nothing to compare
    } rows[] = {
        {"every criterion, no header", full, all,
         "5:body 7:Subject15:ann@example.org3:Ann10:Bob; Carol0:23:Tuesday, March 05, 20131:2"},
        {"no criterion", full, {}, std::nullopt},
        {"values unchanged",
         {.text = "  Mixed\tCase  ", .subject = " Re: HELLO "},
         {CriterionText, CriterionSubject},
         "14:  Mixed\tCase  11: Re: HELLO "},
        {"an empty value keeps its place",
         {.subject = "", .senderEmail = "a@b.example"},
         {CriterionSubject, CriterionSenderEmail},
         "0:11:a@b.example"},
        {"time of day left out",
         {.sendingTime = kMarch5Morning},
         {CriterionSendingDate},
         "23:Tuesday, March 05, 2013"},
        {"unreadable sending time: nothing to compare",
         {.sendingTime = std::nullopt},
         {CriterionSendingDate},
         std::nullopt},
        {"no sending time: nothing to compare",
         {.sendingTime = 0.0},
         {CriterionSendingDate},
         std::nullopt},
        {"the zero date keeps its text beside another value",
         {.subject = "S", .sendingTime = std::nullopt},
         {CriterionSubject, CriterionSendingDate},
         "1:S27:Saturday, December 30, 1899"},
        {"year 10000 is invalid",
         {.sendingTime = 2958466.0},
         {CriterionSendingDate},
         "16:Invalid DateTime"},
        {"year 99 is invalid",
         {.sendingTime = -657436.0},
         {CriterionSendingDate},
         "16:Invalid DateTime"},
        {"no attachments: nothing to compare",
         {.attachments = 0},
         {CriterionAttachmentFiles},
         std::nullopt},
        {"no attachment collection: nothing to compare",
         {.attachments = std::nullopt},
         {CriterionAttachmentFiles},
         std::nullopt},
        {"every selected value empty",
         {.text = "body", .attachments = 0},
         {CriterionSubject, CriterionSenderEmail, CriterionInternetHeader,
          CriterionAttachmentFiles},
         std::nullopt},
        {"one attachment adds the digit 1", {.attachments = 1}, {CriterionAttachmentFiles}, "1:1"},
        {"twelve attachments", {.attachments = 12}, {CriterionAttachmentFiles}, "2:12"},
        {"a negative count adds nothing",
         {.attachments = -3},
         {CriterionAttachmentFiles},
         std::nullopt},
        {"non-Latin values, length in UTF-16 units",
         {.subject = "Привет", .senderName = "山田😀"},
         {CriterionSubject, CriterionSenderName},
         "6:Привет4:山田😀"},
    };
    // Each value becomes its length in UTF-16 units, a colon and the value. For example, "body "
    // gives "5:body " and two attachments give "1:2". The header of the first row is empty and
    // gives "0:".
    for (const auto& row : rows)
        EXPECT_EQ(KeyTextOf(row.values, row.criteria), row.keyText) << row.what;
}

// Checks that the builder reads only the getters of the selected criteria; the subject getter is
// read exactly once.
TEST_F(DuplicateKeyTest, UnselectedCriteriaAreNotRead) {
    FakeItem item({.text = "body", .subject = "subject"});
    BuildKeyText(item.item(), {CriterionSubject});
    const WORD get = DISPATCH_PROPERTYGET;
    EXPECT_EQ(item.fake()->CallCount(kSubject, get), 1);
    // kMapiMessage is listed too, because the Internet header is reached through the message
    // object and must not be opened when the header is not selected.
    for (const DISPID unread : {kText, kSenderEmail, kSenderName, kReceiverName, kSendingTime,
                                kAttachments, kMapiMessage})
        EXPECT_EQ(item.fake()->CallCount(unread, get), 0) << "DISPID " << unread;
}

TEST_F(DuplicateKeyTest, KeysMatchExactlyWhenKeyTextsMatch) {
    const KeyCriteria subjectAndSender{CriterionSubject, CriterionSenderEmail};
    // An item with nothing to compare maps to an empty QString rather than to a digest.
    const auto keyOf = [](const ItemValues& values, const KeyCriteria& criteria) {
        const std::optional<QString> keyText = KeyTextOf(values, criteria);
        return keyText ? CMd5Digest::DigestText(*keyText) : QString();
    };
    const struct {
        const char* what;
        ItemValues first, second;
        KeyCriteria criteria;
        bool duplicate;
    } rows[] = {
        {"letter case differs",
         {.subject = "Hello"},
         {.subject = "hello"},
         {CriterionSubject},
         false},
        {"white space differs",
         {.subject = "Hello"},
         {.subject = "Hello "},
         {CriterionSubject},
         false},
        {"values that split differently",
         {.subject = "ab", .senderEmail = "c"},
         {.subject = "a", .senderEmail = "bc"},
         subjectAndSender,
         false},
        {"a digit moves from one value to the next",
         {.subject = "Invoice 2024-03", .senderEmail = "1billing@shop.example"},
         {.subject = "Invoice 2024-031", .senderEmail = "billing@shop.example"},
         subjectAndSender,
         false},
        {"an empty value on either side",
         {.subject = "", .senderEmail = "x"},
         {.subject = "x", .senderEmail = ""},
         subjectAndSender,
         false},
        {"equal values",
         {.subject = "Invoice", .senderEmail = "billing@shop.example"},
         {.subject = "Invoice", .senderEmail = "billing@shop.example"},
         subjectAndSender,
         true},
        {"same day, other time",
         {.sendingTime = kMarch5Afternoon},
         {.sendingTime = kMarch5Morning},
         {CriterionSendingDate},
         true},
        {"unselected values differ",
         {.text = "one", .subject = "S"},
         {.text = "two", .subject = "S"},
         {CriterionSubject},
         true},
        {"non-Latin letters differ",
         {.subject = "Привет"},
         {.subject = "Привёт"},
         {CriterionSubject},
         false},
    };
    // Each row compares the digests of two items. The length prefixes keep split values apart:
    // "ab" and "c" give "2:ab1:c", while "a" and "bc" give "1:a2:bc".
    for (const auto& row : rows) {
        const QString first = keyOf(row.first, row.criteria);
        EXPECT_EQ(first == keyOf(row.second, row.criteria), row.duplicate) << row.what;
        // Every row here has some value to compare, so each key is a digest of 32 characters and
        // never the empty string.
        EXPECT_EQ(first.size(), 32) << row.what;
    }
}

TEST_F(DuplicateKeyTest, RunSettingsSelectCriteriaWhoseFlagIsOne) {
    FakeItem item({.text = "body", .subject = "subject", .senderEmail = "a@b.example"});
    theApp.m_bCompareSubject = 1;
    theApp.m_bCompareText = 2; // anything but 1 leaves a criterion out
    // Only the subject flag equals 1, so the key is the digest of "7:subject"; the item's text is
    // left out even though its flag is nonzero.
    EXPECT_EQ(MakeDuplicateKey(item.item()), CMd5Digest::DigestText(QStringLiteral("7:subject")));
    theApp.m_bCompareSenderEmail = 1;
    EXPECT_EQ(MakeDuplicateKey(item.item()),
              CMd5Digest::DigestText(QStringLiteral("7:subject11:a@b.example")));
    theApp.m_bCompareSubject = 0;
    theApp.m_bCompareSenderEmail = 0;
    theApp.m_bCompareSenderName = 1; // the item has no sender name
    // The only selected value is empty, so there is nothing to compare and no key.
    EXPECT_EQ(MakeDuplicateKey(item.item()), std::nullopt);
}

namespace {

// A message object whose property read answers as a test says.
class ScriptedMessage final : public IMessage {
public:
    // Returned by GetProps, either with no value (on failure) or together with the value (on
    // success or a warning).
    HRESULT status = S_OK;
    // The tag written into the returned value; a tag other than the one requested, or of error
    // type, must give an empty header.
    ULONG tag = PR_TRANSPORT_MESSAGE_HEADERS_W;
    const char16_t* text = u"header";
    int freed = 0;
    // Counts references only. Release never deletes, because each message lives on the test's
    // stack.
    ULONG refs = 1;

    // Answers as itself for the message, property and base interfaces and takes a reference for
    // each; any other interface is refused with a null pointer.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IMessage || iid == IID_IMAPIProp || iid == IID_IUnknown) {
            *object = static_cast<IMessage*>(this);
            ++refs;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Checks that the reader asks for exactly the one header property in Unicode. A failing status
    // returns before any value is allocated.
    HRESULT GetProps(const SPropTagArray* tags, ULONG flags, ULONG* count,
                     SPropValue** props) override {
        EXPECT_EQ(tags->cValues, 1u);
        EXPECT_EQ(tags->aulPropTag[0], PR_TRANSPORT_MESSAGE_HEADERS_W);
        EXPECT_EQ(flags, MAPI_UNICODE);
        if (FAILED(status))
            return status;
        void* buffer = nullptr;
        MAPIAllocateBuffer(sizeof(SPropValue), &buffer);
        auto* value = static_cast<SPropValue*>(buffer);
        value->ulPropTag = tag;
        // A tag of error type carries a not-found code instead of text, as a store reports a
        // property that is absent.
        if (PROP_TYPE(tag) == PT_ERROR)
            value->Value.err = MAPI_E_NOT_FOUND;
        else
            value->Value.lpszW = const_cast<char16_t*>(text);
        *count = 1;
        *props = value;
        // A warning such as MAPI_W_ERRORS_RETURNED still passes the check above, so the value is
        // returned together with that status.
        return status;
    }
};

// Has an item fake answer its message property with the scripted message, then reads the header
// through a wrapper of that item.
QString HeaderThrough(ScriptedMessage& message) {
    FakeRef item;
    item->SetResult(kMapiMessage, DISPATCH_PROPERTYGET,
                    VARIANT::attachUnknown(static_cast<IUnknown*>(&message)));
    message.AddRef(); // the reference the variant holds
    const CStoreItem wrapper(item.share());
    return ReadInternetHeader(wrapper);
}

} // namespace

// Covers, in order: a good read, an error value with a warning, a failed read, a value of another
// tag, an object that is not a message, a failing message getter, and a wrapper with no object at
// all.
TEST_F(DuplicateKeyTest, InternetHeaderIsEmptyOnEveryFailure) {
    {
        ScriptedMessage message;
        EXPECT_EQ(HeaderThrough(message), QStringLiteral("header"));
    }
    {
        ScriptedMessage message;
        message.status = MAPI_W_ERRORS_RETURNED;
        message.tag = PROP_TAG(PT_ERROR, PROP_ID(PR_TRANSPORT_MESSAGE_HEADERS_W));
        EXPECT_EQ(HeaderThrough(message), QString()) << "no headers: an error value";
    }
    {
        ScriptedMessage message;
        message.status = E_FAIL;
        EXPECT_EQ(HeaderThrough(message), QString()) << "the read fails";
    }
    {
        ScriptedMessage message;
        message.tag = PR_TRANSPORT_MESSAGE_HEADERS_A;
        EXPECT_EQ(HeaderThrough(message), QString()) << "a value of another tag";
    }
    {
        FakeRef notAMessage; // answers no IMessage
        FakeRef item;
        item->SetResult(kMapiMessage, DISPATCH_PROPERTYGET,
                        VARIANT::fromDispatch(notAMessage.get()));
        EXPECT_EQ(ReadInternetHeader(CStoreItem(item.share())), QString());
    }
    {
        FakeRef item;
        item->Fail(kMapiMessage, DISPATCH_PROPERTYGET, kFailAlways);
        EXPECT_EQ(ReadInternetHeader(CStoreItem(item.share())), QString());
    }
    EXPECT_EQ(ReadInternetHeader(CStoreItem()), QString());
}

// Writes a real store with two mails, one with transport headers (holding a non-ASCII letter) and
// one without, then reads both back through a store session.
TEST_F(DuplicateKeyTest, InternetHeaderOfRealItems) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("headers.pst"));
    SampleStore store{QStringLiteral("Headers"), {}};
    SampleItem withHeader = SampleItem::mail(QStringLiteral("one"));
    withHeader.transportHeaders = QStringLiteral("Received: from mx.example\r\nX-Note: ü\r\n");
    SampleItem withoutHeader = SampleItem::mail(QStringLiteral("two"));
    store.top.items = {withHeader, withoutHeader};
    QString error;
    ASSERT_TRUE(WriteStore(path, store, &error)) << error.toStdString();

    std::unique_ptr<CStoreSession> session;
    ASSERT_TRUE(CreateStoreSession(session));
    const CMessageStore opened(session->OpenPstStore(path, VARIANT::missing(), VARIANT::missing(),
                                                     VARIANT::missing(), VARIANT::missing()));
    const CStoreFolder top(opened.GetTopFolder());
    const CItemCollection items(top.GetItemCollection());
    ASSERT_EQ(items.GetCount(), 2);
    // Items are numbered from 1.
    EXPECT_EQ(ReadInternetHeader(CStoreItem(items.GetItemAt(VARIANT::fromUI4(1)))),
              *withHeader.transportHeaders);
    EXPECT_EQ(ReadInternetHeader(CStoreItem(items.GetItemAt(VARIANT::fromUI4(2)))), QString());

    // With only the header selected, an item without one has nothing to compare.
    theApp.m_bCompareInternetHeader = 1;
    EXPECT_EQ(MakeDuplicateKey(CStoreItem(items.GetItemAt(VARIANT::fromUI4(2)))), std::nullopt);
    const QString& header = *withHeader.transportHeaders;
    // With the header as the only criterion, the key text is its length, a colon and the header
    // itself.
    EXPECT_EQ(MakeDuplicateKey(CStoreItem(items.GetItemAt(VARIANT::fromUI4(1)))),
              CMd5Digest::DigestText(QString::number(header.size()) + QLatin1Char(':') + header));
    // Ends the session while the item wrappers of this test are already gone.
    session->EndSession();
}

// The MAPI message behind an item: the transport headers read as one Unicode property, and
// an error value with a warning when the item has none.

#include "store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include "platform/mapi/mapi.h"

namespace {

// Holds what readHeaders found. status stays E_FAIL when there is no MAPI object or no IMessage,
// so those failures look different from any GetProps result.
struct HeaderRead {
    HRESULT status = E_FAIL;
    ULONG tag = 0;
    QString text;
    SCODE error = S_OK;
};

// The reader's steps: the MAPI object, IMessage, GetProps with one tag, MAPIFreeBuffer.
HeaderRead readHeaders(const CStoreItem& item) {
    HeaderRead read;
    IUnknown* unknown = item.GetMapiMessage();
    if (unknown == nullptr)
        return read;
    void* message = nullptr;
    const HRESULT queried = unknown->QueryInterface(IID_IMessage, &message);
    // The IUnknown from GetMapiMessage is released right after the query. From then on only the
    // IMessage reference is used.
    unknown->Release();
    if (FAILED(queried))
        return read;
    auto* imessage = static_cast<IMessage*>(message);
    const SPropTagArray tags{1, {PR_TRANSPORT_MESSAGE_HEADERS_W}};
    ULONG count = 0;
    SPropValue* values = nullptr;
    read.status = imessage->GetProps(&tags, MAPI_UNICODE, &count, &values);
    imessage->Release();
    // With exactly one value back, its tag decides how to read it. PT_UNICODE means wide text,
    // while an absent property comes back with PT_ERROR and an error code.
    if (SUCCEEDED(read.status) && count == 1) {
        read.tag = values[0].ulPropTag;
        if (PROP_TYPE(read.tag) == PT_UNICODE)
            read.text = QString::fromUtf16(values[0].Value.lpszW);
        else
            read.error = values[0].Value.err;
    }
    // The buffer is freed on every path that reached GetProps.
    MAPIFreeBuffer(values);
    return read;
}

// Covers three items: headers holding non-ASCII text, headers set to an empty string, and headers
// never set. Only the last yields MAPI_W_ERRORS_RETURNED with an error-typed tag of the same
// property ID and MAPI_E_NOT_FOUND.
TEST_F(StoreServiceTest, InternetHeaderPresentAndAbsent) {
    SampleStore fixture;
    fixture.displayName = QStringLiteral("H");
    SampleItem with = SampleItem::mail(QStringLiteral("with"));
    with.transportHeaders = QStringLiteral("Received: from a\r\nSubject: Grüße 日本\r\n");
    SampleItem empty = SampleItem::mail(QStringLiteral("empty headers"));
    empty.transportHeaders = QString();
    fixture.top.items = {with, empty, SampleItem::mail(QStringLiteral("none"))};
    ASSERT_TRUE(WriteStore(path(QStringLiteral("h.pst")), fixture));
    auto session = newSession();
    CMessageStore store(openStore(*session, path(QStringLiteral("h.pst"))));
    CItemCollection items(CStoreFolder(store.GetTopFolder()).GetItemCollection());

    // The index is 1-based and follows the order of fixture.top.items.
    const HeaderRead present = readHeaders(itemAt(items, 1));
    EXPECT_EQ(present.status, S_OK);
    EXPECT_EQ(present.tag, PR_TRANSPORT_MESSAGE_HEADERS_W);
    EXPECT_EQ(present.text, *with.transportHeaders);

    const HeaderRead blank = readHeaders(itemAt(items, 2));
    EXPECT_EQ(blank.status, S_OK);
    EXPECT_EQ(blank.text, QString());

    const HeaderRead absent = readHeaders(itemAt(items, 3));
    EXPECT_EQ(absent.status, MAPI_W_ERRORS_RETURNED);
    EXPECT_EQ(absent.tag, PROP_TAG(PT_ERROR, 0x007D));
    EXPECT_EQ(absent.error, MAPI_E_NOT_FOUND);
}

// This test has no fixture. It initialises COM itself and opens the store through OpenPstStore
// with all four optional arguments missing. The MAPI object answers IMAPIProp but not IDispatch.
TEST(MapiMessage, OnlyMessageInterfacesAndUnicodeRequests) {
    CoInitialize(nullptr);
    QTemporaryDir dir;
    SampleStore fixture;
    fixture.displayName = QStringLiteral("H");
    SampleItem with = SampleItem::mail(QStringLiteral("with"));
    with.transportHeaders = QStringLiteral("Received: x\r\n");
    fixture.top.items = {with};
    ASSERT_TRUE(WriteStore(dir.filePath(QStringLiteral("h.pst")), fixture));
    {
        std::unique_ptr<CStoreSession> session;
        ASSERT_TRUE(CreateStoreSession(session));
        CMessageStore store(session->OpenPstStore(dir.filePath(QStringLiteral("h.pst")),
                                                  VARIANT::missing(), VARIANT::missing(),
                                                  VARIANT::missing(), VARIANT::missing()));
        CStoreItem item =
            itemAt(CItemCollection(CStoreFolder(store.GetTopFolder()).GetItemCollection()), 1);
        IUnknown* unknown = item.GetMapiMessage();
        ASSERT_NE(unknown, nullptr);
        void* other = nullptr;
        EXPECT_EQ(unknown->QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
        void* prop = nullptr;
        ASSERT_EQ(unknown->QueryInterface(IID_IMAPIProp, &prop), S_OK);
        auto* props = static_cast<IMAPIProp*>(prop);
        // Without MAPI_UNICODE a wide tag is not answered; two tags come back in order.
        const struct {
            ULONG cValues;
            ULONG aulPropTag[2];
        } two{2, {PR_TRANSPORT_MESSAGE_HEADERS_W, 0x0037001F}};
        ULONG count = 0;
        SPropValue* values = nullptr;
        // Flags 0 means no MAPI_UNICODE, so the wide first tag is answered with an error-typed
        // value.
        EXPECT_EQ(props->GetProps(reinterpret_cast<const SPropTagArray*>(&two), 0, &count, &values),
                  MAPI_W_ERRORS_RETURNED);
        EXPECT_EQ(PROP_TYPE(values[0].ulPropTag), PT_ERROR);
        MAPIFreeBuffer(values);
        EXPECT_EQ(props->GetProps(reinterpret_cast<const SPropTagArray*>(&two), MAPI_UNICODE,
                                  &count, &values),
                  MAPI_W_ERRORS_RETURNED);
        ASSERT_EQ(count, 2u);
        EXPECT_EQ(QString::fromUtf16(values[0].Value.lpszW), QStringLiteral("Received: x\r\n"));
        EXPECT_EQ(values[1].ulPropTag, PROP_TAG(PT_ERROR, 0x0037));
        MAPIFreeBuffer(values);
        // A null tag array is refused with E_INVALIDARG.
        EXPECT_EQ(props->GetProps(nullptr, MAPI_UNICODE, &count, &values), E_INVALIDARG);
        props->Release();
        unknown->Release();
    }
    CoUninitialize();
}

} // namespace

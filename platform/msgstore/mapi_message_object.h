#pragma once
// The MAPI message behind an item: answers IMessage::GetProps for the transport headers, the
// one property the program reads this way.

#include "platform/mapi/mapi.h"

#include <optional>

class MapiMessageObject : public IMessage {
public:
    explicit MapiMessageObject(std::optional<QString> transportHeaders)
        : m_headers(std::move(transportHeaders)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return m_refs.addRef(); }
    ULONG Release() override;
    HRESULT GetProps(const SPropTagArray* tags, ULONG flags, ULONG* count,
                     SPropValue** props) override;

private:
    virtual ~MapiMessageObject() = default;
    bool fillValue(SPropValue& value, ULONG tag, void* buffer) const;

    ComRefCount m_refs;
    std::optional<QString> m_headers;
};

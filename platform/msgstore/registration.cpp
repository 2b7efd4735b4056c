/*
 * Registers a factory under the session class id and ProgID. It builds a new SessionObject for
 * each request, then Release drops this code's own hold after QueryInterface.
 */
#include "platform/msgstore/registration.h"

#include "platform/com/class_registry.h"
#include "platform/msgstore/session_object.h"

void RegisterMessageStoreService() {
    ComRegisterClass(kMessageStoreSessionClsid, QString(kMessageStoreSessionProgId),
                     [](DWORD, REFIID iid, void** object) {
                         auto* session = new SessionObject();
                         const HRESULT hr = session->QueryInterface(iid, object);
                         session->Release();
                         return hr;
                     });
}

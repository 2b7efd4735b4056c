/*
 * Keeps a process-wide map from class identifier to factory, ProgID and allowed contexts, with one
 * mutex guarding it, and builds the creation calls on top of that map. Registering a class drops
 * any other class under the same ProgID. Lookups by ProgID scan the map and ignore case.
 * CoCreateInstance copies the factory while it holds the lock and calls the factory after
 * releasing it.
 */
#include "platform/com/class_registry.h"

#include "platform/com/apartment.h"

#include <map>
#include <mutex>

namespace {

struct Registration {
    QString progId;
    ClassFactory factory;
    DWORD contexts = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<CLSID, Registration> classes;
};

Registry& registry() {
    // A function-local static builds the registry on first use, whatever the order of static
    // initialisation across files.
    static Registry instance;
    return instance;
}

} // namespace

void ComRegisterClass(REFCLSID clsid, const QString& progId, ClassFactory factory, DWORD contexts) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // A ProgID names one class: the latest registration under it wins.
    std::erase_if(r.classes, [&](const auto& entry) {
        // An empty ProgID removes nothing. Re-registering the same clsid keeps its own entry here,
        // so the assignment below replaces it.
        return !progId.isEmpty() && entry.first != clsid &&
               entry.second.progId.compare(progId, Qt::CaseInsensitive) == 0;
    });
    r.classes[clsid] = Registration{progId, std::move(factory), contexts};
}

void ComUnregisterClass(REFCLSID clsid) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.classes.erase(clsid);
}

std::optional<ComClassEntry> ComFindClassByProgID(const QString& progId) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // This is a linear scan in clsid order. Because of the erase in ComRegisterClass, at most one
    // entry matches a non-empty ProgID.
    for (const auto& [id, registration] : r.classes) {
        if (registration.progId.compare(progId, Qt::CaseInsensitive) == 0)
            return ComClassEntry{id, registration.progId, registration.factory,
                                 registration.contexts};
    }
    return std::nullopt;
}

bool ComIsClassRegistered(REFCLSID clsid) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.classes.contains(clsid);
}

HRESULT CLSIDFromString(const QString& text, CLSID* clsid) {
    if (clsid == nullptr)
        return E_INVALIDARG;
    const auto parsed = GUID::fromString(text);
    if (!parsed) {
        *clsid = IID_NULL;
        return CO_E_CLASSSTRING;
    }
    *clsid = *parsed;
    return S_OK;
}

HRESULT CLSIDFromProgID(const QString& progId, CLSID* clsid) {
    if (clsid == nullptr)
        return E_INVALIDARG;
    const auto entry = ComFindClassByProgID(progId);
    *clsid = entry ? entry->clsid : IID_NULL;
    return entry ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD classContext, REFIID iid,
                         void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (CoApartmentDepth() == 0)
        return CO_E_NOTINITIALIZED;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    ClassFactory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        const auto found = r.classes.find(clsid);
        if (found == r.classes.end() || (found->second.contexts & classContext) == 0)
            return REGDB_E_CLASSNOTREG;
        // The factory is copied so it runs after the lock is released. A factory that itself
        // registers or creates classes would otherwise deadlock on the non-recursive mutex.
        factory = found->second.factory;
    }
    return factory(classContext, iid, object);
}

HRESULT OleRun(IUnknown* object) {
    if (object == nullptr)
        return E_INVALIDARG;
    void* runnable = nullptr;
    // An object without IRunnableObject counts as already running, so the result is S_OK.
    if (FAILED(object->QueryInterface(IID_IRunnableObject, &runnable)) || runnable == nullptr)
        return S_OK;
    auto* runnableObject = static_cast<IRunnableObject*>(runnable);
    const HRESULT hr = runnableObject->Run();
    runnableObject->Release();
    return hr;
}

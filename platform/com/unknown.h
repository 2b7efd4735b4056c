#pragma once
// The object model: reference-counted interfaces and late-bound calls by DISPID.

#include "platform/com/guid.h"
#include "platform/com/variant.h"

#include <QString>
#include <atomic>
#include <vector>

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Arguments of one call: the positional ones stand last-first, as the callee expects them; a
// property put names its one argument DISPID_PROPERTYPUT.
struct DISPPARAMS {
    std::vector<VARIANT> rgvarg;
    std::vector<DISPID> rgdispidNamedArgs;
    UINT cArgs() const { return static_cast<UINT>(rgvarg.size()); }
};

// What an object says about a failure it raises with DISP_E_EXCEPTION.
struct EXCEPINFO {
    WORD wCode = 0;
    QString bstrSource;
    QString bstrDescription;
    SCODE scode = S_OK;
};

struct IDispatch : IUnknown {
    virtual HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception) = 0;

protected:
    ~IDispatch() = default;
};

// Lets an object refuse to be put into its running state.
struct IRunnableObject : IUnknown {
    virtual HRESULT Run() = 0;

protected:
    ~IRunnableObject() = default;
};

// Shared reference counting for our own objects; the object deletes itself at zero.
// Derived classes answer QueryInterface; the count starts at one for the creator.
class ComRefCount {
public:
    ComRefCount() = default;
    ComRefCount(const ComRefCount&) = delete;
    ComRefCount& operator=(const ComRefCount&) = delete;

    ULONG addRef() { return ++m_count; }
    // Returns the new count; at zero the caller deletes the object.
    ULONG release() { return --m_count; }
    ULONG count() const { return m_count.load(); }

private:
    std::atomic<ULONG> m_count{1};
};

// Convenience: implements IDispatch's IUnknown part for a class with one dispatch interface.
// `delete this` at a count of zero is the one place an object frees itself, as reference
// counting requires.
template <typename Derived> class DispatchObject : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_refs.addRef(); }
    ULONG Release() override {
        const ULONG left = m_refs.release();
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }
    ULONG refCount() const { return m_refs.count(); }

protected:
    DispatchObject() = default;
    virtual ~DispatchObject() = default;

private:
    ComRefCount m_refs;
};

#pragma once
// A scriptable automation object for tests: it records every call made on it (DISPID, kind,
// named arguments and each argument's type and value, first argument first) and answers with
// results or failures set up beforehand. Failures can be asked for once, a number of times
// or always: a plain failure status, DISP_E_EXCEPTION with source and description texts, or a
// result of the wrong type.
//
// Objects are reference counted like any other; FakeDispatch::Create returns the creator's
// one reference. FakeDispatch::LiveCount() tells how many fakes exist, so a test can see that
// everything it created has been released.

#include "platform/com/class_registry.h"
#include "platform/com/unknown.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One argument as the callee saw it. Objects are kept as bare pointers (for identity only),
// with the reference count they had during the call when they were fakes too.
struct RecordedArg {
    VARTYPE vt = VT_EMPTY;
    LONG i4 = 0;
    std::uint32_t ui4 = 0;
    int intVal = 0;
    VARIANT_BOOL boolVal = VARIANT_FALSE;
    DATE date = 0.0;
    QString text;
    SCODE scode = S_OK;
    IDispatch* dispatch = nullptr;
    ULONG refsDuringCall = 0;
};

struct RecordedCall {
    DISPID dispid = 0;
    WORD flags = 0;
    std::vector<RecordedArg> args; // first argument first
    std::vector<DISPID> namedArgs;
    bool resultRequested = false;
};

// What a call answers when it fails.
struct FakeFailure {
    enum class Kind { Status, Exception, WrongType };
    Kind kind = Kind::Status;
    HRESULT status = E_FAIL;
    QString source;
    QString description;
    SCODE exceptionCode = E_FAIL;

    static FakeFailure Status(HRESULT status) { return {Kind::Status, status, {}, {}, S_OK}; }
    static FakeFailure Exception(QString source, QString description, SCODE code = E_FAIL) {
        return {Kind::Exception, DISP_E_EXCEPTION, std::move(source), std::move(description), code};
    }
    // Succeeds with a value no result type here converts from or to (VT_ERROR), or with the
    // given value.
    static FakeFailure WrongType() { return {Kind::WrongType, S_OK, {}, {}, S_OK}; }
};

inline constexpr int kFailAlways = -1;

class FakeDispatch final : public DispatchObject<FakeDispatch>, public IRunnableObject {
public:
    // A new fake with one reference, owned by the caller.
    static FakeDispatch* Create();
    static int LiveCount();

    // The result of calls with this DISPID and kind (by default VT_EMPTY). Object values are
    // copied per call, so each caller gets a reference of its own.
    void SetResult(DISPID dispid, WORD flags, const VARIANT& value);
    // The next `times` calls with this DISPID and kind fail (kFailAlways: every call).
    void Fail(DISPID dispid, WORD flags, int times, FakeFailure failure = {});

    // Object creation and running: the answer of OleRun, and whether IDispatch is offered.
    void SetRunResult(HRESULT result) { m_runResult = result; }
    void SetOffersDispatch(bool offers) { m_offersDispatch = offers; }

    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    int CallCount(DISPID dispid, WORD flags) const;
    void ClearCalls() { m_calls.clear(); }

    // IUnknown, shared by both interfaces.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return DispatchObject::AddRef(); }
    ULONG Release() override { return DispatchObject::Release(); }

    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception) override;
    HRESULT Run() override { return m_runResult; }

private:
    friend class DispatchObject<FakeDispatch>;
    FakeDispatch();
    ~FakeDispatch() override;

    using Key = std::pair<DISPID, WORD>;
    struct Plan {
        int failuresLeft = 0;
        FakeFailure failure;
    };

    std::map<Key, VARIANT> m_results;
    std::map<Key, Plan> m_failures;
    std::vector<RecordedCall> m_calls;
    HRESULT m_runResult = S_OK;
    bool m_offersDispatch = true;
};

// Releases a fake's reference when it goes out of scope; the fake's own pointer stays usable
// while the holder lives.
struct FakeRef {
    explicit FakeRef(FakeDispatch* fake = FakeDispatch::Create()) : p(fake) {}
    FakeRef(const FakeRef&) = delete;
    FakeRef& operator=(const FakeRef&) = delete;
    ~FakeRef() {
        if (p != nullptr)
            p->Release();
    }
    FakeDispatch* operator->() const { return p; }
    FakeDispatch* get() const { return p; }
    // An added reference, for handing to a wrapper that takes one over.
    IDispatch* share() const {
        p->AddRef();
        return p;
    }
    FakeDispatch* p;
};

// Puts a fake class in the registry under a ProgID for the guard's lifetime, then restores
// what was registered under that ProgID before (or nothing). The factory records the class
// contexts of every creation attempt, can refuse the first ones with a status, and hands out
// `object` (a new reference each time) when it is set.
class ScopedFakeClass {
public:
    explicit ScopedFakeClass(const QString& progId);
    ~ScopedFakeClass();
    ScopedFakeClass(const ScopedFakeClass&) = delete;
    ScopedFakeClass& operator=(const ScopedFakeClass&) = delete;

    // Refuse creations whose contexts include any of `contexts` with `status`.
    void RefuseContexts(DWORD contexts, HRESULT status) {
        m_state->refusedContexts = contexts;
        m_state->refusal = status;
    }
    // The object the factory returns; null makes every creation fail with E_OUTOFMEMORY.
    void SetObject(FakeDispatch* object) { m_state->object = object; }
    // Creation attempts so far, as the contexts they asked for.
    const std::vector<DWORD>& Attempts() const { return m_state->attempts; }

    static const CLSID kClsid;

private:
    struct State {
        DWORD refusedContexts = 0;
        HRESULT refusal = S_OK;
        FakeDispatch* object = nullptr;
        std::vector<DWORD> attempts;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::optional<ComClassEntry> m_previous;
};

// Takes a ProgID out of the registry for the guard's lifetime (as on a machine where the class
// was never registered), then puts back what was there.
class ScopedClassRemoved {
public:
    explicit ScopedClassRemoved(const QString& progId) : m_previous(ComFindClassByProgID(progId)) {
        if (m_previous)
            ComUnregisterClass(m_previous->clsid);
    }
    ~ScopedClassRemoved() {
        if (m_previous)
            ComRegisterClass(m_previous->clsid, m_previous->progId, m_previous->factory,
                             m_previous->contexts);
    }
    ScopedClassRemoved(const ScopedClassRemoved&) = delete;
    ScopedClassRemoved& operator=(const ScopedClassRemoved&) = delete;

private:
    std::optional<ComClassEntry> m_previous;
};

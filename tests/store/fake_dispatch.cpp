/*
 * Implements the scripted automation fake. Invoke first appends a RecordedCall built from the
 * DISPPARAMS. It then consults the failure plan kept per (DISPID, flags) and, if no failure is
 * due, copies the scripted result into the caller's VARIANT. An atomic counter, raised by every
 * constructor and lowered by every destructor, backs LiveCount. QueryInterface answers
 * IRunnableObject itself and can withhold IDispatch, so creation can fail at the interface step
 * while Run still answers. ScopedFakeClass registers a factory lambda that holds its own share of
 * the guard's State, so RefuseContexts and SetObject, called after construction, still steer later
 * creations.
 */
#include "tests/store/fake_dispatch.h"

#include <atomic>

namespace {

// Atomic because fakes can be created and released on threads other than the test's own.
std::atomic<int> g_liveFakes{0};

// Copies every union field whatever vt is, so a test reads the field that matches vt. The dispatch
// pointer is kept only for VT_DISPATCH, and its reference count is sampled now, while the caller
// still holds whatever it lent or added.
RecordedArg Record(const VARIANT& arg) {
    RecordedArg recorded;
    recorded.vt = arg.vt();
    recorded.i4 = arg.lVal();
    recorded.ui4 = arg.ulVal();
    recorded.intVal = arg.intVal();
    recorded.boolVal = arg.boolVal();
    recorded.date = arg.date();
    recorded.text = arg.bstrVal();
    recorded.scode = arg.scode();
    recorded.dispatch = arg.vt() == VT_DISPATCH ? arg.pdispVal() : nullptr;
    // dynamic_cast yields null for a null pointer or an object that is not a fake, which leaves
    // refsDuringCall at 0.
    if (auto* fake = dynamic_cast<FakeDispatch*>(recorded.dispatch))
        recorded.refsDuringCall = fake->refCount();
    return recorded;
}

} // namespace

const CLSID ScopedFakeClass::kClsid{
    0x5EC0FA4E, 0x1234, 0x4F00, {0x9A, 0x11, 0x00, 0x00, 0x00, 0x00, 0xFA, 0x4E}};

FakeDispatch::FakeDispatch() {
    ++g_liveFakes;
}

FakeDispatch::~FakeDispatch() {
    --g_liveFakes;
}

FakeDispatch* FakeDispatch::Create() {
    // The object frees itself when its last reference goes (reference counting).
    return new FakeDispatch();
}

int FakeDispatch::LiveCount() {
    return g_liveFakes.load();
}

void FakeDispatch::SetResult(DISPID dispid, WORD flags, const VARIANT& value) {
    // A later call for the same key replaces the earlier value.
    m_results[{dispid, flags}] = value;
}

void FakeDispatch::Fail(DISPID dispid, WORD flags, int times, FakeFailure failure) {
    // times counts down once per matching call. A count of 0 arms nothing, because Invoke ignores
    // a plan with no failures left, and kFailAlways (-1) is never decremented. A new plan replaces
    // any earlier one for the key.
    m_failures[{dispid, flags}] = Plan{times, std::move(failure)};
}

int FakeDispatch::CallCount(DISPID dispid, WORD flags) const {
    int count = 0;
    for (const auto& call : m_calls)
        count += call.dispid == dispid && call.flags == flags ? 1 : 0;
    return count;
}

HRESULT FakeDispatch::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // Answered before the IDispatch check, so the object can still be run when it refuses
    // IDispatch.
    if (iid == IID_IRunnableObject) {
        *object = static_cast<IRunnableObject*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == IID_IDispatch && !m_offersDispatch)
        return E_NOINTERFACE;
    return DispatchObject::QueryInterface(iid, object);
}

HRESULT FakeDispatch::Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception) {
    // Recorded before any failure is chosen, so failed calls appear in Calls() too.
    RecordedCall call{dispid, flags, {}, {}, result != nullptr};
    if (params != nullptr) {
        // rgvarg holds the arguments last first, as IDispatch::Invoke passes them; walking it
        // backwards stores them first argument first.
        for (auto arg = params->rgvarg.rbegin(); arg != params->rgvarg.rend(); ++arg)
            call.args.push_back(Record(*arg));
        call.namedArgs = params->rgdispidNamedArgs;
    }
    m_calls.push_back(std::move(call));

    const Key key{dispid, flags};
    // Example: Fail(d, f, 2, ...) makes calls 1 and 2 fail and call 3 return the scripted result.
    // A negative count skips the decrement and fails every time.
    if (auto plan = m_failures.find(key);
        plan != m_failures.end() && plan->second.failuresLeft != 0) {
        if (plan->second.failuresLeft > 0)
            --plan->second.failuresLeft;
        const FakeFailure& failure = plan->second.failure;
        switch (failure.kind) {
        case FakeFailure::Kind::Status:
            return failure.status;
        case FakeFailure::Kind::Exception:
            // EXCEPINFO is filled only when the caller supplied one; the status is
            // DISP_E_EXCEPTION either way.
            if (exception != nullptr) {
                exception->bstrSource = failure.source;
                exception->bstrDescription = failure.description;
                exception->scode = failure.exceptionCode;
            }
            return DISP_E_EXCEPTION;
        case FakeFailure::Kind::WrongType:
            // Reports success with a VT_ERROR value, so the failure shows only when the caller
            // converts the result. A call without a result slot sees plain success.
            if (result != nullptr)
                *result = VARIANT::fromError(E_FAIL);
            return S_OK;
        }
    }
    if (result != nullptr) {
        // A key that was never scripted answers an empty VARIANT.
        const auto found = m_results.find(key);
        *result = found != m_results.end() ? found->second : VARIANT();
    }
    return S_OK;
}

// m_previous is read before the fake is registered, so the destructor can put back whatever held
// the ProgID.
ScopedFakeClass::ScopedFakeClass(const QString& progId) : m_previous(ComFindClassByProgID(progId)) {
    ComRegisterClass(
        kClsid, progId,
        [state = m_state](DWORD contexts, REFIID iid, void** object) -> HRESULT {
            // Every request is logged, refused ones included.
            state->attempts.push_back(contexts);
            // Example: after RefuseContexts(CLSCTX_ALL, E_INVALIDARG), any requested context
            // overlaps, so the factory answers E_INVALIDARG.
            if ((contexts & state->refusedContexts) != 0)
                return state->refusal;
            if (state->object == nullptr)
                return E_FAIL;
            // QueryInterface adds the reference the creator receives; the guard itself never owns
            // the object.
            return state->object->QueryInterface(iid, object);
        },
        CLSCTX_ALL);
}

ScopedFakeClass::~ScopedFakeClass() {
    ComUnregisterClass(kClsid);
    if (m_previous)
        ComRegisterClass(m_previous->clsid, m_previous->progId, m_previous->factory,
                         m_previous->contexts);
}

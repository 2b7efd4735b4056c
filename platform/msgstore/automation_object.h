#pragma once
// The dispatch side shared by every object of the store service: a table of members by
// DISPID and kind, checked arguments, and failures turned into automation status codes.
// A DISPID the object does not have is DISP_E_MEMBERNOTFOUND; a known DISPID called with
// another kind, or an argument of a type the member does not take, DISP_E_TYPEMISMATCH; a
// wrong number of arguments DISP_E_BADPARAMCOUNT; a failed operation DISP_E_EXCEPTION with
// its reason in the description; a call from another thread than the object's own
// RPC_E_WRONG_THREAD.

#include "platform/com/unknown.h"
#include "platform/msgstore/store_error.h"

#include <span>
#include <thread>

inline constexpr HRESULT RPC_E_WRONG_THREAD = MakeHresult(0x8001010E);

// The variant types an argument accepts, as a bit set; `kMissingAllowed` lets the caller
// pass the missing-argument value or leave a trailing argument out.
using ArgTypes = std::uint32_t;
constexpr ArgTypes argType(VARTYPE type) {
    return ArgTypes{1} << type;
}
inline constexpr ArgTypes kMissingAllowed = ArgTypes{1} << 31;
inline constexpr ArgTypes kText = argType(VT_BSTR);
inline constexpr ArgTypes kOptionalText = kText | kMissingAllowed;
inline constexpr ArgTypes kOptionalNumber = argType(VT_I4) | kMissingAllowed;
inline constexpr ArgTypes kAnyOrMissing = ~ArgTypes{0};

// The arguments of one call, first to last.
class CallArgs {
public:
    void add(const VARIANT* value) { m_values.push_back(value); }
    const VARIANT& at(std::size_t index) const;
    bool given(std::size_t index) const { return !at(index).isMissing(); }
    QString text(std::size_t index) const { return at(index).bstrVal(); }
    // The text when one was given, else the fallback.
    QString textOr(std::size_t index, const QString& fallback) const;

private:
    std::vector<const VARIANT*> m_values;
};

template <typename T> struct DispatchMember {
    DISPID id;
    WORD kind;
    std::vector<ArgTypes> args;
    VARIANT (T::*handler)(const CallArgs&);
};

// Checks flags and arguments against one member; S_OK leaves the arguments in `args`.
HRESULT CheckCall(WORD memberKind, const std::vector<ArgTypes>& specs, DISPPARAMS* params,
                  CallArgs& args);
HRESULT ReportStoreError(const StoreError& error, EXCEPINFO* exception);

template <typename Derived> class AutomationObject : public DispatchObject<Derived> {
public:
    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception) override {
        bool known = false;
        const DispatchMember<Derived>* member = nullptr;
        for (const auto& candidate : Derived::members()) {
            if (candidate.id != dispid)
                continue;
            known = true;
            if ((flags & candidate.kind) != 0) {
                member = &candidate;
                break;
            }
        }
        if (!known)
            return DISP_E_MEMBERNOTFOUND;
        if (member == nullptr)
            return DISP_E_TYPEMISMATCH;
        if (!ownedByCallingThread())
            return RPC_E_WRONG_THREAD;
        CallArgs args;
        if (const HRESULT checked = CheckCall(member->kind, member->args, params, args);
            FAILED(checked))
            return checked;
        try {
            VARIANT value = (static_cast<Derived*>(this)->*member->handler)(args);
            if (result != nullptr)
                *result = std::move(value);
            return S_OK;
        } catch (const StoreError& error) {
            return ReportStoreError(error, exception);
        } catch (const std::exception& error) {
            return ReportStoreError(StoreError(QString::fromLocal8Bit(error.what())), exception);
        }
    }

    // Only the thread that made an object may use it, also as the argument of a call: its
    // store connection is that thread's alone.
    bool ownedByCallingThread() const { return std::this_thread::get_id() == m_owner; }

protected:
    AutomationObject() = default;

private:
    std::thread::id m_owner = std::this_thread::get_id();
};

// A new object of ours as a call result; the result owns the creation reference.
template <typename T, typename... Args> VARIANT NewObjectResult(Args&&... args) {
    return VARIANT::attachDispatch(new T(std::forward<Args>(args)...));
}
inline VARIANT NoObjectResult() {
    return VARIANT::attachDispatch(nullptr);
}

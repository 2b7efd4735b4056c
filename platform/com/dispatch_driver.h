#pragma once
// The automation client: holds one dispatch interface and makes late-bound calls on it.

#include "platform/com/ole_exception.h"
#include "platform/com/unknown.h"

#include <QString>
#include <vector>

class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    // Takes over the reference that comes with `dispatch`.
    explicit COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease = TRUE);
    COleDispatchDriver(const COleDispatchDriver& other);
    COleDispatchDriver& operator=(const COleDispatchDriver& other);
    ~COleDispatchDriver();

    void AttachDispatch(IDispatch* dispatch, BOOL autoRelease = TRUE);
    IDispatch* DetachDispatch();
    void ReleaseDispatch();

    // Creates an instance from a ProgID or a braced class identifier and keeps its dispatch
    // interface. FALSE when any step fails; the driver then stays empty.
    BOOL CreateDispatch(const QString& progId);

    // One late-bound call. `args` are given first to last; each is a ready value: text as
    // VT_BSTR, Booleans as VT_BOOL, lent objects through VARIANT::lendDispatch, and so on.
    // They are passed as they are: an object argument gets no reference of its own for the
    // call, and the caller's values are neither changed nor consumed.
    // `result` points at the value of type `resultType` (QString, LONG, BOOL, DATE,
    // IDispatch*, IUnknown* or VARIANT) and is untouched when the driver is empty.
    // A failure is raised as COleDispatchException (the object's texts) or COleException.
    void InvokeHelper(DISPID dispid, WORD flags, VARTYPE resultType, void* result,
                      const std::vector<VARIANT>& args = {}) const;

    IDispatch* m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};

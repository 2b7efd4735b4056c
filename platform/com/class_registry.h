#pragma once
// The class registry: factories registered under a class identifier and a ProgID, and the
// creation calls that look them up. Production registers the store service once at start;
// tests register fakes.

#include "platform/com/unknown.h"

#include <QString>
#include <functional>
#include <optional>

// Creates one object for the requested class contexts and interface. A factory may refuse
// a context (for example with E_INVALIDARG), as a real server may.
using ClassFactory = std::function<HRESULT(DWORD classContext, REFIID iid, void** object)>;

// Registers (or replaces) a class; another class registered under the same ProgID is dropped.
// `contexts` are the class contexts it can be created in; a creation whose contexts share none with
// them fails with REGDB_E_CLASSNOTREG.
void ComRegisterClass(REFCLSID clsid, const QString& progId, ClassFactory factory,
                      DWORD contexts = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER);
void ComUnregisterClass(REFCLSID clsid);

// One registration as it stands, so that a test can put a stand-in in its place and restore it.
struct ComClassEntry {
    CLSID clsid;
    QString progId;
    ClassFactory factory;
    DWORD contexts = 0;
};
std::optional<ComClassEntry> ComFindClassByProgID(const QString& progId);
bool ComIsClassRegistered(REFCLSID clsid);

HRESULT CLSIDFromString(const QString& text, CLSID* clsid);
HRESULT CLSIDFromProgID(const QString& progId, CLSID* clsid);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD classContext, REFIID iid,
                         void** object);
// Puts an object into its running state; an object that offers IRunnableObject decides.
HRESULT OleRun(IUnknown* object);

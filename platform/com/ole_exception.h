#pragma once
// Errors raised by automation calls.

#include "platform/com/com_types.h"

#include <QString>
#include <exception>

class CException : public std::exception {
public:
    const char* what() const noexcept override { return "automation error"; }
};

// A failed call: the status it returned.
class COleException : public CException {
public:
    explicit COleException(SCODE status) : m_sc(status) {}
    const char* what() const noexcept override { return "automation call failed"; }
    SCODE m_sc;
};

// An exception the called object raised (DISP_E_EXCEPTION), with its texts.
class COleDispatchException : public CException {
public:
    COleDispatchException(SCODE status, WORD code, QString source, QString description)
        : m_scError(status), m_wCode(code), m_strSource(std::move(source)),
          m_strDescription(std::move(description)) {}
    const char* what() const noexcept override { return "automation object raised an error"; }
    SCODE m_scError;
    WORD m_wCode;
    QString m_strSource;
    QString m_strDescription;
};

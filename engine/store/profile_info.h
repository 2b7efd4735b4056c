#pragma once
// The profile information of a session.

#include "engine/store/store_object.h"

class CProfileInfo : public CStoreObject {
public:
    using CStoreObject::CStoreObject;

    QString GetProfileName() const;
};

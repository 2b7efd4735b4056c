#include "platform/msgstore/registration.h"

void RegisterMessageStoreService() {}

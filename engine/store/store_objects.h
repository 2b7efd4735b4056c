#pragma once
// Every store wrapper class, for callers that use several of them.

#include "engine/store/attachment_collection.h"
#include "engine/store/folder_collection.h"
#include "engine/store/item_collection.h"
#include "engine/store/message_store.h"
#include "engine/store/profile_info.h"
#include "engine/store/store_collection.h"
#include "engine/store/store_folder.h"
#include "engine/store/store_item.h"
#include "engine/store/store_object.h"
#include "engine/store/store_session.h"

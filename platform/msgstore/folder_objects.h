/*
 * Declares two automation objects that each hold only a store context and a folder id, never a
 * copy of the folder, so every property call reads the store's current data. A FolderObject's
 * members() table maps each DISPID below to one of its getters or its commit method.
 * FolderCollectionObject answers for the sub-folders of one parent folder: their count, a lookup
 * by 1-based index or by name, and the creation of a new one.
 */
#pragma once
// A folder of a store, and the direct sub-folders of a folder.

#include "platform/msgstore/automation_object.h"
#include "platform/msgstore/store_context.h"

class FolderObject : public AutomationObject<FolderObject> {
public:
    // Callers invoke members by these numbers, and members() pairs each with its dispatch flag and
    // handler.
    static constexpr DISPID kItems = 0x11;
    static constexpr DISPID kSubFolders = 0x12;
    static constexpr DISPID kFullPath = 0x60040001;
    static constexpr DISPID kItemClass = 7;
    static constexpr DISPID kName = 0;
    static constexpr DISPID kCommit = 6;
    static std::span<const DispatchMember<FolderObject>> members();

    // The folder id is not checked here; a folder that is gone fails on the first member call that
    // reads it.
    FolderObject(StoreContextPtr store, qint64 folderId)
        : m_store(std::move(store)), m_folderId(folderId) {}

    const StoreContextPtr& store() const { return m_store; }
    qint64 folderId() const { return m_folderId; }

private:
    VARIANT items(const CallArgs& args);
    VARIANT subFolders(const CallArgs& args);
    VARIANT fullPath(const CallArgs& args);
    VARIANT itemClass(const CallArgs& args);
    VARIANT name(const CallArgs& args);
    VARIANT commit(const CallArgs& args);

    StoreContextPtr m_store;
    qint64 m_folderId;
};

// Nothing is read when the object is made, so the count and lookups reflect folders created after
// it.
class FolderCollectionObject : public AutomationObject<FolderCollectionObject> {
public:
    static constexpr DISPID kCount = 1;
    static constexpr DISPID kFindFolder = 0;
    static constexpr DISPID kCreateFolder = 4;
    static std::span<const DispatchMember<FolderCollectionObject>> members();

    // The parent id is fixed; createFolder and findFolder always work under it.
    FolderCollectionObject(StoreContextPtr store, qint64 parentId)
        : m_store(std::move(store)), m_parentId(parentId) {}

private:
    VARIANT count(const CallArgs& args);
    VARIANT findFolder(const CallArgs& args);
    VARIANT createFolder(const CallArgs& args);

    StoreContextPtr m_store;
    qint64 m_parentId;
};

#pragma once
// A folder tree that leads back into itself, made of fake automation objects: the top folder
// "\\Loop" holds folder A, and A lists itself as its own sub-folder. A walk that does not
// keep track of the folders it has entered never ends on it.

#include "tests/store/fake_dispatch.h"

class LoopingFolders {
public:
    LoopingFolders() {
        SetUpFolder(m_top, m_topFolders, QStringLiteral("\\\\Loop"), QStringLiteral("Loop"));
        SetUpFolder(m_a, m_aFolders, QStringLiteral("\\\\Loop\\A"), QStringLiteral("A"));
        SetUpFolders(m_topFolders, m_a);
        SetUpFolders(m_aFolders, m_a);
    }
    ~LoopingFolders() {
        // A lists itself: take the loop apart so that every fake is let go.
        m_aFolders->SetResult(kFindFolder, DISPATCH_PROPERTYGET, VARIANT());
    }
    LoopingFolders(const LoopingFolders&) = delete;
    LoopingFolders& operator=(const LoopingFolders&) = delete;

    // The top folder, with a reference for the caller.
    IDispatch* Top() const { return m_top.share(); }

private:
    static constexpr DISPID kItems = 0x11;
    static constexpr DISPID kSubFolders = 0x12;
    static constexpr DISPID kFullPath = 0x60040001;
    static constexpr DISPID kItemClass = 7;
    static constexpr DISPID kName = 0;
    static constexpr DISPID kCount = 1;
    static constexpr DISPID kFindFolder = 0;

    static void SetUpFolder(FakeRef& folder, FakeRef& subFolders, const QString& path,
                            const QString& name) {
        folder->SetResult(kFullPath, DISPATCH_PROPERTYGET, VARIANT::fromBstr(path));
        folder->SetResult(kName, DISPATCH_PROPERTYGET, VARIANT::fromBstr(name));
        folder->SetResult(kItemClass, DISPATCH_PROPERTYGET,
                          VARIANT::fromBstr(QStringLiteral("IPM.Note")));
        folder->SetResult(kItems, DISPATCH_PROPERTYGET, VARIANT::fromDispatch(nullptr));
        folder->SetResult(kSubFolders, DISPATCH_PROPERTYGET,
                          VARIANT::fromDispatch(subFolders.get()));
    }
    // A collection of one folder.
    static void SetUpFolders(FakeRef& subFolders, const FakeRef& only) {
        subFolders->SetResult(kCount, DISPATCH_PROPERTYGET, VARIANT::fromI4(1));
        subFolders->SetResult(kFindFolder, DISPATCH_PROPERTYGET, VARIANT::fromDispatch(only.get()));
    }

    FakeRef m_top;
    FakeRef m_topFolders;
    FakeRef m_a;
    FakeRef m_aFolders;
};

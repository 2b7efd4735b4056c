#pragma once
// The folder tree of one open store, held in memory: a folder's sub-folders by index, a
// sub-folder by name, a folder's full path and a folder by its path then cost O(1), or the
// length of the path, however many folders there are and however deep they go. The store reads
// it from the file in one statement and keeps it in step with the folders it creates.
//
// Walks ask for paths in tree order: a folder's path right after its parent's, a folder by path
// right after its parent by path. Both remember the last path they built or resolved, level by
// level, and start the next one from the deepest level the two share, so that a walk down a
// chain of any depth costs the length of its paths, not their number of levels times their
// number.

#include "platform/msgstore/store_records.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class FolderIndex {
public:
    // One row of the folders table; the rows come ordered by parent, position and id.
    struct Row {
        qint64 id = 0;
        qint64 parentId = 0;
        QString name;
        QString itemClass;
        qint64 position = 0;
    };

    FolderIndex(qint64 rootId, const std::vector<Row>& rows);

    bool contains(qint64 id) const { return m_nodeOfId.contains(id); }
    // The number of direct sub-folders, 0 for a folder that is not there.
    int childCount(qint64 parentId) const;
    // The sub-folder at a 0-based index in the folder's order; none outside 0..count-1.
    std::optional<qint64> childAt(qint64 parentId, int index) const;
    // The sub-folder spelled exactly `name`, else the first (in order) whose name differs from
    // it only in letter case (simple case folding); none when no name matches.
    std::optional<FolderRecord> childByName(qint64 parentId, const QString& name) const;
    // The position a new last sub-folder of `parentId` takes.
    qint64 nextPosition(qint64 parentId) const;
    void addFolder(const FolderRecord& folder, qint64 position);

    // The top folder's path: the start of every full path. Setting another one forgets the
    // paths remembered so far.
    void setRootPath(const QString& rootPath);
    // `rootPath`, then "\" and the name of each folder on the way down to `id`. None for a
    // folder that is not there or cannot be reached from the top folder.
    std::optional<QString> path(qint64 id);
    // The folder whose full path `path` is, letter case aside; `path` starts with the root path,
    // in any letter case, and goes on at `rootLength`. Names may hold backslashes, so every
    // sub-folder whose name fits the next part of the path is tried, depth first, those spelled
    // exactly as the path spells them before those that differ only in letter case, each group
    // in the folders' order.
    std::optional<qint64> findByPath(const QString& path, qsizetype rootLength);

private:
    struct Node {
        qint64 id = 0;
        int parent = -1;
        int depth = -1; // -1: not reached from the top folder
        int order = 0;  // index among its siblings
        qint64 position = 0;
        QString name;
        QString itemClass;
        std::vector<int> children;
        // Children named empty or with a backslash: they can span several parts of a path.
        std::vector<int> oddlyNamedChildren;
        // The next sibling (in order) whose name folds to the same text.
        int nextSameFolded = -1;
    };
    struct NameKey {
        int parent;
        QString folded;
        bool operator==(const NameKey&) const = default;
    };
    friend size_t qHash(const NameKey& key, size_t seed) {
        return qHashMulti(seed, key.parent, key.folded);
    }
    // A path and, per level from the top folder down, the folder there and where its part of
    // the path ends.
    struct Trail {
        QString text;
        std::vector<std::pair<int, qsizetype>> levels;
    };
    struct Candidate {
        int node;
        bool exact;
    };

    int nodeOf(qint64 id) const;
    void link(int node);
    void setDepths();
    std::vector<Candidate> candidatesAt(int node, const QString& path, qsizetype start) const;
    int resumeLevel(const QString& path, qsizetype rootLength) const;

    std::vector<Node> m_nodes;
    QHash<qint64, int> m_nodeOfId;
    QHash<NameKey, int> m_firstByFoldedName;
    int m_root = -1;
    QString m_rootPath;
    Trail m_pathTrail;
    Trail m_lookupTrail;
    qsizetype m_lookupRootLength = -1;
};

#include "platform/msgstore/folder_index.h"

#include <algorithm>

namespace {

constexpr QChar kSeparator = QLatin1Char('\\');

bool isOddName(const QString& name) {
    return name.isEmpty() || name.contains(kSeparator);
}

} // namespace

FolderIndex::FolderIndex(qint64 rootId, const std::vector<Row>& rows) {
    m_nodes.reserve(rows.size());
    m_nodeOfId.reserve(static_cast<qsizetype>(rows.size()));
    for (const Row& row : rows) {
        Node node;
        node.id = row.id;
        node.position = row.position;
        node.name = row.name;
        node.itemClass = row.itemClass;
        m_nodeOfId.insert(row.id, static_cast<int>(m_nodes.size()));
        m_nodes.push_back(std::move(node));
    }
    m_root = nodeOf(rootId);
    // Rows come in their parents' order, so appending keeps each folder's sub-folders in order.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].parentId == 0)
            continue;
        m_nodes[i].parent = nodeOf(rows[i].parentId);
        link(static_cast<int>(i));
    }
    setDepths();
}

int FolderIndex::nodeOf(qint64 id) const {
    return m_nodeOfId.value(id, -1);
}

void FolderIndex::link(int node) {
    Node& child = m_nodes[node];
    if (child.parent < 0)
        return;
    Node& parent = m_nodes[child.parent];
    child.order = static_cast<int>(parent.children.size());
    parent.children.push_back(node);
    if (isOddName(child.name))
        parent.oddlyNamedChildren.push_back(node);
    NameKey key{child.parent, child.name.toCaseFolded()};
    const auto first = m_firstByFoldedName.constFind(key);
    if (first == m_firstByFoldedName.cend()) {
        m_firstByFoldedName.insert(std::move(key), node);
        return;
    }
    int last = *first;
    while (m_nodes[last].nextSameFolded >= 0)
        last = m_nodes[last].nextSameFolded;
    m_nodes[last].nextSameFolded = node;
}

// Depths from the top folder down, without recursion: a chain may be any number of folders deep.
void FolderIndex::setDepths() {
    if (m_root < 0)
        return;
    std::vector<int> pending{m_root};
    m_nodes[m_root].depth = 0;
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        for (const int child : m_nodes[node].children) {
            m_nodes[child].depth = m_nodes[node].depth + 1;
            pending.push_back(child);
        }
    }
}

int FolderIndex::childCount(qint64 parentId) const {
    const int parent = nodeOf(parentId);
    return parent < 0 ? 0 : static_cast<int>(m_nodes[parent].children.size());
}

std::optional<qint64> FolderIndex::childAt(qint64 parentId, int index) const {
    const int parent = nodeOf(parentId);
    if (parent < 0 || index < 0 || index >= static_cast<int>(m_nodes[parent].children.size()))
        return std::nullopt;
    return m_nodes[m_nodes[parent].children[index]].id;
}

std::optional<FolderRecord> FolderIndex::childByName(qint64 parentId, const QString& name) const {
    const int parent = nodeOf(parentId);
    if (parent < 0)
        return std::nullopt;
    const auto first = m_firstByFoldedName.constFind(NameKey{parent, name.toCaseFolded()});
    if (first == m_firstByFoldedName.cend())
        return std::nullopt;
    int chosen = *first;
    for (int node = *first; node >= 0; node = m_nodes[node].nextSameFolded) {
        if (m_nodes[node].name == name) {
            chosen = node;
            break;
        }
    }
    const Node& found = m_nodes[chosen];
    return FolderRecord{found.id, parentId, found.name, found.itemClass};
}

qint64 FolderIndex::nextPosition(qint64 parentId) const {
    const int parent = nodeOf(parentId);
    if (parent < 0 || m_nodes[parent].children.empty())
        return 1;
    return m_nodes[m_nodes[parent].children.back()].position + 1;
}

void FolderIndex::addFolder(const FolderRecord& folder, qint64 position) {
    Node node;
    node.id = folder.id;
    node.parent = nodeOf(folder.parentId);
    node.position = position;
    node.name = folder.name;
    node.itemClass = folder.itemClass;
    if (node.parent >= 0 && m_nodes[node.parent].depth >= 0)
        node.depth = m_nodes[node.parent].depth + 1;
    const int index = static_cast<int>(m_nodes.size());
    m_nodeOfId.insert(folder.id, index);
    m_nodes.push_back(std::move(node));
    link(index);
    // A new sub-folder can fit a part of a path that had one folder fitting it so far.
    m_lookupTrail = {};
}

void FolderIndex::setRootPath(const QString& rootPath) {
    if (rootPath == m_rootPath && !m_pathTrail.levels.empty())
        return;
    m_rootPath = rootPath;
    m_pathTrail = {};
}

std::optional<QString> FolderIndex::path(qint64 id) {
    const int node = nodeOf(id);
    if (node < 0 || m_nodes[node].depth < 0)
        return std::nullopt;
    Trail& trail = m_pathTrail;
    if (trail.levels.empty()) {
        trail.text = m_rootPath;
        trail.levels = {{m_root, m_rootPath.size()}};
    }
    // Up from the folder to the deepest folder of the last path it shares; the top folder is
    // always one.
    std::vector<int> below;
    int shared = node;
    while (true) {
        const auto depth = static_cast<std::size_t>(m_nodes[shared].depth);
        if (depth < trail.levels.size() && trail.levels[depth].first == shared)
            break;
        below.push_back(shared);
        shared = m_nodes[shared].parent;
    }
    const auto sharedDepth = static_cast<std::size_t>(m_nodes[shared].depth);
    // Made anew in one piece: the caller holds the last path, so changing it in place would
    // copy it first anyway.
    const qsizetype kept = trail.levels[sharedDepth].second;
    qsizetype length = kept;
    for (const int folder : below)
        length += 1 + m_nodes[folder].name.size();
    QString text;
    text.reserve(length);
    text.append(QStringView(trail.text).first(kept));
    trail.levels.resize(sharedDepth + 1);
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        text += kSeparator;
        text += m_nodes[*it].name;
        trail.levels.emplace_back(*it, text.size());
    }
    trail.text = std::move(text);
    return trail.text;
}

// The sub-folders of `node` whose names fit the path from `start` (a backslash) on: followed
// by the end of the path or a backslash. Those spelled exactly first, each group in order.
std::vector<FolderIndex::Candidate> FolderIndex::candidatesAt(int node, const QString& path,
                                                              qsizetype start) const {
    std::vector<Candidate> candidates;
    if (start >= path.size() || path.at(start) != kSeparator)
        return candidates;
    const QStringView rest = QStringView(path).sliced(start + 1);
    const qsizetype partEnd = rest.indexOf(kSeparator);
    const QStringView part = partEnd < 0 ? rest : rest.first(partEnd);
    if (!part.isEmpty()) {
        const auto first =
            m_firstByFoldedName.constFind(NameKey{node, part.toString().toCaseFolded()});
        for (int child = first == m_firstByFoldedName.cend() ? -1 : *first; child >= 0;
             child = m_nodes[child].nextSameFolded) {
            candidates.push_back({child, m_nodes[child].name == part});
        }
    }
    for (const int child : m_nodes[node].oddlyNamedChildren) {
        const QString& name = m_nodes[child].name;
        if (!rest.startsWith(name, Qt::CaseInsensitive))
            continue;
        if (name.size() < rest.size() && rest.at(name.size()) != kSeparator)
            continue;
        candidates.push_back({child, rest.startsWith(name, Qt::CaseSensitive)});
    }
    if (candidates.size() > 1) {
        std::stable_sort(candidates.begin(), candidates.end(),
                         [this](const Candidate& a, const Candidate& b) {
                             if (a.exact != b.exact)
                                 return a.exact;
                             return m_nodes[a.node].order < m_nodes[b.node].order;
                         });
    }
    return candidates;
}

// The deepest level of the last resolved path that `path` shares: the same text up to the end
// of that level's part, followed in `path` by its end or a backslash. 0 is the top folder.
int FolderIndex::resumeLevel(const QString& path, qsizetype rootLength) const {
    const Trail& trail = m_lookupTrail;
    if (trail.levels.empty() || m_lookupRootLength != rootLength)
        return 0;
    const qsizetype length = std::min(path.size(), trail.text.size());
    const auto* a = path.utf16();
    const auto* b = trail.text.utf16();
    const qsizetype same = std::mismatch(a, a + length, b).first - a;
    for (auto level = static_cast<int>(trail.levels.size()) - 1; level > 0; --level) {
        const qsizetype end = trail.levels[level].second;
        if (end <= same && (end == path.size() || path.at(end) == kSeparator))
            return level;
    }
    return 0;
}

std::optional<qint64> FolderIndex::findByPath(const QString& path, qsizetype rootLength) {
    if (m_root < 0)
        return std::nullopt;
    if (m_lookupRootLength != rootLength || m_lookupTrail.levels.empty()) {
        m_lookupTrail = {path.left(rootLength), {{m_root, rootLength}}};
        m_lookupRootLength = rootLength;
    }
    const int resumeAt = resumeLevel(path, rootLength);
    const auto [startNode, startEnd] = m_lookupTrail.levels[resumeAt];

    // Depth first without recursion: a path may be any number of folders deep.
    struct Frame {
        int node;
        qsizetype end; // where the node's part of the path ends
        std::vector<Candidate> candidates;
        std::size_t next = 0;
    };
    std::vector<Frame> frames;
    int found = startEnd == path.size() ? startNode : -1;
    if (found < 0)
        frames.push_back({startNode, startEnd, candidatesAt(startNode, path, startEnd)});
    while (found < 0 && !frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.candidates.size()) {
            frames.pop_back();
            continue;
        }
        const int child = frame.candidates[frame.next++].node;
        const qsizetype end = frame.end + 1 + m_nodes[child].name.size();
        if (end == path.size())
            found = child;
        else
            frames.push_back({child, end, candidatesAt(child, path, end)});
    }
    if (found < 0)
        return std::nullopt;

    // Remember the levels that had one folder fitting them, and no sub-folder whose name could
    // span parts: a later path that shares them is resolved the same way down to there.
    Trail& trail = m_lookupTrail;
    trail.text = path;
    trail.levels.resize(static_cast<std::size_t>(resumeAt) + 1);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i];
        if (frame.candidates.size() != 1 || !m_nodes[frame.node].oddlyNamedChildren.empty())
            break;
        const int chosen = i + 1 < frames.size() ? frames[i + 1].node : found;
        const qsizetype end = i + 1 < frames.size() ? frames[i + 1].end : path.size();
        trail.levels.emplace_back(chosen, end);
    }
    return m_nodes[found].id;
}

#include "app/pages/report_lines.h"

#include <QBrush>

qsizetype CReportLines::AppendLines(QStringView text) {
    const qsizetype nFirst = m_lineEnds.size();
    const qsizetype nAdded = text.count(u'\n') + 1;
    beginInsertRows({}, static_cast<int>(nFirst), static_cast<int>(nFirst + nAdded - 1));
    for (qsizetype nStart = 0; nStart <= text.size();) {
        qsizetype nEnd = text.indexOf(u'\n', nStart);
        if (nEnd < 0)
            nEnd = text.size();
        AppendLine(text.sliced(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    endInsertRows();
    return nAdded;
}

void CReportLines::AppendLine(QStringView line) {
    if (line.size() > m_nLongestLength) {
        m_nLongestLength = line.size();
        m_nLongestLine = m_lineEnds.size();
    }
    m_text.append(line.toUtf8());
    m_lineEnds.append(m_text.size());
}

void CReportLines::Clear() {
    beginResetModel();
    m_text.clear();
    m_lineEnds.clear();
    m_nLongestLine = m_nLongestLength = -1;
    endResetModel();
}

QString CReportLines::Line(qsizetype nLine) const {
    const qsizetype nStart = nLine == 0 ? 0 : m_lineEnds.at(nLine - 1);
    return QString::fromUtf8(QByteArrayView(m_text).sliced(nStart, m_lineEnds.at(nLine) - nStart));
}

QString CReportLines::Text() const {
    QString text;
    text.reserve(m_text.size() + 2 * m_lineEnds.size());
    for (qsizetype nLine = 0; nLine < m_lineEnds.size(); ++nLine)
        text += Line(nLine) + QStringLiteral("\r\n");
    return text;
}

int CReportLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lineEnds.size());
}

QVariant CReportLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lineEnds.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Line(index.row());
    case Qt::ForegroundRole:
        return QBrush(Qt::black);
    default:
        return {};
    }
}

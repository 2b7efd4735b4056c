#pragma once
// The lines of the run page's report, as a list model over one text buffer.
//
// A run over a large store writes a line for every item it saves, so a report can hold a
// million lines. Each line is kept as its UTF-8 bytes in one buffer, with the offset where it
// ends: a line costs its characters and eight bytes, and only the lines on screen are ever
// turned into strings.

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

class CReportLines : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Appends the lines of `text`, which are separated by '\n'; returns how many were added.
    qsizetype AppendLines(QStringView text);
    void Clear();
    qsizetype LineCount() const { return m_lineEnds.size(); }
    QString Line(qsizetype nLine) const;
    // Every line followed by "\r\n", the way the report shows its text.
    QString Text() const;
    // The line with the most characters, or -1 when there is none.
    qsizetype LongestLine() const { return m_nLongestLine; }
    // Its number of characters, or -1.
    qsizetype LongestLength() const { return m_nLongestLength; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void AppendLine(QStringView line);

    QByteArray m_text;
    QList<qsizetype> m_lineEnds;
    qsizetype m_nLongestLine = -1;
    qsizetype m_nLongestLength = -1;
};

#pragma once
// The text of the run page's report, as lines in one buffer.
//
// A run over a large store writes a line for every item it saves, so a report can hold a
// million lines. Each line is kept as its UTF-8 bytes in one buffer, with the offset where it
// ends: a line costs its characters and eight bytes, and only the lines in use are ever turned
// into strings. Appending at the end costs only the new lines; an edit elsewhere moves the text
// after it once.
//
// The text is the lines joined by line breaks; there is always at least one line, and a text
// that ends with a line break ends with an empty line.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <compare>

// A place between two characters: a line and a column in that line's UTF-16 units.
struct ReportPos {
    qsizetype nLine = 0;
    qsizetype nColumn = 0;
    auto operator<=>(const ReportPos&) const = default;
};

class CReportLines {
public:
    CReportLines();

    qsizetype LineCount() const { return m_lineEnds.size(); }
    QString Line(qsizetype nLine) const;
    ReportPos End() const;
    // Replaces the text from `from` to `to` (from <= to) by `text`, in which '\n' separates
    // lines; returns where the new text ends.
    ReportPos Replace(ReportPos from, ReportPos to, QStringView text);
    // The text from `from` to `to`, with `lineBreak` between lines.
    QString Text(ReportPos from, ReportPos to, QStringView lineBreak) const;
    void Clear();

    // Where `text` ends when it is put at `from`.
    static ReportPos PosAfter(ReportPos from, QStringView text);

private:
    qsizetype LineStart(qsizetype nLine) const;
    qsizetype ByteOffset(ReportPos pos) const;

    QByteArray m_text;
    QList<qsizetype> m_lineEnds; // the offset in m_text after each line's last byte
};

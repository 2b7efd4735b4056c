/*
 * Keeps the report as UTF-8 bytes in one buffer plus the end offset of each line, converting
 * UTF-16 columns to byte offsets only when asked. Replace splices the bytes and rewrites the end
 * offsets of the lines it touches, shifting those after it; Line and Text decode only the lines
 * they are asked for.
 */
#include "app/pages/report_lines.h"

// One empty line ending at byte 0, so LineCount is never zero.
CReportLines::CReportLines() : m_lineEnds{0} {}

qsizetype CReportLines::LineStart(qsizetype nLine) const {
    // Breaks are not stored, so a line starts where the one before it ends.
    return nLine == 0 ? 0 : m_lineEnds.at(nLine - 1);
}

QString CReportLines::Line(qsizetype nLine) const {
    const qsizetype nStart = LineStart(nLine);
    return QString::fromUtf8(QByteArrayView(m_text).sliced(nStart, m_lineEnds.at(nLine) - nStart));
}

ReportPos CReportLines::End() const {
    const qsizetype nLast = LineCount() - 1;
    return {nLast, Line(nLast).size()};
}

qsizetype CReportLines::ByteOffset(ReportPos pos) const {
    const qsizetype nStart = LineStart(pos.nLine);
    if (pos.nColumn == 0) {
        return nStart;
    }
    // Columns count UTF-16 units, so the line's prefix is encoded to find its byte length: in
    // "éa", column 1 lies 2 bytes in.
    return nStart + QStringView(Line(pos.nLine)).first(pos.nColumn).toUtf8().size();
}

ReportPos CReportLines::PosAfter(ReportPos from, QStringView text) {
    const qsizetype nBreaks = text.count(u'\n');
    if (nBreaks == 0) {
        return {from.nLine, from.nColumn + text.size()};
    }
    // For example, {2, 5} with "ab\ncd" gives {3, 2}: one break, and two units after it.
    return {from.nLine + nBreaks, text.size() - text.lastIndexOf(u'\n') - 1};
}

ReportPos CReportLines::Replace(ReportPos from, ReportPos to, QStringView text) {
    const qsizetype nByteFrom = ByteOffset(from);
    const qsizetype nByteTo = ByteOffset(to);
    // The bytes of line to.nLine after `to`, which are kept and join the last new line.
    const qsizetype nTailBytes = m_lineEnds.at(to.nLine) - nByteTo;

    // The new lines' bytes, without their breaks, and where each of them ends.
    QByteArray bytes;
    QList<qsizetype> newEnds;
    qsizetype nEnd = nByteFrom;
    // For "x\ny" put at byte 10 with 4 tail bytes, the new ends are 11 and 16, and the bytes are
    // "xy".
    for (qsizetype nStart = 0;;) {
        qsizetype nBreak = text.indexOf(u'\n', nStart);
        const QByteArray line =
            text.sliced(nStart, (nBreak < 0 ? text.size() : nBreak) - nStart).toUtf8();
        bytes += line;
        nEnd += line.size();
        if (nBreak < 0) {
            newEnds.append(nEnd + nTailBytes);
            break;
        }
        newEnds.append(nEnd);
        nStart = nBreak + 1;
    }

    if (from.nLine == LineCount() - 1 && nByteFrom == m_text.size()) {
        // The run's lines arrive at the end: both buffers grow in place, as appending lets them.
        // Only at the last line: empty lines after a place end at the same byte.
        m_text.append(bytes);
        m_lineEnds.removeLast();
        m_lineEnds.append(newEnds);
        return PosAfter(from, text);
    }
    m_text.replace(nByteFrom, nByteTo - nByteFrom, bytes);
    const qsizetype nShift = bytes.size() - (nByteTo - nByteFrom);
    if (nShift != 0) {
        // Lines after the replaced range move by the change in length.
        for (qsizetype nLine = to.nLine + 1; nLine < m_lineEnds.size(); ++nLine) {
            m_lineEnds[nLine] += nShift;
        }
    }
    // The ends of lines from..to give way to the new lines' ends, in the same place.
    m_lineEnds.remove(from.nLine, to.nLine - from.nLine + 1);
    m_lineEnds.insert(from.nLine, newEnds.size(), 0);
    std::copy(newEnds.cbegin(), newEnds.cend(), m_lineEnds.begin() + from.nLine);
    return PosAfter(from, text);
}

QString CReportLines::Text(ReportPos from, ReportPos to, QStringView lineBreak) const {
    QString text;
    for (qsizetype nLine = from.nLine; nLine <= to.nLine; ++nLine) {
        const QString line = Line(nLine);
        const qsizetype nStart = nLine == from.nLine ? from.nColumn : 0;
        const qsizetype nEnd = nLine == to.nLine ? to.nColumn : line.size();
        if (nLine != from.nLine) {
            text += lineBreak;
        }
        text += QStringView(line).sliced(nStart, nEnd - nStart);
    }
    return text;
}

void CReportLines::Clear() {
    m_text.clear();
    m_lineEnds = {0};
}

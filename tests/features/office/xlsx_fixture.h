// Workbooks for the client import tests, written in the test: a minimal ZIP
// writer (stored or deflated entries, local headers, central directory) and
// the XML of a worksheet and of the shared strings. An entry may also be a
// run of one repeated byte, deflated piece by piece, so an archive that
// inflates to far more than it weighs is built without holding that size.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <zlib.h>

#include <stdexcept>

class ZipFixture {
public:
    // Deflated unless `stored`.
    ZipFixture &add(const QString &name, const QByteArray &content, bool stored = false)
    {
        const QByteArray data = stored ? content : deflateRaw({content}, 1);
        return addRaw(name, data, crcOf(content, 1), quint32(content.size()), stored);
    }
    // `repeat` copies of `piece`, deflated.
    ZipFixture &addRepeated(const QString &name, const QByteArray &piece, int repeat)
    {
        const QByteArray data = deflateRaw(piece, repeat);
        return addRaw(name, data, crcOf(piece, repeat), quint32(qint64(piece.size()) * repeat), false);
    }

    QByteArray bytes() const
    {
        QByteArray central;
        for (const Entry &entry : m_entries) {
            central += le32(0x02014b50);
            central += le16(20) + le16(20) + le16(0) + le16(entry.stored ? 0 : 8) + le16(0) + le16(0x21);
            central += le32(entry.crc) + le32(quint32(entry.data.size())) + le32(entry.size);
            central += le16(quint16(entry.name.size())) + le16(0) + le16(0) + le16(0) + le16(0) + le32(0);
            central += le32(entry.offset) + entry.name;
        }
        QByteArray archive = m_local;
        const quint32 centralStart = quint32(archive.size());
        archive += central;
        archive += le32(0x06054b50) + le16(0) + le16(0) + le16(quint16(m_entries.size())) +
                   le16(quint16(m_entries.size())) + le32(quint32(central.size())) + le32(centralStart) +
                   le16(0);
        return archive;
    }

private:
    struct Entry {
        QByteArray name;
        QByteArray data;
        quint32 crc;
        quint32 size;
        quint32 offset;
        bool stored;
    };

    static QByteArray le16(quint16 v)
    {
        QByteArray bytes;
        bytes.append(char(v & 0xff));
        bytes.append(char(v >> 8));
        return bytes;
    }
    static QByteArray le32(quint32 v) { return le16(quint16(v & 0xffff)) + le16(quint16(v >> 16)); }

    static quint32 crcOf(const QByteArray &piece, int repeat)
    {
        uLong crc = crc32(0, nullptr, 0);
        for (int i = 0; i < repeat; ++i) {
            crc = crc32(crc, reinterpret_cast<const Bytef *>(piece.constData()), uInt(piece.size()));
        }
        return quint32(crc);
    }
    static QByteArray deflateRaw(const QByteArray &piece, int repeat)
    {
        z_stream stream{};
        if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflateInit2");
        }
        QByteArray out;
        char buffer[64 * 1024];
        for (int i = 0; i <= repeat; ++i) {
            const bool last = i == repeat;
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
            stream.avail_in = last ? 0 : uInt(piece.size());
            do {
                stream.next_out = reinterpret_cast<Bytef *>(buffer);
                stream.avail_out = sizeof buffer;
                deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
                out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        return out;
    }
    ZipFixture &addRaw(const QString &name, const QByteArray &data, quint32 crc, quint32 size, bool stored)
    {
        const QByteArray utf8 = name.toUtf8();
        const quint32 offset = quint32(m_local.size());
        m_local += le32(0x04034b50) + le16(20) + le16(0) + le16(stored ? 0 : 8) + le16(0) + le16(0x21);
        m_local += le32(crc) + le32(quint32(data.size())) + le32(size);
        m_local += le16(quint16(utf8.size())) + le16(0) + utf8 + data;
        m_entries.append({utf8, data, crc, size, offset, stored});
        return *this;
    }

    QByteArray m_local;
    QList<Entry> m_entries;
};

// XML of a worksheet whose rows hold the given cells: each row a list of
// cell elements as written ("<c r=\"A1\" t=\"s\"><v>0</v></c>").
inline QByteArray sheetXml(const QStringList &rows)
{
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetData>");
    int number = 0;
    for (const QString &cells : rows) {
        xml += QStringLiteral("<row r=\"%1\">%2</row>").arg(++number).arg(cells);
    }
    xml += QStringLiteral("</sheetData></worksheet>");
    return xml.toUtf8();
}

// A cell with an inline string.
inline QString inlineCell(const QString &reference, const QString &text)
{
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(reference, text);
}

// XML of the shared strings: each entry is the inside of one <si>.
inline QByteArray sharedStringsXml(const QStringList &items)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    for (const QString &item : items) {
        xml += QStringLiteral("<si>%1</si>").arg(item);
    }
    xml += QStringLiteral("</sst>");
    return xml.toUtf8();
}

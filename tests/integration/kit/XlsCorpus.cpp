/*
 * Has the office suite turn a generated CSV roster into one valid .xls, then derives broken
 * variants of it for reader tests. The records sit in a stream spread over 512-byte sectors of a
 * compound file, so record-level damage gathers that stream, edits it and puts it back into the
 * same sectors, while file-level damage works on the raw bytes. One seeded generator feeds the
 * kinds in turn, so their order and number of draws decide which samples come out.
 */
#include "XlsCorpus.h"

#include "LoSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

namespace korvex::test::xlscorpus {

namespace {

// A read past the end gives all ones instead of failing. As a sector number that lies outside the
// allocation table, which holds at most 109 * 128 = 13952 entries here, so chain() stops on it.
quint32 u32(const QByteArray &b, qint64 at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0xFFFFFFFFu;
}

quint16 u16(const QByteArray &b, qint64 at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0xFFFFu;
}

// Offsets of the BIFF records in a stream: each is a 2-byte type, a 2-byte length and the data.
QList<qint64> records(const QByteArray &stream)
{
    QList<qint64> at;
    // Four bytes must remain for the type and length, but the data may run past the end: such a
    // record is still listed and ends the walk. A record at 0 with length 16 puts the next one at
    // 20.
    for (qint64 i = 0; i + 4 <= stream.size();) {
        const quint16 type = u16(stream, i);
        const quint16 length = u16(stream, i + 2);
        if (type == 0 && length == 0)
            break; // the padding after the last record
        at << i;
        i += 4 + length;
    }
    return at;
}

} // namespace

QByteArray validXls(const QString &dir, QString *error)
{
    if (LibreOffice::program().isEmpty()) {
        *error = QStringLiteral("the office suite (soffice) is not installed");
        return {};
    }
    // Enough lines that the sheet's stream lives in ordinary sectors, not the small-stream area.
    QByteArray csv = "Admission No,First Name,Surname,Class,Date of Birth,Fees Paid\n";
    for (int i = 1; i <= 120; ++i)
        csv += QStringLiteral("KVX/%1,Pupil%2,Family%3,JSS %4,2012-0%5-1%6,%7.50\n")
                   .arg(1000 + i)
                   .arg(i)
                   .arg(i % 17)
                   .arg(1 + i % 3)
                   .arg(1 + i % 9)
                   .arg(i % 10)
                   .arg(i * 1250)
                   .toUtf8();
    const QString csvPath = QDir(dir).filePath(QStringLiteral("roster.csv"));
    QFile out(csvPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size()) {
        *error = out.errorString();
        return {};
    }
    out.close();
    LibreOffice office(QDir(dir).filePath(QStringLiteral("office-profile")));
    const QString xls = office.convert(csvPath, QStringLiteral("xls:MS Excel 97"), QStringLiteral("xls"), dir, error,
                                       QStringLiteral("Text - txt - csv (StarCalc):44,34,76,1"));
    if (xls.isEmpty())
        return {};
    QFile in(xls);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return {};
    }
    return in.readAll();
}

QByteArray Stream::read(const QByteArray &file) const
{
    QByteArray out;
    for (qint64 at : sectorOffsets)
        out += file.mid(at, 512);
    // The last sector may be only partly used: a stream of 1000 bytes takes two sectors, and the
    // 24 bytes after its end are dropped here.
    return out.left(size);
}

QByteArray Stream::write(QByteArray file, const QByteArray &stream) const
{
    for (qsizetype i = 0; i < sectorOffsets.size(); ++i) {
        // Each part replaces exactly as many bytes as it holds, so the file keeps its length and
        // the unused tail of the last sector survives. Whatever exceeds the sectors is not
        // written.
        const QByteArray part = stream.mid(i * 512, 512);
        file.replace(sectorOffsets.at(i), part.size(), part);
    }
    return file;
}

Stream workbookStream(const QByteArray &file)
{
    Stream none;
    if (file.size() < 512 || u16(file, 0x1E) != 9)
        return none;
    // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
    const auto sector = [](quint32 s) { return qint64(s + 1) * 512; };
    // The allocation table: its sectors are listed in the header (enough for a small file).
    QList<quint32> fat;
    const quint32 fatSectors = u32(file, 0x2C);
    for (quint32 i = 0; i < fatSectors && i < 109; ++i) {
        const quint32 s = u32(file, 0x4C + 4 * i);
        for (int k = 0; k < 128; ++k)
            fat << u32(file, sector(s) + 4 * k);
    }
    const auto chain = [&](quint32 start) {
        QList<qint64> offsets;
        // A number outside the table ends the chain, which covers the end-of-chain marker
        // 0xFFFFFFFE; the cap on offsets stops a chain that loops back on itself.
        for (quint32 s = start; s < quint32(fat.size()) && offsets.size() < 100000; s = fat.at(s))
            offsets << sector(s);
        return offsets;
    };
    const quint32 cutoff = u32(file, 0x38);
    for (qint64 dir : chain(u32(file, 0x30))) {
        for (int e = 0; e < 4; ++e) {
            const qint64 at = dir + 128 * e;
            // The length counts bytes and includes the terminating null: "Workbook" has 18, and 18
            // / 2 - 1 gives its 8 characters.
            const int nameBytes = u16(file, at + 0x40);
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(file.constData() + at),
                                                    qMax(0, nameBytes / 2 - 1));
            if (name != QLatin1String("Workbook") && name != QLatin1String("Book"))
                continue;
            Stream s;
            s.size = u32(file, at + 0x78);
            // Streams below the cutoff live in the small-stream area, where chains of 512-byte
            // sectors do not apply.
            if (s.size < cutoff)
                return none;
            s.sectorOffsets = chain(u32(file, at + 0x74));
            return s.sectorOffsets.size() * 512 >= s.size ? s : none;
        }
    }
    return none;
}

QList<Sample> damaged(const QByteArray &valid, quint32 seed, int perKind)
{
    QRandomGenerator random(seed);
    QList<Sample> out;
    // If the stream cannot be followed, the record list is empty too and only the cut-short and
    // random-byte kinds are made: 80 samples instead of 240 when perKind is 40.
    const Stream stream = workbookStream(valid);
    const QByteArray original = stream.read(valid);
    const QList<qint64> at = records(original);
    const auto pick = [&](qint64 below) { return below > 0 ? qint64(random.bounded(quint64(below))) : 0; };

    for (int i = 0; i < perKind && at.size() > 1; ++i) {
        // One record written again in place of what follows it; the stream keeps its length.
        const qsizetype r = qsizetype(pick(at.size() - 1));
        // r stops before the last record so that r + 1 exists. The copy pushes later records back
        // by its own length, and truncating drops as many bytes from the end.
        const qint64 start = at.at(r);
        const qint64 end = at.at(r + 1);
        QByteArray s = original.left(end) + original.mid(start, end - start) + original.mid(end);
        s.truncate(original.size());
        out << Sample{QStringLiteral("record %1 (type %2) written twice")
                          .arg(r)
                          .arg(u16(original, start), 4, 16, QLatin1Char('0')),
                      stream.write(valid, s)};
    }
    for (int i = 0; i < perKind && at.size() > 2; ++i) {
        // A run of records written twice, as a copy that stuttered.
        const qsizetype r = qsizetype(pick(at.size() - 2));
        // n runs from 2 to 9 and r + n stays inside the list: with 10 records and r = 7, the only
        // choice is n = 2, ending at the last record's offset.
        const qsizetype n = 2 + qsizetype(pick(qMin<qsizetype>(8, at.size() - r - 2)));
        const qint64 start = at.at(r);
        const qint64 end = r + n < at.size() ? at.at(r + n) : original.size();
        QByteArray s = original.left(end) + original.mid(start, end - start) + original.mid(end);
        s.truncate(original.size());
        out << Sample{QStringLiteral("records %1 to %2 written twice").arg(r).arg(r + n - 1), stream.write(valid, s)};
    }
    for (int i = 0; i < perKind; ++i) {
        const qint64 length = 1 + pick(valid.size() - 1);
        out << Sample{QStringLiteral("cut short at %1 bytes").arg(length), valid.left(length)};
    }
    for (int i = 0; i < perKind; ++i) {
        QByteArray b = valid;
        // Positions may repeat and a new byte may equal the old one, so this is the most bytes
        // that change, not the exact count.
        const int flips = 1 + int(pick(16));
        for (int k = 0; k < flips; ++k) {
            const qint64 p = pick(b.size());
            b[p] = char(random.bounded(256));
        }
        out << Sample{QStringLiteral("%1 random bytes (round %2)").arg(flips).arg(i), b};
    }
    for (int i = 0; i < perKind && !original.isEmpty(); ++i) {
        // Noise over a stretch of the sheet's records.
        QByteArray s = original;
        const qint64 from = pick(s.size());
        const qint64 length = qMin<qint64>(1 + pick(64), s.size() - from);
        for (qint64 k = 0; k < length; ++k)
            s[from + k] = char(random.bounded(256));
        out << Sample{QStringLiteral("%1 bytes of noise at %2 of the sheet's stream").arg(length).arg(from),
                      stream.write(valid, s)};
    }
    for (int i = 0; i < perKind && at.size() > 1; ++i) {
        // A record whose length field is changed, so the reader runs past or short of its data.
        QByteArray s = original;
        const qint64 r = at.at(qsizetype(pick(at.size())));
        // The length follows the 2-byte type; records() lists only offsets with four bytes left,
        // so this write stays inside the stream.
        qToLittleEndian<quint16>(quint16(random.bounded(65536)), s.data() + r + 2);
        out << Sample{QStringLiteral("record at %1 with a wrong length").arg(r), stream.write(valid, s)};
    }
    return out;
}

} // namespace korvex::test::xlscorpus

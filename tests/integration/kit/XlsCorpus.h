#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Damaged .xls files made from one valid workbook, the way files arrive broken: a record written
// twice over the record after it, a file cut short, bytes flipped, a stretch overwritten with noise.
// The same seed gives the same files.
namespace korvex::test::xlscorpus {

struct Sample {
    QString name; // what was done to it, for the failure message
    QByteArray bytes;
};

// The valid workbook the corpus starts from: a roster sheet written by the office suite as
// "MS Excel 97", made from CSV in `dir`. Empty with the reason in *error when that cannot be done.
QByteArray validXls(const QString &dir, QString *error);

// The Workbook stream's records inside a compound file, as offsets into the stream, and the stream
// gathered from its sectors; empty when the container cannot be followed.
struct Stream {
    QList<qint64> sectorOffsets; // file offset of each 512-byte sector of the stream, in order
    qint64 size = 0;
    QByteArray read(const QByteArray &file) const;
    QByteArray write(QByteArray file, const QByteArray &stream) const;
};
Stream workbookStream(const QByteArray &file);

QList<Sample> damaged(const QByteArray &validXls, quint32 seed, int perKind);

} // namespace korvex::test::xlscorpus

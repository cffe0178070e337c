/*
 * Reads the first sheet of an .xlsx workbook, a zip archive of XML parts, into records. readXlsx
 * opens the archive in memory and follows relationships from the package root to the workbook
 * part, and from there to the sheet and the shared strings, with conventional paths as fallbacks.
 * The shared strings must be loaded before the sheet, because cells refer to them by index. One
 * UnpackBudget is charged for the parts as they are read, while a SheetBudget decides whether each
 * cell may enter the grid. Errors travel back as text, and a non-empty one ends the read without
 * rows.
 */
#include "XlsxReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <optional>

namespace korvex::workbook_detail {

namespace {

// What the parts read so far have unpacked to, against the workbook's bound. The size an entry
// declares is what is allocated for it (libzip reads no more), so the declared sizes are what count.
struct UnpackBudget {
    // Bytes that may still be unpacked. A larger entry is refused before the subtraction, so this
    // does not drop below zero.
    qint64 left;
};

// Discarding closes the archive without writing anything back, which suits one opened for reading.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// Has three outcomes: not found with no error, found with an error, or found with data. Callers
// must look at both found and error, since an absent part is acceptable in some places and fatal
// in others.
struct Entry {
    bool found = false;
    QByteArray data;
    QString error;
};

// Looks the part up, charges its declared size to the shared budget, then unpacks it whole. The
// charge comes before the read and is not given back if the read fails, and a part read twice is
// charged twice.
Entry readEntry(zip_t *zip, const QString &name, UnpackBudget &budget, const WorkbookLimits &limits)
{
    Entry entry;
    const QByteArray path = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, path.constData(), ZIP_FL_ENC_GUESS, &st) != 0)
        return entry;
    entry.found = true;
    // An entry that declares no size cannot be charged, so it is refused like one that is too
    // large. This must stay ahead of the resize below, which allocates the declared size.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(budget.left)) {
        entry.error = tooLargeUnpacked(limits);
        return entry;
    }
    budget.left -= qint64(st.size);
    zip_file_t *file = zip_fopen_index(zip, st.index, 0);
    if (!file) {
        entry.error = QStringLiteral("The workbook part %1 cannot be read.").arg(name);
        return entry;
    }
    entry.data.resize(qsizetype(st.size));
    const zip_int64_t got = st.size ? zip_fread(file, entry.data.data(), st.size) : 0;
    zip_fclose(file);
    // A short read counts as damage too, and the partial bytes are dropped so they cannot be
    // parsed as a whole part.
    if (got < 0 || zip_uint64_t(got) != st.size) {
        entry.error = QStringLiteral("The workbook part %1 is damaged.").arg(name);
        entry.data.clear();
    }
    return entry;
}

// Keeps the trailing slash so a target can be appended directly: "xl/workbook.xml" gives "xl/". A
// path without a slash lies at the root and gives an empty string.
QString directoryOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Resolves a relationship target against the part that refers to it ("worksheets/sheet1.xml" from
// "xl/workbook.xml", or an absolute "/xl/worksheets/sheet1.xml").
QString resolve(const QString &base, const QString &target)
{
    // From "xl/workbook.xml", the target "../data/a.xml" joins to "xl/../data/a.xml" and comes out
    // as "data/a.xml". The result has no leading slash, which is how entries are named in the
    // archive.
    QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : directoryOf(base) + target;
    QStringList parts;
    for (const QString &part : joined.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..")) {
            // A ".." at the root has nothing to remove and is ignored.
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!part.isEmpty() && part != QLatin1String("."))
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

// The relationships of a part sit in a "_rels" folder beside it: "xl/workbook.xml" has
// "xl/_rels/workbook.xml.rels". Without a slash, lastIndexOf gives -1, so left(0) is empty and
// mid(0) is the whole name.
QString relsPathOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString type;
    QString target;
};

// Maps relationship ids to their type and unresolved target; a repeated id keeps the last one.
// Broken XML is not reported here: the loop stops and what was read so far is returned, so callers
// must cope with absent ids.
QHash<QString, Relationship> readRelationships(const QByteArray &xml)
{
    QHash<QString, Relationship> rels;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Relationship")) {
            const auto attrs = reader.attributes();
            rels.insert(attrs.value(QLatin1String("Id")).toString(), {attrs.value(QLatin1String("Type")).toString(),
                                                                      attrs.value(QLatin1String("Target")).toString()});
        }
    }
    return rels;
}

// Text escapes of the format: "_x000D_" stands for a carriage return, "_x005F_" for an underscore.
QString unescapeOoxml(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the text between the previous escape and this one. Matches do not overlap, so
        // "_x005F_x000D_" becomes an underscore followed by the plain text "x000D_", which is how
        // a literal "_x000D_" is written.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text of a string item (<si> or <is>): plain <t>, or the runs of rich text; phonetic hints skipped.
QString readStringItem(QXmlStreamReader &reader)
{
    // The reader stands on the opening tag here. Its name is saved because the loop moves on, and
    // the matching end tag is what stops it, for <si> and <is> alike.
    const QString end = reader.name().toString();
    QString text;
    int phonetic = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (reader.name() == QLatin1String("t") && phonetic == 0)
                text += reader.readElementText();
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("rPh"))
                --phonetic;
            else if (reader.name() == end)
                break;
        }
    }
    return unescapeOoxml(text);
}

// Collects the strings in file order, since a cell's index is a position in this list. An item
// without text still adds an empty string, or later indexes would shift.
QStringList readSharedStrings(const QByteArray &xml, QString *error, const WorkbookLimits &limits)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            // Checked before the item is read, so the list cannot grow past the limit.
            if (strings.size() >= limits.maxSharedStrings) {
                *error = tooManyTexts(limits);
                return {};
            }
            strings << readStringItem(reader);
        }
    }
    // The strings read before the damage are still returned, so the caller has to test the error
    // rather than the list.
    if (reader.hasError())
        *error = QStringLiteral("The shared strings of the workbook are damaged: ") + reader.errorString();
    return strings;
}

// "BC12" -> column 54 (from 0); -1 when the reference has no letters.
int columnOf(QStringView ref)
{
    int col = 0;
    int letters = 0;
    for (QChar ch : ref) {
        const char16_t u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        // Counts in base 26 with A as 1: "BC" gives 2, then 2 * 26 + 3 = 55, and the return takes
        // one off for 54.
        col = col * 26 + (u - 'A' + 1);
        // A fourth letter is rejected, which also keeps the sum small: "ZZZ" ends at column 18277.
        if (++letters > 3)
            return -1;
    }
    return letters ? col - 1 : -1;
}

// Accepts a cell reference or a bare row number: "BC12" and "12" both give 11, counted from 0. An
// empty reference, a zero or anything else that is not a positive number gives -1.
int rowOf(QStringView ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    return ok && row > 0 ? row - 1 : -1;
}

// Turns a cell's type and raw text into a JSON value, with Undefined standing for no value. Styles
// are not consulted, so a date stored as a number comes out as its day number.
QJsonValue cellValue(const QString &type, const QString &raw, const QString &inlineText, bool hasValue,
                     const QStringList &shared)
{
    // Tested before hasValue because inline text comes from <is>, so such a cell normally has no
    // <v>.
    if (type == QLatin1String("inlineStr"))
        return inlineText;
    if (!hasValue)
        return QJsonValue(QJsonValue::Undefined);
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = raw.trimmed().toInt(&ok);
        // An index outside the list leaves the cell without a value instead of failing the sheet.
        return ok && index >= 0 && index < shared.size() ? QJsonValue(shared.at(index))
                                                         : QJsonValue(QJsonValue::Undefined);
    }
    if (type == QLatin1String("str") || type == QLatin1String("d"))
        return unescapeOoxml(raw);
    if (type == QLatin1String("b"))
        return raw.trimmed() == QLatin1String("1") ||
               raw.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (type == QLatin1String("e"))
        return QJsonValue(QJsonValue::Undefined); // error cells (#N/A, #DIV/0!) carry no value
    bool ok = false;
    const double number = raw.trimmed().toDouble(&ok);
    return ok ? QJsonValue(number) : QJsonValue(QJsonValue::Undefined);
}

// Walks the sheet once and puts its cells into the grid. Returns an empty string on success;
// otherwise the grid may be partly filled and the caller must discard it.
QString readSheet(const QByteArray &xml, const QStringList &shared, CellGrid &grid,
                  const std::function<void(int)> &progress, const WorkbookLimits &limits)
{
    QXmlStreamReader reader(xml);
    SheetBudget budget(limits);
    int nextRow = 0;
    int currentRow = -1;
    int nextCol = 0;
    int lastPercent = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("row")) {
            const int r = rowOf(reader.attributes().value(QLatin1String("r")));
            // A row without a usable number follows the one before it: after row 5 it is taken as
            // row 6.
            currentRow = r >= 0 ? r : nextRow;
            nextRow = currentRow + 1;
            nextCol = 0;
            if (progress && !xml.isEmpty()) {
                const int percent = int(reader.characterOffset() * 90 / xml.size());
                if (percent != lastPercent)
                    progress(lastPercent = percent);
            }
        } else if (reader.name() == QLatin1String("c")) {
            const auto attrs = reader.attributes();
            const QStringView ref = attrs.value(QLatin1String("r"));
            // A cell without a usable reference takes the column after its predecessor, so one
            // following C7 lands in D.
            int col = ref.isEmpty() ? nextCol : columnOf(ref);
            if (col < 0)
                col = nextCol;
            // The number of the enclosing row wins over the one in the cell's own reference, which
            // is used only when no row has been seen.
            const int row = currentRow >= 0 ? currentRow : (ref.isEmpty() ? 0 : qMax(0, rowOf(ref)));
            nextCol = col + 1;
            const QString type = attrs.value(QLatin1String("t")).toString();
            QString raw;
            QString inlineText;
            bool hasValue = false;
            // Consumes the cell up to its end tag, so the outer loop goes on with the next cell or
            // row. A formula's own text is passed over and its stored result in <v> is taken.
            while (!reader.atEnd()) {
                reader.readNext();
                if (reader.isStartElement() && reader.name() == QLatin1String("v")) {
                    raw = reader.readElementText();
                    hasValue = true;
                } else if (reader.isStartElement() && reader.name() == QLatin1String("is")) {
                    inlineText = readStringItem(reader);
                } else if (reader.isEndElement() && reader.name() == QLatin1String("c")) {
                    break;
                }
            }
            const QString refusal = budget.put(grid, row, col, cellValue(type, raw, inlineText, hasValue, shared));
            if (!refusal.isEmpty())
                return refusal;
        }
    }
    // A parse error also makes atEnd() true, so both loops stop on damage and one check here
    // covers them.
    if (reader.hasError())
        return QStringLiteral("The first sheet of the workbook is damaged: ") + reader.errorString();
    return {};
}

struct SheetRef {
    QString name;
    QString relationId;
};

std::optional<SheetRef> firstSheet(const QByteArray &workbookXml)
{
    QXmlStreamReader reader(workbookXml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("sheet")) {
            SheetRef ref;
            ref.name = reader.attributes().value(QLatin1String("name")).toString();
            for (const auto &attr : reader.attributes()) {
                // Compares the local name and requires a namespace, so the id is found whatever
                // prefix the file binds to it.
                if (attr.name() == QLatin1String("id") && !attr.namespaceUri().isEmpty())
                    ref.relationId = attr.value().toString();
            }
            if (ref.relationId.isEmpty())
                ref.relationId = reader.attributes().value(QLatin1String("r:id")).toString();
            return ref;
        }
    }
    return std::nullopt;
}

// Finds the main workbook part from the package's root relationships. If those are absent,
// unreadable or name no such part, the conventional path is tried, and readXlsx reports the
// failure if nothing is there.
QString findOfficeDocument(zip_t *zip, UnpackBudget &budget, const WorkbookLimits &limits)
{
    const Entry rootRels = readEntry(zip, QStringLiteral("_rels/.rels"), budget, limits);
    if (rootRels.found && rootRels.error.isEmpty()) {
        for (const Relationship &rel : readRelationships(rootRels.data)) {
            // Matches just the ending, because the transitional and strict forms of the format use
            // different prefixes for their type names.
            if (rel.type.endsWith(QLatin1String("/officeDocument")))
                return resolve(QString(), rel.target);
        }
    }
    return QStringLiteral("xl/workbook.xml");
}

} // namespace

WorkbookReadResult readXlsx(const QByteArray &bytes, const std::function<void(int)> &progress,
                            const WorkbookLimits &limits)
{
    WorkbookReadResult result;
    const QString damaged = QStringLiteral("The file is not a readable .xlsx workbook.");
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 leaves the buffer with the caller: libzip reads from bytes without copying, so they
    // must outlive the archive.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerr);
    if (!source) {
        zip_error_fini(&zerr);
        return {{}, damaged};
    }
    Zip zip(zip_open_from_source(source, ZIP_RDONLY, &zerr));
    zip_error_fini(&zerr);
    if (!zip) {
        // A successful open hands the source to the archive; after a failed one it still belongs
        // to this function and must be freed here.
        zip_source_free(source);
        return {{}, damaged};
    }

    UnpackBudget budget{limits.maxUnpackedBytes};
    const QString workbookPath = findOfficeDocument(zip.get(), budget, limits);
    const Entry workbook = readEntry(zip.get(), workbookPath, budget, limits);
    if (!workbook.found || !workbook.error.isEmpty())
        return {{}, workbook.error.isEmpty() ? damaged : workbook.error};
    const auto sheet = firstSheet(workbook.data);
    if (!sheet)
        return {{}, QStringLiteral("The workbook has no sheet.")};

    // A missing relationships part is tolerated and leads to the default paths below, but one that
    // is present and cannot be read ends the read.
    const Entry relsEntry = readEntry(zip.get(), relsPathOf(workbookPath), budget, limits);
    if (!relsEntry.error.isEmpty())
        return {{}, relsEntry.error};
    const QHash<QString, Relationship> rels =
        relsEntry.found ? readRelationships(relsEntry.data) : QHash<QString, Relationship>();
    QString sheetPath =
        rels.contains(sheet->relationId) ? resolve(workbookPath, rels.value(sheet->relationId).target) : QString();
    QString sharedPath;
    for (const Relationship &rel : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            sharedPath = resolve(workbookPath, rel.target);
    }
    // Resolved against the workbook's folder, so "xl/workbook.xml" leads to
    // "xl/worksheets/sheet1.xml".
    if (sheetPath.isEmpty())
        sheetPath = resolve(workbookPath, QStringLiteral("worksheets/sheet1.xml"));
    if (sharedPath.isEmpty())
        sharedPath = resolve(workbookPath, QStringLiteral("sharedStrings.xml"));

    QStringList shared;
    const Entry sharedEntry = readEntry(zip.get(), sharedPath, budget, limits);
    if (!sharedEntry.error.isEmpty())
        return {{}, sharedEntry.error};
    // The part is optional, as a workbook without shared text may leave it out; the list then
    // stays empty.
    if (sharedEntry.found) {
        QString error;
        shared = readSharedStrings(sharedEntry.data, &error, limits);
        if (!error.isEmpty())
            return {{}, error};
    }

    const Entry sheetEntry = readEntry(zip.get(), sheetPath, budget, limits);
    if (!sheetEntry.found || !sheetEntry.error.isEmpty())
        return {{},
                sheetEntry.error.isEmpty() ? QStringLiteral("The first sheet of the workbook is missing.")
                                           : sheetEntry.error};
    CellGrid grid;
    const QString error = readSheet(sheetEntry.data, shared, grid, progress, limits);
    if (!error.isEmpty())
        return {{}, error};
    // Continues from the sheet pass, which reports up to 90: a share of 50 gives 94 and 100 gives
    // 99.
    result.rows = recordsFromGrid(grid, [&](int share) {
        if (progress)
            progress(90 + share * 9 / 100);
    });
    return result;
}

} // namespace korvex::workbook_detail

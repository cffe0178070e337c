/*
 * Recovers how a workbook displays padded whole numbers, such as 42 shown as "0042", which the
 * bare cell value loses. fromXlsx opens the package in memory, follows its relationships to the
 * first sheet, the styles and the shared strings, and walks the cells once. The first row with
 * text supplies headings; later numeric cells with a custom format go through applyDigitPattern.
 * Results are stored by heading and plain digits, and shown looks them up the same way. Anything
 * that cannot be read leaves the result empty or smaller instead of raising an error.
 */
#include "SheetNumberFormats.h"

#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <map>
#include <memory>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// The same cap the workbook reader applies: a small file must not expand to fill memory.
constexpr zip_uint64_t kMaxEntryBytes = 512ULL * 1024 * 1024;
// Custom number formats start here; the built-in ones below it never pad a whole number.
constexpr int kFirstCustomFormat = 164;

// Discards rather than closes, since the archive is opened just for reading and has nothing to
// write back.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

// Reads one archive member whole. A missing member, an unknown or excessive size and a short read
// all give an empty array, which the parsers here turn into an empty result. The size is checked
// before the buffer is allocated, so the cap limits memory as well as reading.
QByteArray entry(zip_t *zip, const QString &name)
{
    const QByteArray path = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, path.constData(), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > kMaxEntryBytes)
        return {};
    zip_file_t *file = zip_fopen_index(zip, st.index, 0);
    if (!file)
        return {};
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = st.size ? zip_fread(file, data.data(), st.size) : 0;
    zip_fclose(file);
    return got >= 0 && zip_uint64_t(got) == st.size ? data : QByteArray();
}

// Turns a relationship target into a path inside the archive. With base "xl/workbook.xml",
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and "../a.xml" becomes "a.xml". A
// leading slash means the package root, and ".." at the root is dropped.
QString resolve(const QString &base, const QString &target)
{
    const int slash = base.lastIndexOf(u'/');
    const QString joined = target.startsWith(u'/') ? target.mid(1) : base.left(slash + 1) + target;
    QStringList parts;
    for (const QString &part : joined.split(u'/')) {
        if (part == u".."_s) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!part.isEmpty() && part != u"."_s) {
            parts << part;
        }
    }
    return parts.join(u'/');
}

// The relationships of a part sit beside it in a _rels folder: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels".
QString relsOf(const QString &part)
{
    const int slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

// Relationship id -> (type, target).
QHash<QString, QPair<QString, QString>> relationships(const QByteArray &xml)
{
    QHash<QString, QPair<QString, QString>> out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"Relationship"_s) {
            const auto a = r.attributes();
            out.insert(a.value(u"Id"_s).toString(), {a.value(u"Type"_s).toString(), a.value(u"Target"_s).toString()});
        }
    }
    return out;
}

// Expects the reader on the item's start element and leaves it on the matching end. Rich text
// splits a string over several "t" elements, which are joined; those inside "rPh" are phonetic
// hints and are skipped, otherwise they would be mixed into the heading.
QString itemText(QXmlStreamReader &r)
{
    const QString end = r.name().toString();
    QString text;
    int phonetic = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"rPh"_s)
                ++phonetic;
            else if (r.name() == u"t"_s && phonetic == 0)
                text += r.readElementText();
        } else if (r.isEndElement()) {
            if (r.name() == u"rPh"_s)
                --phonetic;
            else if (r.name() == end)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        // Empty items are appended too, because cells refer to these strings by position.
        if (r.isStartElement() && r.name() == u"si"_s)
            out << itemText(r);
    }
    return out;
}

// Cell style index -> the format code of its custom number format (empty for built-in formats).
QStringList cellFormatCodes(const QByteArray &stylesXml)
{
    // Formats are looked up while the style entries are read, which relies on the numFmt elements
    // coming before cellXfs, as they do in the spreadsheet schema.
    QHash<int, QString> custom;
    QStringList codes;
    bool inCellXfs = false;
    QXmlStreamReader r(stylesXml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"numFmt"_s) {
                custom.insert(r.attributes().value(u"numFmtId"_s).toInt(),
                              r.attributes().value(u"formatCode"_s).toString());
            } else if (r.name() == u"cellXfs"_s) {
                // "xf" elements also occur outside cellXfs, but a cell's style number is a
                // position within cellXfs, so counting the others would shift every index.
                inCellXfs = true;
            } else if (inCellXfs && r.name() == u"xf"_s) {
                const int id = r.attributes().value(u"numFmtId"_s).toInt();
                codes << (id >= kFirstCustomFormat ? custom.value(id) : QString());
            }
        } else if (r.isEndElement() && r.name() == u"cellXfs"_s) {
            inCellXfs = false;
        }
    }
    return codes;
}

// Reads the column letters as a zero-based number, stopping at the first other character: in
// "AB12", A gives 1, B gives 1 * 26 + 2 = 28, and the result is 27. No letters, or more than
// three, gives -1.
int columnOf(QStringView ref)
{
    int col = 0;
    int letters = 0;
    for (const QChar ch : ref) {
        const char16_t u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        col = col * 26 + (u - 'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters ? col - 1 : -1;
}

// Writes the number without exponent or decimals. fromXlsx stores under this text and shown
// searches by it, so both must keep using the same form.
QString digitsOf(double value)
{
    return QString::number(value, 'f', 0);
}

} // namespace

// Splits the format into placeholders and literals, then fills the placeholders from the right.
// For "000-000" and 12345, the right group takes 5, 4 and 3, the left takes 2 and 1, and the first
// placeholder has no digit left and shows 0: "012-345". An empty result means the pattern does not
// apply.
QString SheetNumberFormats::applyDigitPattern(const QString &formatCode, double value)
{
    // Below 1e15 a double holds whole numbers exactly, so the digits taken from it are the real
    // ones.
    if (!std::isfinite(value) || value < 0 || value != std::floor(value) || value >= 1e15)
        return {};
    // Each piece of the pattern: a digit placeholder ('0' shows a zero when no digit is left for it,
    // '#' and '?' show nothing) or literal text.
    struct Piece {
        QChar placeholder; // null for literal text
        QString literal;
    };
    QList<Piece> pieces;
    int placeholders = 0;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        if (c == u'0' || c == u'#' || c == u'?') {
            pieces.append({c, {}});
            ++placeholders;
        } else if (c == u'"') {
            const qsizetype close = formatCode.indexOf(u'"', i + 1);
            if (close < 0)
                return {};
            pieces.append({QChar(), formatCode.mid(i + 1, close - i - 1)});
            // Moves to the closing quote, so that quoted characters such as '0' are not taken for
            // placeholders.
            i = close;
        } else if (c == u'\\') {
            if (i + 1 >= formatCode.size())
                return {};
            pieces.append({QChar(), QString(formatCode.at(++i))});
        } else if (c == u' ' || c == u'-' || c == u'(' || c == u')' || c == u'+' || c == u'/') {
            pieces.append({QChar(), QString(c)});
        } else {
            // Sections, decimals, grouping, percentages, dates, colours, conditions: not a digit pattern.
            return {};
        }
    }
    if (placeholders == 0)
        return {};
    const QString digits = digitsOf(value);
    // Digits fill the placeholders from the right; any left over go in front of the first one.
    qsizetype next = digits.size() - 1;
    QStringList out(pieces.size());
    int seen = 0;
    for (qsizetype p = pieces.size() - 1; p >= 0; --p) {
        const Piece &piece = pieces.at(p);
        if (piece.placeholder.isNull()) {
            out[p] = piece.literal;
            continue;
        }
        ++seen;
        QString shown;
        // This is the leftmost placeholder, reached last, so it takes all the digits that remain:
        // 1234 under "000" gives 4, then 3, then "12", and no digit is lost.
        if (seen == placeholders) {
            shown = next >= 0 ? digits.left(next + 1) : QString();
            next = -1;
        } else if (next >= 0) {
            shown = digits.at(next--);
        }
        if (shown.isEmpty() && piece.placeholder == u'0')
            shown = u"0"_s;
        out[p] = shown;
    }
    // A whole zero under '#' alone shows nothing; keep the number then.
    const QString text = out.join(QString());
    return text.isEmpty() ? QString() : text;
}

SheetNumberFormats SheetNumberFormats::fromXlsx(const QByteArray &bytes)
{
    SheetNumberFormats formats;
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the buffer. The source reads straight from bytes, which
    // therefore has to outlive the archive; both stay within this call.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerr);
    if (!source) {
        zip_error_fini(&zerr);
        return formats;
    }
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &zerr));
    zip_error_fini(&zerr);
    if (!zip) {
        // An opened archive takes over the source, but after a failed open it still belongs to
        // this function.
        zip_source_free(source);
        return formats;
    }

    // The usual location serves as the default when the root relationships name no workbook.
    QString workbookPath = u"xl/workbook.xml"_s;
    for (const auto &[type, target] : relationships(entry(zip.get(), u"_rels/.rels"_s))) {
        if (type.endsWith(u"/officeDocument"_s))
            workbookPath = resolve(QString(), target);
    }
    QString sheetId;
    {
        QXmlStreamReader r(entry(zip.get(), workbookPath));
        // Stops at the first sheet in workbook order. If that sheet has no relationship id the
        // loop ends too, and the default sheet path below is used instead of a later sheet.
        while (!r.atEnd() && sheetId.isEmpty()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"sheet"_s) {
                for (const auto &attr : r.attributes()) {
                    // The relationship id is the namespaced "id" attribute; the namespace test
                    // keeps a plain attribute of that name from being taken for it.
                    if (attr.name() == u"id"_s && !attr.namespaceUri().isEmpty())
                        sheetId = attr.value().toString();
                }
                if (sheetId.isEmpty())
                    sheetId = r.attributes().value(u"r:id"_s).toString();
                if (sheetId.isEmpty())
                    break;
            }
        }
    }
    const auto rels = relationships(entry(zip.get(), relsOf(workbookPath)));
    QString sheetPath = rels.contains(sheetId) ? resolve(workbookPath, rels.value(sheetId).second) : QString();
    QString sharedPath;
    QString stylesPath;
    for (const auto &[type, target] : rels) {
        if (type.endsWith(u"/sharedStrings"_s))
            sharedPath = resolve(workbookPath, target);
        else if (type.endsWith(u"/styles"_s))
            stylesPath = resolve(workbookPath, target);
    }
    if (sheetPath.isEmpty())
        sheetPath = resolve(workbookPath, u"worksheets/sheet1.xml"_s);
    if (stylesPath.isEmpty())
        stylesPath = resolve(workbookPath, u"styles.xml"_s);
    if (sharedPath.isEmpty())
        sharedPath = resolve(workbookPath, u"sharedStrings.xml"_s);

    const QStringList codes = cellFormatCodes(entry(zip.get(), stylesPath));
    bool anyCustom = false;
    for (const QString &code : codes)
        anyCustom = anyCustom || !code.isEmpty();
    // Leaves before the shared strings and the sheet are parsed, as they matter only when some
    // cell style has a custom format.
    if (!anyCustom)
        return formats; // nothing in this workbook pads a number
    const QStringList shared = sharedStrings(entry(zip.get(), sharedPath));

    // The first line holding anything gives the headings, as the reader takes them.
    std::map<int, QString> headings;
    bool headingsRead = false;
    QXmlStreamReader r(entry(zip.get(), sheetPath));
    int nextCol = 0;
    std::map<int, QString> rowTexts;
    // Runs at each row's end. Rows without text leave headingsRead unset, so blank lines above the
    // headings are passed over.
    auto finishRow = [&] {
        if (!headingsRead && !rowTexts.empty()) {
            headings = rowTexts;
            headingsRead = true;
        }
        rowTexts.clear();
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == u"row"_s) {
            finishRow();
            continue;
        }
        if (!r.isStartElement())
            continue;
        if (r.name() == u"row"_s) {
            nextCol = 0;
            continue;
        }
        if (r.name() != u"c"_s)
            continue;
        const auto attrs = r.attributes();
        const QStringView ref = attrs.value(u"r"_s);
        // A cell may omit its reference and then follows the one before it: after "C2", which is
        // column 2, the next such cell is column 3. An unreadable reference is treated the same
        // way.
        int col = ref.isEmpty() ? nextCol : columnOf(ref);
        if (col < 0)
            col = nextCol;
        nextCol = col + 1;
        const QString type = attrs.value(u"t"_s).toString();
        const int style = attrs.value(u"s"_s).toInt();
        QString raw;
        QString inlineText;
        // Reads on to the end of this cell, collecting the stored value and any inline text, so
        // the outer loop continues with the next cell.
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"v"_s)
                raw = r.readElementText();
            else if (r.isStartElement() && r.name() == u"is"_s)
                inlineText = itemText(r);
            else if (r.isEndElement() && r.name() == u"c"_s)
                break;
        }
        // The cell type decides where a heading's text comes from: an index into the shared
        // strings, the inline text, or the raw value. Empty texts are not recorded, so such a
        // column has no heading.
        if (!headingsRead) {
            QString text = type == u"s"_s           ? shared.value(raw.trimmed().toInt(), QString())
                           : type == u"inlineStr"_s ? inlineText
                                                    : raw;
            if (!text.isEmpty())
                rowTexts[col] = text;
            continue;
        }
        // Only numeric cells go further, and a missing type counts as numeric. The range check
        // keeps a style number without an entry from indexing past codes.
        if (!(type.isEmpty() || type == u"n"_s) || raw.isEmpty() || style < 0 || style >= codes.size())
            continue;
        const QString &code = codes.at(style);
        // Results are filed by heading, so a cell in a column without one could not be looked up
        // later.
        const auto heading = headings.find(col);
        if (code.isEmpty() || heading == headings.end())
            continue;
        bool ok = false;
        const double value = raw.trimmed().toDouble(&ok);
        if (!ok)
            continue;
        const QString shownText = applyDigitPattern(code, value);
        // Stores just the values whose display differs from their digits: under "0000", 42 is
        // filed as "42" with "0042", while 1234 is skipped. If a number recurs under the same
        // heading with another padding, the later cell replaces the earlier one.
        if (!shownText.isEmpty() && shownText != digitsOf(value))
            formats.m_shown[heading->second].insert(digitsOf(value), shownText);
    }
    return formats;
}

// An empty answer means no special display is recorded for this heading and number. Fractions are
// turned away first, because digitsOf rounds and 41.7 would otherwise find the entry for 42.
QString SheetNumberFormats::shown(const QString &heading, double value) const
{
    const auto column = m_shown.constFind(heading);
    if (column == m_shown.constEnd() || !std::isfinite(value) || value != std::floor(value))
        return {};
    return column->value(digitsOf(value));
}

} // namespace korvex

/*
 * Holds the XML parts of a small workbook as raw bytes, linked the way a reader has to follow
 * them: root relationships to the workbook, then sheet ids through the workbook's relationships to
 * the sheet parts. Cells marked t="s" in the scores sheet hold zero-based indexes into kShared, so
 * the two must change together. The header has to be included here: its extern declarations give
 * these const objects external linkage, which they would otherwise lack.
 */
#include "XlsxFixtures.h"

namespace fixtures {

// The entry point of the package. The target has no leading slash and resolves against the package
// root.
const QByteArray kRootRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";

// The workbook lists "Scores" (sheet2.xml) before "Old" (sheet1.xml): order comes from the workbook.
const QByteArray kWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Scores" sheetId="2" r:id="rId7"/><sheet name="Old" sheetId="1" r:id="rId3"/></sheets>
</workbook>)";

// The targets come in two forms: "worksheets/sheet1.xml" is relative to xl/, while
// "/xl/worksheets/sheet2.xml" starts at the package root. The string table is named strings.xml,
// so a reader has to find it by relationship type and not by the customary file name.
const QByteArray kWorkbookRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>
</Relationships>)";

// Index 2 joins its two runs into "Passed " with the trailing space kept, and leaves out the
// phonetic text in rPh. Index 4 carries the escape _x000D_, which stands for a carriage return.
const QByteArray kShared = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>Name</t></si><si><t>CA1</t></si><si><r><t>Pass</t></r><r><rPr><b/></rPr><t xml:space="preserve">ed </t></r><rPh><t>ignored</t></rPh></si>
<si><t>Ada</t></si><si><t>Line_x000D_Two</t></si><si><t>Remark</t></si>
</sst>)";

// Its one text shows up if a reader picks sheet1.xml by file name instead of taking the first
// sheet the workbook lists.
const QByteArray kOldSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>Wrong sheet</t></is></c></row></sheetData></worksheet>)";

// Headings on row 2 (row 1 is empty), a column without heading (D), a repeated heading (E),
// booleans, an error cell, a formula with its cached result, an empty line, cells without r.
const QByteArray kScoresSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" s="1"/></row>
<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2" t="s"><v>1</v></c><c r="C2" t="s"><v>2</v></c><c r="E2" t="s"><v>1</v></c><c r="F2" t="s"><v>5</v></c></row>
<row r="3"><c r="A3" t="s"><v>3</v></c><c r="B3"><v>17.5</v></c><c r="C3" t="b"><v>1</v></c><c r="D3"><v>99</v></c><c r="E3" t="e"><v>#DIV/0!</v></c><c r="F3" t="s"><v>4</v></c></row>
<row r="4"><c r="A4" t="s"/><c r="B4" t="str"><v></v></c></row>
<row r="5"><c t="inlineStr"><is><r><t>Bo</t></r><r><t>la</t></r></is></c><c><f>SUM(1,2)</f><v>3</v></c><c t="b"><v>0</v></c><c/><c><v>4</v></c></row>
</sheetData></worksheet>)";

} // namespace fixtures

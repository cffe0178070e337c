#pragma once

#include <QString>

namespace korvex {

// A file name suggested for saving, built from service text ("<class>_<subject>_Score_Sheet.xlsx"), made
// safe: path separators, the characters file systems refuse (/ \ : * ? " < > |), control characters and
// leading dots become '_', so a class called "JSS 1/A" or "..\x" cannot name another folder or a hidden
// file. Never empty.
QString cleanFileName(const QString &suggested);

} // namespace korvex

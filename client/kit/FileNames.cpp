/*
 * Cleans a name in two passes, then falls back to "export" if only blanks remain.
 */
#include "FileNames.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

bool refused(QChar c)
{
    static const QString kRefused = uR"(/\:*?"<>|)"_s;
    return kRefused.contains(c) || c.category() == QChar::Other_Control;
}

} // namespace

QString cleanFileName(const QString &suggested)
{
    QString name = suggested;
    for (QChar &c : name) {
        if (refused(c))
            c = u'_';
    }
    // Runs after the separators are replaced: "..\x" is ".._x" by now and becomes "___x".
    for (qsizetype i = 0; i < name.size() && name.at(i) == u'.'; ++i)
        name[i] = u'_';
    if (name.trimmed().isEmpty())
        return u"export"_s;
    return name;
}

} // namespace korvex

#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QComboBox;

namespace korvex {

// Fills a choice list with (id, label) entries. The choice already made is kept; when none is made
// (or it is gone) the entry of id `preferred` is chosen when there is one, else the first. Session and
// term choices go through PeriodChoices, which prefers the school's current session and term.
// With a placeholder, a disabled first entry of that text is shown and skipped by the default.
void fillLookup(QComboBox *combo, const QList<QPair<QString, QString>> &entries, const QString &placeholder = {},
                const QString &preferred = {});
QString chosenId(const QComboBox *combo); // empty for the placeholder or an empty list

} // namespace korvex

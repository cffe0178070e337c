/*
 * Refills a combo box without losing the selection: the chosen id is read before clearing, then
 * looked up among the new entries.
 */
#include "LookupChoices.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace korvex {

void fillLookup(QComboBox *combo, const QList<QPair<QString, QString>> &entries, const QString &placeholder,
                const QString &preferred)
{
    const QString before = chosenId(combo);
    // No listener hears the index move, so callers must read chosenId afterwards to notice a
    // changed choice.
    const QSignalBlocker block(combo);
    combo->clear();
    if (!placeholder.isEmpty()) {
        combo->addItem(placeholder, QString());
        if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
            model->item(0)->setEnabled(false);
    }
    for (const auto &[id, label] : entries)
        combo->addItem(label, id);
    int index = before.isEmpty() ? -1 : combo->findData(before);
    if (index < 0 && !preferred.isEmpty())
        index = combo->findData(preferred);
    // Placeholder plus three entries gives row 1, the first real entry; a placeholder alone gives
    // row 0, whose id is empty.
    if (index < 0)
        index = entries.isEmpty() ? 0 : (placeholder.isEmpty() ? 0 : 1);
    combo->setCurrentIndex(combo->count() ? index : -1);
}

QString chosenId(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

} // namespace korvex

#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QWheelEvent>
#include <QWidget>

namespace korvex::test {

// Turns the wheel both ways over every date field, number field and choice box under `root` (none of
// them holding the focus) and answers the ones whose value changed, by object name and values.
inline QStringList fieldsChangedByTheWheel(QWidget *root)
{
    QList<QWidget *> fields;
    for (QComboBox *c : root->findChildren<QComboBox *>())
        fields.append(c);
    for (QAbstractSpinBox *s : root->findChildren<QAbstractSpinBox *>())
        fields.append(s);
    auto valueOf = [](QWidget *w) {
        if (auto *c = qobject_cast<QComboBox *>(w))
            return QString::number(c->currentIndex()) + QLatin1Char(' ') + c->currentText();
        return static_cast<QAbstractSpinBox *>(w)->text();
    };
    QStringList changed;
    for (QWidget *field : fields) {
        if (field->hasFocus())
            field->clearFocus();
        const QString before = valueOf(field);
        for (int notches : {-1, -1, 2, 3}) {
            const QPointF at = QRectF(field->rect()).center();
            QWheelEvent e(at, field->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(field, &e);
        }
        if (valueOf(field) != before)
            changed.append(field->objectName() + QStringLiteral(": ") + before + QStringLiteral(" -> ") +
                           valueOf(field));
    }
    return changed;
}

} // namespace korvex::test

/*
 * Filters events for the whole application, so that the wheel does not change a spin box or combo
 * box that lacks the focus and a refused number key is explained in a tooltip. ensureInstalled()
 * adjusts the widgets that already exist, and Polish events catch later ones. Wheel turns are
 * consumed and sent on to a surrounding scroll area; key presses are only observed and still reach
 * the field.
 */
#include "InputGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSpinBox>
#include <QToolTip>
#include <QWheelEvent>

namespace korvex {

namespace {

bool isGuarded(const QObject *o)
{
    return qobject_cast<const QAbstractSpinBox *>(o) || qobject_cast<const QComboBox *>(o);
}

// The guarded widget a wheel event over `w` would change: the widget itself, or the one whose text
// field `w` is.
QWidget *guardedUnder(QObject *o)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return nullptr;
    if (isGuarded(w))
        return w;
    // Events often arrive at the inner line edit, whose parent is the guarded field. A separate
    // window is not treated as part of its parent.
    QWidget *parent = w->parentWidget();
    return parent && !w->isWindow() && isGuarded(parent) ? parent : nullptr;
}

void calmFocusPolicy(QWidget *w)
{
    // The wheel would otherwise give the widget the focus first, and then change it.
    if (isGuarded(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

// Whether the key, typed into a number field, would leave a number outside the field's range; the
// field's own check refuses such a key without a word.
bool outOfRangeKey(QAbstractSpinBox *spin, const QKeyEvent *key)
{
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() ||
        !(qobject_cast<QSpinBox *>(spin) || qobject_cast<QDoubleSpinBox *>(spin)))
        return false;
    auto *edit = spin->findChild<QLineEdit *>();
    if (!edit)
        return false;
    // Rebuilds the text as it would stand after the key: with "12" and the 2 selected, typing 9
    // gives "19".
    QString candidate = edit->text();
    int at = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        at = edit->selectionStart();
        candidate.remove(at, edit->selectedText().size());
    }
    candidate.insert(at, typed);
    int pos = at + int(typed.size());
    // validate() may rewrite the string it is given, so it works on a copy and candidate stays as
    // typed.
    QString probe = candidate;
    if (spin->validate(probe, pos) != QValidator::Invalid)
        return false;
    QString bare = candidate;
    if (auto *s = qobject_cast<QSpinBox *>(spin))
        bare = bare.remove(s->prefix()).remove(s->suffix());
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(spin))
        bare = bare.remove(d->prefix()).remove(d->suffix());
    bool number = false;
    // Tells a number out of range from other refused text: in a field from 0 to 100, "105" parses
    // and earns the message, while "10x" does not.
    QLocale::c().toDouble(bare.trimmed(), &number);
    return number;
}

} // namespace

QString InputGuard::rangeMessage(const QWidget *numberField)
{
    if (const auto *s = qobject_cast<const QSpinBox *>(numberField))
        return QStringLiteral("Enter a number from %1 to %2.").arg(s->minimum()).arg(s->maximum());
    if (const auto *d = qobject_cast<const QDoubleSpinBox *>(numberField))
        return QStringLiteral("Enter a number from %1 to %2.").arg(d->minimum()).arg(d->maximum());
    return {};
}

void InputGuard::ensureInstalled()
{
    // The guard is a child of the application, so the QPointer turns null when that is destroyed,
    // and a later application gets a guard of its own.
    static QPointer<InputGuard> installed;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    installed = new InputGuard(app);
    app->installEventFilter(installed);
    for (QWidget *w : QApplication::allWidgets())
        calmFocusPolicy(w);
}

bool InputGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        if (auto *w = qobject_cast<QWidget *>(watched))
            calmFocusPolicy(w);
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(guardedUnder(watched));
            spin && outOfRangeKey(spin, static_cast<QKeyEvent *>(event)))
            QToolTip::showText(spin->mapToGlobal(QPoint(0, spin->height())), rangeMessage(spin), spin);
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    QWidget *guarded = guardedUnder(watched);
    // A field with the focus keeps its wheel: returning false lets the event through untouched.
    if (!guarded || guarded->hasFocus() || !guarded->isEnabled())
        return false;
    // Hand the turn to the nearest page or list that scrolls, as if the field were not there.
    for (QWidget *p = guarded->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p);
        if (!area)
            continue;
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *viewport = area->viewport();
        // The position is mapped anew because the receiver is now the viewport. Its parent is a
        // scroll area, not a guarded field, so this filter lets the new event pass.
        QWheelEvent turn(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                         wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                         wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &turn);
        break;
    }
    // The turn is consumed even when no scroll area was found, so the field's value stays as it
    // is.
    event->accept();
    return true;
}

} // namespace korvex

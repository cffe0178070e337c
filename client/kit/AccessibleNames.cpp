#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace korvex::accessibility {

namespace {

// Marks a name this code gave, so that a later tooltip or placeholder replaces it; a name given on
// purpose (without the mark) is never touched.
constexpr const char *kHintName = "_korvexHintName";

QString hintOf(QWidget *widget)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (!button->text().trimmed().isEmpty())
            return {};
        // The clear button Qt puts into a text field.
        if (widget->inherits("QLineEditIconButton"))
            return u"Clear"_s;
        // The month arrows of Qt's calendar show only an arrow.
        if (widget->objectName() == u"qt_calendar_prevmonth"_s)
            return u"Previous Month"_s;
        if (widget->objectName() == u"qt_calendar_nextmonth"_s)
            return u"Next Month"_s;
        return widget->toolTip();
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // A field inside a spin box or an editable choice is named by that control.
        if (qobject_cast<QAbstractSpinBox *>(widget->parentWidget()) ||
            qobject_cast<QComboBox *>(widget->parentWidget()))
            return {};
        return edit->placeholderText().isEmpty() ? widget->toolTip() : edit->placeholderText();
    }
    if (qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget))
        return widget->toolTip();
    return {};
}

class HintNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::ToolTipChange:
        case QEvent::Show:
            if (watched->isWidgetType())
                nameByHint(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void nameByHint(QWidget *widget)
{
    const bool ours = widget->property(kHintName).toBool();
    if (!widget->accessibleName().isEmpty() && !ours)
        return;
    const QString hint = hintOf(widget).trimmed();
    if (hint.isEmpty() || hint == widget->accessibleName())
        return;
    widget->setAccessibleName(hint);
    widget->setProperty(kHintName, true);
}

void nameControlsByTheirHints()
{
    static QPointer<HintNamer> namer;
    if (namer || !qApp)
        return;
    namer = new HintNamer(qApp);
    qApp->installEventFilter(namer);
    for (QWidget *widget : QApplication::allWidgets())
        nameByHint(widget);
}

} // namespace korvex::accessibility

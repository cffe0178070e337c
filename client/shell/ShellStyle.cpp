/*
 * Draws icons in the text colour a widget gets from its style, and keeps properties, visibility
 * and keyboard focus in step with the style sheet. An icon's name, size and angle live as dynamic
 * properties on the widget itself, so one shared event filter can redraw a widget from them when
 * its style, palette or enabled state changes. setSpinning() changes the angle from a timer and
 * goes through the same drawing path.
 */
#include "ShellStyle.h"

#include "kit/Icons.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTransform>
#include <QVariant>

namespace korvex::shellstyle {

namespace {

// Sidebar reads this property by its literal name when it resizes an icon, so the two strings have
// to stay the same.
constexpr char kIconName[] = "_tintIcon";
constexpr char kIconSize[] = "_tintSize";
constexpr char kAngle[] = "_tintAngle";

QColor textColour(const QWidget *widget)
{
    // Only the enabled state picks the colour group, so icons do not switch to the Inactive
    // colours when the window loses focus.
    const QPalette::ColorRole role =
        qobject_cast<const QAbstractButton *>(widget) ? QPalette::ButtonText : widget->foregroundRole();
    return widget->palette().color(widget->isEnabled() ? QPalette::Active : QPalette::Disabled, role);
}

// The same drawing is asked for again at every restyle of every item; drawing an SVG is the costly part.
QPixmap cachedPixmap(const QString &name, const QColor &colour, int size, qreal ratio)
{
    static QHash<QString, QPixmap> cache;
    // Name, colour with alpha, size and pixel ratio all alter the drawing, so all are in the key.
    // The angle is not, because render() turns a copy.
    const QString key =
        name + u'|' + colour.name(QColor::HexArgb) + u'|' + QString::number(size) + u'|' + QString::number(ratio);
    const auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    const QPixmap pixmap = iconPixmap(name, colour, size, ratio);
    cache.insert(key, pixmap);
    return pixmap;
}

QPixmap render(const QWidget *widget)
{
    const QString name = widget->property(kIconName).toString();
    const int size = widget->property(kIconSize).toInt();
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap = cachedPixmap(name, textColour(widget), size, ratio);
    const int angle = widget->property(kAngle).toInt();
    if (angle == 0)
        return pixmap;
    QPixmap turned(pixmap.size());
    turned.setDevicePixelRatio(ratio);
    turned.fill(Qt::transparent);
    QPainter p(&turned);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter works in logical pixels because the ratio is set on the pixmap: for size 18 the
    // rotation is about 9, 9 at any ratio.
    const qreal half = size / 2.0;
    p.translate(half, half);
    p.rotate(angle);
    p.translate(-half, -half);
    p.drawPixmap(0, 0, pixmap);
    return turned;
}

void apply(QWidget *widget)
{
    if (widget->property(kIconName).toString().isEmpty())
        return;
    const QPixmap pixmap = render(widget);
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        const int size = widget->property(kIconSize).toInt();
        button->setIcon(QIcon(pixmap));
        button->setIconSize({size, size});
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setPixmap(pixmap);
    }
}

class Tinter : public QObject {
public:
    static Tinter *instance()
    {
        static Tinter tinter;
        return &tinter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::EnabledChange:
        case QEvent::Polish:
            apply(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        // The event goes on to the widget, which still has to handle its own style change.
        return false;
    }
};

void attach(QWidget *widget, const QString &name, int size)
{
    widget->setProperty(kIconName, name);
    widget->setProperty(kIconSize, size);
    // A widget given a second icon keeps a single filter, so a style change draws it once.
    widget->removeEventFilter(Tinter::instance());
    widget->installEventFilter(Tinter::instance());
    apply(widget);
}

class FocusTracker : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button)
            return false;
        const auto *focus = static_cast<QFocusEvent *>(event);
        // FocusOut gives false whatever its reason, so the frame goes when the focus leaves.
        const bool byKeyboard = event->type() == QEvent::FocusIn &&
                                (focus->reason() == Qt::TabFocusReason || focus->reason() == Qt::BacktabFocusReason);
        setStyleProperty(button, "keyboardFocus", byKeyboard);
        return false;
    }
};

} // namespace

void trackKeyboardFocus()
{
    static FocusTracker *tracker = nullptr;
    // Without an application object there is nothing to filter; tracker stays null, so a later
    // call can still install it.
    if (tracker || !qApp)
        return;
    tracker = new FocusTracker;
    tracker->setParent(qApp);
    qApp->installEventFilter(tracker);
}

void restyle(QWidget *widget)
{
    // A widget not polished yet reads its properties when it is first shown; polishing it now would
    // only be done again then (a restored workspace sets up hundreds before its first frame).
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setShown(QWidget *widget, bool shown)
{
    // Qt also reports a new child as hidden before its first show; the explicit flag tells that
    // apart from a hide() call.
    const bool hiddenOnPurpose = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (shown && !hiddenOnPurpose) {
        const QWidget *parent = widget->parentWidget();
        if (!widget->isHidden() || (parent && !parent->isVisible()))
            return;
    } else if (!shown && hiddenOnPurpose) {
        return;
    }
    // A new widget asked to hide gets here too: the explicit hide stops it from appearing along
    // with its parent.
    widget->setVisible(shown);
}

void restyleScrollBars(QAbstractScrollArea *area)
{
    restyle(area->verticalScrollBar());
    restyle(area->horizontalScrollBar());
}

void setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    restyle(widget);
}

void setTintedIcon(QAbstractButton *button, const QString &name, int size)
{
    attach(button, name, size);
}

void setTintedIcon(QLabel *label, const QString &name, int size)
{
    attach(label, name, size);
}

void setSpinning(QWidget *widget, bool on)
{
    // The timer's existence is the spinning state, so a repeated call with the same value changes
    // nothing.
    auto *timer = widget->findChild<QTimer *>(QStringLiteral("_spinTimer"), Qt::FindDirectChildrenOnly);
    if (on == (timer != nullptr))
        return;
    if (!on) {
        delete timer;
        widget->setProperty(kAngle, 0);
        apply(widget);
        return;
    }
    timer = new QTimer(widget);
    timer->setObjectName(QStringLiteral("_spinTimer"));
    timer->setInterval(60);
    QObject::connect(timer, &QTimer::timeout, widget, [widget] {
        // 30 degrees every 60 ms makes twelve steps, a full turn in about 720 ms; 330 wraps to 0,
        // which render() returns unturned.
        widget->setProperty(kAngle, (widget->property(kAngle).toInt() + 30) % 360);
        apply(widget);
    });
    timer->start();
}

bool isSpinning(const QWidget *widget)
{
    return widget->findChild<QTimer *>(QStringLiteral("_spinTimer"), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace korvex::shellstyle

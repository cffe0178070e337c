#include "Modal.h"

#include "Icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace korvex {

namespace {
constexpr int kWindowMargin = 16; // the panel never touches the window edges
constexpr double kMaxHeightShare = 0.9;
constexpr int kHeaderIcon = 20;

// Height the body needs at the given width. The layout is activated first so that children just
// added or changed count, and heightForWidth() is preferred because wrapped text grows taller as
// the panel narrows.
int bodyHeightFor(QWidget *body, int width)
{
    if (!body)
        return 0;
    if (QLayout *layout = body->layout())
        layout->activate();
    if (body->hasHeightForWidth())
        return body->heightForWidth(width);
    return body->sizeHint().height();
}

// Callers must pass a key event, either a key press or a shortcut override, since the cast is
// unchecked. Escape with a modifier such as Shift does not count.
bool isEscape(QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}
} // namespace

Modal::Modal(QWidget *owner, const QString &title)
    : QWidget(owner ? owner->window() : nullptr), m_owner(owner), m_window(owner ? owner->window() : nullptr),
      m_panel(new QFrame(this)), m_icon(new QLabel(m_panel)), m_title(new QLabel(title, m_panel)),
      m_subtitle(new QLabel(m_panel)), m_closeButton(new QPushButton(m_panel)), m_scroll(new QScrollArea(m_panel)),
      m_footer(new QWidget(m_panel)), m_footerLayout(new QHBoxLayout(m_footer))
{
    setObjectName(QStringLiteral("modalOverlay"));
    // Subclasses rename themselves; the look follows this property.
    setProperty("modalOverlay", true);
    setFocusPolicy(Qt::ClickFocus);
    hide();
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
    if (m_window)
        m_window->installEventFilter(this);

    m_panel->setObjectName(QStringLiteral("modalPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);

    m_icon->setObjectName(QStringLiteral("modalIcon"));
    m_icon->setFixedSize(36, 36);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->hide();
    m_title->setObjectName(QStringLiteral("modalTitle"));
    // Titles carry names ("Edit <student>"); shown as typed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("modalSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->hide();
    m_closeButton->setObjectName(QStringLiteral("modalClose"));
    m_closeButton->setIcon(icon(QStringLiteral("x")));
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setFlat(true);
    connect(m_closeButton, &QPushButton::clicked, this, &Modal::requestClose);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    auto *header = new QWidget(m_panel);
    header->setObjectName(QStringLiteral("modalHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(24, 18, 16, 16);
    headerLayout->setSpacing(12);
    headerLayout->addWidget(m_icon, 0, Qt::AlignTop);
    headerLayout->addLayout(titles, 1);
    headerLayout->addWidget(m_closeButton, 0, Qt::AlignTop);

    m_scroll->setObjectName(QStringLiteral("modalBody"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_footer->setObjectName(QStringLiteral("modalFooter"));
    m_footer->setAttribute(Qt::WA_StyledBackground);
    m_footerLayout->setContentsMargins(24, 14, 24, 16);
    m_footerLayout->setSpacing(10);
    m_footerLayout->addStretch(1);
    m_footer->hide();

    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(header);
    panelLayout->addWidget(m_scroll, 1);
    panelLayout->addWidget(m_footer);

    // The body scrolls under the keyboard's focus; the scroll area itself is no stop of the Tab key,
    // as a stop there would show no focus and take no typing.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isVisible() && m_body && m_body->isAncestorOf(now))
            m_scroll->ensureWidgetVisible(now, 8, 8);
    });
}

Modal::~Modal()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void Modal::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString Modal::title() const
{
    return m_title->text();
}

void Modal::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    relayout();
}

QString Modal::subtitle() const
{
    return m_subtitle->text();
}

void Modal::setHeaderIcon(const QString &iconName)
{
    m_icon->setVisible(!iconName.isEmpty());
    if (!iconName.isEmpty())
        m_icon->setPixmap(iconPixmap(iconName, QColor(0x00, 0x12, 0xBF), kHeaderIcon, devicePixelRatioF()));
}

void Modal::setBody(QWidget *body)
{
    // Without this check, setting the current body again would schedule it for deletion and then
    // put it back.
    if (m_body == body)
        return;
    // takeWidget() hands the old body over to the caller, so it must be deleted here. Deferring
    // that lets a body be replaced from one of its own signals.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_body = body;
    if (body) {
        body->setObjectName(body->objectName().isEmpty() ? QStringLiteral("modalBodyContent") : body->objectName());
        m_scroll->setWidget(body);
        // Watched for layout requests, so the panel follows a body whose content grows or shrinks
        // while open.
        body->installEventFilter(this);
    }
    relayout();
}

void Modal::addFooterWidget(QWidget *widget)
{
    widget->setParent(m_footer);
    m_footerLayout->addWidget(widget);
    // Moving a widget to a new parent hides it, so it has to be shown again.
    widget->show();
    m_footer->show();
    relayout();
}

QPushButton *Modal::addFooterButton(const QString &text, const QString &role)
{
    auto *button = new QPushButton(text, m_footer);
    // The role becomes a property of that name set to true, in place before the button is first
    // shown so that style rules selecting on it apply from the start.
    if (!role.isEmpty())
        button->setProperty(role.toUtf8().constData(), true);
    addFooterWidget(button);
    return button;
}

void Modal::clearFooter()
{
    // Index 0 is the stretch and stays. The later items move down after each removal, so index 1
    // is taken until only the stretch is left.
    while (m_footerLayout->count() > 1) {
        QLayoutItem *item = m_footerLayout->takeAt(1);
        if (QWidget *w = item->widget()) {
            // Deleted later, so hidden now: a button must not linger on screen until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_footer->hide();
    relayout();
}

void Modal::setWide(bool wide)
{
    m_wide = wide;
    relayout();
}

// Disabling the button covers only that route; overlay presses and Escape are stopped by the same
// flag in requestClose().
void Modal::setClosingEnabled(bool enabled)
{
    m_closingEnabled = enabled;
    m_closeButton->setEnabled(enabled);
}

void Modal::setCloseButtonVisible(bool visible)
{
    m_closeButton->setVisible(visible);
}

// Moves the modal to the window its owner is in now, along with the resize filter. With the owner
// gone, the last known window is kept. Call it only while the modal is hidden, because setParent()
// hides a widget.
void Modal::attachToWindow()
{
    QWidget *window = m_owner ? m_owner->window() : m_window.data();
    if (!window || window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    setParent(window);
    window->installEventFilter(this);
}

// Opening an open modal only lays it out again and raises it: the remembered focus and the
// backdrop stay, and opened() is not repeated.
void Modal::open()
{
    if (!isVisible())
        attachToWindow();
    if (!m_window)
        return;
    const bool wasOpen = isVisible();
    if (!wasOpen) {
        // Both steps must come before show(): later the focus would already be inside the modal,
        // and the picture would contain the modal itself.
        m_returnFocus = QApplication::focusWidget();
        captureBackdrop();
    }
    relayout();
    show();
    raise();
    if (!wasOpen) {
        focusFirst();
        Q_EMIT opened();
    }
}

void Modal::close()
{
    if (isHidden())
        return;
    hide();
    m_backdrop = QPixmap();
    // Closed from the keyboard, the control it opened from shows its focus frame again.
    if (m_returnFocus && m_returnFocus->isVisible())
        m_returnFocus->setFocus(m_closingByKey ? Qt::TabFocusReason : Qt::PopupFocusReason);
    Q_EMIT closed();
}

void Modal::setOpen(bool open)
{
    if (open)
        this->open();
    else
        close();
}

void Modal::requestClose()
{
    if (!m_closingEnabled || isHidden())
        return;
    // Handlers can react but not veto, as close() follows in any case. If one calls close()
    // itself, the second call finds the modal hidden and returns, so closed() is emitted once.
    Q_EMIT closeRequested();
    close();
}

bool Modal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        m_backdrop = QPixmap(); // a stale picture of the old size would be worse than plain dimming
        relayout();
    } else if (watched == m_body && event->type() == QEvent::LayoutRequest && isVisible())
        relayout();
    // The events are only observed, so the window and the body still handle them as usual.
    return QWidget::eventFilter(watched, event);
}

void Modal::mousePressEvent(QMouseEvent *event)
{
    // Presses inside the panel that no child took arrive here too; only the overlay closes.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        requestClose();
    // An ignored press would travel on to the parent, which is the window beneath.
    event->accept();
}

void Modal::keyPressEvent(QKeyEvent *event)
{
    if (isEscape(event)) {
        m_closingByKey = true;
        requestClose();
        m_closingByKey = false;
        event->accept();
        return;
    }
    // Buttons outside a window's own dialog leave Enter unanswered: on a focused button of the panel
    // it presses that button, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget *focus = QApplication::focusWidget();
        auto *button = qobject_cast<QAbstractButton *>(focus);
        if (button && !qobject_cast<QCheckBox *>(focus) && !qobject_cast<QRadioButton *>(focus) &&
            m_panel->isAncestorOf(button) && button->isEnabled()) {
            button->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool Modal::event(QEvent *event)
{
    // Escape belongs to the modal while it is open, even when the window has an Escape shortcut.
    if (event->type() == QEvent::ShortcutOverride && isEscape(event)) {
        // Accepting the override makes Qt deliver Escape as an ordinary key press instead of
        // firing a shortcut; that press then reaches keyPressEvent().
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool Modal::focusNextPrevChild(bool next)
{
    // Tab keeps moving through the panel's controls instead of reaching the window beneath.
    QList<QWidget *> chain;
    for (QWidget *w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain()) {
        // A widget that hands its focus to another (the text inside a date or number field hands it to
        // the field) is no stop of its own: Tab would land on the field it came from.
        if (m_panel->isAncestorOf(w) && w->isVisibleTo(m_panel) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain << w;
        if (chain.size() > 1000)
            break;
    }
    if (chain.isEmpty())
        return true;
    // In reading order: the fields, then the footer's buttons, then the header's close button, whatever
    // order a subclass made its fields in.
    const auto part = [this](QWidget *w) {
        return m_body && m_body->isAncestorOf(w) ? 0 : m_footer->isAncestorOf(w) ? 1 : 2;
    };
    std::stable_sort(chain.begin(), chain.end(), [&](QWidget *a, QWidget *b) { return part(a) < part(b); });
    int index = chain.indexOf(QApplication::focusWidget());
    index = index < 0 ? 0 : (index + (next ? 1 : -1) + chain.size()) % chain.size();
    chain.at(index)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Modal::captureBackdrop()
{
    m_backdrop = QPixmap();
    if (!m_window || !m_window->isVisible() || m_window->width() < 4 || m_window->height() < 4)
        return;
    // A quarter-size copy scaled back up is a cheap, gentle blur of what lies beneath.
    const QPixmap shot = m_window->grab();
    // Measured in logical pixels: a 1280 x 800 window at ratio 2 is grabbed as 2560 x 1600 but
    // still reduced to 320 x 200, so the blur looks alike on every screen.
    const QSize small = shot.deviceIndependentSize().toSize() / 4;
    if (small.isEmpty())
        return;
    const QImage reduced = shot.toImage().scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_backdrop = QPixmap::fromImage(reduced.scaled(m_window->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void Modal::paintEvent(QPaintEvent *event)
{
    if (!m_backdrop.isNull()) {
        // This painter must be gone before the next one starts, since a widget takes only one
        // active painter at a time.
        QPainter painter(this);
        painter.drawPixmap(rect(), m_backdrop);
    }
    // The style sheet's translucent dim goes over the picture.
    QStyleOption option;
    // A plain QWidget subclass does not paint its style sheet background by itself, so the style
    // is asked to draw it.
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    Q_UNUSED(event);
}

void Modal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first show applies the style sheet, whose fonts and padding can change the sizes open()
    // measured before.
    relayout();
}

// Fits the overlay to the window and centres the panel in it. In a 1000 x 700 window the normal
// panel is 512 wide with its left edge at (1000 - 512) / 2 = 244, and at most 630 high; in a 600
// wide window a wide panel shrinks to 600 - 32 = 568.
void Modal::relayout()
{
    if (!m_window)
        return;
    setGeometry(m_window->rect());
    const int available = qMax(0, width() - 2 * kWindowMargin);
    const int panelWidth = qMin(m_wide ? kWidePanelWidth : kPanelWidth, available);
    const int maxHeight = int(height() * kMaxHeightShare);

    QLayout *panelLayout = m_panel->layout();
    panelLayout->activate();
    // The panel's border and margins take their share before the parts inside are measured.
    const QMargins margins = m_panel->contentsMargins();
    const int innerWidth = panelWidth - margins.left() - margins.right() - 2 * m_panel->frameWidth();
    const int scrollWidth = innerWidth;
    int chrome = 0;
    for (int i = 0; i < panelLayout->count(); ++i) {
        QWidget *w = panelLayout->itemAt(i)->widget();
        // The scroll area is left out because its own hint says little about the body, which is
        // measured separately. isHidden() is used because the panel may be measured before it is
        // on screen, when isVisible() would be false for all its parts.
        if (w && w != m_scroll && !w->isHidden())
            chrome += w->hasHeightForWidth() ? w->heightForWidth(innerWidth) : w->sizeHint().height();
    }
    const int wanted =
        chrome + bodyHeightFor(m_body, scrollWidth) + margins.top() + margins.bottom() + 2 * m_panel->frameWidth();
    // When the content wants more than the limit, the scroll area absorbs the shortage: with 120
    // for header and footer and a 900 body in a 700 high window, the panel gets 630 and the body
    // scrolls in the remaining 510.
    const int panelHeight = qMin(wanted, maxHeight);
    m_panel->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
}

// Starts in the body, so the close button and the footer don't get the first focus. With no usable
// control there, the modal takes the focus itself and so still receives Escape.
void Modal::focusFirst()
{
    for (QWidget *w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain()) {
        if (m_body && m_body->isAncestorOf(w) && w->isVisibleTo(m_panel) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    setFocus(Qt::PopupFocusReason);
}

} // namespace korvex

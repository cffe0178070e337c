/*
 * Works out which page buttons and range text to show for a list, and rebuilds them whenever the
 * page, item count or page size changes. The three numbers are the whole state: the setters funnel
 * into setState(), clicks into goTo() and the size choice into choosePageSize(), and each path
 * ends in rebuild(). Only the user's paths emit signals, so a screen can call a setter from its
 * own pageChanged() handler without starting a loop. rebuild() finishes with arrange(), which
 * picks one line or two for the current width.
 */
#include "Pagination.h"

#include "Icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QStyle>

namespace korvex {

namespace paging {

// Rounds up in whole numbers: 25 items at 10 a page give (25 + 9) / 10 = 3, and 20 items give 29 /
// 10 = 2. An empty list still has one page.
int totalPages(int totalItems, int pageSize)
{
    if (pageSize <= 0 || totalItems <= 0)
        return 1;
    return qMax(1, (totalItems + pageSize - 1) / pageSize);
}

QString rangeText(int currentPage, int totalItems, int pageSize)
{
    // Page 3 of 25 items at 10 a page gives 21 to 25, the end being cut from 30 to the total; an
    // empty list gives 0 to 0. The products are 64-bit so that a high page times a large size does
    // not overflow an int.
    const qint64 first = totalItems == 0 ? 0 : qint64(currentPage - 1) * pageSize + 1;
    const qint64 last = qMin<qint64>(totalItems, qint64(currentPage) * pageSize);
    return QStringLiteral("Showing %1 to %2 of %3 entries").arg(first).arg(last).arg(totalItems);
}

QList<int> pageNumbers(int currentPage, int totalPages)
{
    // Up to five pages are all listed. Beyond that the first and last stay reachable and a gap
    // stands for the rest: of 10 pages, page 3 gives 1 2 3 4 … 10, page 8 gives 1 … 7 8 9 10, and
    // page 5 gives 1 … 4 5 6 … 10.
    const int n = totalPages;
    const int p = currentPage;
    QList<int> pages;
    if (n <= 5) {
        for (int i = 1; i <= n; ++i)
            pages << i;
    } else if (p <= 3) {
        pages << 1 << 2 << 3 << 4 << kGap << n;
    } else if (p >= n - 2) {
        pages << 1 << kGap << n - 3 << n - 2 << n - 1 << n;
    } else {
        // Reached only with p from 4 to n - 3, so p - 1 is at least 3 and each gap hides at least
        // one page.
        pages << 1 << kGap << p - 1 << p << p + 1 << kGap << n;
    }
    return pages;
}

} // namespace paging

namespace {
// The button has only an icon, so the tip doubles as the name a screen reader says.
QPushButton *navButton(const QString &iconName, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(icon(iconName));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setProperty("pageNav", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

Pagination::Pagination(QWidget *parent)
    : QWidget(parent), m_range(new QLabel(this)), m_rowsLabel(new QLabel(QStringLiteral("Rows:"), this)),
      m_sizeChoice(new QComboBox(this)),
      m_first(navButton(QStringLiteral("chevrons-left"), QStringLiteral("First Page"), this)),
      m_previous(navButton(QStringLiteral("chevron-left"), QStringLiteral("Previous Page"), this)),
      m_numbers(new QHBoxLayout), m_next(navButton(QStringLiteral("chevron-right"), QStringLiteral("Next Page"), this)),
      m_last(navButton(QStringLiteral("chevrons-right"), QStringLiteral("Last Page"), this))
{
    setObjectName(QStringLiteral("pagination"));
    m_range->setObjectName(QStringLiteral("paginationRange"));
    m_rowsLabel->setObjectName(QStringLiteral("paginationRowsLabel"));
    m_sizeChoice->setObjectName(QStringLiteral("paginationSize"));
    m_rowsLabel->setVisible(false);
    m_sizeChoice->setVisible(false);

    connect(m_first, &QPushButton::clicked, this, [this] { goTo(1); });
    connect(m_previous, &QPushButton::clicked, this, [this] { goTo(qMax(1, m_currentPage - 1)); });
    connect(m_next, &QPushButton::clicked, this, [this] { goTo(qMin(totalPages(), m_currentPage + 1)); });
    connect(m_last, &QPushButton::clicked, this, [this] { goTo(totalPages()); });
    // activated fires for the user's choice only; the setCurrentIndex() in rebuild() therefore
    // never comes back as a new page size.
    connect(m_sizeChoice, &QComboBox::activated, this, &Pagination::choosePageSize);

    m_numbers->setSpacing(4);
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 8, 0, 8);
    m_layout->setSpacing(6);
    m_layout->addWidget(m_range);
    m_controls = new QHBoxLayout;
    m_controls->setSpacing(6);
    m_controls->addStretch(1);
    m_controls->addWidget(m_rowsLabel);
    m_controls->addWidget(m_sizeChoice);
    m_controls->addSpacing(12);
    m_controls->addWidget(m_first);
    m_controls->addWidget(m_previous);
    m_controls->addLayout(m_numbers);
    m_controls->addWidget(m_next);
    m_controls->addWidget(m_last);
    m_layout->addLayout(m_controls, 1);
    // Must come last: it calls rebuild(), which uses m_layout, m_controls and the buttons created
    // above.
    setPageSizeOptions(m_options);
}

void Pagination::setState(int currentPage, int totalItems, int pageSize)
{
    // The page is stored as given, while a negative count becomes 0 and a page size of 0 or less
    // becomes 1.
    m_currentPage = currentPage;
    m_totalItems = qMax(0, totalItems);
    m_pageSize = pageSize > 0 ? pageSize : 1;
    rebuild();
}

void Pagination::setCurrentPage(int page)
{
    setState(page, m_totalItems, m_pageSize);
}

void Pagination::setTotalItems(int totalItems)
{
    setState(m_currentPage, totalItems, m_pageSize);
}

void Pagination::setPageSize(int pageSize)
{
    setState(m_currentPage, m_totalItems, pageSize);
}

void Pagination::setPageSizeChoiceVisible(bool visible)
{
    m_rowsLabel->setVisible(visible);
    m_sizeChoice->setVisible(visible);
}

void Pagination::setPageSizeOptions(const QList<int> &options)
{
    // An empty list restores the defaults. The combo box is filled in the order of m_options
    // because choosePageSize() looks the size up there by the chosen index.
    m_options = options.isEmpty() ? QList<int>{10, 25, 50, 100} : options;
    m_sizeChoice->clear();
    for (int option : std::as_const(m_options))
        m_sizeChoice->addItem(QString::number(option), option);
    rebuild();
}

QString Pagination::rangeText() const
{
    return paging::rangeText(m_currentPage, m_totalItems, m_pageSize);
}

void Pagination::rebuild()
{
    // Counted once from the new state, so the arrows and the page numbers agree on where the list
    // ends.
    const int total = totalPages();
    m_range->setText(rangeText());
    // A page size outside the options shows the first option; the given size stays in force.
    const int index = m_options.indexOf(m_pageSize);
    m_sizeChoice->setCurrentIndex(index >= 0 ? index : 0);

    m_first->setEnabled(m_currentPage > 1);
    m_previous->setEnabled(m_currentPage > 1);
    m_next->setEnabled(m_currentPage < total);
    m_last->setEnabled(m_currentPage < total);

    // deleteLater: the button being clicked is among those replaced.
    while (QLayoutItem *item = m_numbers->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Hidden at once, because the deferred deletion would otherwise leave the old button
            // showing among the new ones.
            old->hide();
            old->deleteLater();
        }
        // A layout item does not own its widget, so the two are disposed of separately.
        delete item;
    }
    for (int page : paging::pageNumbers(m_currentPage, total)) {
        if (page == paging::kGap) {
            auto *gap = new QLabel(QStringLiteral("..."), this);
            gap->setObjectName(QStringLiteral("paginationGap"));
            m_numbers->addWidget(gap);
            continue;
        }
        auto *button = new QPushButton(QString::number(page), this);
        button->setProperty("pageNumber", true);
        button->setProperty("current", page == m_currentPage);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, page] { goTo(page); });
        m_numbers->addWidget(button);
    }
    // More or fewer page buttons may no longer fit on the range text's line.
    arrange(width());
}

bool Pagination::isStacked() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

// Stacked, the control needs no more width than the wider of its two lines; the parent may give it
// that little, and it stacks itself then.
QSize Pagination::minimumSizeHint() const
{
    // With a text at least 150 px wide and controls at least 300, the width is 300. A text 16 high
    // over controls 30 high needs 16 + 6 + 30, plus margins of 8 above and below: 68.
    const QMargins margins = m_layout->contentsMargins();
    const int width = std::max(m_range->minimumSizeHint().width(), m_controls->minimumSize().width());
    const int height = m_range->sizeHint().height() + m_layout->spacing() + m_controls->minimumSize().height();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void Pagination::arrange(int width)
{
    const QMargins margins = m_layout->contentsMargins();
    // The preferred widths decide, not the minimum ones: a text of 180 and controls of 400 with 6
    // between them stay on one line from 586 px, and stack at 585.
    const int oneLine = m_range->sizeHint().width() + m_layout->spacing() + m_controls->sizeHint().width() +
                        margins.left() + margins.right();
    const auto direction = width >= oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

void Pagination::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

// The control is already up to date when the signal goes out, so a handler can read currentPage()
// or rangeText(). A click on the current page's number emits too.
void Pagination::goTo(int page)
{
    m_currentPage = page;
    rebuild();
    Q_EMIT pageChanged(page);
}

void Pagination::choosePageSize(int index)
{
    if (index < 0 || index >= m_options.size())
        return;
    // Both values change before the rebuild and the signals, so no handler sees the new size
    // combined with the old page.
    const int size = m_options.at(index);
    m_pageSize = size;
    m_currentPage = 1;
    rebuild();
    Q_EMIT pageSizeChanged(size);
    Q_EMIT pageChanged(1);
}

} // namespace korvex

#include "PageFrame.h"

#include "InputGuard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvex {

PageFrame::PageFrame(QWidget *parent) : QScrollArea(parent), m_column(new QWidget), m_layout(new QVBoxLayout(m_column))
{
    setObjectName(QStringLiteral("pageFrame"));
    // Fields on a page take the wheel only with the focus, whichever program shows the page.
    InputGuard::ensureInstalled();
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A page that cannot be narrowed to the window scrolls sideways instead of being cut off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The column is centred by equal stretches on both sides once the window is wider than it.
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("pageCanvas"));
    auto *row = new QHBoxLayout(canvas);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(0);
    m_column->setObjectName(QStringLiteral("pageColumn"));
    m_column->setMaximumWidth(kMaxWidth);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSpacing);
    row->addStretch(0);
    row->addWidget(m_column, 1);
    row->addStretch(0);
    setWidget(canvas);
}

void PageFrame::addWidget(QWidget *widget, int stretch)
{
    m_layout->addWidget(widget, stretch);
}

void PageFrame::addLayout(QLayout *layout, int stretch)
{
    m_layout->addLayout(layout, stretch);
}

void PageFrame::addStretch(int stretch)
{
    m_layout->addStretch(stretch);
}

} // namespace korvex

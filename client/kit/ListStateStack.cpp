/*
 * Switches a list area between three stacked pages and makes the stack take its size from the page
 * on show. The current page is the only record of the state: setState() changes it and state()
 * reads it back by comparing pointers, so the two can't disagree.
 */
#include "ListStateStack.h"

#include "kit/EmptyState.h"
#include "kit/LoadingState.h"

namespace korvex {

ListStateStack::ListStateStack(const QString &loadingLabel, const QString &emptyTitle, const QString &emptyDescription,
                               QWidget *content, QWidget *parent)
    : QStackedWidget(parent), m_loading(new LoadingState(loadingLabel)),
      m_empty(new EmptyState(emptyTitle, emptyDescription)), m_content(content)
{
    // The first page added becomes the current one, so a new stack reports Loading before
    // setState() is ever called.
    addWidget(m_loading);
    addWidget(m_empty);
    addWidget(m_content);
}

void ListStateStack::setState(State state)
{
    // Only the shown face asks for room.
    const auto apply = [this] {
        // A stacked layout takes the largest hint of its pages but counts an Ignored one as zero,
        // so without this a tall list would keep its height under the short empty face.
        for (int i = 0; i < count(); ++i) {
            const bool shown = widget(i) == currentWidget();
            widget(i)->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                     shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        }
        updateGeometry();
    };
    switch (state) {
    case State::Loading:
        setCurrentWidget(m_loading);
        break;
    case State::Empty:
        setCurrentWidget(m_empty);
        break;
    case State::Content:
        setCurrentWidget(m_content);
        break;
    }
    apply();
}

void ListStateStack::setStateFor(bool loading, bool empty)
{
    // Loading wins over empty: a list still waiting for its answer holds nothing yet, and must not
    // claim there is nothing to show.
    setState(loading ? State::Loading : empty ? State::Empty : State::Content);
}

ListStateStack::State ListStateStack::state() const
{
    if (currentWidget() == m_loading)
        return State::Loading;
    return currentWidget() == m_empty ? State::Empty : State::Content;
}

} // namespace korvex

#pragma once

#include <QStackedWidget>

namespace korvex {

class EmptyState;
class LoadingState;

// A list's three faces: loading, nothing to show, and the list itself.
class ListStateStack : public QStackedWidget {
    Q_OBJECT
public:
    enum class State { Loading, Empty, Content };

    ListStateStack(const QString &loadingLabel, const QString &emptyTitle, const QString &emptyDescription,
                   QWidget *content, QWidget *parent = nullptr);

    void setState(State state);
    // Loading until the list's first answer, then the list itself or, when it holds nothing, the empty face.
    void setStateFor(bool loading, bool empty);
    State state() const;
    EmptyState *emptyState() const { return m_empty; }
    LoadingState *loadingState() const { return m_loading; }

private:
    LoadingState *m_loading;
    EmptyState *m_empty;
    QWidget *m_content;
};

} // namespace korvex

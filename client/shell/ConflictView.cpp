/*
 * Shows a queued change that conflicts with the service's copy and lets the user settle it. The
 * constructor compares both sides row by row, lists the rows that differ and offers three ways
 * out: send this computer's version, keep the service's, or merge. Rows that need a choice get a
 * combo box that writes to the answers hash handed in by the caller, and refreshMerge() enables
 * Merge once those answers yield a payload. A decision goes first to the queue and then to the
 * callback, which hears true when something is to be sent and false when the change is dropped.
 */
#include "ConflictView.h"

#include "data/MutationQueue.h"
#include "data/ReplayCheck.h"
#include "kit/PlainText.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the column heads, the choices and the merge results, so a side has the same name in
// all three.
const QString kMineWord = u"This computer"_s;
const QString kTheirsWord = u"Service"_s;

QString noun(const QString &kind)
{
    if (kind == replaycheck::kRegister)
        return u"register"_s;
    if (kind == replaycheck::kScoreSheet)
        return u"score sheet"_s;
    return u"record"_s;
}

// Tries the form with milliseconds first, then the plain ISO form. The result is invalid when
// neither fits, which callers have to check.
QDateTime moment(const QString &iso)
{
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return at.isValid() ? at : QDateTime::fromString(iso, Qt::ISODate);
}

// With its seconds: a save and a change made minutes apart must read apart.
QString whenText(const QString &iso)
{
    const QDateTime at = moment(iso);
    return at.isValid() ? QLocale::c().toString(at.toLocalTime(), u"d MMM yyyy HH:mm:ss"_s) : iso;
}

// Explains why the change was held back. The entry must carry a conflict, which is dereferenced
// unchecked. The order of the cases matters: a missing copy has no version to speak of, and times
// can be compared just when both are known.
QString noteFor(const QueuedMutation &m)
{
    const QString kind = m.descriptor.basedOn ? m.descriptor.basedOn->kind : QString();
    const QueuedMutation::Theirs &theirs = *m.conflict;
    if (!theirs.exists)
        return u"The service no longer holds this %1. Nothing was sent: choose what happens to this change."_s.arg(
            noun(kind));
    if (theirs.version.isEmpty())
        return u"The service does not say when this %1 last changed, so this computer cannot tell whether someone "
               u"else changed it. Nothing was sent: compare the two and choose."_s.arg(noun(kind));
    // Each time as it was: the service's copy may be older than this change and still be one this
    // computer never saw (it was made from an older offline copy).
    const QDateTime saved = moment(theirs.version);
    const QDateTime made = moment(m.createdAt);
    if (!made.isValid())
        return u"This %1 was saved on the service at %2, after this computer last read it. Nothing was sent."_s.arg(
            noun(kind), whenText(theirs.version));
    // With a save at 09:00 and a change made here at 09:05 this text is used; a save at 09:10
    // falls through to the last one.
    if (saved.isValid() && saved < made)
        return u"This %1 was saved on the service at %2, before this change was made here at %3, but this computer "
               u"had not read that copy when the change was made. Nothing was sent."_s.arg(
                   noun(kind), whenText(theirs.version), whenText(m.createdAt));
    return u"This %1 was saved on the service at %2, after this change was made here at %3. Nothing was sent."_s.arg(
        noun(kind), whenText(theirs.version), whenText(m.createdAt));
}

QLabel *cell(const QString &text, const char *name, QWidget *parent)
{
    QLabel *l = plainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

} // namespace

// The entry must have both a conflict and a basedOn: noteFor() reads the first while the members
// are initialised, and the body reads the second without a check. The queue and the answers hash
// are used through plain pointers for as long as the view can be clicked, so both must live that
// long.
ConflictView::ConflictView(const QueuedMutation &entry, MutationQueue *queue, QHash<QString, bool> *answers,
                           std::function<void(bool)> decided, QWidget *parent)
    : QWidget(parent), m_entry(entry), m_queue(queue), m_answers(answers), m_decided(std::move(decided)),
      m_note(cell(noteFor(entry), "conflictNote", this)), m_sendMine(new QPushButton(u"Send mine"_s, this)),
      m_keepTheirs(new QPushButton(u"Keep theirs"_s, this)), m_merge(new QPushButton(u"Merge"_s, this))
{
    setObjectName(u"conflictView"_s);
    const QString kind = entry.descriptor.basedOn->kind;
    const QList<replaycheck::Row> rows = replaycheck::conflictRows(entry);
    // Counts the rows that differ. At 0 the summary says both sides agree and no table is built,
    // yet the three buttons remain, because the entry still needs a decision.
    const int differing = replaycheck::differingRows(rows);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_note);

    const QString unit = replaycheck::comparedAsRecord(kind) ? u"field"_s : u"student"_s;
    const QString summary =
        differing == 0
            ? u"Both say the same for every %1."_s.arg(unit)
            : u"%1 of %2 %3%4 differ:"_s.arg(differing).arg(rows.size()).arg(unit, rows.size() == 1 ? u""_s : u"s"_s);
    layout->addWidget(cell(summary, "conflictSummary", this));

    // The choices come first: a class of forty may all differ, and the list below them scrolls.
    auto *actions = new QHBoxLayout;
    m_sendMine->setObjectName(u"conflictSendMine"_s);
    m_keepTheirs->setObjectName(u"conflictKeepTheirs"_s);
    m_merge->setObjectName(u"conflictMerge"_s);
    m_sendMine->setToolTip(u"Send this computer's version, replacing the service's"_s);
    m_keepTheirs->setToolTip(u"Keep the service's version and discard this change"_s);
    m_merge->setToolTip(
        u"Keep the service's rows where this computer left them as they were; choose where both changed"_s);
    for (QPushButton *b : {m_sendMine, m_keepTheirs, m_merge}) {
        b->setCursor(Qt::PointingHandCursor);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    layout->addLayout(actions);

    if (differing > 0) {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(3);
        const QStringList heads{replaycheck::rowHeading(kind), kMineWord, kTheirsWord, u"Merge"_s};
        for (int c = 0; c < heads.size(); ++c)
            grid->addWidget(cell(heads.at(c), "conflictHead", this), 0, c);
        // Grid row 0 holds the heads. The counter moves on just for rows that are shown, so
        // skipped equal rows leave no gaps.
        int r = 1;
        for (const replaycheck::Row &row : rows) {
            if (row.take == replaycheck::Row::Take::Same)
                continue;
            const QString mine = replaycheck::valueText(kind, row.mine);
            const QString theirs = replaycheck::valueText(kind, row.theirs);
            grid->addWidget(cell(row.label, "conflictLabel", this), r, 0);
            grid->addWidget(cell(mine, "conflictMine", this), r, 1);
            grid->addWidget(cell(theirs, "conflictTheirs", this), r, 2);
            // Ask rows cannot be merged without the user. For the others the side is already
            // settled and is shown as text in the same column.
            if (row.take == replaycheck::Row::Take::Ask) {
                auto *box = new QComboBox(this);
                box->setObjectName(u"conflictAsk"_s);
                box->addItems({u"Choose"_s, kMineWord, kTheirsWord});
                box->setAccessibleName(u"Merge for %1"_s.arg(row.label));
                box->setMaximumWidth(96);
                // An answer given earlier is put back before the signal is connected, so restoring
                // it does not run the handler. True means this computer (index 1) and false the
                // service (index 2).
                if (m_answers->contains(row.key))
                    box->setCurrentIndex(m_answers->value(row.key) ? 1 : 2);
                // Copied because the handler runs long after the loop's row is gone.
                const QString key = row.key;
                connect(box, &QComboBox::currentIndexChanged, this, [this, key](int index) {
                    // Going back to "Choose" removes the answer instead of storing false, which
                    // would mean the service's side.
                    if (index == 0)
                        m_answers->remove(key);
                    else
                        m_answers->insert(key, index == 1);
                    refreshMerge();
                });
                m_askBoxes.insert(row.key, box);
                grid->addWidget(box, r, 3);
            } else {
                grid->addWidget(
                    cell(row.take == replaycheck::Row::Take::Mine ? kMineWord : kTheirsWord, "conflictTakes", this), r,
                    3);
            }
            m_shown.append(row.key);
            m_texts.insert(row.key, {row.label, mine, theirs});
            ++r;
        }
        grid->setColumnStretch(0, 1);
        layout->addLayout(grid);
    }

    // Captured by value, since the handlers run after the constructor and its entry parameter are
    // gone. Each one reads m_decided after the queue call, so the view must still exist when
    // resolveConflict() returns, and the callback must not be empty.
    const QString id = entry.localId;
    connect(m_sendMine, &QPushButton::clicked, this, [this, id] {
        m_queue->resolveConflict(id, MutationQueue::ConflictChoice::SendMine);
        m_decided(true);
    });
    connect(m_keepTheirs, &QPushButton::clicked, this, [this, id] {
        m_queue->resolveConflict(id, MutationQueue::ConflictChoice::KeepTheirs);
        m_decided(false);
    });
    connect(m_merge, &QPushButton::clicked, this, [this, id] {
        // Worked out again at the click, so the payload holds the answers as they are now. Without
        // a complete merge nothing is resolved and the callback is not called.
        const std::optional<QJsonValue> merged = replaycheck::mergedPayload(m_entry, *m_answers);
        if (!merged)
            return;
        m_queue->resolveConflict(id, MutationQueue::ConflictChoice::Merge, *merged);
        m_decided(true);
    });
    // Comes after the table is built, as the count of open choices needs all the combo boxes
    // registered.
    refreshMerge();
}

// Whether Merge is possible is asked of mergedPayload(), the same function the click uses, so the
// button and the action agree. The count is for the label alone: with 3 combo boxes and 1 answered
// it reads "Merge (choose 2 below)".
void ConflictView::refreshMerge()
{
    const bool ready = replaycheck::mergedPayload(m_entry, *m_answers).has_value();
    m_merge->setEnabled(ready);
    int open = 0;
    for (auto it = m_askBoxes.cbegin(); it != m_askBoxes.cend(); ++it)
        open += m_answers->contains(it.key()) ? 0 : 1;
    m_merge->setText(ready ? u"Merge"_s : u"Merge (choose %1 below)"_s.arg(open));
}

} // namespace korvex

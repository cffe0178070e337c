/*
 * Shows the debtors list in a dialog where session, term, section and class are chosen. setSources
 * stores the lists, refills the choice boxes and recomputes; a change of session, term or section
 * recomputes the whole section into m_all, while a change of class only filters m_all again. The
 * table model holds the filtered result, and the totals line and the printed document both read it
 * from there, so they agree with the rows on screen. The model must therefore be updated before
 * the totals text is built.
 */
#include "DebtorsDialog.h"

#include "kit/Icons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// The order here is the order of the titles in headerData. Columns is the count and must stay
// last, and data() right-aligns everything from FeeColumn on, so new text columns belong before
// it.
enum Column { StudentColumn, RegColumn, ClassColumn, FeeColumn, PaidColumn, PenaltyColumn, BalanceColumn, Columns };

// Adds each (id, name) once, in order of first appearance.
void addOnce(QComboBox *box, const QJsonValue &ref, const QString &key)
{
    // A reference that is only an id string has no name to show, so it adds no entry.
    if (!ref.isObject())
        return;
    const QString id = ref.toObject().value(u"_id"_s).toString();
    if (id.isEmpty() || box->findData(id) >= 0)
        return;
    box->addItem(ref.toObject().value(key).toString(), id);
}

} // namespace

void DebtorsModel::setResult(debtors::Result result)
{
    // The reset tells attached views that all rows are replaced; the result may only be swapped
    // between the two calls.
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

int DebtorsModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent, which would be a cell, has no children.
    return parent.isValid() ? 0 : int(m_result.lines.size());
}

int DebtorsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant DebtorsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_result.lines.size())
        return {};
    const debtors::Line &l = m_result.lines.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() >= FeeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case StudentColumn:
        return l.name;
    case RegColumn:
        return l.registrationNumber;
    case ClassColumn:
        return l.classLabel;
    case FeeColumn:
        // Without a schedule the fee is not known, and the words keep it from looking like a fee
        // of zero.
        return l.hasSchedule ? formatNairaKobo(l.fee) : u"No schedule"_s;
    case PaidColumn:
        return formatNairaKobo(l.paid);
    case PenaltyColumn:
        return formatNairaKobo(l.penalty);
    case BalanceColumn:
        return formatNairaKobo(l.balance);
    default:
        return {};
    }
}

QVariant DebtorsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {u"Student"_s, u"Reg. number"_s,  u"Class"_s,  u"Term fee"_s,
                                       u"Paid"_s,    u"Late penalty"_s, u"Balance"_s};
    // value() returns an empty string for a section outside the list instead of failing.
    return titles.value(section);
}

DebtorsDialog::DebtorsDialog(QWidget *parent)
    : QDialog(parent), m_session(new QComboBox(this)), m_term(new QComboBox(this)), m_section(new QComboBox(this)),
      m_class(new QComboBox(this)), m_source(new QLabel(this)), m_totals(new QLabel(this)),
      m_table(new QTableView(this)), m_model(new DebtorsModel(this)),
      m_print(new QPushButton(icon(u"printer"_s, Qt::white), u"Print"_s, this)),
      m_export(new QPushButton(icon(u"download"_s), u"Export Excel"_s, this))
{
    setObjectName(u"debtorsDialog"_s);
    setWindowTitle(u"Debtors List"_s);
    resize(960, 600);
    auto *column = new QVBoxLayout(this);
    auto *choices = new QHBoxLayout;
    // The buddy ties each label to its box, and the object name gives the box a stable handle for
    // lookup.
    const auto labelled = [&](const QString &text, QComboBox *box, const QString &name) {
        box->setObjectName(name);
        box->setAccessibleName(text);
        auto *l = new QLabel(text, this);
        l->setBuddy(box);
        choices->addWidget(l);
        choices->addWidget(box, 1);
    };
    labelled(u"Session:"_s, m_session, u"debtorsSession"_s);
    labelled(u"Term:"_s, m_term, u"debtorsTerm"_s);
    labelled(u"Section:"_s, m_section, u"debtorsSection"_s);
    labelled(u"Class:"_s, m_class, u"debtorsClass"_s);
    column->addLayout(choices);
    m_source->setObjectName(u"debtorsSource"_s);
    m_source->setTextFormat(Qt::PlainText);
    m_source->setWordWrap(true);
    column->addWidget(m_source);
    m_table->setObjectName(u"debtorsTable"_s);
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The student column takes the width left over by the others, which are sized to their
    // contents. This has to follow the call above, which sets the mode for all columns.
    m_table->horizontalHeader()->setSectionResizeMode(StudentColumn, QHeaderView::Stretch);
    column->addWidget(m_table, 1);
    m_totals->setObjectName(u"debtorsTotals"_s);
    m_totals->setTextFormat(Qt::PlainText);
    m_totals->setWordWrap(true);
    auto *footer = new QHBoxLayout;
    footer->addWidget(m_totals, 1);
    m_export->setObjectName(u"debtorsExport"_s);
    m_print->setObjectName(u"debtorsPrint"_s);
    m_export->setProperty("secondary", true);
    m_print->setProperty("primary", true);
    footer->addWidget(m_export);
    footer->addWidget(m_print);
    column->addLayout(footer);
    // The buttons only emit signals; printing and exporting are left to whoever is connected to
    // them.
    connect(m_print, &QPushButton::clicked, this, &DebtorsDialog::printRequested);
    connect(m_export, &QPushButton::clicked, this, &DebtorsDialog::exportRequested);
    for (QComboBox *box : {m_session, m_term})
        connect(box, &QComboBox::currentIndexChanged, this, &DebtorsDialog::recompute);
    // The class list depends on the section, so it is refilled first; recompute then filters by a
    // class that belongs to the new section.
    connect(m_section, &QComboBox::currentIndexChanged, this, [this] {
        fillClasses();
        recompute();
    });
    // m_all already covers the whole section, so picking a class needs no new computation.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        m_model->setResult(debtors::onlyClass(m_all, m_class->currentData().toString()));
        m_totals->setText(totalsText());
    });
}

// The order matters: fillClasses reads the section that fillPeriods selects, and recompute reads
// all four boxes. The fill methods block the boxes' signals, so the list is computed once here and
// not at every step.
void DebtorsDialog::setSources(Sources sources)
{
    m_sources = std::move(sources);
    fillPeriods();
    fillClasses();
    recompute();
}

void DebtorsDialog::fillPeriods()
{
    // The blockers last until the method returns, covering both the clearing and the restoring of
    // the selection.
    const QSignalBlocker a(m_session), b(m_term), c(m_section);
    // The current ids are read before the boxes are cleared, so that new data does not throw away
    // the user's choice.
    const QString session = m_session->currentData().toString(), term = m_term->currentData().toString(),
                  section = m_section->currentData().toString();
    m_session->clear();
    m_term->clear();
    m_section->clear();
    // The active schedule's period comes first: the term the bursar is collecting for.
    QList<QJsonObject> ordered;
    // Active schedules are put in front and the rest keep their order. With several active ones,
    // the last in the list ends up first.
    for (const QJsonValue &v : m_sources.schedules)
        (v.toObject().value(u"status"_s).toString() == u"active"_s ? ordered.prepend(v.toObject())
                                                                   : ordered.append(v.toObject()));
    for (const QJsonObject &s : ordered) {
        addOnce(m_session, s.value(u"session"_s), u"session"_s);
        addOnce(m_term, s.value(u"term"_s), u"term"_s);
        addOnce(m_section, s.value(u"section"_s), u"name"_s);
    }
    // Falls back to the first entry when the earlier choice is gone or nothing was chosen yet,
    // which is where the active schedule's values stand.
    const auto keep = [](QComboBox *box, const QString &id) {
        const int i = box->findData(id);
        box->setCurrentIndex(i >= 0 ? i : 0);
    };
    keep(m_session, session);
    keep(m_term, term);
    keep(m_section, section);
}

void DebtorsDialog::fillClasses()
{
    const QSignalBlocker block(m_class);
    const QString chosen = m_class->currentData().toString();
    m_class->clear();
    // The empty id stands for the whole section, which is how onlyClass reads it.
    m_class->addItem(u"All classes"_s, QString());
    const QString section = m_section->currentData().toString();
    QList<QPair<QString, QString>> arms;
    for (const QJsonValue &v : m_sources.students) {
        const QJsonObject s = v.toObject();
        const QJsonValue sec = s.value(u"section"_s);
        if ((sec.isObject() ? sec.toObject().value(u"_id"_s).toString() : sec.toString()) != section)
            continue;
        const QJsonValue arm = s.value(u"class"_s);
        // toObject() on a plain id string gives an empty object, so such an arm is not offered as
        // a choice; its students still appear under "All classes".
        const QString id = arm.toObject().value(u"_id"_s).toString();
        if (!id.isEmpty() && m_class->findData(id) < 0)
            m_class->addItem(debtors::classLabelOf(arm), id);
    }
    // The earlier class is kept if the section still has it; after a change of section the box
    // usually returns to "All classes".
    const int i = m_class->findData(chosen);
    m_class->setCurrentIndex(i >= 0 ? i : 0);
}

debtors::Choice DebtorsDialog::choice() const
{
    return {m_session->currentData().toString(), m_term->currentData().toString(), m_section->currentData().toString(),
            m_class->currentData().toString()};
}

void DebtorsDialog::recompute()
{
    debtors::Choice section = choice();
    // The class is cleared so that m_all holds every class of the section, ready for the class box
    // to filter.
    section.classId.clear();
    m_all = debtors::compute(m_sources.schedules, m_sources.transactions, m_sources.students, section,
                             m_sources.asOf.date());
    m_model->setResult(debtors::onlyClass(m_all, m_class->currentData().toString()));
    m_source->setText(sourceText());
    m_totals->setText(totalsText());
}

QString DebtorsDialog::sourceText() const
{
    // A fixed English locale keeps the month names and AM/PM the same whatever the computer's own
    // settings are.
    const QLocale english(QLocale::English, QLocale::Nigeria);
    QString text = u"Computed on this computer from %1 fee schedules, %2 payments and %3 students%4, as of %5."_s
                       .arg(m_sources.schedules.size())
                       .arg(m_sources.transactions.size())
                       .arg(m_sources.students.size())
                       .arg(m_sources.fromDevice ? u" saved on this computer"_s : QString())
                       .arg(english.toString(m_sources.asOf, u"d MMM yyyy, h:mm AP"_s));
    // The reader is warned here because missing students would otherwise go unnoticed in the list
    // and its totals.
    if (!m_sources.studentsComplete)
        text += u" Some students could not be read; the list may be short."_s;
    if (!m_all.hasSchedule)
        text += u" This section has no fee schedule for the term."_s;
    else
        text += u" Due date: "_s + m_all.dueDate + u"."_s;
    return text;
}

QString DebtorsDialog::totalsText() const
{
    // Reads the model's result and not m_all, so the sums cover only the class being shown.
    const debtors::Result &r = m_model->result();
    // The four amounts go in through one arg call, which fills %2 to %5 together; the count of
    // those owing then takes the remaining %6.
    return u"%1 students · Term fees %2 · Paid %3 · Late penalties %4 · Outstanding %5 (%6 owing)"_s.arg(r.lines.size())
        .arg(formatNairaKobo(r.fee), formatNairaKobo(r.paid), formatNairaKobo(r.penalty), formatNairaKobo(r.balance))
        .arg(r.owing);
}

QString DebtorsDialog::choiceText() const
{
    return QStringList{m_session->currentText(), m_term->currentText(), m_section->currentText(),
                       m_class->currentText()}
        .join(u" · "_s);
}

PrintDocument DebtorsDialog::document() const
{
    // Prints the filtered result with the same source line as on screen, so the paper also shows
    // when and from what the list was computed.
    return debtors::document(m_model->result(), m_schoolName, choiceText(), sourceText());
}

} // namespace korvex

/*
 * Holds the exam settings records and serves them as table cells. Text goes out under the display
 * and tooltip roles, while the portal columns also answer two roles of their own, from which
 * ExamSettingsDelegate draws the badge and dates.
 */
#include "ExamSettingsModel.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QString orDash(const QString &text)
{
    return text.isEmpty() ? u"—"_s : text;
}

// Joins both dates, for example "Jan 05, 2025, 08:00 - Not set".
QString windowText(const PortalWindow &w)
{
    return portalDateText(w.openDate) + u" - "_s + portalDateText(w.closeDate);
}

} // namespace

ExamSettingsModel::ExamSettingsModel(QObject *parent) : QAbstractTableModel(parent)
{
}

int ExamSettingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int ExamSettingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ExamSettingsModel::data(const QModelIndex &index, int role) const
{
    const ExamSettingsRecord *r = recordAt(index.row());
    if (!r)
        return {};
    // Set for the two portal columns and null elsewhere, so the other columns answer kIsOpenRole
    // with an invalid value; the delegate relies on that to tell the cells apart.
    const PortalWindow *portal = index.column() == CaPortal     ? &r->ca
                                 : index.column() == ExamPortal ? &r->exam
                                                                : nullptr;
    if (role == kIsOpenRole && portal)
        return portal->isOpen;
    if (role == kWindowRole && portal)
        return windowText(*portal);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case Term:
        return orDash(r->termName);
    case Session:
        return orDash(r->sessionName);
    case CaPortal:
    case ExamPortal:
        // The same text serves as tooltip, which shows in full dates that the painted cell may
        // cut.
        return (portal->isOpen ? u"Open"_s : u"Closed"_s) + u"\n"_s + windowText(*portal);
    default:
        return {};
    }
}

QVariant ExamSettingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must follow the Column enum; a section outside the list gives an empty heading.
    static const QStringList heads{u"Term"_s, u"Session"_s, u"CA Portal"_s, u"Exam Portal"_s, u"Actions"_s};
    return heads.value(section);
}

// Replaces everything in one reset, after which pointers from recordAt no longer hold.
void ExamSettingsModel::setRecords(QList<ExamSettingsRecord> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

const ExamSettingsRecord *ExamSettingsModel::recordAt(int row) const
{
    return row >= 0 && row < m_records.size() ? &m_records.at(row) : nullptr;
}

// Removes the first record with this id and does nothing if there is none. Announcing a single
// row, not a reset, lets views keep their selection and scroll position.
void ExamSettingsModel::removeRecord(const QString &id)
{
    for (int row = 0; row < m_records.size(); ++row) {
        if (m_records.at(row).id == id) {
            beginRemoveRows({}, row, row);
            m_records.removeAt(row);
            endRemoveRows();
            return;
        }
    }
}

} // namespace korvex

/*
 * Reads the XML text of each stored row once and indexes the rows by parent id. Row::read copies
 * the known attributes into one buffer, the constructor files each readable row under its
 * ESVENTANA text, and childrenOf answers from that index.
 */
#include "com/RowDocument.h"

#include "com/util/RowText.h"

#include <QLoggingCategory>
#include <QXmlStreamAttributes>

Q_LOGGING_CATEGORY(lcRowDocument, "com.RowDocument")

using namespace Qt::StringLiterals;

namespace {

// The order must match the Field enum, as a name's position here is used as its field number.
constexpr std::array<QLatin1StringView, RowDocument::FieldCount> kNames = {
    "IDCONTENT"_L1, "IDRESOURCE"_L1,  "ESVENTANA"_L1, "IDSCHEDULER"_L1, "IDUNIVOCO"_L1,
    "FILENAME"_L1,  "PATHCONTENT"_L1, "TEXTO4"_L1,    "TEXTO5"_L1,      "TEXTO6"_L1,
    "TEXTO7"_L1,    "TEXTO8"_L1,      "TEXTO9"_L1,    "TEXTO10"_L1,     "CATALOG_SETTINGS"_L1};

int fieldOf(QStringView name)
{
    for (int f = 0; f < RowDocument::FieldCount; ++f) {
        if (name == kNames[f])
            return f;
    }
    return -1;
}

} // namespace

bool RowDocument::Row::read(const QString &xml, Row *row)
{
    *row = Row();
    QXmlStreamAttributes attributes;
    if (!RowText::readElement(xml, &attributes))
        return false;
    // Unknown attributes are counted too, so this is an upper bound and the buffer is allocated
    // once.
    qsizetype total = 0;
    for (const QXmlStreamAttribute &a : attributes)
        total += a.value().size();
    row->m_values.reserve(total);
    for (const QXmlStreamAttribute &a : attributes) {
        const int f = fieldOf(a.qualifiedName());
        if (f < 0)
            continue;
        // Offsets stay right when the row is moved. Values "12" and "3" in turn give the spans {0,
        // 2} and {2, 1}.
        row->m_spans[f] = {row->m_values.size(), a.value().size()};
        row->m_values.append(a.value());
    }
    row->esVentana = RowText::readNumber(row->value(ESVENTANA));
    return true;
}

RowDocument::RowDocument(const QStringList &rowTexts)
{
    m_rows.reserve(rowTexts.size());
    for (const QString &text : rowTexts) {
        Row row;
        if (!Row::read(text, &row)) {
            qCWarning(lcRowDocument) << "stored row is not well-formed XML, left out";
            continue;
        }
        // Comes before the append, while the size still equals the index the row will get.
        m_byParent[row.text(ESVENTANA)].append(m_rows.size());
        m_rows.append(std::move(row));
    }
}

const QList<qsizetype> &RowDocument::childrenOf(const QString &parentId) const
{
    // Static, because the reference returned must outlive the call.
    static const QList<qsizetype> none;
    const auto it = m_byParent.constFind(parentId);
    return it == m_byParent.cend() ? none : *it;
}

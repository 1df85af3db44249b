#include "com/RowDocument.h"

#include "com/util/RowText.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRowDocument, "com.RowDocument")

RowDocument::RowDocument(const QStringList &rowTexts)
{
    m_rows.reserve(rowTexts.size());
    for (const QString &text : rowTexts) {
        Row row;
        if (!RowText::readElement(text, &row.attributes)) {
            qCWarning(lcRowDocument) << "stored row is not well-formed XML, left out";
            continue;
        }
        const QStringView parent = row.attributes.value(QLatin1StringView("ESVENTANA"));
        row.esVentana = RowText::readNumber(parent);
        m_byParent[parent.toString()].append(m_rows.size());
        m_rows.append(std::move(row));
    }
}

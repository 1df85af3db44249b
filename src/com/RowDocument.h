#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>

// The stored rows of one catalog, each `row` element read once, kept in
// document order, with the rows grouped by the text of their parent id
// (ESVENTANA) so that children are found without a scan of the document.
class RowDocument {
public:
    struct Row {
        QXmlStreamAttributes attributes;
        double esVentana = 0; // ESVENTANA read as a number

        QStringView value(QLatin1StringView name) const { return attributes.value(name); }
        QString text(QLatin1StringView name) const { return attributes.value(name).toString(); }
    };

    // Rows that are not well-formed XML are left out.
    explicit RowDocument(const QStringList &rowTexts);

    qsizetype size() const { return m_rows.size(); }
    const Row &at(qsizetype i) const { return m_rows.at(i); }
    const QList<Row> &rows() const { return m_rows; }
    // Indexes of the rows whose ESVENTANA text equals parentId, in document order.
    QList<qsizetype> childrenOf(const QString &parentId) const { return m_byParent.value(parentId); }

private:
    QList<Row> m_rows;
    QHash<QString, QList<qsizetype>> m_byParent;
};

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The stored rows of one catalog, each `row` element read once, kept in
// document order, with the rows grouped by the text of their parent id
// (ESVENTANA) so that children are found without a scan of the document.
// A row keeps only the attributes the build reads, in one text buffer.
class RowDocument {
public:
    enum Field {
        IDCONTENT,
        IDRESOURCE,
        ESVENTANA,
        IDSCHEDULER,
        IDUNIVOCO,
        FILENAME,
        PATHCONTENT,
        TEXTO4,
        TEXTO5,
        TEXTO6,
        TEXTO7,
        TEXTO8,
        TEXTO9,
        TEXTO10,
        CATALOG_SETTINGS,
        FieldCount
    };

    struct Row {
        double esVentana = 0; // ESVENTANA read as a number

        // A missing attribute reads as the empty text.
        QStringView value(Field f) const
        {
            const auto [from, size] = m_spans[f];
            return QStringView(m_values).mid(from, size);
        }
        QString text(Field f) const { return value(f).toString(); }

        // Reads one `row` element; false (an empty row) when it is not well-formed.
        static bool read(const QString &xml, Row *row);

    private:
        QString m_values;
        std::array<std::pair<qsizetype, qsizetype>, FieldCount> m_spans{};
    };

    // Rows that are not well-formed XML are left out.
    explicit RowDocument(const QStringList &rowTexts);

    qsizetype size() const { return m_rows.size(); }
    const Row &at(qsizetype i) const { return m_rows.at(i); }
    const QList<Row> &rows() const { return m_rows; }
    // Indexes of the rows whose ESVENTANA text equals parentId, in document order.
    const QList<qsizetype> &childrenOf(const QString &parentId) const;

private:
    QList<Row> m_rows;
    QHash<QString, QList<qsizetype>> m_byParent;
};

#pragma once

#include "com/service/RowItem.h"
#include "com/service/events/ServicioEvent.h"
#include "com/service/events/ServicioXMLEvent.h"
#include "com/util/XmlElement.h"

#include <QStringList>

#include <optional>
#include <variant>

// Turns a catalog list answer into row items: the control row's status and
// values, a thumbnail item in front of each page, cover names on catalog
// header rows, the server's own thumbnail rows dropped.
class ListAnswerNormalisation {
public:
    ListAnswerNormalisation() = delete;

    using Outcome = std::variant<ServicioEvent, ServicioXMLEvent>;

    struct Rows {
        RowItemList items;
        QString status;
        QString firmaServicio;
        QString sendStatistics;
        QString notShare;
    };

    // The previous list answer of an invoker: the query's arguments and the
    // digest of the XML text of the rows it brought (the rows of a large
    // account's index are tens of megabytes; their digest tells the same).
    struct PreviousAnswer {
        QStringList query;
        QByteArray rowsDigest;
    };

    // The events an answer to query ends in, in order. previous holds the
    // previous answer on the same invoker and takes this one; an answer is a
    // repeat only when both its query and its rows equal the previous ones.
    static QList<Outcome> handle(const XmlElement &answer, const QStringList &query,
                                 std::optional<PreviousAnswer> &previous);

    // Nothing when the answer is ok; else the refusal to report.
    static std::optional<ServicioEvent> judge(const XmlElement &answer);
    // Normalises the rows in order; adds the empty attributes TIPOCONTENIDO,
    // TIPODESCARGA and APP to the rows that lack them.
    static Rows normalise(QList<XmlElement> &rows);
    // The list outcome of a status: items only with "OK" and more than one item.
    static Outcome dispatch(const Rows &rows);

    static RowItem readItem(const XmlElement &row);
    // Text read as a decimal number with its fraction cut; 0 when no number.
    static qint64 readInteger(const QString &text);
    // SHA-256 of the rows' XML text, one row a line.
    static QByteArray rowsDigest(const QList<XmlElement> &rows);
};

#pragma once

#include <QList>
#include <QString>
#include <utility>

// Stored-row texts for tests, written as the catalog server writes them.
namespace RowFixtures {

using Attributes = QList<std::pair<QString, QString>>;

// Percent-encodes as the catalog server does: letters, digits and @*_+-./
// stay, other characters up to 255 become %XX and the rest %uXXXX.
QString serverEscape(const QString &text);

// One server `row` element with the given attributes, in order.
QString rowXml(const Attributes &attributes);

// A page row of catalog schedulerId.
QString pageRow(const QString &schedulerId, const QString &idContent, const QString &order,
                const Attributes &more = {});

// A resource row under parent; settings is plain XML, stored encoded.
QString resourceRow(const QString &schedulerId, const QString &idContent, const QString &parent, const QString &type,
                    const QString &path, const QString &settings = {}, const Attributes &more = {});

} // namespace RowFixtures

#include "platform/MailLink.h"

#include "platform/UrlOpener.h"

#include <QUrlQuery>

namespace platform {

namespace {
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// QUrlQuery keeps percent sequences as they are, so a fully encoded value
// reaches the link unchanged ("&", "=", "+" and "#" included). Never null:
// QUrlQuery drops the "=" of an item whose value is null.
QString encoded(const QString &value)
{
    const QByteArray bytes = QUrl::toPercentEncoding(value);
    return bytes.isEmpty() ? QStringLiteral("") : QString::fromLatin1(bytes);
}
} // namespace

std::optional<QUrl> MailLink::build(const QString &to, const QString &subject, const QString &body, QString *error)
{
    for (const QChar c : {u'?', u'&', u','}) {
        if (to.contains(c)) {
            setError(error, QStringLiteral("the mail address holds \"%1\"").arg(c));
            return std::nullopt;
        }
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(to, QUrl::DecodedMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), encoded(subject));
    query.addQueryItem(QStringLiteral("body"), encoded(body));
    url.setQuery(query);
    if (!url.isValid()) {
        setError(error, QStringLiteral("the mail address makes no valid link: ") + url.errorString());
        return std::nullopt;
    }
    return url;
}

bool MailLink::open(const QString &to, const QString &subject, const QString &body, QString *error)
{
    const std::optional<QUrl> url = build(to, subject, body, error);
    if (!url)
        return false;
    if (!UrlOpener::instance().openUrl(*url)) {
        setError(error, QStringLiteral("no mail program took the link"));
        return false;
    }
    return true;
}

} // namespace platform

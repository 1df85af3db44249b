/*
 * Decodes the texts of stored rows and turns the paths they name into native paths and file URLs.
 * The parsers answer bad input with a value instead of an exception: NaN from readNumber(), false
 * from readElement(), the characters themselves from percentDecode(). A row's path runs from
 * productFileUrl() through productFilePath(), where SafePath checks it against productFolder(), to
 * fileUrl(). Shortcuts for common input stand before the general Qt routines, and both must give
 * the same result. The caches are thread_local, so threads share none of them and no lock is
 * needed.
 */
#include "com/util/RowText.h"

#include "com/util/SafePath.h"
#include "platform/Folders.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcRowText, "com.util.RowText")

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// value of count hex digits at text[from], or -1
int hexRun(QStringView text, qsizetype from, int count)
{
    // Rejects a run cut off by the end of the text, as in "%4", before text[from + i] could read
    // past it.
    if (from + count > text.size())
        return -1;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexValue(text[from + i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// [sign] digits [. digits] with at most 15 digits, which the division by an
// exact power of ten rounds correctly; NaN for any other form.
double exactShortDecimal(QStringView t)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    // Needs a non-empty text; readNumber() has ruled out the empty one.
    const bool negative = t[0] == u'-';
    if (t[0] == u'+' || t[0] == u'-')
        ++i;
    qint64 mantissa = 0;
    int digits = 0, fraction = -1;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        // Fifteen digits stay below 2^53, so the mantissa is exact in a double; leading zeros
        // count too. A second point also ends here, since fraction is no longer negative.
        if (!isDigit(c) || ++digits > 15)
            return std::numeric_limits<double>::quiet_NaN();
        mantissa = mantissa * 10 + (c.unicode() - u'0');
        if (fraction >= 0)
            ++fraction;
    }
    // "-12.50" gives mantissa 1250 and fraction 2, so 1250 / 100 = 12.5, then the sign.
    const double v = double(mantissa) / kPow10[fraction > 0 ? fraction : 0];
    return negative ? -v : v;
}

} // namespace

QString RowText::percentDecode(QStringView text)
{
    const qsizetype first = text.indexOf(u'%');
    if (first < 0)
        return text.toString();
    // Escapes only shorten the text, so its own length is room enough; truncate() cuts the rest.
    QString out(text.size(), Qt::Uninitialized);
    QChar *o = out.data();
    const QChar *in = text.data();
    std::copy(in, in + first, o);
    o += first;
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = in[i];
        if (c == u'%') {
            if (i + 1 < text.size() && in[i + 1] == u'u') {
                const int v = hexRun(text, i + 2, 4);
                if (v >= 0) {
                    *o++ = QChar(char16_t(v));
                    // Five here and one from the loop step over the six characters of "%u0041",
                    // which gives "A".
                    i += 5;
                    continue;
                }
            }
            // A broken "%u" escape also comes here and fails on the "u", so its "%" is copied as
            // it is.
            const int v = hexRun(text, i + 1, 2);
            if (v >= 0) {
                *o++ = QChar(char16_t(v));
                i += 2;
                continue;
            }
        }
        *o++ = c;
    }
    out.truncate(o - out.constData());
    return out;
}

double RowText::readNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    // [sign] digits [. digits] [e [sign] digits], at least one mantissa digit
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    qsizetype digits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::numeric_limits<double>::quiet_NaN();
    }
    if (i != t.size())
        return std::numeric_limits<double>::quiet_NaN();
    if (const double v = exactShortDecimal(t); !std::isnan(v))
        return v;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // ok is false for an overflow such as "1e999", which so reads as NaN and not as infinity.
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

bool RowText::readElement(const QString &xml, QXmlStreamAttributes *attributes)
{
    attributes->clear();
    // one reader per thread, reused: setting up a reader costs more than a short element
    thread_local QXmlStreamReader reader;
    reader.clear();
    reader.setNamespaceProcessing(false); // rows and settings use no namespaces
    reader.addData(xml);
    bool seen = false;
    QXmlStreamAttributes found;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            qCDebug(lcRowText) << "XML text with a DTD refused";
            return false;
        }
        if (token == QXmlStreamReader::StartElement && !seen) {
            seen = true;
            // The attributes wait in found until the text is read to its end: an error after the
            // first tag must still leave the caller's list empty.
            found = reader.attributes();
        }
    }
    if (reader.hasError() || !seen)
        return false;
    *attributes = found;
    return true;
}

QString RowText::productFolder()
{
    // Asked for by every item of a build: made again only when the documents folder changes.
    thread_local QString documents;
    thread_local QString product;
    const QString now = platform::Folders::instance().documents();
    if (product.isNull() || now != documents) {
        documents = now;
        product = now + QStringLiteral("/Qorvane");
    }
    return product;
}

QString RowText::productFilePath(const QString &relativePath)
{
    // A blank path is answered here, before resolve() would log a warning for an empty one.
    if (relativePath.trimmed().isEmpty())
        return {};
    return SafePath::resolve(productFolder(), relativePath);
}

QString RowText::productFileUrl(const QString &relativePath)
{
    const QString path = productFilePath(relativePath);
    return path.isEmpty() ? QString() : fileUrl(path);
}

namespace {

// Characters that a file URL's path never encodes.
bool plainInUrlPath(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'/' || u == u'.'
           || u == u'-' || u == u'_';
}

} // namespace

QString RowText::fileUrl(const QString &nativePath)
{
    // An absolute path of plain characters is its own URL path: spared the
    // parse and the encoding, which a build pays for every item.
    if (nativePath.size() > 1 && nativePath.at(0) == u'/' && nativePath.at(1) != u'/'
        && std::all_of(nativePath.cbegin(), nativePath.cend(), plainInUrlPath))
        return QStringLiteral("file://") + nativePath;
    return QUrl::fromLocalFile(nativePath).toString(QUrl::FullyEncoded);
}

// The readers of stored row texts: percent decoding, numbers, the one
// element of a row, and the integer reading of list answers.
#include "com/service/ListAnswerNormalisation.h"
#include "com/util/RowText.h"
#include "com/util/SafePath.h"

#include <QXmlStreamAttributes>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString decoded = RowText::percentDecode(text);
    if (decoded.size() > text.size())
        std::abort();
    RowText::readNumber(text);
    RowText::readNumber(decoded);
    ListAnswerNormalisation::readInteger(text);
    QXmlStreamAttributes attributes;
    if (RowText::readElement(text, &attributes)) {
        for (const auto &a : std::as_const(attributes)) {
            const QString value = RowText::percentDecode(a.value());
            RowText::readNumber(value);
            SafePath::isSafeRelative(value);
        }
    }
    SafePath::isSafeRelative(decoded);
    return 0;
}

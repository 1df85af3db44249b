// The reply path from inflated text to normalised rows: the answer element
// is read from the text, then normalised twice on one invoker's memory of
// the previous answer.
#include "com/service/JvtSrv.h"
#include "com/service/ListAnswerNormalisation.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray inflated(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto answer = JvtSrv::answerFromText(inflated);
    if (!answer)
        return 0;
    std::optional<ListAnswerNormalisation::PreviousAnswer> previous;
    const QStringList query{QString(), QStringLiteral("-1"), QString()};
    const auto first = ListAnswerNormalisation::handle(*answer, query, previous);
    const auto second = ListAnswerNormalisation::handle(*answer, query, previous);
    if (first.isEmpty() || second.isEmpty())
        std::abort();
    return 0;
}

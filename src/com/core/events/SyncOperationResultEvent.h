#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The answer of a task operation that succeeded. result is absent ("null")
// when the operation has nothing to report.
class SyncOperationResultEvent {
public:
    static inline const QString OPERATION_COMPLETE = QStringLiteral("OPERATION_COMPLETE");

    SyncOperationResultEvent() = default;
    explicit SyncOperationResultEvent(const QString &type, const std::optional<QVariantList> &result = std::nullopt,
                                      bool bubbles = false, bool cancelable = false)
        : type(type), result(result), bubbles(bubbles), cancelable(cancelable)
    {
    }

    // The result read as file names (the lists of fetched files).
    QStringList fileNames() const
    {
        QStringList names;
        if (result) {
            for (const QVariant &v : *result)
                names.append(v.toString());
        }
        return names;
    }

    QString type;
    std::optional<QVariantList> result;
    bool bubbles = false;
    bool cancelable = false;
};

Q_DECLARE_METATYPE(SyncOperationResultEvent)

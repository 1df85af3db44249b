/*
 * Carries one progress report of a transfer as a plain value object. A downloader's
 * DownloadProgressEvent goes through fromProgress, which gives it the type used towards the views
 * and hands its numbers to the constructor; the receiver then reads the public fields directly.
 */
#pragma once

#include "com/descargas/events/DownloadProgressEvent.h"

#include <QString>

// Download progress as the task objects pass it on to the views.
class DownloadInformationUpdateEvent {
public:
    static inline const QString DOWNLOAD_INFOUPDATE_PORCENTAJE = QStringLiteral("DOWNLOAD_INFOUPDATE_PORCENTAJE");

    DownloadInformationUpdateEvent() = default;
    explicit DownloadInformationUpdateEvent(const QString &type, double cantidadDescargas = 0,
                                            double cantidadDescargados = 0, double porcentajeDescargado = 0,
                                            double totalArchivosPorDescargar = 0, double totalArchivosDescargados = 0,
                                            bool bubbles = false, bool cancelable = false)
        : type(type), cantidadDescargas(cantidadDescargas), cantidadDescargados(cantidadDescargados),
          porcentajeDescargado(porcentajeDescargado), totalArchivosPorDescargar(totalArchivosPorDescargar),
          totalArchivosDescargados(totalArchivosDescargados), bubbles(bubbles), cancelable(cancelable)
    {
    }

    // The field-for-field copy of a downloader's progress report.
    static DownloadInformationUpdateEvent fromProgress(const DownloadProgressEvent &p)
    {
        // The argument order differs from the source event: total goes first and value second, as
        // cantidadDescargas is the size and cantidadDescargados the part still to come. A report
        // with total 10, value 4 and percent 60 arrives as 10, 4, 60. The flags bubbles and
        // cancelable are not taken over and stay false.
        return DownloadInformationUpdateEvent(DOWNLOAD_INFOUPDATE_PORCENTAJE, p.total, p.value, p.percent, p.totalFiles,
                                              p.filesDownloaded);
    }

    QString type;
    double cantidadDescargas = 0;   // megabytes of the current transfer
    double cantidadDescargados = 0; // megabytes of it still to come
    double porcentajeDescargado = 0;
    double totalArchivosPorDescargar = 0;
    double totalArchivosDescargados = 0;
    bool bubbles = false;
    bool cancelable = false;
};

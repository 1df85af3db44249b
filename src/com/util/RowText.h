#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

// The rules by which the texts of stored rows are read: percent decoding,
// numbers, the one-element XML of settings, and the file addresses of the
// paths a row names.
class RowText {
public:
    // %XX (two hex digits) is the character of that code 0-255, %uXXXX the
    // 16-bit unit of that code; every other character, '+' and a '%' not
    // followed by such digits included, stands for itself.
    static QString percentDecode(QStringView text);

    // A decimal number with surrounding blanks ignored; "" reads as 0 and any
    // other text that is not a number as NaN.
    static double readNumber(QStringView text);

    // The attributes of the single element of an XML text. False, with no
    // attributes, when the text is not well-formed or declares a DTD.
    static bool readElement(const QString &xml, QXmlStreamAttributes *attributes);

    // file URL of a row's path relative to the product folder (documents +
    // "Qorvane"); "" when the path is blank or fails the path rules.
    static QString productFileUrl(const QString &relativePath);
    // Native path of the same; "" when blank or unsafe.
    static QString productFilePath(const QString &relativePath);
    // file URL of a native path, fully encoded (a blank is "%20").
    static QString fileUrl(const QString &nativePath);
    // The product folder "Qorvane" in the documents folder.
    static QString productFolder();
};

#pragma once

#include <zeltwerk2010/Export.h>
#include <zeltwerk2010/IXPFiles.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Utility functions for desktop programs: text and encodings, checksums,
// numbers in text and bytes, dates, masked input, index sorting, numbers in
// words and Code 39 barcodes, and (from IXPFiles) files, folders, registry,
// settings and system information.
//
// "8-bit text" is text with one character per byte of the Windows-1252 code
// page. Methods guard themselves: a failure inside one answers the empty
// value of its result; the few that raise ZeltError say so.
// The hexadecimal routines, the barcode table and the string builder are
// shared by the objects of one thread; an object is used by the thread that
// made it.
class ZW_EXPORT IXP : public IXPFiles {
    Q_OBJECT

public:
    explicit IXP(QObject* parent = nullptr);
    // Removes the thread's hexadecimal routines, its barcode table when this
    // object built it, and its string builder; stops a folder listing.
    ~IXP() override;

    // ---- Text and encodings ----
    // UTF-8 bytes of the text as 8-bit text, and back.
    Q_INVOKABLE QString StrToUTF8(const QString& Text);
    Q_INVOKABLE QString UTF8toStr(const QString& Text);
    // UTF-16LE bytes of UTF-8 bytes, no terminator; lFlags 8 refuses invalid input.
    Q_INVOKABLE QByteArray UTF8toUTF16(const QByteArray& Text, qint32 lFlags = 0);
    // "00 FF 10": upper-case digits, one space between bytes.
    Q_INVOKABLE QString mByteArrayToHex(const QVariant& bArr);
    Q_INVOKABLE QString mStringToHex(const QString& StrInput);
    // Hexadecimal digits of the text paired into bytes; other characters separate.
    Q_INVOKABLE QByteArray mHexToByteArray(const QString& sText);
    Q_INVOKABLE QString mHexToString(const QString& sText);
    // The file in Base64, CR LF after every 72 characters but the last.
    Q_INVOKABLE QString EncodeAttToBase64(const QString& sFile);
    // A name with a space in grave accents, unless already quoted.
    Q_INVOKABLE QString EscXP(const QString& s);
    // The lower-cased letter after the first single "&" of a caption.
    Q_INVOKABLE QString SetAccessKey(const QString& sCaption);
    Q_INVOKABLE QString StrZToStr(const QString& s);
    // The NUL-terminated 8-bit string at the address; empty for null.
    Q_INVOKABLE QString ptr2str(qintptr lpString);
    Q_INVOKABLE QString StringFromPointer(qintptr lpString);
    Q_INVOKABLE QString MySqlStringPointerToVbString(qintptr lpString);
    Q_INVOKABLE void SwapStrings(QString& String1, QString& String2);
    // The thread's string builder.
    Q_INVOKABLE void StrAppendX(const QString& StrNew);
    Q_INVOKABLE void StrFlush();
    Q_INVOKABLE QString StrValue();

    // ---- Checksums: CRC-32 as upper-case hexadecimal without leading zeros, MD5 as 32 digits ----
    Q_INVOKABLE QString StringChecksum(const QString& Str);
    Q_INVOKABLE QString My_crc32(const QString& strDigest, bool IsFileChecksum = false);
    Q_INVOKABLE QString FileChecksum(const QString& file);
    Q_INVOKABLE QString zMD5(const QString& strDigest, bool IsFile = false);

    // ---- Numbers in text and bytes ----
    Q_INVOKABLE qint32 CalcAngka(const QString& Data);
    Q_INVOKABLE bool IsAngkaX(const QString& Data);
    Q_INVOKABLE qint32 IntegerToUnsigned(qint16 Value);
    // Little-endian; 0 for fewer than four bytes.
    Q_INVOKABLE qint32 Byte2Long(const QByteArray& inByte);
    // Leaves an array of fewer than four bytes unchanged.
    Q_INVOKABLE void Long2Byte2(qint32 inLong, QByteArray& inByte);
    Q_INVOKABLE QString Long2String(qint32 inLong);
    Q_INVOKABLE qint32 String2Long(const QString& strData);

    // ---- Dates and times ----
    Q_INVOKABLE QString DateSys(const QVariant& StrDate, bool IsMySQL = false);
    Q_INVOKABLE QString GetDateSys();
    Q_INVOKABLE QString SetMyDateV(const QVariant& vDate);
    // Days since 30 December 1899 of a ten-character date; today for another length.
    Q_INVOKABLE qint32 GetDateLong(const QString& vdata, qint32 m_Format);
    Q_INVOKABLE qint32 GetTimeLong(const QString& vdata, qint32 m_Style);
    Q_INVOKABLE QString GetLocalTime();
    Q_INVOKABLE QString GetLocalDateFormat();
    Q_INVOKABLE QString GetRegionalSetting(qint32 lRegionalSetting);

    // ---- Masked input: "#" digit, "&" printable, "<" ">" "?" letter, "A" letter or digit ----
    // Mask_code is the 1-based mask position; a refused key sets KeyCode to 0.
    Q_INVOKABLE QString Valid_Mask_Edit(qint32& KeyCode, qint32 Mask_code, const QString& m_Mask);
    Q_INVOKABLE qint32 GetNewPos(const QString& m_Mask, qint32 iStart);
    // myTxt: any object with the properties Text (or text) and maxLength.
    Q_INVOKABLE void prepare_mask(QObject* myTxt, const QString& m_Mask, qint32 iStart = 1, bool Focus = false);

    // ---- Index sorting: TheIndex between the bounds ordered by the values it points at ----
    Q_INVOKABLE void SortLongIndexArray(const QList<int>& TheArray, QList<int>& TheIndex,
                                        const QVariant& LowerBound = QVariant(),
                                        const QVariant& UpperBound = QVariant());
    // Texts compared without regard to case.
    Q_INVOKABLE void SortStringIndexArray(const QStringList& TheArray, QList<int>& TheIndex,
                                          const QVariant& LowerBound = QVariant(),
                                          const QVariant& UpperBound = QVariant());

    // ---- Numbers in words ----
    // English; raises ZeltError 13 for a value that is no number.
    Q_INVOKABLE QString NumToWordX(const QVariant& numstr);
    // Indonesian; raises ZeltError 5 for a negative integer part.
    Q_INVOKABLE QString xTerbilang(const QString& Numberx);

    // ---- Code 39 barcodes ----
    Q_INVOKABLE void InitCharArray();
    Q_INVOKABLE void Erasebarcode();
    // Draws sBarcode (upper-cased and written back) on oPic, an object with
    // TextHeight(text), ScaleWidth, Line(x1, y1, x2, y2, colour) and hDC.
    // sStartX: a number or "c" to centre. Answers 0, or -1 for a character
    // Code 39 lacks (nothing drawn). Raises ZeltError 6 when a coordinate
    // leaves the 16-bit range, and the surface's errors.
    Q_INVOKABLE qint32 GenerateBarcode(QObject* oPic, QString& sBarcode, const QString& sStartX, qint16 iStartY,
                                       qint16& iEndX, qint16 iBarH = 20, qint16 LblPosition = 5);
    Q_INVOKABLE qint32 GenerateBarcode(QObject* oPic, QString& sBarcode, const QString& sStartX, qint16 iStartY);
};

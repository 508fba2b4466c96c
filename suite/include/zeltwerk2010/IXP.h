#pragma once

#include <zeltwerk2010/Export.h>
#include <zeltwerk2010/StdFont.h>
#include <zeltwerk2010/StdPicture.h>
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
    // Members that read memory at an address the caller gives: a host that
    // cannot hold real addresses (a command line) must not offer them.
    Q_CLASSINFO("RawAddressMembers", "ptr2str StringFromPointer MySqlStringPointerToVbString")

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
    // "00 FF 10": upper-case digits, one space between bytes. bArr holds a
    // byte array, 8-bit text, or an array of whole numbers 0 to 255; anything
    // else gives empty text.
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

    // ---- Colours: RGB values 0x00BBGGRR; an OLE colour may also be 0x80000000 + a system colour index ----
    // One component of the translated colour (0 when it cannot be translated).
    Q_INVOKABLE qint16 getRedVal(qint32 RGBCol);
    Q_INVOKABLE qint16 getGreenVal(qint32 RGBCol);
    Q_INVOKABLE qint16 getBlueVal(qint32 RGBCol);
    Q_INVOKABLE qint32 BreakApart(qint32 Color);
    // The translated colour; -1 when it cannot be translated.
    Q_INVOKABLE qint32 ColorToRGB(qint32 oClr);
    Q_INVOKABLE qint32 TransColor(qint32 oClr);
    Q_INVOKABLE qint32 TranslateColor(qint32 clr, qintptr hPal = 0);
    // The translated colour; 0 when it cannot be translated.
    Q_INVOKABLE qint32 ConvertFromSystemColor(qint32 theColor);
    // A negative value: the current system colour of the index in its low 31 bits.
    Q_INVOKABLE qint32 GetLngColor(qint32& Color);
    // Each component plus iOffset, held to 0..255, into R, G and b; -1 when untranslatable.
    Q_INVOKABLE qint32 TranslateColorToRGB(qint32 oClr, qint32& R, qint32& G, qint32& b, qint32 iOffset = 0,
                                           qintptr hPal = 0);
    Q_INVOKABLE qint32 TranslateColorToRGBSimple(qint32 oClr, qint32 iOffset = 0);
    // Lightens (positive Value) or darkens an RGB colour; blue moves by Value * blue / 192.
    Q_INVOKABLE qint32 ShiftColor(qint32 Color, qint32 Value = 50);
    Q_INVOKABLE void SetTheTextColor(qintptr destDC, qint32 oColor);

    // ---- Colour tables of the schemes: 0 blue, 1 olive, any other silver ----
    // A list shorter than the table is lengthened.
    Q_INVOKABLE void InitActive(QList<int>& MyColorCode, qint32 m_ColorScheme = 0);   // 30 caption rows
    Q_INVOKABLE void InitDeactive(QList<int>& MyColorCode, qint32 m_ColorScheme = 0); // 30 caption rows
    Q_INVOKABLE void InitEgdeLeft(QList<int>& MyColorEgde, qint32 m_Scheme = 0, bool IsActive = true);
    Q_INVOKABLE void InitEgdeRight(QList<int>& MyColorEgde, qint32 m_Scheme = 0, bool IsActive = true);
    // MyBarColor[i][j]: three colours (i) for each of 16 rows (j).
    Q_INVOKABLE void InitBarColor(qint32 m_ColorScheme, QList<QList<int>>& MyBarColor);
    Q_INVOKABLE void GetBackColorScroll(qint16& Index, QList<int>& MyBackBar); // 17 rows

    // ---- Gradients and drawing on a device context; colours are RGB values ----
    // Direction 0 left to right, 1 top to bottom, 2 top left to bottom right,
    // any other bottom left to top right.
    Q_INVOKABLE void XPaintGradient(qintptr hDC, qint32 X, qint32 Y, qint32 Width, qint32 Height, qint32 Color1 = 0,
                                    qint32 Color2 = 16777215, qint32 GradientDirection = 1);
    Q_INVOKABLE void DrawGrdSideMenu(qintptr cHdc, qint32 X, qint32 Y, qint32 X2, qint32 Y2, qint32 Color1,
                                     qint32 Color2, qint32 Direction = 1);
    // White to the scheme's light colour (or the reverse).
    Q_INVOKABLE void DrawMyGradientX(qintptr hDC, qint32 X, qint32 Y, qint32 x1, qint32 y1, qint32 ColorScheme = 0,
                                     qint32 IsVertical = 1, bool bWhiteFirst = true);
    Q_INVOKABLE void DrawADot(qintptr destDC, qint32 X, qint32 Y, qint32 oColor);
    Q_INVOKABLE void DrawALine(qintptr destDC, float X, float Y, float x1, float y1, qint32 oColor,
                               qint32 IWidth = 1);
    Q_INVOKABLE void DrawXLine(qintptr destDC, qint32 X, qint32 Y, qint32 x1, qint32 y1, qint32 oColor,
                               qint32 IWidth = 1);
    Q_INVOKABLE void DrawZLine(qintptr destDC, qint32 X, qint32 Y, qint32 x1, qint32 y1, qint32 oColor,
                               qint32 IWidth = 1); // dotted
    Q_INVOKABLE void DrawRectangle(qintptr dstDC, qint32 X, qint32 Y, qint32 Width, qint32 Height, qint32 Color,
                                   bool OnlyBorder = false);

    // ---- Text and fonts ----
    // One line in the rectangle, ending in "..." when too long; grey when disabled.
    Q_INVOKABLE void UtilDrawTextXP(qintptr lngHdc, const QString& sCaption, qint32 lTextX, qint32 lTextY,
                                    qint32 lTextX1, qint32 lTextY1, bool bEnabled, qint32 Color,
                                    bool bCentreHorizontal, bool RightAlign = false, bool RTL = false,
                                    bool UseUnicodeX = false);
    // Text-output flags: the right-to-left reading flag (131072) when RTL, plus for
    // dwFlag 0 (left) right alignment (2); dwFlag -1 and 2 give the reading flag alone, others 0.
    Q_INVOKABLE qint32 xpRTL(bool& RTL, qint32 dwFlag = -1);
    // Deletes m_hFnT and stores a new font handle built from m_Font for the DC's resolution.
    Q_INVOKABLE void XP_SetFont(qintptr iHdc, qintptr& m_hFnT, zw::StdFont& m_Font);
    Q_INVOKABLE void ChangeCurrentCharset(zw::StdFont& cFont);

    // ---- Layered windows and fades ----
    Q_INVOKABLE void StartTransparants(qintptr& m_hWnd);
    // Perc 0..255: the opacity, answer 0; other values: 1; an error: 2.
    Q_INVOKABLE qint32 MakeTransparent(qintptr hwnd, qint16& Perc);
    Q_INVOKABLE qint32 MakeOpaque(qintptr hwnd);
    Q_INVOKABLE bool isTransparent(qintptr hwnd);
    // Window 0: the active window (written back). An Interval below 1 counts as 1.
    Q_INVOKABLE void FadeIn(qintptr& mhWnd, qint32 Interval = 10);
    Q_INVOKABLE void FadeIn();
    // Leaves the window layered at its last opacity; the caller hides it.
    Q_INVOKABLE void FadeOut(qintptr& mhWnd, qint32 Interval = 15);
    Q_INVOKABLE void FadeInX(qintptr& mhWnd);
    Q_INVOKABLE void FadeInX();

    // ---- Windows, controls and theme ----
    Q_INVOKABLE void zFormOnTop(qintptr hWindow, bool bTopMost);
    Q_INVOKABLE void TaskBarShow();
    Q_INVOKABLE void ToggleSysMenu2Drag(qintptr m_hWnd, bool bResizeNow = false);
    Q_INVOKABLE bool IsMouseOver(qintptr m_hWnd);
    Q_INVOKABLE QString ThisWindowClassName(qintptr m_hWnd);
    // Edit controls: QPlainTextEdit, QTextEdit or QLineEdit windows.
    Q_INVOKABLE qint32 GetFirstVisibleLine(qintptr& hwnd);
    Q_INVOKABLE qint32 GetLinesCount(qintptr& hwnd);
    // 1 when the control scrolled by Lines (negative: up), else 0.
    Q_INVOKABLE qint32 ScrollText(qintptr hwnd, qint32& Lines);
    Q_INVOKABLE void ScrollBottom(qintptr hwnd);
    // Scrolls up only when the first visible line is above 1.
    Q_INVOKABLE void ScrollTop(qintptr hwnd);
    // Name, or "Name:Index" for a member of a control array (an object with an Index property).
    Q_INVOKABLE QString pvGetCtlName(QObject* oCtl);
    Q_INVOKABLE double pvHM2Pix(double Value);
    // Sets Locked on every control below pObject that has that property.
    Q_INVOKABLE void oLockMyObject(QObject* pObject, bool bLock = false);
    // No visual style here: -1. Not Windows XP: 0.
    Q_INVOKABLE qint16 GetThemeName();
    Q_INVOKABLE qint16 IsWinXP();

    // ---- Pictures and skins, through the thread's image object and form-shape objects; errors ignored ----
    Q_INVOKABLE void zPaintPicture(qintptr hdcDest, const zw::StdPicture& Picsource, qint32 xDest, qint32 yDest,
                                   qint32 Width, qint32 Height, qint32 xSrc = 0, qint32 ySrc = 0,
                                   qint32 clrMask = 16711935);
    Q_INVOKABLE void MyTransBitmap(qintptr m_hDC, const zw::StdPicture& Picsource, qint32 X, qint32 Y, qint32 Wi,
                                   qint32 He, qint32 clrMask = 16711935, quint8 TransparencyLevel = 255);
    // JPEG of quality 80; asks before an existing file is replaced.
    Q_INVOKABLE void zBMP2JPG(const zw::StdPicture& pic, const QString& DestFile, qint32 MaskColor = 16711935,
                              quint8 Transparancy = 255);
    Q_INVOKABLE void zCreateFormSkin(QObject* frmObject, const zw::StdPicture& picSkin, qint32 MASK_COLOR = 16711935);
    Q_INVOKABLE void zUnloadSkin();

    // ---- Waits that keep windows responsive ----
    // Handles window events until more than LenTimes milliseconds have passed.
    Q_INVOKABLE void zWaitTimes(qint32& LenTimes);
    // Waits for one of the first nObject event handles of hObject or for
    // Interval milliseconds (-1: no limit), handling window events meanwhile:
    // the index of the signalled handle, 258 on time-out, -1 on failure.
    Q_INVOKABLE qint32 zDoNothing(qint32 Interval = 5, qint32 nObject = 0, const QList<qintptr>& hObject = {});
};
